/*
 * Sets up the bars fixture: it writes the button faces where the bars load them, then starts the
 * application with the control-bar pane either offline or linked to a loopback sim. Mark and Since
 * work as a pair over the sim's journal. Both first settle any outstanding traffic; Mark stores
 * the journal length, and Since returns the later entries with status and echo commands left out.
 * The payload helpers decode the little-endian payloads of journal entries.
 */
#include "BarsTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include "BarLook.h"
#include "CControlImages.h"
#include "CDumpPlayBar.h"
#include "CDumpRecordBar.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "StandInLink.h"
#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrBytes.h"

namespace qrtest {
namespace {

constexpr const char* kSimAddress = "127.0.0.2";

}  // namespace

void BarsFixture::SetUp() {
    ShellFixture::SetUp();
    // The faces beside the test program, as the build puts them beside QuorelEx.
    const QString folder = qrex::bars::ImageFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(qrex::CControlImages::WriteButtonFaces(folder));
    // The temporary drives folder must exist, because StartConnected hands its path to the sim.
    ASSERT_TRUE(drives.isValid());
}

void BarsFixture::TearDown() {
    StopApp();
    if (sim) sim->Stop();
    sim.reset();
    ShellFixture::TearDown();
}

void BarsFixture::StartOffline() {
    StartApp(RealGraphLibrary(), false);
    // The factory must be set before InitInstance so the frame builds this pane; the cast in
    // Pane() relies on it.
    app->m_fnCreateControlBar = qrex::CPaneDialogCaptuePlayCtrlBar::Factory(*app);
    // A frame that never came would only crash the steps after this one.
    StopTestUnless(app->InitInstance() ? ::testing::AssertionSuccess()
                                       : ::testing::AssertionFailure() << "the application did not start");
    ProcessEvents();
    frame = app->MainFrame();
}

// The sim starts first and the application second, and the link connects last because it needs the
// frame's handle, which exists only after StartOffline.
void BarsFixture::StartConnected(std::uint32_t catalog, double secondMs) {
    qrsim::SimOptions o;
    o.bindAddress = kSimAddress;
    o.deviceName = "SIM-B";
    o.productCatalog = catalog;
    o.echoIntervalSeconds = 0;
    o.secondMs = secondMs;
    o.drivesFolder = drives.path().toStdString();
    o.recordIqRate = recordIqRate;
    o.copyMBPerSecond = copyMBPerSecond;
    StopTestUnless(StartStandIn(o, sim));
    StartOffline();
    StopTestUnless(ConnectLinkToStandIn(*app, *sim, frame->Handle()));
    sim->SetStreaming(false);
    // What the frame does on the connect reply and what the stand-in says back are
    // over before a test marks the journal.
    StopTestUnless(SettleConnectedStart(*app, *sim));
}

qrex::CPaneDialogCaptuePlayCtrlBar& BarsFixture::Pane() {
    return *dynamic_cast<qrex::CPaneDialogCaptuePlayCtrlBar*>(frame->m_pCtrlBarPane);
}
qrex::CDumpRecordBar& BarsFixture::RecordBar() { return Pane().m_dlgRecordBar; }
qrex::CDumpPlayBar& BarsFixture::PlayBar() { return Pane().m_dlgPlayBar; }
qrex::CDialogPlayFolderList& BarsFixture::Folders() { return *Pane().PlayFolderList(); }

void BarsFixture::Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The condition is checked before any events are processed, so one that already holds returns true
// at once. It returns false only after more than ms have passed, checked between 5 ms event
// slices.
bool BarsFixture::WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool BarsFixture::SettleIfConnected() {
    ProcessEvents();
    // A link that no longer sends has nothing on the way.
    if (Ctx().LinkState.load() != qr::LINK_CONNECTED) return true;
    const ::testing::AssertionResult settled = SettleWithStandIn(*app, *sim);
    EXPECT_TRUE(settled);
    return settled;
}

void BarsFixture::Mark() {
    SettleIfConnected();
    mark = sim->Journal().size();
}

std::vector<qrsim::SimJournalEntry> BarsFixture::Since() {
    SettleIfConnected();
    std::vector<qrsim::SimJournalEntry> out;
    const auto j = sim->Journal();
    // If Mark was never called, mark is 0 and the whole journal is scanned.
    for (std::size_t i = mark; i < j.size(); ++i)
        if (j[i].cmd != qr::CMD_STATUS && j[i].cmd != qr::CMD_ECHO) out.push_back(j[i]);
    return out;
}

std::vector<std::uint32_t> BarsFixture::CommandsSince() {
    std::vector<std::uint32_t> ids;
    for (const auto& e : Since()) ids.push_back(e.cmd);
    return ids;
}

std::vector<qrsim::SimJournalEntry> BarsFixture::SinceWith(std::uint32_t cmd) {
    std::vector<qrsim::SimJournalEntry> out;
    for (const auto& e : Since())
        if (e.cmd == cmd) out.push_back(e);
    return out;
}

std::filesystem::path BarsFixture::RecordFolder() const {
    return std::filesystem::path(drives.path().toStdString()) / "D" / "QuorelData" / "Record";
}

std::uint32_t PayloadU32(const qrsim::SimJournalEntry& e) {
    // A payload shorter than four bytes yields 0xFFFFFFFF instead of reading past its end.
    return e.payload.size() >= 4 ? qr::GetLE32(e.payload.data()) : 0xFFFFFFFFu;
}

std::uint16_t PayloadU16(const qrsim::SimJournalEntry& e) {
    return e.payload.size() >= 2 ? qr::GetLE16(e.payload.data()) : 0xFFFFu;
}

QString PayloadText(const qrsim::SimJournalEntry& e) {
    QString text;
    // Pairs bytes low first; an odd final byte is dropped, so a 5-byte payload gives two
    // characters.
    for (std::size_t i = 0; i + 1 < e.payload.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(e.payload[i] | (e.payload[i + 1] << 8))));
    return text;
}

}  // namespace qrtest
