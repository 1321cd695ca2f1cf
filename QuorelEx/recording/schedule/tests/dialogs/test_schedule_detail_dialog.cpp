// The schedule-entry dialog: its combos and enabling rules by receiver generation and
// AGC, the name filter, OK's first fault shown with the dialog kept open, and the entry
// it builds and loads.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QTimeEdit>

#include "BarsTestSupport.h"
#include "CDialogScheduleDetail.h"
#include "CMainFrame.h"
#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"

namespace qrtest {
namespace {

using qrex::CDialogScheduleDetail;

// Written into the link's ProductCatalog, this value makes the entry dialog offer the
// second-generation lists: four RF ports, five bandwidths ending in "User Input" and no
// pre-amplifier setting. Catalog 0 gives the first-generation lists.
constexpr std::uint32_t kSecondGeneration = 9;

// Collects a combo's item texts in order, so that a whole list can be checked in one expectation.
// An empty combo gives an empty list.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

class ScheduleDetailTest : public BarsFixture {
protected:
    // The catalog goes into the device status before the dialog is built. The form's agc and bwMHz
    // are set before InitControls, because InitControls reads them to choose each combo's items,
    // selection and enabling. Building or initialising first would fill the lists for the wrong
    // receiver.
    std::unique_ptr<CDialogScheduleDetail> Open(std::uint32_t catalog, std::uint32_t agc = 0,
                                                const std::string& bwMHz = "8.000") {
        link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, catalog);
        auto d = std::make_unique<CDialogScheduleDetail>(*app, frame);
        d->m_Form.agc = agc;
        d->m_Form.bwMHz = bwMHz;
        d->InitControls();
        return d;
    }
    // Moments become local QDateTimes, so the edits show wall-clock time in the zone in force. The
    // tests that use this set UTC first, so that Local(..., 8, 0, 0) shows as 08:00 in the start
    // edit.
    void SetTimes(CDialogScheduleDetail& d, std::time_t start, std::time_t end) {
        const QDateTime s = QDateTime::fromSecsSinceEpoch(start), e = QDateTime::fromSecsSinceEpoch(end);
        d.StartDate()->setDate(s.date());
        d.StartTime()->setTime(s.time());
        d.EndDate()->setDate(e.date());
        d.EndTime()->setTime(e.time());
    }
};

// After each setCurrentIndex the matching OnSelchange handler is called by hand, and the test
// checks the enabling that the handler leaves. With catalog 0 the AGC speed combo holds 100 items,
// ends at "1000" and opens on "200".
TEST_F(ScheduleDetailTest, FirstGenerationCombosAndAgcEnabling) {
    ASSERT_NO_FATAL_FAILURE(StartOffline());
    auto d = Open(0);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add Schedule"));
    EXPECT_EQ(Items(d->RfPort()), QStringList{"N/A"});
    EXPECT_FALSE(d->RfPort()->isEnabled());
    EXPECT_EQ(Items(d->Bandwidth()), (QStringList{"8MHz", "24MHz"}));
    EXPECT_EQ(Items(d->PreAmp()), (QStringList{"Off", "On"}));
    EXPECT_EQ(d->AgcSpeed()->count(), 100);
    EXPECT_EQ(d->AgcSpeed()->itemText(99), QStringLiteral("1000"));
    EXPECT_EQ(d->AgcSpeed()->currentText(), QStringLiteral("200"));
    // AGC off: the range is typed, the AGC's own settings are off.
    EXPECT_TRUE(d->Range()->isEnabled());
    EXPECT_FALSE(d->PreAmp()->isEnabled());
    EXPECT_FALSE(d->AgcSpeed()->isEnabled());
    d->Agc()->setCurrentIndex(1);
    d->OnSelchangeAgc();
    EXPECT_FALSE(d->Range()->isEnabled());
    EXPECT_TRUE(d->PreAmp()->isEnabled());
    EXPECT_TRUE(d->AgcSpeed()->isEnabled());
    d->Bandwidth()->setCurrentIndex(1);
    d->OnSelchangeBandwidth();
    // On this generation the MHz edit shows the bare figure "24", not the three-decimal "24.000"
    // of the second generation.
    EXPECT_EQ(d->m_Form.bwIndex, 1U);
    EXPECT_EQ(d->BandwidthMHz()->text(), QStringLiteral("24"));
}

TEST_F(ScheduleDetailTest, SecondGenerationBandwidthsAndUserInput) {
    ASSERT_NO_FATAL_FAILURE(StartOffline());
    // With AGC on and "48.000" MHz, the bandwidth combo opens on index 2 (48MHz). The MHz edit
    // stays read-only because a listed value is chosen.
    auto d = Open(kSecondGeneration, 1, "48.000");
    EXPECT_EQ(Items(d->RfPort()), (QStringList{"HF Normal", "HF Low Noise", "LF Normal", "LF AM"}));
    EXPECT_TRUE(d->RfPort()->isEnabled());
    EXPECT_EQ(Items(d->Bandwidth()), (QStringList{"8MHz", "24MHz", "48MHz", "56MHz", "User Input"}));
    EXPECT_EQ(d->Bandwidth()->currentIndex(), 2);
    EXPECT_FALSE(d->BandwidthMHz()->isEnabled());
    // The pre-amplifier has no setting on this generation, AGC or not.
    EXPECT_EQ(Items(d->PreAmp()), QStringList{"N/A"});
    EXPECT_FALSE(d->PreAmp()->isEnabled());
    EXPECT_TRUE(d->AgcSpeed()->isEnabled());
    // Index 4 is "User Input": the edit is emptied and freed for typing. Choosing a listed
    // bandwidth again refills the edit with three decimals and locks it.
    d->Bandwidth()->setCurrentIndex(4);
    d->OnSelchangeBandwidth();
    EXPECT_TRUE(d->BandwidthMHz()->text().isEmpty());
    EXPECT_TRUE(d->BandwidthMHz()->isEnabled());
    d->Bandwidth()->setCurrentIndex(1);
    d->OnSelchangeBandwidth();
    EXPECT_EQ(d->BandwidthMHz()->text(), QStringLiteral("24.000"));
    EXPECT_FALSE(d->BandwidthMHz()->isEnabled());
    // A bandwidth of its own opens on "User Input" with the edit free.
    auto own = Open(kSecondGeneration, 0, "10.000");
    EXPECT_EQ(own->Bandwidth()->currentIndex(), 4);
    EXPECT_TRUE(own->BandwidthMHz()->isEnabled());
}

TEST_F(ScheduleDetailTest, NameRefusesPathAndPatternCharactersTypedOrPasted) {
    ASSERT_NO_FATAL_FAILURE(StartOffline());
    auto d = Open(0);
    // Each bad string is pasted into an emptied edit. The filter rejects the whole paste, not just
    // the bad character, so the edit stays empty. A name made of letters, digits, underscore and
    // hyphen passes unchanged.
    for (const char* bad : {"a/b", "a\\b", "x*", "c:d", "a?b", "\"q\"", "a<b>", "a|b", "a,b"}) {
        d->FileName()->clear();
        QApplication::clipboard()->setText(QString::fromLatin1(bad));
        d->FileName()->paste();
        EXPECT_TRUE(d->FileName()->text().isEmpty()) << bad;
    }
    QApplication::clipboard()->setText(QStringLiteral("night_scan-2"));
    d->FileName()->paste();
    EXPECT_EQ(d->FileName()->text(), QStringLiteral("night_scan-2"));
}

TEST_F(ScheduleDetailTest, OkShowsTheFirstFaultAndStaysOpenUntilTheValuesMakeAnEntry) {
    // UTC makes Local() and the QDateTime edits agree, so start hour 8 goes in and comes out as 8.
    schedtest::ScopedTimeZone tz("UTC");
    ASSERT_NO_FATAL_FAILURE(StartOffline());
    const std::time_t at = schedtest::Local(2026, 6, 1, 8, 0, 0);
    struct Case {
        std::time_t end;
        std::uint32_t dayMode;
        const char* freq;
        const char* range;
        const char* name;
        const char* fault;  // null: accepted
    };
    // The cases follow the order of the checks. An end equal to the start fails first. In
    // every-day mode (dayMode 1) a full 86,400 s day is refused. 33,999,999 Hz is one below the
    // 34,000,000 floor, and -55.1 is below -55.0. An empty name and ".." give "Check File Name!",
    // while blanks alone give "No File Name". The last case passes every check.
    const Case cases[] = {
        {at, 0, "474000000", "0.0", "a", "Invalid Date!!"},
        {at + 86'400, 1, "474000000", "0.0", "a", "Every day, 24Hour Over Error!!"},
        {at + 60, 0, "33999999", "0.0", "a", "Frequency : 34000000 ~ 1000000000 Hz"},
        {at + 60, 0, "474000000", "-55.1", "a", "Range : -55.0 ~ 0.0 dBm"},
        {at + 60, 0, "474000000", "0.0", "", "Check File Name!"},
        {at + 60, 0, "474000000", "0.0", "   ", "No File Name"},
        {at + 60, 0, "474000000", "0.0", "..", "Check File Name!"},
        {at + 86'400, 0, "474000000", "-55.0", "  day  ", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so no value from an earlier case carries over.
        auto d = Open(0);
        SetTimes(*d, at, c.end);
        // The day-mode buttons are looked up by id, and the id equals the dayMode value.
        d->DayModes()->button(static_cast<int>(c.dayMode))->setChecked(true);
        d->Frequency()->setText(QString::fromLatin1(c.freq));
        d->Range()->setText(QString::fromLatin1(c.range));
        d->FileName()->setText(QString::fromLatin1(c.name));
        prompter.texts.clear();
        // OK must raise exactly one prompt, the first failing check, and leave the dialog
        // unaccepted so the user can correct it.
        d->OnOK();
        if (c.fault != nullptr) {
            EXPECT_EQ(prompter.texts, QStringList{QString::fromLatin1(c.fault)}) << c.fault;
            EXPECT_NE(d->result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('|').toStdString();
            EXPECT_EQ(d->result(), QDialog::Accepted);
            // The accepted name "  day  " comes back trimmed to "day". The range text "-55.0" is
            // stored in tenths as -550. The duration is end minus start, which is 86,400 s.
            const qrex::ScheduleEntry_t e = d->BuildEntry();
            EXPECT_EQ(qrex::ScheduleNameUtf8(e), "day");
            EXPECT_EQ(e.duration, 86'400);
            EXPECT_EQ(e.range, -550);
            EXPECT_EQ(e.startHour, 8);
        }
    }
}

// The receiver's own figures prefill a new entry; what OK writes is what the lists show,
// so a saved file never holds a value the lists do not offer.
TEST_F(ScheduleDetailTest, OkWritesWhatTheListsShowWhateverThePrefill) {
    schedtest::ScopedTimeZone tz("UTC");
    ASSERT_NO_FATAL_FAILURE(StartOffline());
    const std::time_t at = schedtest::Local(2026, 6, 1, 8, 0, 0);
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 0);
    CDialogScheduleDetail d(*app, frame);
    // Every prefill here lies outside its list. After InitControls the combos show 8MHz (first
    // item), AGC Off (first), pre-amp On (last of two) and speed "10" (first). The built entry
    // takes these shown values, not the prefill.
    d.m_Form.bwIndex = 7, d.m_Form.preAmp = 9, d.m_Form.agc = 5, d.m_Form.agcSpeed = 5;
    d.InitControls();
    SetTimes(d, at, at + 60);
    d.FileName()->setText(QStringLiteral("prefilled"));
    d.OnOK();
    ASSERT_EQ(d.result(), QDialog::Accepted) << prompter.texts.join('|').toStdString();
    const qrex::ScheduleEntry_t e = d.BuildEntry();
    EXPECT_EQ(d.Bandwidth()->currentText(), QStringLiteral("8MHz"));
    EXPECT_EQ(e.bandwidthIndex, 0U);
    EXPECT_EQ(d.Agc()->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(e.agc, 0U);
    EXPECT_EQ(d.PreAmp()->currentText(), QStringLiteral("On"));
    EXPECT_EQ(e.preAmp, 1U);
    EXPECT_EQ(d.AgcSpeed()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(e.agcSpeed, 10U);
    // No list fault on the built entry confirms that every field it holds is one the lists offer.
    EXPECT_EQ(qrex::ScheduleListFault(e), std::nullopt);

    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, kSecondGeneration);
    CDialogScheduleDetail second(*app, frame);
    // Port 6 is past the four ports, so the combo shows the last port, "LF AM". The form is
    // rewritten to the shown index 3.
    second.m_Form.rfPort = 6;
    second.InitControls();
    EXPECT_EQ(second.RfPort()->currentText(), QStringLiteral("LF AM"));
    EXPECT_EQ(second.m_Form.rfPort, 3U);
}

TEST_F(ScheduleDetailTest, AnEntryLoadsIntoTheControlsUnderItsEditTitle) {
    schedtest::ScopedTimeZone tz("UTC");
    ASSERT_NO_FATAL_FAILURE(StartOffline());
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, kSecondGeneration);
    // LoadEntry comes before InitControls so the controls are filled from the entry. The title is
    // set in between and survives InitControls.
    qrex::ScheduleEntry_t e = schedtest::Entry(schedtest::Local(2026, 6, 1, 9, 30, 0), 120, "kept");
    e.rfPort = 2;
    e.iqRate = 30'000'000;
    e.writeMode = qrex::SCHEDULE_FULL_OVER_WRITE;
    e.agcSpeed = 5000;  // beyond the combo: shown as its last item
    CDialogScheduleDetail d(*app, frame);
    d.LoadEntry(e);
    d.m_strTitle = QStringLiteral("Edit Schedule:2");
    d.InitControls();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Schedule:2"));
    // rfPort 2 shows the third port, "LF Normal". The IQ rate of 30,000,000 loads as the 24MHz
    // bandwidth. The end time is the start plus the 120 s duration.
    EXPECT_EQ(d.RfPort()->currentText(), QStringLiteral("LF Normal"));
    EXPECT_EQ(d.Bandwidth()->currentText(), QStringLiteral("24MHz"));
    EXPECT_EQ(d.WriteModes()->checkedId(), 2);
    EXPECT_EQ(d.StartTime()->time(), QTime(9, 30, 0));
    EXPECT_EQ(d.EndTime()->time(), QTime(9, 32, 0));
    // 5000 is past the combo's last item, 1000, so index 99 is chosen.
    EXPECT_EQ(d.AgcSpeed()->currentIndex(), 99);
    EXPECT_EQ(d.FileName()->text(), QStringLiteral("kept"));
    d.show();
    // The dialog is shown before grabbing so the image holds its laid-out controls. save returns
    // true only if the PNG was written to the working directory.
    EXPECT_TRUE(d.grab().toImage().save(QStringLiteral("schedule-entry.png")));
}

}  // namespace
}  // namespace qrtest
