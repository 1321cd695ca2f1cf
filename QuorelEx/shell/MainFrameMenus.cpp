// The menu bar and the routing of commands: the frame's own handlers first, then the
// application's, as MFC routes a command from the frame to the application.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "CommandPrompts.h"
#include "QuorelMFC/QrContexts.h"
#include "ShellIds.h"

namespace qrex {
namespace {

// One pop-up entry. CreateMenus reads the text only when the id is nonzero, so a separator may
// carry nullptr as its text.
struct MenuItem {
    qrplat::UINT id;  // 0: a separator
    const char* text;
};

// One menu-bar entry: its title and its items in the order they appear.
struct MenuDef {
    const char* title;
    std::vector<MenuItem> items;
};

// Menu bar entries 1 and 2 are the two generations' "&Mode" menus; only one shows.
const std::vector<MenuDef>& MenuBarDefinition() {
    // Built once on the first call and returned by reference. The position of each entry is the
    // index that CreateMenus compares with kModeMenu1Entry and kModeMenu2Entry, so adding a menu
    // before the Mode menus shifts which menu those pointers get.
    static const std::vector<MenuDef> kMenus = {
        {"&File", {{ID_CONNECT, "Connect"}, {ID_DISCONNECT, "Disconnect"}, {0, nullptr}, {ID_APP_EXIT, "E&xit"}}},
        {"&Mode", {{ID_MODE_CAPTURE, "Capture"}, {ID_MODE_FULL_BAND, "Full Band"}, {ID_MODE_PLAY, "Play"}}},
        {"&Mode",
         {{ID_MODE2_HF_NORMAL, "Capture (HF Normal)"},
          {ID_MODE2_HF_LOW_NOISE, "Capture (HF Low Noise)"},
          {ID_MODE2_LF_NORMAL, "Capture (LF Normal)"},
          {ID_MODE2_LF_AM, "Capture (LF AM)"},
          {ID_MODE2_FULL_BAND, "Full Band (HF Normal)"},
          {ID_MODE2_PLAY, "Play"}}},
        {"&View",
         {{ID_VIEW_SPECTRUM, "Spectrum"},
          {ID_VIEW_POWER, "Power"},
          {ID_VIEW_GPS, "GPS"},
          {ID_VIEW_IQ, "IQ"},
          {ID_VIEW_GOOGLE_MAP, "Google Map"},
          {ID_VIEW_BAIDU_MAP, "Baidu Map"}}},
        {"&Analyzer",
         {{ID_GRAPH_3D, "3D Mode"},
          {ID_GRAPH_2D, "2D Mode"},
          {ID_GRAPH_ZOOM, "Zoom Mode"},
          {ID_GRAPH_MARKER, "Marker Mode"},
          {ID_GRAPH_BAND_POWER, "Band Power Mode"},
          {0, nullptr},
          {ID_SPECTRUM_UNDO, "Undo"},
          {ID_AUTO_RANGE, "Auto Range"}}},
        {"&Setting",
         {{ID_SETTING_RECORD, "Record"},
          {ID_SETTING_PLAY, "Play"},
          {ID_SETTING_VIEWER, "Viewer"},
          {ID_SETTING_SYSTEM, "System"},
          {ID_SETTING_GRAPH, "Graph"}}},
        {"&Preset", {{ID_PRESET_SAVE, "Save"}, {ID_PRESET_LOAD, "Load"}}},
        {"&Record",
         {{ID_BACKUP, "Backup"},
          {ID_LOG_TO_EXCEL, "Log to Excel"},
          {ID_RECORD_SCHEDULER, "Recording Scheduler"},
          {ID_RF_TRIGGER_RECORDING, "RF Trigger Recording"},
          {ID_RF_EVENT_RECORDING, "RF Event Recording"}}},
        {"&Help", {{ID_APP_ABOUT, "&About QuorelEx..."}}},
    };
    return kMenus;
}

// These must match the positions of the two "&Mode" entries in MenuBarDefinition, counted from
// File as 0.
constexpr int kModeMenu1Entry = 1;
constexpr int kModeMenu2Entry = 2;

}  // namespace

QFont CMainFrame::MenuFont() {
    // The desktop's font, cut to a line height (ascent + descent) of 16 pixels.
    QFont font = QApplication::font();
    // Pixel size is not line height, so the size starts at kMenuFontHeight and drops one pixel at
    // a time until the measured height fits, never below 1.
    int pixels = kMenuFontHeight;
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > kMenuFontHeight) font.setPixelSize(--pixels);
    return font;
}

