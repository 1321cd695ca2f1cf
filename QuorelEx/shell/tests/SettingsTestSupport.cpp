#include "SettingsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <thread>

#include "QuorelMFC/QrBytes.h"
#include "StandInLink.h"

namespace qrtest {
namespace {

using namespace std::chrono_literals;

const char* const kSimAddress = "127.0.0.2";

}  // namespace

void SettingsFixture::TearDown() {
    ShellFixture::TearDown();
    sim.reset();
}

void SettingsFixture::StartConnected(std::uint32_t productCatalog, const qr::DeviceStatus_t* status) {
    qrsim::SimOptions o;
    o.bindAddress = kSimAddress;
    o.deviceName = "SIM-S";
    o.productCatalog = productCatalog;
    o.echoIntervalSeconds = 0;
    o.sendPreviewOnConnect = false;
    // adjustSim runs after the defaults above, so it can override any of them.
    if (adjustSim) adjustSim(o);
    StopTestUnless(StartStandIn(o, sim));
    const qr::DeviceStatus_t own = sim->Status();
    const auto withOwnIdentity = [&own, productCatalog](qr::DeviceStatus_t s) {
        s.ProductCatalog = productCatalog;
        std::copy(std::begin(own.PumpVer), std::end(own.PumpVer), std::begin(s.PumpVer));
        s.Options = own.Options;
        return s;
    };
    if (status != nullptr) sim->SetStatus(withOwnIdentity(*status));
    StartApp();
    frame = app->MainFrame();
    StopTestUnless(!HasFatalFailure() && frame != nullptr ? ::testing::AssertionSuccess()
                                                          : ::testing::AssertionFailure() << "the application did not start");
    dialog = frame->m_pDlgSetting;
    capture = Tab()->m_pPageCapture;

    StopTestUnless(ConnectLinkToStandIn(*app, *sim, frame->Handle()));
    sim->SetStreaming(false);
    // The frame's own connect handling (stored settings, views, mode) runs to its end,
    // and all it sent has arrived, before a test looks at what the pages send.
    StopTestUnless(SettleConnectedStart(*app, *sim));
    qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
    // The connect reply carried the receiver's status record.
    const qr::DeviceStatus_t taken = Status();
    StopTestUnless(taken.SourceIP == sim->AddressNetworkOrder() && taken.ProductCatalog == productCatalog
                       ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << "the link did not take the stand-in's status record");
    // The stored settings the connect handling loaded stand in for the receiver's own
    // here: the test's record is what the receiver holds.
    if (status != nullptr) {
        qr::DeviceStatus_t given = withOwnIdentity(*status);
        given.SourceIP = sim->AddressNetworkOrder();
        link->EditDevStatus([&given](qr::DeviceStatus_t& s) { s = given; });
    }
    MarkConnected();
    cc->RecordPlayMode = qr::MODE_CAPTURE;
    if (qr::QrIsSecondGeneration(productCatalog)) SetSystemMode(qr::QR2_MODE_HF_NORMAL);
    // MarkJournal comes last, so anything the steps above send falls before the mark.
    MarkJournal();
}

void SettingsFixture::SetSystemMode(std::uint32_t mode) {
    qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, mode);
    // Cmd2Base is one below the mode number: mode 3 gives 2, and mode 0 gives -1.
    cc->Cmd2Base = static_cast<std::int32_t>(mode) - 1;
    link->Qr2InitMinMaxValueForSystemMode(mode);
}

void SettingsFixture::Pump(std::chrono::milliseconds time) {
    QElapsedTimer clock;
    clock.start();
    // Events run at least once even for a zero time; each round handles up to 5 ms of them and
    // sleeps 1 ms.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    } while (clock.elapsed() < time.count());
}

void SettingsFixture::SettleSends() { SettleSends(*capture); }

void SettingsFixture::SettleSends(const qrex::CSettingPage& page) {
    QElapsedTimer clock;
    clock.start();
    while (page.AnyTimerArmed() && clock.elapsed() < kStandInSettleMs) Pump(10ms);
    // The loop above waits up to kStandInSettleMs in 10 ms steps. If a timer is still armed after
    // that, this fatal assertion fails the test and returns from the helper before the journal
    // wait.
    ASSERT_FALSE(page.AnyTimerArmed());
    std::size_t ignored = 0;
    ASSERT_TRUE(AwaitSentSoFar(*app, *sim, ignored));
}

std::vector<qrsim::SimJournalEntry> SettingsFixture::Sent() const {
    std::vector<qrsim::SimJournalEntry> out;
    const auto journal = sim->Journal();
    for (std::size_t k = mark; k < journal.size(); ++k) {
        if (journal[k].cmd != qr::CMD_ECHO && journal[k].cmd != qr::CMD_STATUS) out.push_back(journal[k]);
    }
    return out;
}

std::vector<std::uint32_t> SettingsFixture::SentIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& e : Sent()) ids.push_back(e.cmd);
    return ids;
}

int SettingsFixture::CountSent(std::uint32_t cmd) const {
    int n = 0;
    for (const auto& e : Sent()) n += e.cmd == cmd ? 1 : 0;
    return n;
}

void SettingsFixture::MarkJournal() {
    // A link that no longer sends has nothing on the way.
    if (link->GetQrCCPtr()->LinkState.load() != qr::LINK_CONNECTED) {
        mark = sim->Journal().size();
        return;
    }
    ASSERT_TRUE(AwaitSentSoFar(*app, *sim, mark));
}

std::uint32_t PayloadU32(const qrsim::SimJournalEntry& e) {
    // A payload under 4 bytes gives all bits set here, and one under 2 bytes gives INT16_MIN in
    // PayloadI16, instead of a value read from it.
    return e.payload.size() >= 4 ? qr::GetLE32(e.payload.data()) : 0xFFFFFFFFu;
}

std::int16_t PayloadI16(const qrsim::SimJournalEntry& e) {
    return e.payload.size() >= 2 ? static_cast<std::int16_t>(qr::GetLE16(e.payload.data())) : INT16_MIN;
}

}  // namespace qrtest
