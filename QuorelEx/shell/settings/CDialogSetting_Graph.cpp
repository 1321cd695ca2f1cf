/*
 * Holds four colour tables per graph kind. `m_Applied` is what was last loaded or applied,
 * `m_Edited` is the working choice, `m_Default` holds the factory colours, and `m_Shown` is the
 * COLORREF each button paints. `ReloadPage` fills the first two from the control context. A pick
 * or "Default" changes `m_Edited` and previews it by writing it into the control context and
 * pushing it to the graphs. `ApplyGraph` makes the edit the applied table and persists every
 * role's slot. `RevertGraph` writes the applied table back to the context and the graphs. The I/Q
 * page drives two graph instances.
 */
#include "settings/CDialogSetting_Graph.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyButtonColor.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"

namespace qrex {
namespace {

constexpr int kIQInstanceI = 3;
constexpr int kIQInstanceQ = 4;
constexpr int kButtonsPerRow = 6;
// The alpha byte of a stored word, kept across a pick.
constexpr std::uint32_t kAlphaMask = 0xFF000000u;
constexpr std::uint32_t kColorRefMask = 0x00FFFFFFu;

// One label per role, in role order; a newline splits a label over lines.
const char* const kRoleLabels[kColorRoles] = {"BG",   "Axis",       "Grid",        "Axis\nText",
                                              "Text\nFocus", "Text\nSelect\nBG", "Data", "3D\nFade",
                                              "Text\nBlock", "Max\nHold", "Min\nHold"};

// 0x00BBGGRR <-> 0x..RRGGBB: red and blue change places.
std::uint32_t SwapRedBlue(std::uint32_t v) {
    // The top byte is dropped. Example: 0xFF112233 becomes 0x00332211.
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

}  // namespace

CDialogSetting_Graph::CDialogSetting_Graph(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    // Every graph kind starts from the same per-role defaults.
    for (auto& page : m_Default) {
        for (int k = 0; k < kColorRoles; ++k) page[k] = DefaultGraphColor(k);
    }
    BuildControls();
    WatchChildren();
}

std::uint32_t CDialogSetting_Graph::ButtonColor(int role, std::uint32_t word) {
    // Text roles already hold a COLORREF; only the top byte is cleared.
    if (role == kRoleText || role == kRoleTextFocus) return word & kColorRefMask;
    return SwapRedBlue(word);
}

std::uint32_t CDialogSetting_Graph::WordFromPick(int role, std::uint32_t picked, std::uint32_t applied) {
    if (role == kRoleText || role == kRoleTextFocus) return picked & kColorRefMask;
    // Example: applied 0x80AABBCC and picked 0x00332211 give 0x80112233.
    return (applied & kAlphaMask) | SwapRedBlue(picked);
}

void CDialogSetting_Graph::BuildControls() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(BuildGroup(kSpectrum, "Spectrum"), 0, 0);
    grid->addWidget(BuildGroup(kIQ, "IQ"), 0, 1);
    grid->addWidget(BuildGroup(kPower, "Power"), 1, 0);
    grid->addWidget(BuildGroup(kGps, "GPS"), 1, 1);
    grid->setRowStretch(2, 1);
}

QWidget* CDialogSetting_Graph::BuildGroup(int graph, const char* title) {
    auto* group = new QGroupBox(QString::fromLatin1(title), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(4);
    for (int k = 0; k < kColorRoles; ++k) {
        // Six roles per row, each with its label one grid row above its button. Role 7 has its
        // label at row 2, column 1 and its button at row 3.
        const int row = (k / kButtonsPerRow) * 2;
        const int column = k % kButtonsPerRow;
        auto* label = new QLabel(QString::fromLatin1(kRoleLabels[k]), group);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        grid->addWidget(label, row, column);
        auto* button = new CMyButtonColor(group);
        // The button paints from this entry, so each change of `m_Shown` is followed by
        // `update()`.
        button->m_pColor = &m_Shown[graph][k];
        grid->addWidget(button, row + 1, column, Qt::AlignHCenter);
        m_pButtons[graph][k] = button;
        connect(button, &QAbstractButton::clicked, this, [this, graph, k] { PickColor(graph, k); });
    }
    m_pDefault[graph] = new QPushButton(QStringLiteral("Default"), group);
    m_pDefault[graph]->setAutoDefault(false);
    grid->addWidget(m_pDefault[graph], 3, kButtonsPerRow - 1);
    connect(m_pDefault[graph], &QPushButton::clicked, this, [this, graph] { OnDefault(graph); });
    return group;
}

void CDialogSetting_Graph::ShowButtons(int graph, const ColorPage& words) {
    for (int k = 0; k < kColorRoles; ++k) {
        m_Shown[graph][k] = ButtonColor(k, words[k]);
        m_pButtons[graph][k]->update();
    }
}

void CDialogSetting_Graph::ReloadPage() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    for (int g = 0; g < kColorPages; ++g) {
        for (int k = 0; k < kColorRoles; ++k) {
            // Applied and edited both start from the colours held in the control context.
            m_Applied[g][k] = m_Edited[g][k] = m_App.m_pCtrlCtx->GraphColor[g][k];
        }
        ShowButtons(g, m_Applied[g]);
    }
    // Enables preview, apply and revert, which all return early until this is set.
    m_bLoaded = true;
}

void CDialogSetting_Graph::PickColor(int graph, int role) {
    if (graph < 0 || graph >= kColorPages || role < 0 || role >= kColorRoles) return;
    // The dialog opens on the applied colour, not on an unapplied edit.
    const std::uint32_t initial = ButtonColor(role, m_Applied[graph][role]);
    const std::optional<std::uint32_t> picked = m_App.Prompter().PickColor(initial, this);
    // The button shows what was last offered or picked.
    m_Shown[graph][role] = picked ? (*picked & kColorRefMask) : initial;
    if (picked) m_Edited[graph][role] = WordFromPick(role, *picked, m_Applied[graph][role]);
    m_pButtons[graph][role]->update();
    PreviewGraph(graph);
}

void CDialogSetting_Graph::OnDefault(int graph) {
    if (graph < 0 || graph >= kColorPages) return;
    // Only the edit is reset; the applied colours change on Apply.
    std::copy(std::begin(m_Default[graph]), std::end(m_Default[graph]), std::begin(m_Edited[graph]));
    ShowButtons(graph, m_Edited[graph]);
    PreviewGraph(graph);
}

void CDialogSetting_Graph::PushColors(int graph) {
    if (graph == kIQ) {
        // The I/Q page colours two graph instances, 3 and 4.
        m_App.ApplyGraphColors(kIQInstanceI);
        m_App.ApplyGraphColors(kIQInstanceQ);
    } else {
        m_App.ApplyGraphColors(graph);
    }
}

void CDialogSetting_Graph::PreviewGraph(int graph) {
    if (!m_bLoaded || m_App.m_pCtrlCtx == nullptr || graph < 0 || graph >= kColorPages) return;
    // Previews write the live colours but neither `m_Applied` nor persisted settings.
    std::copy(std::begin(m_Edited[graph]), std::end(m_Edited[graph]), std::begin(m_App.m_pCtrlCtx->GraphColor[graph]));
    PushColors(graph);
}

void CDialogSetting_Graph::ApplyGraph(int graph) {
    // Before the first reload the copies are empty: nothing of them may reach the graphs.
    if (!m_bLoaded || m_App.m_pCtrlCtx == nullptr || graph < 0 || graph >= kColorPages) return;
    std::copy(std::begin(m_Edited[graph]), std::end(m_Edited[graph]), std::begin(m_Applied[graph]));
    std::copy(std::begin(m_Edited[graph]), std::end(m_Edited[graph]), std::begin(m_App.m_pCtrlCtx->GraphColor[graph]));
    PushColors(graph);
    // Every role's colour slot of this graph is persisted, not only the changed ones.
    for (int k = 0; k < kColorRoles; ++k) m_App.PersistSetting(ColorSlot(graph, k));
}

void CDialogSetting_Graph::RevertGraph(int graph) {
    if (!m_bLoaded || m_App.m_pCtrlCtx == nullptr || graph < 0 || graph >= kColorPages) return;
    // The applied colours go back to the live graphs and also replace the edit.
    std::copy(std::begin(m_Applied[graph]), std::end(m_Applied[graph]), std::begin(m_App.m_pCtrlCtx->GraphColor[graph]));
    std::copy(std::begin(m_Applied[graph]), std::end(m_Applied[graph]), std::begin(m_Edited[graph]));
    PushColors(graph);
}

}  // namespace qrex
