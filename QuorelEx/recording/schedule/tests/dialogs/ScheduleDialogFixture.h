// The scheduler dialog in the application with its control-bar pane, connected to a
// receiver stand-in on loopback, on a clock the test steps by hand.
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "BarsTestSupport.h"
#include "CDialogSchedule.h"
#include "CDumpRecordBar.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CScheduleMainFrameLink.h"
#include "platform/CQrTestClock.h"
#include "schedule/CScheduleTimers.h"
#include "schedule/ScheduleText.h"

namespace qrtest {

class ScheduleDialogFixture : public BarsFixture {
protected:
    static constexpr std::uint32_t kDiskTotalGB = 500, kDiskFreeGB = 400;
    static constexpr std::uint32_t kRunPreview = 5;  // the receiver's state once a recording has ended

    void TearDown() override {
        dialog.reset();
        frameLink.reset();
        clock.reset();
        BarsFixture::TearDown();
    }

    // Connected in capture mode, the record bar showing, the clock at `now`.
    void OpenScheduler(std::time_t now, std::uint32_t catalog = 0, double secondMs = kFastSecondMs) {
        ASSERT_NO_FATAL_FAILURE(StartConnected(catalog, secondMs));
        Ctx().RecordPlayMode = qr::MODE_CAPTURE;
        Pane().ShowRecordBar();
        ASSERT_NO_FATAL_FAILURE(OpenDialogOnly(now));
    }

    void OpenDialogOnly(std::time_t now) {
        // Room for every schedule of the tests.
        sim->SetDisk(kDiskTotalGB, kDiskFreeGB);
        sim->SendDiskInfo();
        ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->DiskFreeGB == kDiskFreeGB; }));
        clock = std::make_unique<qrplat::CQrTestClock>(qrex::CScheduleTimers::At(now));
        frameLink = std::make_unique<qrex::CScheduleMainFrameLink>(*app);
        dialog = std::make_unique<qrex::CDialogSchedule>(*app, *frameLink, &RecordBar(), *clock, frame);
        dialog->show();
        prompter.texts.clear();
        prompter.answers.clear();
    }

    // One second of the driven clock, and what its timers reported taken by the dialog.
    void StepSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            ASSERT_TRUE(clock->Step(1));
            ProcessEvents();
        }
    }

    // Second by second; a recording that starts holds the clock until it is over on both
    // sides: the dialog monitors again and the receiver has answered the record end,
    // whose report the dialog then takes. The clock moves a minute in milliseconds, so
    // without the hold that report of one recording could reach the dialog while it
    // starts the next, and end that start.
    void RecordThrough(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            ASSERT_NO_FATAL_FAILURE(StepSeconds(1));
            if (dialog->State() != qrex::SCHEDULE_STARTING && dialog->State() != qrex::SCHEDULE_RECORDING) continue;
            ASSERT_TRUE(WaitUntil([&] {
                return dialog->State() == qrex::SCHEDULE_MONITORING && Live().RunState == kRunPreview;
            })) << "no recording ended at " << qrex::FormatScheduleTime(qrex::CScheduleTimers::Seconds(clock->Now()))
                << "\n" << LogLines().join('\n').toStdString();
            ProcessEvents();
        }
    }

    // Start confirmed twice.
    void ConfirmedStart() {
        prompter.answers = {qrex::IPrompter::IDYES, qrex::IPrompter::IDYES};
        dialog->OnStartStop();
        ProcessEvents();
    }

    // Start clicked and confirmed twice: refused with `refusal` as the last log line and
    // no timer thread, or monitoring (then stopped again).
    void ExpectStartVerdict(const std::optional<std::string>& refusal) {
        prompter.answers = {qrex::IPrompter::IDYES, qrex::IPrompter::IDYES};
        QTest::mouseClick(dialog->Button(qrex::CDialogSchedule::IDC_START_STOP), Qt::LeftButton);
        ProcessEvents();
        const QStringList log = LogLines();
        if (refusal) {
            EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);
            ASSERT_FALSE(log.isEmpty());
            EXPECT_EQ(log.last().toStdString(), *refusal) << log.join('\n').toStdString();
            EXPECT_FALSE(dialog->TimerThreadRunning());
        } else {
            EXPECT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << log.join('\n').toStdString();
            EXPECT_TRUE(log.filter(QStringLiteral("Schedule Stop")).isEmpty()) << log.join('\n').toStdString();
            QTest::mouseClick(dialog->Button(qrex::CDialogSchedule::IDC_START_STOP), Qt::LeftButton);
            EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);
        }
    }

    QStringList LogLines() const {
        QStringList lines;
        for (int i = 0; i < dialog->Log()->count(); ++i) lines << dialog->Log()->item(i)->text();
        return lines;
    }

    std::unique_ptr<qrplat::CQrTestClock> clock;
    std::unique_ptr<qrex::CScheduleMainFrameLink> frameLink;
    std::unique_ptr<qrex::CDialogSchedule> dialog;
};

}  // namespace qrtest