// Each call appends a full set of menus to the bar, so it runs once. Each action also records its
// id in m_Actions, which CommandAction looks up.
void CMainFrame::CreateMenus() {
    // Every menu of the program, the menu bar's and the pop-ups, uses the menu font.
    const QFont menuFont = MenuFont();
    // Setting the font by class name also reaches pop-ups created later, not only these menus.
    QApplication::setFont(menuFont, "QMenuBar");
    QApplication::setFont(menuFont, "QMenu");
    QMenuBar* bar = menuBar();
    int entry = 0;
    for (const MenuDef& def : MenuBarDefinition()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(def.title));
        for (const MenuItem& item : def.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromLatin1(item.text));
            // The id stored here is the only link from the action back to its command:
            // UpdateCommandUI reads it with toUInt.
            action->setData(item.id);
            ApplyCommandPrompt(action, item.id);
            const qrplat::UINT id = item.id;
            // The id is captured by value because item is a reference into the loop.
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
            // If an id appeared in two menus, only the last action would stay here.
            m_Actions[id] = action;
        }
        // Enabling and check marks are worked out when the menu opens.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) UpdateCommandUI(action);
            }
        });
        if (entry == kModeMenu1Entry) m_pModeMenu1 = menu;
        if (entry == kModeMenu2Entry) m_pModeMenu2 = menu;
        ++entry;
    }
}

// Disconnect gets both a handler and a UI updater; UpdateFromTable fills in its enabled and
// checked state.
void CMainFrame::RegisterCommands() {
    RegisterSettingCommands();
    m_Commands.On(
        ID_DISCONNECT, [this] { DisconnectReceiver(); },
        [this](CCommandMap::UiState& ui) { UpdateFromTable(ID_DISCONNECT, ui); });
    RegisterModeCommands();
}

namespace {

// The active live view's own commands, when it has any.
const CCommandMap* ActiveViewCommands(QMdiArea* area) {
    // The result is null when no sub-window is active or it is not a CLiveViewFrame. A hidden
    // frame's commands are skipped as well.
    auto* frame = area != nullptr ? qobject_cast<CLiveViewFrame*>(area->currentSubWindow()) : nullptr;
    return frame != nullptr && frame->isVisible() ? frame->Commands() : nullptr;
}

}  // namespace

// The command goes to the active view, then the frame, then the application. Short-circuiting
// means the first map that runs it wins. The toolbar is refreshed even when no map handled the id.
bool CMainFrame::OnCommand(qrplat::UINT id) {
    const CCommandMap* view = ActiveViewCommands(MdiArea());
    const bool handled = (view != nullptr && view->Run(id)) || m_Commands.Run(id) || m_App.Commands().Run(id);
    UpdateToolbarUI();
    return handled;
}

// Returns nullptr for any id that CreateMenus did not build an action for.
QAction* CMainFrame::CommandAction(qrplat::UINT id) const {
    auto it = m_Actions.find(id);
    return it == m_Actions.end() ? nullptr : it->second;
}

// The chain order is the same as in OnCommand. An id that no map handles ends up disabled and
// unchecked, and the item is checkable only while checked.
void CMainFrame::UpdateCommandUI(QAction* action) {
    const auto id = action->data().toUInt();
    CCommandMap::UiState ui;
    const CCommandMap* view = ActiveViewCommands(MdiArea());
    const bool handled = (view != nullptr && view->Update(id, ui)) || m_Commands.Update(id, ui) ||
                         m_App.Commands().Update(id, ui);
    action->setEnabled(handled && ui.enabled);
    action->setCheckable(handled && ui.checked);
    action->setChecked(handled && ui.checked);
}

// Before CreateMenus both pointers are null and this does nothing. Hiding the menuAction hides the
// whole menu-bar entry.
void CMainFrame::ShowModeMenu(bool secondGeneration) {
    if (m_pModeMenu1 != nullptr) m_pModeMenu1->menuAction()->setVisible(!secondGeneration);
    if (m_pModeMenu2 != nullptr) m_pModeMenu2->menuAction()->setVisible(secondGeneration);
}

// May return nullptr if the menus are not built yet.
QMenu* CMainFrame::ModeMenu(bool secondGeneration) const { return secondGeneration ? m_pModeMenu2 : m_pModeMenu1; }

}  // namespace qrex
