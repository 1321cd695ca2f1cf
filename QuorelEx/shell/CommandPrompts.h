// The prompts of the commands that have one: the text the status bar shows while the
// menu item or toolbar button is under the pointer, then a line feed and the tooltip.
#pragma once

#include <QString>

#include "platform/WindowMessages.h"

class QAction;

namespace qrex {

// The whole prompt of a command; empty for a command without one.
QString CommandPrompt(qrplat::UINT id);
// Gives the action the status text and the tooltip of its command's prompt; an
// action whose command has none keeps its own.
void ApplyCommandPrompt(QAction* action, qrplat::UINT id);

}  // namespace qrex
