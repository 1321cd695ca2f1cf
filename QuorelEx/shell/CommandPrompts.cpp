/*
 * Finds a command's prompt in a fixed table and splits it at the first line feed into an action's
 * status tip and tooltip.
 */
#include "CommandPrompts.h"

#include <QAction>

#include "ShellIds.h"

namespace qrex {
namespace {

struct PromptDef {
    qrplat::UINT id;
    const char* prompt;
};

constexpr PromptDef kPrompts[] = {
    {ID_GRAPH_3D, "3D\n3D Spectrum"},
    {ID_GRAPH_2D, "2D\n2D Spectrum"},
    {ID_GRAPH_ZOOM, "Zoom Mode\nZoom"},
    {ID_GRAPH_MARKER, "Marker Mode\nMarker"},
    {ID_GRAPH_BAND_POWER, "Band Power Mode\nBand Power"},
    {ID_SPECTRUM_UNDO, "Spectrum Undo\nSpectrum Undo"},
    {ID_AUTO_RANGE, "Capture,Play:Auto Range\nAuto Range"},
};

}  // namespace

QString CommandPrompt(qrplat::UINT id) {
    // Linear scan where the first matching row wins; an unknown id gives an empty string.
    for (const PromptDef& def : kPrompts) {
        if (def.id == id) return QString::fromLatin1(def.prompt);
    }
    return {};
}

void ApplyCommandPrompt(QAction* action, qrplat::UINT id) {
    const QString prompt = CommandPrompt(id);
    if (action == nullptr || prompt.isEmpty()) return;
    // For "3D\n3D Spectrum", split is 2: the status tip is "3D" and the tooltip is "3D Spectrum".
    // Without a line feed, split is -1, so left(-1) returns the whole text and the tooltip is the
    // whole prompt as well.
    const qsizetype split = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(prompt.left(split));
    action->setToolTip(split < 0 ? prompt : prompt.mid(split + 1));
}

}  // namespace qrex
