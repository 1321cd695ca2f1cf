// Every way out of full band gives the user's resolution bandwidth back: the Mode
// menu, File > Disconnect, the receiver dropping the link, a receiver gone silent,
// closing the program, and the program killed without any handler running. Each road
// is followed by a connect of a new program against the same settings store, whose
// capture entry must send the user's index, not the full-band one. The whole program
// connects through its address combo, with its real bars, to a receiver stand-in on
// loopback.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "ConnectionTestSupport.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "StandInLink.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Viewer.h"
#include "settings/CTabCtrl_Setting.h"
#include "toolbar/CIPComboBox.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

namespace {

constexpr const char* kAddress = "127.0.0.2";
constexpr const char* kName = "SIM-FB";
constexpr std::uint32_t kUserResBW = 2;  // "10KHz", not the default index
constexpr const char* kUserResBWText = "10KHz";
constexpr std::uint32_t kFullBandResBW = 3;
// Only while the stand-in is made silent: on a busy machine the stand-in itself may go
// unheard for longer than this, and every other road needs a link that stays up.
constexpr auto kSilenceLimit = std::chrono::milliseconds(1500);

enum class Road { Menu, Disconnect, Drop, Silence, Quit };

struct Generation {
    std::uint32_t model;
    UINT fullBand;
    UINT capture;
};
constexpr Generation kFirst = {0, ID_MODE_FULL_BAND, ID_MODE_CAPTURE};
constexpr Generation kSecond = {9, ID_MODE2_FULL_BAND, ID_MODE2_HF_NORMAL};

class FullBandRoadsTest : public ShellFixture {
protected:
    void TearDown() override {
        ShellFixture::TearDown();
        sim.reset();
    }

    // A program start: a new link and application on the settings store as it is.
    void Launch() {
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
        g_nSavedResBW = 4;
        g_nSavedResBW2 = 4;
        beforeInit = [](CQuorelExApp& a) { a.m_fnCreateControlBar = CPaneDialogCaptuePlayCtrlBar::Factory(a); };
        StartApp();
        frame = app->MainFrame();
        ASSERT_NE(frame, nullptr);
    }

    // Quits as the user does, by closing the main window, and starts again.
    void Restart() {
        QPointer<CMainFrame> watch(frame);
        ASSERT_TRUE(frame->close());
        ASSERT_TRUE(WaitUntil([&] { return watch.isNull(); }));
        StopApp();
        link.reset();
        Launch();
    }

