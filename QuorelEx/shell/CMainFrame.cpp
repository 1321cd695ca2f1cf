// Creation and close of the main frame.
#include "CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "CControlImages.h"
#include "CMdiClientArea.h"
#include "connection/CDialogWaitMessage.h"
#include "toolbar/CToolBarMain.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "CQrStatusBar.h"
#include "CSessionWatcher.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "settings/CDialogSettingTab.h"
#include "ShellIds.h"
#include "dialogs/CDialogSetValue.h"

namespace qrex {
namespace {

// The title names the program's own version (the one the About box shows) and its build date.
const char* const kFrameTitleName = "QuorelEx";
const char* const kFrameTitleBuild = "20190508";
const char* const kToolbarTitle = "ToolbarQuorelEx";
const char* const kCtrlBarTitle = "CtrlBar";
constexpr qrplat::UINT kMainToolbarId = 108;
constexpr int kBackgroundSide = 300;
constexpr int kDefaultWidth = 960, kDefaultHeight = 745;
constexpr int kCloseRetryMs = 10;

// An empty hidden dialog in place of the play-folder list until the control-bar pane
// brings the real one, so that showing and hiding it works without the bars.
QDialog* MakeStandInDialog(QWidget* parent, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->hide();
    return dialog;
}

}  // namespace

CMainFrame::CMainFrame(CQuorelExApp& app, QWidget* parent) : QMainWindow(parent), m_App(app) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_pTarget = std::make_unique<CQtMessageTarget>();
    m_bmpBackground = MakeBackgroundBitmap();
    m_dlgWaitMessage = new CDialogWaitMessage(this);
    m_dlgWaitMessage->SetKeyActions([this] { m_bReportIdle = 1; }, [this] { m_App.Link().ClearRxPacket(); });
    m_dlgSetValue = new CDialogSetValue(this);
    m_App.m_nAppLook = m_App.Profile().GetProfileInt(QString::fromLatin1(kSectionWorkspace),
                                                     QString::fromLatin1(kEntryApplicationLook), kDefaultLook);
    RegisterCommands();
    RegisterMessages();
}

CMainFrame::~CMainFrame() {
    // No message reaches a frame that is going.
    m_pTarget.reset();
    for (auto& [id, timer] : m_Timers) timer->stop();
    // A minimised window has no usable rectangle; the stored ones then stay.
    m_App.m_rcWindow[0] = isMinimized() ? QrRect::Unusable() : QrRect::FromQRect(geometry());
}

qrplat::WndHandle CMainFrame::Handle() const { return m_pTarget ? m_pTarget->Handle() : qrplat::kNullWnd; }

QMdiArea* CMainFrame::MdiArea() const { return m_pMdiArea; }

void CMainFrame::RegisterMessages() {
    m_pTarget->On(WM_COMMAND, [this](qrplat::WPARAM wParam, qrplat::LPARAM) -> qrplat::LRESULT {
        OnCommand(static_cast<qrplat::UINT>(wParam & 0xFFFF));
        return 0;
    });
    RegisterConnection();
    RegisterLiveDataMessages();
    RegisterValueEntryMessages();
    RegisterPlayBarMessages();
}

