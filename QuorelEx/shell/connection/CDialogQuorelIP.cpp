/*
 * Runs receiver discovery and lets the user pick one receiver to connect to. OnIPUpdate empties
 * the list, puts the link into its connecting state, starts the link's broadcast receive thread
 * and arms two single-shot timers: one sends the discover broadcast almost at once, the other ends
 * discovery after kDiscoveryMs. Each reply reaches the message target as WM_DISCOVERY_REPLY and
 * becomes one row, keyed by its address. List clicks keep at most one row checked, and a posted
 * WM_IPLIST_CHECK_CHANGED enables Connect while one is. Connect runs the version gate and the lock
 * question before storing the address and accepting; done and the destructor stop the timers and
 * the receive thread.
 */
#include "CDialogQuorelIP.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "CQtMessageTarget.h"
#include "CQuorelIPList.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/DeviceStatus.h"
#include "QuorelMFC/QrMessages.h"
#include "ReceiverVersionGate.h"
#include "ShellIds.h"
#include "platform/MessageRouter.h"

namespace qrex {
namespace {

// The IP cell keeps the receiver's product catalog under this role, so Connect reads the model
// back as a number rather than from any shown text.
constexpr int kRoleModel = Qt::UserRole + 1;
// One width per column in Column order; the constructor reads one entry for each c below ColCount,
// so this table and kColumnTitles must keep ColCount entries.
constexpr int kColumnWidths[] = {120, 100, 70, 106, 80, 80, 80};
const char* const kColumnTitles[] = {"Quorel IP", "Description", "State",  "SW Ver",
                                     "HW Ver",    "Pump Ver",    "DSP Ver"};
constexpr int kDialogWidth = 680;
constexpr int kDialogHeight = 300;

// Indexed by the receiver's hardware revision: in the first table revision 0 reads "(1.5)", in the
// second revision 0 reads "(x.x)" and 1 reads "(1.0)".
const char* const kRevisionsGen1[] = {"(1.5)", "(1.6)", "(1.7)", "(1.8)", "(1.9)", "(2.0)",
                                      "(2.1)", "(2.2)", "(2.3)", "(2.4)", "(2.5)"};
const char* const kRevisionsGen2[] = {"(x.x)", "(1.0)", "(1.1)", "(1.2)", "(1.3)", "(1.4)",
                                      "(1.5)", "(1.6)", "(1.7)", "(1.8)", "(1.9)", "(2.0)"};

// A revision past the end of its table falls back to a fixed text: for example a second-generation
// revision 12 shows "(1.0)", and a first-generation revision 11 shows "(1.5)".
QString RevisionText(bool secondGeneration, std::uint32_t revision) {
    if (secondGeneration) {
        return QString::fromLatin1(revision < std::size(kRevisionsGen2) ? kRevisionsGen2[revision] : "(1.0)");
    }
    return QString::fromLatin1(revision < std::size(kRevisionsGen1) ? kRevisionsGen1[revision] : "(1.5)");
}

}  // namespace

// Builds the list and buttons, registers the message handlers and then starts a discovery round,
// so the list begins filling as soon as the dialog exists.
CDialogQuorelIP::CDialogQuorelIP(qr::CQuorelMFC& link, IPrompter& prompter, QWidget* parent)
    : QDialog(parent), m_Link(link), m_Prompter(prompter), m_pTarget(std::make_unique<CQtMessageTarget>()) {
    setWindowTitle(QStringLiteral("Quorel IP List"));
    setObjectName(QStringLiteral("CDialogQuorelIP"));
    resize(kDialogWidth, kDialogHeight);

    m_listIP = new CQuorelIPList(this);
    m_listIP->setColumnCount(ColCount);
    QStringList titles;
    for (const char* title : kColumnTitles) titles << QString::fromLatin1(title);
    m_listIP->setHeaderLabels(titles);
    for (int c = 0; c < ColCount; ++c) m_listIP->header()->resizeSection(c, kColumnWidths[c]);

    m_pUpdate = new QPushButton(QStringLiteral("IP Update"), this);
    m_pConnect = new QPushButton(QStringLiteral("Connect"), this);
    for (QPushButton* button : {m_pUpdate, m_pConnect}) {
        // Enter runs the focused button here, never a default one that would close.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_pUpdate->setObjectName(QString::number(kIdIPUpdate));
    m_pConnect->setObjectName(QString::number(kIdConnect));
    connect(m_pUpdate, &QPushButton::clicked, this, [this] { OnIPUpdate(); });
    connect(m_pConnect, &QPushButton::clicked, this, [this] { OnConnectButton(); });
    connect(m_listIP, &CQuorelIPList::RowClicked, this,
            [this](int row, int x, bool onBox) { OnListClick(row, x, onBox); });
    connect(m_listIP, &CQuorelIPList::RowDoubleClicked, this, [this](int row, int) { OnListDoubleClick(row); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pUpdate);
    buttons->addWidget(m_pConnect);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listIP, 1);
    layout->addLayout(buttons);

    // The reply's lParam carries the address of one status record; a zero lParam is skipped, and
    // OnDiscoveryReply turns every field it needs into text before returning.
    m_pTarget->On(qr::WM_DISCOVERY_REPLY, [this](qrplat::WPARAM, qrplat::LPARAM lParam) -> qrplat::LRESULT {
        // The record lives only while the link's call lasts.
        if (lParam != 0) OnDiscoveryReply(*reinterpret_cast<const qr::DeviceStatus_t*>(lParam));
        return 0;
    });
    m_pTarget->On(WM_IPLIST_CHECK_CHANGED, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnCheckChanged();
        return 0;
    });
    // As with a Windows WM_COMMAND, the low 16 bits of wParam carry the control id;
    // OnListDoubleClick posts kIdConnect here so that Connect runs after the double-click handling
    // has returned.
    m_pTarget->On(WM_COMMAND, [this](qrplat::WPARAM wParam, qrplat::LPARAM) -> qrplat::LRESULT {
        if ((wParam & 0xFFFF) == static_cast<qrplat::WPARAM>(kIdConnect)) OnConnectButton();
        if ((wParam & 0xFFFF) == static_cast<qrplat::WPARAM>(kIdIPUpdate)) OnIPUpdate();
        return 0;
    });

    // Connect stays disabled until OnCheckChanged finds a checked row.
    m_pConnect->setEnabled(false);
    OnIPUpdate();
}

CDialogQuorelIP::~CDialogQuorelIP() {
    m_pTarget.reset();  // no reply reaches a dialog that is going
    CloseDiscovery();
}

// Once the destructor has reset the target this returns the null handle, so nothing sent with it
// later is addressed to this dialog.
qrplat::WndHandle CDialogQuorelIP::Handle() const { return m_pTarget ? m_pTarget->Handle() : qrplat::kNullWnd; }

// Each id gets one timer, made on first use and reused; starting it again restarts the countdown,
// so pressing IP Update during a round gives the new round its full kDiscoveryMs.
void CDialogQuorelIP::StartTimer(int id, int ms) {
    QTimer*& timer = m_Timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; discovery must run its full time.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(ms);
}

bool CDialogQuorelIP::IsTimerRunning(int id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() && it->second->isActive();
}

// The list, the count and the selection are reset first, because OnDiscoveryReply only checks for
// duplicates against the rows that are present.
void CDialogQuorelIP::OnIPUpdate() {
    m_nCount = 0;
    m_nSelected = -1;
    m_listIP->clear();
    m_pConnect->setEnabled(false);
    // The link takes discovery replies only while connecting.
    m_Link.GetQrCCPtr()->LinkState = qr::LINK_CONNECTING;
    m_Link.BeginBroadCastRxThread();
    // The broadcast is sent from the event loop after BeginBroadCastRxThread has returned, and the
    // end timer is armed at the same time.
    StartTimer(kTimerBroadcast, kBroadcastDelayMs);
    StartTimer(kTimerDiscoveryEnd, kDiscoveryMs);
}

void CDialogQuorelIP::OnTimer(int id) {
    if (id == kTimerBroadcast) {
        m_Link.QrSendtoBroadCast(qr::CMD_DISCOVER, qr::RW_DISCOVER, 0, nullptr, Handle());
    } else if (id == kTimerDiscoveryEnd) {
        CloseDiscovery();  // later replies are not received
    }
}

// Stops every timer, a broadcast that has not gone out yet included, before the link's receive
// thread is closed.
void CDialogQuorelIP::CloseDiscovery() {
    for (auto& [id, timer] : m_Timers) timer->stop();
    m_Link.CloseBroadCastRxThread();
}

// One row per address: a second reply from an address already listed is dropped whatever it holds.
void CDialogQuorelIP::OnDiscoveryReply(const qr::DeviceStatus_t& status) {
    const QString address = QString::fromStdString(qr::FormatIPv4(status.SourceIP));
    for (int row = 0; row < m_listIP->RowCount(); ++row) {
        if (m_listIP->topLevelItem(row)->text(ColIP) == address) return;  // one row per receiver
    }
    const bool second = qr::QrIsSecondGeneration(status.ProductCatalog);
    const std::string_view name = qr::DeviceStatusName(status);  // at most its 10 bytes
    auto* item = new QTreeWidgetItem;
    item->setText(ColIP, address);
    item->setText(ColDescription, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    item->setText(ColState, status.Lock == 1 ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
    item->setText(ColSwVer, ReceiverVersionText(status.SwVer));
    item->setText(ColHwVer, ReceiverVersionText(status.HwVer) + RevisionText(second, status.HwRevision));
    // First-generation receivers have no pump or DSP version, so their cells read "N/A".
    item->setText(ColPumpVer, second ? ReceiverVersionText(status.PumpVer) : QStringLiteral("N/A"));
    item->setText(ColDspVer, second ? ReceiverVersionText(status.DspVer) : QStringLiteral("N/A"));
    item->setData(ColIP, kRoleModel, static_cast<quint32>(status.ProductCatalog));
    item->setCheckState(ColIP, Qt::Unchecked);
    // The check box is the dialog's to set: the view must not toggle it on a click.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    m_listIP->addTopLevelItem(item);
    // Counts the rows added in this round; OnIPUpdate resets it to 0.
    ++m_nCount;
}

// Returns -1 when no row is checked.
int CDialogQuorelIP::FirstCheckedRow() const {
    for (int row = 0; row < m_listIP->RowCount(); ++row) {
        if (m_listIP->IsChecked(row)) return row;
    }
    return -1;
}

// Every other row is unchecked first, so after a click at most one row is checked; a click on
// empty space (row -1) unchecks all of them.
void CDialogQuorelIP::OnListClick(int row, int x, bool onBox) {
    for (int r = 0; r < m_listIP->RowCount(); ++r) {
        if (r != row && m_listIP->IsChecked(r)) m_listIP->SetChecked(r, false);
    }
    // The box has toggled itself; a click right of it toggles the row's check.
    if (row >= 0 && x > kCheckBoxWidth && !onBox) m_listIP->SetChecked(row, !m_listIP->IsChecked(row));
    m_listIP->clearSelection();
    if (row >= 0) m_listIP->topLevelItem(row)->setSelected(true);
    // Posted rather than called, so the Connect button is updated after the click handling has
    // returned.
    qrplat::PostMessage(Handle(), WM_IPLIST_CHECK_CHANGED, 0, 0);
}

void CDialogQuorelIP::OnCheckChanged() { m_pConnect->setEnabled(FirstCheckedRow() >= 0); }

// A double click connects only if some row is already checked; the check then moves to the
// double-clicked row, and the posted command makes OnConnectButton read that row back.
void CDialogQuorelIP::OnListDoubleClick(int row) {
    const int checked = FirstCheckedRow();
    if (checked < 0) {
        m_Prompter.MessageBox(QStringLiteral("No Selection!"), IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    if (row < 0) return;  // the double click hit no row: nothing to connect
    if (checked != row) m_listIP->SetChecked(checked, false);
    m_listIP->SetChecked(row, true);
    m_nSelected = row;
    qrplat::PostMessage(Handle(), WM_COMMAND, kIdConnect, 0);
}

// With nothing checked the dialog still closes with accept, m_nSelected stays -1 and
// m_strSelectedIP is not set.
void CDialogQuorelIP::OnConnectButton() {
    m_nSelected = FirstCheckedRow();
    if (m_nSelected < 0) {
        accept();  // no choice
        return;
    }
    const QTreeWidgetItem* item = m_listIP->topLevelItem(m_nSelected);
    const auto model = item->data(ColIP, kRoleModel).toUInt();
    // A refusal from the version gate is shown and leaves the dialog open, so the user can check
    // another row.
    if (const auto refusal =
            CheckReceiverVersions(model, item->text(ColSwVer), item->text(ColPumpVer), item->text(ColDspVer))) {
        m_Prompter.MessageBox(*refusal, IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    // A locked receiver is connected only after a Yes; any other answer leaves the dialog open.
    if (item->text(ColState) == QStringLiteral("Lock") &&
        m_Prompter.MessageBox(QStringLiteral("Quorel is Lock! Connect?"), IPrompter::Icon::Question,
                              IPrompter::Buttons::YesNo, this) != IPrompter::IDYES) {
        return;
    }
    m_strSelectedIP = item->text(ColIP);
    accept();
}

void CDialogQuorelIP::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter runs the focused button and never closes the dialog.
        if (focusWidget() == m_pUpdate) OnIPUpdate();
        // Connect runs only while enabled, just as a click on the disabled button would do
        // nothing.
        if (focusWidget() == m_pConnect && m_pConnect->isEnabled()) OnConnectButton();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Accept, reject and Esc all pass through done, so discovery stops before the dialog closes.
void CDialogQuorelIP::done(int result) {
    CloseDiscovery();
    QDialog::done(result);
}

}  // namespace qrex