    // The address typed into the toolbar's combo, then the connect handling and the
    // stored mode it applies, to their end.
    void Connect() {
        prompter.texts.clear();
        QLineEdit* edit = frame->ToolBar()->IPCombo()->lineEdit();
        edit->setText(QString::fromLatin1(kAddress));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] {
            return link->GetQrCCPtr()->LinkState.load() == qr::LINK_CONNECTED &&
                   prompter.texts.contains(QStringLiteral("Connected!"));
        }));
        ProcessEvents();
        Settle();
    }

    void WaitDisconnected() {
        ASSERT_TRUE(WaitUntil([&] { return prompter.texts.contains(QStringLiteral("Disconnected!")); }));
        ASSERT_TRUE(WaitUntil([&] { return link->GetQrCCPtr()->LinkState.load() == qr::LINK_OFF; }));
        ProcessEvents();
    }

    // A menu command as the menu runs it, its enabling worked out first.
    void Menu(UINT id) {
        QAction* action = frame->CommandAction(id);
        ASSERT_NE(action, nullptr);
        frame->UpdateCommandUI(action);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        ProcessEvents();
    }

    // Everything sent so far has reached the stand-in (one socket keeps the order).
    void Settle() {
        ProcessEvents();
        const std::size_t before = sim->Journal().size();
        ASSERT_EQ(link->QrAddCmd(qr::CMD_ECHO, qr::RW_ECHO_ANSWER, 0, nullptr, frame->Handle()), qr::kQrDone);
        ASSERT_TRUE(WaitUntil([&] {
            const auto journal = sim->Journal();
            for (std::size_t k = before; k < journal.size(); ++k) {
                if (journal[k].cmd == qr::CMD_ECHO) return true;
            }
            return false;
        }));
    }

    void Mark() { mark = sim->Journal().size(); }

    // The resolution-bandwidth indexes the stand-in got since the mark.
    std::vector<std::uint32_t> ResBWSent() const {
        std::vector<std::uint32_t> out;
        const auto journal = sim->Journal();
        for (std::size_t k = mark; k < journal.size(); ++k) {
            if (journal[k].cmd == qr::CMD_RES_BW && journal[k].payload.size() == 4)
                out.push_back(qr::GetLE32(journal[k].payload.data()));
        }
        return out;
    }

    std::uint32_t Stored() const {
        return app->Profile().GetProfileInt(QString::fromLatin1(kName), QStringLiteral("QrViewerResBW"), 99);
    }
    QString ViewerText() const { return frame->m_pDlgSetting->Tab()->m_pPageViewer->ResBWList()->currentText(); }

    // Only the user's index went out since the mark, and it is what the program holds.
    void ExpectTheUserIndex() {
        const auto sent = ResBWSent();
        EXPECT_FALSE(sent.empty());
        for (std::uint32_t index : sent) EXPECT_EQ(index, kUserResBW);
        EXPECT_EQ(link->CopyDevStatus().ViewerResBW, kUserResBW);
        EXPECT_EQ(sim->Status().ViewerResBW, kUserResBW);
        EXPECT_EQ(Stored(), kUserResBW);
        EXPECT_EQ(ViewerText(), QString::fromLatin1(kUserResBWText));
    }

    // Full band left to capture by the Mode menu.
    void MenuCapture() {
        Mark();
        Menu(gen.capture);
        Settle();
        ExpectTheUserIndex();
    }

    // A connect applies the stored mode: capture enters at once (the first generation
    // never starts in full band), a stored full band is entered again and left by the
    // Mode menu. Either way the capture entry sends the user's index.
    void ConnectThenCapture(const char* when) {
        SCOPED_TRACE(when);
        Mark();
        Connect();
        if (link->GetQrCCPtr()->RecordPlayMode.load() == qr::MODE_FULLBAND) {
            const auto sent = ResBWSent();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), kFullBandResBW) << "the stored full band is applied";
            MenuCapture();
        } else {
            ExpectTheUserIndex();
        }
    }

    void EnterFullBand() {
        Mark();
        Menu(gen.fullBand);
        Settle();
        const auto sent = ResBWSent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), kFullBandResBW);
        EXPECT_EQ(ViewerText(), QStringLiteral("20KHz"));
    }

    std::unique_ptr<qrsim::CReceiverSim> sim;
    CMainFrame* frame = nullptr;
    Generation gen = kFirst;
    std::size_t mark = 0;
};

// The value of an entry of the stand-in's section as the settings file on disk holds
// it (what a killed program leaves behind); empty when it holds none.
QString OnDisk(const char* entry) {
    QFile file(QSettings("Dravinol", "QuorelEx").fileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QString header = QStringLiteral("[%1]").arg(QString::fromLatin1(kName));
    const QString prefix = QString::fromLatin1(entry) + QLatin1Char('=');
    bool inSection = false;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == header;
        } else if (inSection && line.startsWith(prefix)) {
            return line.mid(prefix.size());
        }
    }
    return {};
}

// QuorelEx itself on this test's settings folder, connecting to the stand-in by itself
// as the demo run does, its information boxes closing by themselves.
void StartProgram(QProcess& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUOREL_CONNECT_ON_START"), QString::fromLatin1(kAddress));
    env.insert(QStringLiteral("QUOREL_PROMPT_AUTO_OK_MS"), QStringLiteral("100"));
    env.insert(QStringLiteral("QUOREL_BROADCAST_ADDR"), QStringLiteral("127.255.255.255"));
    env.insert(QStringLiteral("QUOREL_DISCOVERY_UNICAST"), QString::fromLatin1(kAddress));
    env.insert(QStringLiteral("QUOREL_EVENT_UDP_ADDR"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("QUOREL_MAP_SITES"), QStringLiteral("http://127.0.0.1:9/,http://127.0.0.1:9/"));
    program.setProcessEnvironment(env);
    program.setProgram(QStringLiteral(QUOREL_TEST_APP));
    // Any argument keeps the map views without their web pages: no browser here.
    program.setArguments({QStringLiteral("--without-map-pages")});
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
}

// QuorelEx killed (SIGKILL) in full band, once the file on disk holds the full-band
// index in the user's slot: no handler runs, yet the next program's capture must send
// the user's index. The second generation applies a stored full band at its connect,
// so the killed program needs no user; the first never starts in full band.
TEST_F(FullBandRoadsTest, AProgramKilledInFullBandKeepsTheUsersResolutionBandwidthForTheNextRun) {
    gen = kSecond;
    StopTestUnless(StartStandIn(StandIn(kAddress, kName, gen.model), sim));
    {
        QSettings store("Dravinol", "QuorelEx");
        store.clear();
        store.setValue(QStringLiteral("%1/QrViewerResBW").arg(QString::fromLatin1(kName)), kUserResBW);
        store.setValue(QStringLiteral("%1/Qr2SystemMode").arg(QString::fromLatin1(kName)), 5);
        store.sync();
        ASSERT_EQ(store.status(), QSettings::NoError);
    }

    QProcess program;
    StartProgram(program);
    ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
    const bool inFullBand = WaitUntil(
        [&] {
            return Count(*sim, qr::CMD2_FULLBAND_STEP) > 0 &&
                   OnDisk("QrViewerResBW") == QString::number(kFullBandResBW);
        },
        30000);
    if (!inFullBand) program.kill();
    ASSERT_TRUE(inFullBand) << "QuorelEx did not enter full band (state " << program.state() << ")";
    ASSERT_FALSE(ResBWSent().empty());
    EXPECT_EQ(ResBWSent().back(), kFullBandResBW);
    program.kill();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

    // The next run, on the same settings folder: the stored full band is entered again
    // at the connect and left by the Mode menu.
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ConnectThenCapture("after the kill"));
    // And it stays the user's over a clean restart in capture.
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(ConnectThenCapture("after a restart"));
}

