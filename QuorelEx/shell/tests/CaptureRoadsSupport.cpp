/*
 * Helpers for the capture tests: they pick first- or second-generation command ids, bring the
 * simulated receiver into capture streaming, and start a recording from the record bar.
 * ExpectNextFrameDrawn checks that a frame is drawn by setting the PeakSearch flag and waiting for
 * it to be cleared. ExpectSchedulerOpens finds the modal scheduler dialog with a timer, then
 * checks its title and that no message box was shown.
 */
#include "CaptureRoadsSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "BarIds.h"
#include "CDialogSchedule.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "RunRecordScheduler.h"
#include "ShellIds.h"

namespace qrtest {

qrplat::UINT CaptureRoadsFixture::PlayCommand() const { return Second() ? qrex::ID_MODE2_PLAY : qrex::ID_MODE_PLAY; }
qrplat::UINT CaptureRoadsFixture::CaptureCommand() const {
    return Second() ? qrex::ID_MODE2_HF_NORMAL : qrex::ID_MODE_CAPTURE;
}
qrplat::UINT CaptureRoadsFixture::FullBandCommand() const {
    return Second() ? qrex::ID_MODE2_FULL_BAND : qrex::ID_MODE_FULL_BAND;
}
std::uint32_t CaptureRoadsFixture::RecordEndCommand() const {
    return Second() ? qr::CMD2_RECORD_END : qr::CMD_RECORD_END;
}

void CaptureRoadsFixture::InstallScheduler() {
    app->m_fnRunRecordScheduler = [this](qrex::CMainFrame& f) { qrex::RunRecordScheduler(*app, f); };
}

// Steps in order: connect, install the scheduler, open the graph views, switch to capture, and
// only then turn streaming on. The function then expects a frame to be drawn.
void CaptureRoadsFixture::StartStreamingInCapture(double secondMs) {
    StartConnected(m_Catalog, secondMs);
    ASSERT_FALSE(HasFatalFailure());
    InstallScheduler();
    OpenGraphViews();
    ASSERT_FALSE(HasFatalFailure());
    Command(CaptureCommand());
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Capture; }));
    sim->SetStreaming(true);
    ExpectNextFrameDrawn("capture before recording");
}

void CaptureRoadsFixture::RecordWithTheBar(const QString& name) {
    QLineEdit* edit = RecordBar().NameEdit();
    edit->clear();
    QTest::keyClicks(edit, name);
    Click(RecordBar().Button(qrex::bars::IDC_REC_RECORD));
    ASSERT_FALSE(HasFatalFailure());
    // The recording counts as started once the simulator records manually and the bar's Stop
    // button is enabled.
    ASSERT_TRUE(WaitUntil([&] {
        return sim->Recording() == qrsim::SimRecordKind::Manual &&
               !RecordBar().Button(qrex::bars::IDC_REC_STOP)->m_bDisabled;
    }));
}

void CaptureRoadsFixture::ExpectNextFrameDrawn(const char* where, int ms) {
    // Whatever the stand-in sent before (a late reply among it) is taken first, so that
    // only a frame after it can take the request.
    ASSERT_TRUE(SettleIfConnected());
    // The flag is set, two more frames are awaited, and the flag is then expected to be cleared.
    // The cleared flag is taken as a sign that a frame was drawn.
    Ctx().PeakSearch = 1;
    const std::uint64_t from = sim->FramesSent();
    ASSERT_TRUE(WaitUntil([&] { return sim->FramesSent() >= from + 2; })) << where << ": the stand-in sent no frames";
    EXPECT_TRUE(WaitUntil([&] { return Ctx().PeakSearch == 0; }, ms))
        << where << ": no frame was drawn, run state " << Live().RunState;
}

void CaptureRoadsFixture::ExpectSchedulerOpens() {
    prompter.texts.clear();
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<qrex::CDialogSchedule*>(QApplication::activeModalWidget());
        if (d == nullptr) return;
        poll.stop();
        title = d->windowTitle();
        d->close();
    });
    // The timer is started before the command. If the dialog runs modally inside Command, only a
    // timer that is already running can find and close it.
    poll.start(20);
    Command(qrex::ID_RECORD_SCHEDULER);
    poll.stop();
    // An empty join means no prompter message appeared while the scheduler opened.
    EXPECT_EQ(prompter.texts.join(QLatin1Char('|')).toStdString(), "") << "run state " << Live().RunState;
    EXPECT_EQ(title.toStdString(), "Recording Scheduler");
}

}  // namespace qrtest
