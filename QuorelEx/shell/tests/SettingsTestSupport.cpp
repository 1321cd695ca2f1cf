#include "SettingsTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <thread>

#include "QuorelMFC/QrBytes.h"

namespace qrtest {
namespace {

using namespace std::chrono_literals;

const char* const kSimAddress = "127.0.0.2";
constexpr auto kSettleLimit = 3s;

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
    if (adjustSim) adjustSim(o);
    sim = std::make_unique<qrsim::CReceiverSim>(o);
    std::string why;
    ASSERT_TRUE(sim->Start(&why)) << why;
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
    ASSERT_NE(frame, nullptr);
    dialog = frame->m_pDlgSetting;
    capture = Tab()->m_pPageCapture;

    // What the connection handling does, up to the receiver's reply.
    qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
    std::uint32_t address = 0;
    ASSERT_TRUE(qr::ParseIPv4(kSimAddress, address));
    cc->DeviceIP = address;
    // The processing thread takes the connect reply's status record over.
    ASSERT_EQ(link->BeginThread(), qr::kQrDone);
    ASSERT_EQ(link->BeginConnectedUDPThread(), qr::kQrDone);
    cc->LinkState = qr::LINK_CONNECTING;
    std::uint8_t port[2];
    qr::PutLE16(port, link->GetQrUCPtr()->DataPort.load());
    ASSERT_EQ(app->SendCmdAndPersist(qr::CMD_CONNECT, qr::RW_REQUEST, sizeof port, port, frame->Handle()),
              qr::kQrDone);
    ASSERT_TRUE(sim->WaitForCommand(qr::CMD_CONNECT, std::nullopt, 2s));
    for (int i = 0; i < 200 && !sim->IsConnected(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(sim->IsConnected());
    sim->SetStreaming(false);
    // The connect reply carries the receiver's status record.
    for (int i = 0; i < 400 && Status().SourceIP != address; ++i) Pump(5ms);
    ASSERT_EQ(Status().SourceIP, address);
    ASSERT_EQ(Status().ProductCatalog, productCatalog);
    // The frame's own connect handling (stored settings, views, mode) runs to its end
    // before a test looks at what the pages send.
    for (int i = 0; i < 400 && !prompter.texts.contains(QStringLiteral("Connected!")); ++i) Pump(5ms);
    ASSERT_TRUE(prompter.texts.contains(QStringLiteral("Connected!")));
    Pump(100ms);
    // The stored settings the connect handling loaded stand in for the receiver's own
    // here: the test's record is what the receiver holds.
    if (status != nullptr) {
        qr::DeviceStatus_t given = withOwnIdentity(*status);
        given.SourceIP = address;
        link->EditDevStatus([&given](qr::DeviceStatus_t& s) { s = given; });
    }
    MarkConnected();
    cc->RecordPlayMode = qr::MODE_CAPTURE;
    if (qr::QrIsSecondGeneration(productCatalog)) SetSystemMode(qr::QR2_MODE_HF_NORMAL);
    MarkJournal();
}

void SettingsFixture::SetSystemMode(std::uint32_t mode) {
    qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, mode);
    cc->Cmd2Base = static_cast<std::int32_t>(mode) - 1;
    link->Qr2InitMinMaxValueForSystemMode(mode);
}

void SettingsFixture::Pump(std::chrono::milliseconds time) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    } while (clock.elapsed() < time.count());
}

void SettingsFixture::SettleSends() { SettleSends(*capture); }

void SettingsFixture::SettleSends(const qrex::CSettingPage& page) {
    QElapsedTimer clock;
    clock.start();
    while (page.AnyTimerArmed() && clock.elapsed() < std::chrono::milliseconds(kSettleLimit).count()) Pump(10ms);
    ASSERT_FALSE(page.AnyTimerArmed());
    // Datagrams from one socket arrive in order: once the marker is in, so is the rest.
    const std::size_t before = sim->Journal().size();
    ASSERT_EQ(link->QrAddCmd(qr::CMD_ECHO, qr::RW_ECHO_ANSWER, 0, nullptr, frame->Handle()), qr::kQrDone);
    for (int i = 0; i < 400; ++i) {
        const auto journal = sim->Journal();
        for (std::size_t k = before; k < journal.size(); ++k) {
            if (journal[k].cmd == qr::CMD_ECHO) return;
        }
        std::this_thread::sleep_for(5ms);
    }
    FAIL() << "the marker never arrived";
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

void SettingsFixture::MarkJournal() { mark = sim->Journal().size(); }

std::uint32_t PayloadU32(const qrsim::SimJournalEntry& e) {
    return e.payload.size() >= 4 ? qr::GetLE32(e.payload.data()) : 0xFFFFFFFFu;
}

std::int16_t PayloadI16(const qrsim::SimJournalEntry& e) {
    return e.payload.size() >= 2 ? static_cast<std::int16_t>(qr::GetLE16(e.payload.data())) : INT16_MIN;
}

}  // namespace qrtest
