// The status bar's eight panes, SetStatusPane and the commands' prompts.
#include <QProgressBar>
#include <QStatusTipEvent>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "DeviceErrorText.h"

namespace qrex {
namespace {

struct PaneSetup {
    int width;
    const char* initial;
};

constexpr PaneSetup kPanes[CQrStatusBar::kPaneCount] = {
    {100, ""},       {90, "Disconnected"}, {90, "Trigger Off"}, {70, "Ref Int"},
    {70, "AGC Off"}, {30, "D:\\"},         {170, ""},           {110, "0 MB/s"},
};

constexpr int kProgressRange = 100;
constexpr std::uint32_t kLastDriveIndex = 24;
constexpr std::uint32_t kBytesPerMB = 1'000'000;

// Two-state panes: the text for value 0 and for value 1.
struct TwoTexts {
    const char* off;
    const char* on;
};

}  // namespace

void CMainFrame::CreateStatusPanes() {
    for (int i = 0; i < CQrStatusBar::kPaneCount; ++i) {
        m_wndStatusBar->SetPaneWidth(i, kPanes[i].width);
        m_wndStatusBar->SetPaneText(i, QString::fromLatin1(kPanes[i].initial));
    }
    m_wndStatusBar->Progress()->setRange(0, kProgressRange);
    m_wndStatusBar->Progress()->setValue(0);
}

void CMainFrame::SetStatusPane(int pane, int value) {
    static constexpr TwoTexts kTwoState[] = {
        {"Trigger Off", "Trigger On"}, {"Ref Int", "Ref Ext"}, {"AGC Off", "AGC On"}};
    switch (pane) {
        case 0:
            m_wndStatusBar->SetPaneText(0, DeviceErrorText(static_cast<std::uint32_t>(value)));
            SetTimer(kTimerPaneClear, kPaneClearMs);
            break;
        case 1: {
            static constexpr const char* kLink[] = {"Disconnected", "Connecting", "Connected"};
            if (value >= 0 && value <= 2) m_wndStatusBar->SetPaneText(1, QString::fromLatin1(kLink[value]));
            break;
        }
        case 2:
        case 3:
        case 4:
            if (value == 0 || value == 1) {
                const TwoTexts& t = kTwoState[pane - 2];
                m_wndStatusBar->SetPaneText(pane, QString::fromLatin1(value == 1 ? t.on : t.off));
            }
            break;
        case 5: {
            const auto drive = static_cast<std::uint32_t>(value);
            m_wndStatusBar->SetPaneText(
                5, drive > kLastDriveIndex ? QStringLiteral(" ")
                                           : QStringLiteral("%1:\\").arg(QChar(static_cast<char16_t>(u'A' + drive))));
            break;
        }
        case 6:
            m_wndStatusBar->Progress()->setValue(value);
            break;
        case 7:
            m_wndStatusBar->SetPaneText(7,
                                        QStringLiteral("%1 MB/s").arg(static_cast<std::uint32_t>(value) / kBytesPerMB));
            break;
        default:
            break;
    }
}

bool CMainFrame::event(QEvent* e) {
    // The prompt of the toolbar button or menu item under the pointer is pane 0's text
    // like any other message, and goes with the pointer. Qt's own handling would show
    // it as a temporary message, which hides every other pane while it lasts.
    if (e->type() == QEvent::StatusTip && m_wndStatusBar != nullptr) {
        m_wndStatusBar->SetPaneText(0, static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

}  // namespace qrex