bool CMainFrame::LoadFrame() {
    const qr::_QrVer_u version = qr::CQuorelMFC::GetSWVer();
    setWindowTitle(QStringLiteral("%1-%2.%3.%4.%5-%6")
                       .arg(QString::fromLatin1(kFrameTitleName))
                       .arg(static_cast<unsigned>(version.Major()))
                       .arg(static_cast<unsigned>(version.Minor()))
                       .arg(static_cast<unsigned>(version.Third()))
                       .arg(static_cast<unsigned>(version.Fourth()))
                       .arg(QString::fromLatin1(kFrameTitleBuild)));
    setWindowIcon(CControlImages::ProgramWindowIcon());
    CreateMenus();
    ShowModeMenu(false);

    m_pMdiArea = new CMdiClientArea(this);
    m_pMdiArea->SetBackgroundPicture(m_bmpBackground);
    setCentralWidget(m_pMdiArea);
    const QrRect stored = m_App.m_rcWindow[0];
    if (!stored.IsAllZero()) {
        setGeometry(stored.ToQRect());
    } else {
        resize(kDefaultWidth, kDefaultHeight);
    }
    setMinimumSize(kMinWidth, kMinHeight);

    OnApplicationLook(static_cast<int>(m_App.m_nAppLook));

    m_wndToolBar = new CToolBarMain(QString::fromLatin1(kToolbarTitle), Handle(), [this](qrplat::UINT id) { OnCommand(id); },
                                    this);
    m_wndToolBar->setObjectName(QString::fromLatin1(kToolbarTitle));
    m_wndToolBar->setAllowedAreas(Qt::TopToolBarArea);
    m_wndToolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    OnToolbarReset(kMainToolbarId);

    m_wndStatusBar = new CQrStatusBar(this);
    setStatusBar(m_wndStatusBar);

    // The record and play bars come with the control-bar pane.
    m_wndCtrlBar = new QDockWidget(QString::fromLatin1(kCtrlBarTitle), this);
    m_wndCtrlBar->setObjectName(QString::fromLatin1(kCtrlBarTitle));
    // A title bar of no height: the pane shows no gripper.
    auto* noTitle = new QWidget(m_wndCtrlBar);
    (new QVBoxLayout(noTitle))->setContentsMargins(0, 0, 0, 0);
    m_wndCtrlBar->setTitleBarWidget(noTitle);
    m_wndCtrlBar->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_wndCtrlBar->setAllowedAreas(Qt::BottomDockWidgetArea);
    auto* panes = new QWidget(m_wndCtrlBar);
    (new QVBoxLayout(panes))->setContentsMargins(0, 0, 0, 0);
    m_wndCtrlBar->setWidget(panes);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndCtrlBar);

    CreateStatusPanes();

    CreateSettingDialog();
    m_pDlgPlayFolderList = MakeStandInDialog(this, QStringLiteral("Play Folder"));
    // The bars replace the empty pane (and the play-folder stand-in) when the program has them.
    if (m_App.m_fnCreateControlBar) {
        m_pCtrlBarPane = m_App.m_fnCreateControlBar(*this);
        if (m_pCtrlBarPane != nullptr) m_wndCtrlBar->setWidget(m_pCtrlBarPane->Widget());
    }

    m_dwLastRenderTick = m_dwRenderTick = GetTickCount();
    SetTimer(kTimerStatus, kStatusPeriodMs);
    SetTimer(kTimerRender, kRenderPeriodMs);
    m_pSessionWatcher = new CSessionWatcher([this](int event) { OnSessionChange(event); }, this);
    m_pSessionWatcher->Watch(QDBusConnection::systemBus());
    UpdateToolbarUI();
    return true;
}

void CMainFrame::OnApplicationLook(int id) {
    // There is no visual manager to switch; the look id is kept for the settings.
    m_App.m_nAppLook = static_cast<std::uint32_t>(id);
    m_App.Profile().WriteProfileInt(QString::fromLatin1(kSectionWorkspace), QString::fromLatin1(kEntryApplicationLook),
                                    id);
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // A modal box runs a nested loop inside a handler of this frame: it is ended first,
    // and the close comes back once that loop has unwound.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        e->ignore();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        QTimer::singleShot(kCloseRetryMs, this, [this] { close(); });
        return;
    }
    DisconnectReceiver();
    m_pCtrlBarPane = nullptr;  // goes with the dock; nothing reaches it from here on
    delete m_pDlgSetting;
    m_pDlgSetting = nullptr;
    delete m_pDlgPlayFolderList;
    m_pDlgPlayFolderList = nullptr;
    e->accept();
}

QPixmap CMainFrame::MakeBackgroundBitmap() {
    QPixmap picture(kBackgroundSide, kBackgroundSide);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kBackgroundSide / 2.0, kBackgroundSide / 2.0 - 20);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    for (int r = 40; r <= 120; r += 40) p.drawEllipse(centre, r, r);
    // A spectrum trace across the rings: noise floor with one carrier.
    QPainterPath trace;
    for (int x = 0; x <= 240; ++x) {
        const double u = (x - 120) / 12.0;
        const double level = 18 * std::sin(x * 0.9) * std::sin(x * 0.37) / 4 + 70 * std::exp(-u * u);
        const QPointF point(30 + x, centre.y() + 40 - level);
        if (x == 0) {
            trace.moveTo(point);
        } else {
            trace.lineTo(point);
        }
    }
    QLinearGradient shade(0, centre.y() - 40, 0, centre.y() + 40);
    shade.setColorAt(0, QColor(0xE8, 0x7A, 0x0E));
    shade.setColorAt(1, QColor(0x0E, 0x7A, 0xE8));
    p.setPen(QPen(QBrush(shade), 2));
    p.drawPath(trace);
    p.setPen(QColor(120, 120, 120));
    QFont font = p.font();
    font.setPointSize(18);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, kBackgroundSide - 70, kBackgroundSide, 40), Qt::AlignCenter, QStringLiteral("QuorelEx"));
    return picture;
}

}  // namespace qrex