TEST_F(FullBandRoadsTest, EveryRoadOutOfFullBandKeepsTheUsersResolutionBandwidthOverAReconnectAndARestart) {
    const struct {
        const char* name;
        Generation gen;
        Road road;
    } rows[] = {
        {"first generation, Mode menu", kFirst, Road::Menu},
        {"first generation, File > Disconnect", kFirst, Road::Disconnect},
        {"first generation, drop 48", kFirst, Road::Drop},
        {"first generation, silent receiver", kFirst, Road::Silence},
        {"first generation, quit", kFirst, Road::Quit},
        {"second generation, Mode menu", kSecond, Road::Menu},
        {"second generation, File > Disconnect", kSecond, Road::Disconnect},
        {"second generation, drop 48", kSecond, Road::Drop},
        {"second generation, silent receiver", kSecond, Road::Silence},
        {"second generation, quit", kSecond, Road::Quit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gen = row.gen;
        StopTestUnless(StartStandIn(StandIn(kAddress, kName, gen.model), sim));
        // The user's choice from an earlier run; the stored mode is capture.
        QSettings("Dravinol", "QuorelEx").clear();
        ASSERT_NO_FATAL_FAILURE(Launch());
        app->Profile().WriteProfileInt(QString::fromLatin1(kName), QStringLiteral("QrViewerResBW"), kUserResBW);
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NO_FATAL_FAILURE(EnterFullBand());

        switch (row.road) {
            case Road::Menu:
                ASSERT_NO_FATAL_FAILURE(MenuCapture());
                break;
            case Road::Disconnect:
                ASSERT_NO_FATAL_FAILURE(Menu(ID_DISCONNECT));
                ASSERT_EQ(link->GetQrCCPtr()->LinkState.load(), qr::LINK_OFF);
                break;
            case Road::Drop:
                sim->DropLink(qr::CMD_LINK_CLOSED);
                ASSERT_NO_FATAL_FAILURE(WaitDisconnected());
                break;
            case Road::Silence: {
                const auto usual = link->SilenceLimit();
                link->SetSilenceLimit(kSilenceLimit);
                sim->SetSilent(true);
                ASSERT_NO_FATAL_FAILURE(WaitDisconnected());
                sim->SetSilent(false);
                link->SetSilenceLimit(usual);
                break;
            }
            case Road::Quit:
                break;
        }
        if (row.road != Road::Quit) {
            // The store holds the user's index as soon as full band is left.
            EXPECT_EQ(Stored(), kUserResBW);
            EXPECT_EQ(link->CopyDevStatus().ViewerResBW, kUserResBW);
            EXPECT_EQ(ViewerText(), QString::fromLatin1(kUserResBWText));
            if (row.road != Road::Menu) {
                ASSERT_NO_FATAL_FAILURE(ConnectThenCapture("after a reconnect"));
            }
            ASSERT_NO_FATAL_FAILURE(EnterFullBand());
        }

        // Quit in full band and start again on the same store.
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Stored(), kUserResBW);
        ASSERT_NO_FATAL_FAILURE(ConnectThenCapture("after a restart"));

        StopApp();
        sim.reset();
    }
}

}  // namespace
