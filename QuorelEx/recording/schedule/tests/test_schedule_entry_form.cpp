// The schedule-entry dialog's values: OK's checks in order with their texts, the entry
// built from them and the values loaded back from an entry.
#include <gtest/gtest.h>

#include "QuorelMFC/CQuorelMFC.h"
#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "schedule/ScheduleEntryForm.h"
#include "schedule/ScheduleText.h"

using namespace qrex;
using schedtest::Local;
using schedtest::ScopedTimeZone;

namespace {

// Product catalog numbers written into the link's device status to select the receiver generation
// the checks apply.
constexpr std::uint32_t kGen1 = 1;
constexpr std::uint32_t kGen2 = 9;         // rates up to 60 MHz
constexpr std::uint32_t kGen2Stepped = 3;  // 10 or 30 MHz rates only

// Baseline form with a 600 s entry named "station" starting 08:00 on 1 August 2026 local time. The
// "valid" case shows it passes every check with its remaining fields left at their defaults.
ScheduleEntryForm_t Form(std::uint32_t catalog) {
    ScheduleEntryForm_t f;
    f.catalog = catalog;
    f.timeStart = Local(2026, 8, 1, 8, 0, 0);
    f.timeEnd = f.timeStart + 600;
    f.fileName = "station";
    return f;
}

// Sets the catalog first, then asks the link for a given system mode's limits into a zeroed spec.
// Tests derive expected texts from these limits rather than from fixed numbers.
qr::_Qr2Spec_t Limits(qr::CQuorelMFC& link, std::uint32_t catalog, std::uint32_t mode) {
    link.SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, catalog);
    qr::_Qr2Spec_t spec{};
    link.Qr2InitMinMaxValueForSystemMode(mode, &spec);
    return spec;
}

}  // namespace

class ScheduleEntryForm : public ::testing::Test {
protected:
    // Copies the form's catalog into the link's device status before each check, so
    // CheckScheduleForm runs against the same generation the form claims.
    std::optional<std::string> Check(ScheduleEntryForm_t& f) {
        link.SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, f.catalog);
        return CheckScheduleForm(f, link);
    }
    // Pins the zone so Local() times and formatted dates give the same texts on any host.
    ScopedTimeZone tz{"UTC"};
    qr::CQuorelMFC link;
};

// Each case starts from a fresh first-generation form with one edit and expects the text of the
// first check that fails, or none. The table follows the check order: dates, the 24-hour rule for
// Every Day, frequency by bandwidth, range, then the file name.
TEST_F(ScheduleEntryForm, FirstGenerationChecksInOrder) {
    using Edit = void (*)(ScheduleEntryForm_t&);
    const struct Case {
        const char* what;
        Edit edit;
        std::optional<std::string> fail;
    } cases[] = {
        {"valid", [](ScheduleEntryForm_t&) {}, std::nullopt},
        {"start equals end", [](ScheduleEntryForm_t& f) { f.timeEnd = f.timeStart; }, "Invalid Date!!"},
        {"every day for 24 h", [](ScheduleEntryForm_t& f) { f.dayMode = 1, f.timeEnd = f.timeStart + 86'400; },
         "Every day, 24Hour Over Error!!"},
        {"one day for 24 h", [](ScheduleEntryForm_t& f) { f.timeEnd = f.timeStart + 86'400; }, std::nullopt},
        {"24 MHz entry at 41,999,999 Hz", [](ScheduleEntryForm_t& f) { f.bwIndex = 1, f.freqText = "41999999"; },
         "Frequency : 42000000 ~ 1000000000 Hz"},
        {"8 MHz entry at 34,000,000 Hz", [](ScheduleEntryForm_t& f) { f.freqText = "34000000"; }, std::nullopt},
        {"8 MHz entry at 33,999,999 Hz", [](ScheduleEntryForm_t& f) { f.freqText = "33999999"; },
         "Frequency : 34000000 ~ 1000000000 Hz"},
        {"negative frequency", [](ScheduleEntryForm_t& f) { f.freqText = "-474000000"; },
         "Frequency : 34000000 ~ 1000000000 Hz"},
        {"beyond 32 bits", [](ScheduleEntryForm_t& f) { f.freqText = "4768967296"; },
         "Frequency : 34000000 ~ 1000000000 Hz"},
        {"range -55.0", [](ScheduleEntryForm_t& f) { f.rangeText = "-55.0"; }, std::nullopt},
        {"range 0.0", [](ScheduleEntryForm_t& f) { f.rangeText = "0.0"; }, std::nullopt},
        {"range -55.1", [](ScheduleEntryForm_t& f) { f.rangeText = "-55.1"; }, "Range : -55.0 ~ 0.0 dBm"},
        {"range 0.1", [](ScheduleEntryForm_t& f) { f.rangeText = "0.1"; }, "Range : -55.0 ~ 0.0 dBm"},
        {"no name", [](ScheduleEntryForm_t& f) { f.fileName = ""; }, "Check File Name!"},
        {"blanks only", [](ScheduleEntryForm_t& f) { f.fileName = "   "; }, "No File Name"},
        {"69 characters", [](ScheduleEntryForm_t& f) { f.fileName = std::string(69, 'n'); }, std::nullopt},
        {"70 characters", [](ScheduleEntryForm_t& f) { f.fileName = std::string(70, 'n'); }, "File Name is Long"},
        {"69 characters between blanks", [](ScheduleEntryForm_t& f) { f.fileName = "  " + std::string(69, 'n') + " "; },
         std::nullopt},
        {"pasted slash", [](ScheduleEntryForm_t& f) { f.fileName = "a/b"; }, "Check File Name!"},
        {"pasted asterisk", [](ScheduleEntryForm_t& f) { f.fileName = "all*"; }, "Check File Name!"},
        {"pasted tab inside", [](ScheduleEntryForm_t& f) { f.fileName = "a\tb"; }, "Check File Name!"},
        {"dots", [](ScheduleEntryForm_t& f) { f.fileName = ".."; }, "Check File Name!"},
    };
    for (const Case& c : cases) {
        ScheduleEntryForm_t f = Form(kGen1);
        c.edit(f);
        EXPECT_EQ(Check(f), c.fail) << c.what;
    }
    // A successful check trims fileName in place. A range of -0.05 dBm, half a tenth, builds as 0
    // rather than -1.
    ScheduleEntryForm_t f = Form(kGen1);
    f.fileName = "  name ";
    f.rangeText = "-0.05";
    ASSERT_EQ(Check(f), std::nullopt);
    EXPECT_EQ(f.fileName, "name");
    EXPECT_EQ(BuildScheduleEntry(f).range, 0);
}

TEST_F(ScheduleEntryForm, SecondGenerationUsesTheModesLimitsWithoutTouchingTheLiveOnes) {
    const qr::_Qr2Spec_t hf = Limits(link, kGen2, 1);
    const qr::_Qr2Spec_t lf = Limits(link, kGen2, 3);
    link.m_QrCC.FreqMin = 11, link.m_QrCC.FreqMax = 22;

    ScheduleEntryForm_t f = Form(kGen2);
    f.freqText = std::to_string(hf.FreqMin - 1);
    EXPECT_EQ(Check(f), FormatText("Frequency : %u ~ %u Hz", hf.FreqMin, hf.FreqMax));
    // A negative frequency text parses as 0, which is below any mode minimum here.
    f.freqText = "-5";  // counts as 0
    EXPECT_EQ(Check(f), FormatText("Frequency : %u ~ %u Hz", hf.FreqMin, hf.FreqMax));
    f.freqText = "474000000";
    f.rangeText = FormatFixed((hf.RangeMax + 1) / 10.0, 1);
    EXPECT_EQ(Check(f), "Range : " + FormatFixed(hf.RangeMin / 10.0, 1) + " ~ " + FormatFixed(hf.RangeMax / 10.0, 1) + " dBm");
    // With AGC on, an out-of-range text passes, and the check rewrites rangeText to the mode's
    // highest value.
    f.agc = 1;  // AGC on: the range text is not checked, and becomes the mode's highest
    ASSERT_EQ(Check(f), std::nullopt);
    EXPECT_EQ(f.rangeText, FormatFixed(hf.RangeMax / 10.0, 1));
    EXPECT_EQ(link.m_QrCC.FreqMin, 11u);
    EXPECT_EQ(link.m_QrCC.FreqMax, 22u);

    // A bandwidth figure 1000 Hz of IQ rate above the mode's maximum, converted with the 0.8
    // ratio, must be refused with the mode's MHz span.
    f.bwMHz = FormatFixed((hf.IQRateMax + 1000) * 0.8 / 1e6, 3);
    EXPECT_EQ(Check(f), "BW : " + ScheduleMHzText(hf.IQRateMin) + " ~ " + ScheduleMHzText(hf.IQRateMax) + " MHz");

    ScheduleEntryForm_t stepped = Form(kGen2Stepped);
    // 16 MHz means a 20,000,000 Hz rate, which this model cannot use. The error offers 8.000 MHz,
    // the 10 MHz rate.
    stepped.bwMHz = "16.000";  // 20,000,000 Hz: this model records at 10 MHz
    EXPECT_EQ(Check(stepped), "Setting BW : 16.000 MHz, Confirm BW : 8.000 MHz");

    // LF Normal: the band around the centre must stay inside the mode.
    ScheduleEntryForm_t low = Form(kGen2);
    low.rfPort = 2;
    low.bwMHz = "8.000";
    low.rangeText = "-10.0";
    // With 8 MHz the band spans 4 MHz either side of the centre. At FreqMin + 3 MHz it reaches
    // from FreqMin − 1 MHz to FreqMin + 7 MHz and is refused. At FreqMin + 4 MHz the start is
    // exactly FreqMin and passes.
    low.freqText = std::to_string(lf.FreqMin + 3'000'000);
    EXPECT_EQ(Check(low), FormatText("Star and End Frequency Error\n(Star Freq. : %d Hz, End Freq. : %d Hz)",
                                     static_cast<int>(lf.FreqMin) - 1'000'000, static_cast<int>(lf.FreqMin) + 7'000'000));
    low.freqText = std::to_string(lf.FreqMin + 4'000'000);
    EXPECT_EQ(Check(low), std::nullopt);
}

// Every case runs under both generations, and a refusal must carry that generation's range text.
// Huge, infinite, NaN and overflowing spellings are refused, as is -55.1e1 (-551). An underflowing
// -5e-400 reads as zero and passes.
TEST_F(ScheduleEntryForm, ARangeBeyondTheLimitsIsRefusedWhateverItsSpelling) {
    const qr::_Qr2Spec_t hf = Limits(link, kGen2, 1);
    const std::string gen1Text = "Range : -55.0 ~ 0.0 dBm";
    const std::string gen2Text =
        "Range : " + FormatFixed(hf.RangeMin / 10.0, 1) + " ~ " + FormatFixed(hf.RangeMax / 10.0, 1) + " dBm";
    const struct Case {
        const char* text;
        bool refused;
    } cases[] = {
        {"1e30", true},  {"-1e30", true},    {"inf", true},        {"-inf", true},   {"+inf", true},
        {"-infinity", true}, {"nan", true},  {"-nan", true},       {"1e400", true},  {"-1e400", true},
        {"-55.1e1", true},   {"-5e-400", false}, {"0", false},    {"-20.5", false},
    };
    for (const std::uint32_t catalog : {kGen1, kGen2}) {
        for (const Case& c : cases) {
            ScheduleEntryForm_t f = Form(catalog);
            f.rangeText = c.text;
            const auto fail = Check(f);
            const std::optional<std::string> expected =
                c.refused ? std::optional<std::string>(catalog == kGen1 ? gen1Text : gen2Text) : std::nullopt;
            EXPECT_EQ(fail, expected) << c.text << " catalog " << catalog;
        }
    }
}

// CheckLoadedScheduleEntry applies the form's limits to an entry read from a file. Unlike the
// form, AGC on does not exempt a loaded range. A loaded entry must also name a known bandwidth
// index, have a real end date and store exactly its size estimate.
TEST_F(ScheduleEntryForm, ALoadedEntryIsOneTheDialogCouldWrite) {
    const qr::_Qr2Spec_t hf = Limits(link, kGen2, 1);
    using Edit = void (*)(ScheduleEntry_t&);
    const struct Case {
        const char* what;
        std::uint32_t catalog;
        Edit edit;
        std::optional<std::string> fail;
    } cases[] = {
        {"as OK builds it", kGen1, [](ScheduleEntry_t&) {}, std::nullopt},
        {"frequency 0xFFFFFFFF", kGen1, [](ScheduleEntry_t& e) { e.frequency = 0xFFFFFFFF; },
         "Frequency : 34000000 ~ 1000000000 Hz"},
        {"range +300 dBm", kGen1, [](ScheduleEntry_t& e) { e.range = 3000; }, "Range : -55.0 ~ 0.0 dBm"},
        {"range +300 dBm with AGC on", kGen1, [](ScheduleEntry_t& e) { e.range = 3000, e.agc = 1; },
         "Range : -55.0 ~ 0.0 dBm"},
        {"ends before it starts", kGen1, [](ScheduleEntry_t& e) { e.duration = -5, SetScheduleEnd(e, ScheduleStartTime(e) - 5); },
         "Invalid Date!!"},
        {"a folder in the name", kGen1, [](ScheduleEntry_t& e) { SetScheduleNameUtf8(e, "..\\x"); }, "Check File Name!"},
        {"24 MHz at 40 MHz", kGen1, [](ScheduleEntry_t& e) { e.bandwidthIndex = 1, e.frequency = 40'000'000; },
         "Frequency : 42000000 ~ 1000000000 Hz"},
        {"bandwidth index 7", kGen1, [](ScheduleEntry_t& e) { e.bandwidthIndex = 7; }, "BW : 8MHz, 24MHz"},
        {"31 February", kGen1, [](ScheduleEntry_t& e) { e.endMonth = 2, e.endDay = 31; }, "End : Invalid Date!!"},
        {"size off its estimate", kGen1, [](ScheduleEntry_t& e) { e.size = 0xFFFFFFFF; },
         FormatText("Size : %u MB", ScheduleSizeMB(0, 600, 0, 0))},
        {"second generation as OK builds it", kGen2,
         [](ScheduleEntry_t& e) { e.generation = 1, e.size = ScheduleSizeMB(e); }, std::nullopt},
        {"second generation, AGC on, range +300 dBm", kGen2,
         [](ScheduleEntry_t& e) { e.generation = 1, e.agc = 1, e.range = 3000; }, "range"},
        {"second generation, IQ rate 0", kGen2, [](ScheduleEntry_t& e) { e.generation = 1, e.iqRate = 0; }, "BW"},
    };
    for (const Case& c : cases) {
        ScheduleEntry_t e = schedtest::Entry(Local(2026, 8, 1, 8, 0, 0), 600, "station", SCHEDULE_ONE_DAY, 0);
        c.edit(e);
        // The catalog is set per case because the check takes the device's generation from the
        // link as well as from its argument.
        link.SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, c.catalog);
        std::optional<std::string> expected = c.fail;
        // The placeholders "range" and "BW" are replaced here with texts built from the HF mode
        // limits read at run time.
        if (expected == "range") {
            expected = "Range : " + FormatFixed(hf.RangeMin / 10.0, 1) + " ~ " + FormatFixed(hf.RangeMax / 10.0, 1) + " dBm";
        } else if (expected == "BW") {
            expected = "BW : " + ScheduleMHzText(hf.IQRateMin) + " ~ " + ScheduleMHzText(hf.IQRateMax) + " MHz";
        }
        EXPECT_EQ(CheckLoadedScheduleEntry(e, c.catalog, link), expected) << c.what;
    }
}

TEST_F(ScheduleEntryForm, BuildAndLoadRoundTrip) {
    ScheduleEntryForm_t f = Form(kGen2);
    f.rfPort = 1;
    f.bwMHz = "24.000";
    f.timeEnd = f.timeStart + 60;
    f.freqText = "474000000";
    f.rangeText = "-12.3";
    f.writeMode = SCHEDULE_OVER_WRITE;
    f.dayMode = SCHEDULE_EVERY_DAY;
    f.agcSpeed = 350;
    // For a second-generation catalog the build picks generation 1. "24.000" MHz becomes
    // 30,000,000 Hz, the size is 60 × 30e6 × 4 / 2^20 → 6,866, and "-12.3" becomes -123 tenths.
    const ScheduleEntry_t e = BuildScheduleEntry(f);
    EXPECT_EQ(e.generation, 1u);
    EXPECT_EQ(e.iqRate, 30'000'000u);
    EXPECT_EQ(e.size, 6'866u);
    EXPECT_EQ(e.range, -123);
    EXPECT_EQ(e.duration, 60);
    EXPECT_EQ(FormatScheduleTime(f.timeStart), "08:00:00 1/8/2026");
    EXPECT_EQ(e.startHour, 8);
    EXPECT_EQ(ScheduleNameUtf8(e), "station");

    // Loading back must reproduce the texts and ports, so building again yields an equal entry.
    const ScheduleEntryForm_t back = LoadScheduleForm(e, kGen2);
    EXPECT_EQ(back.timeStart, f.timeStart);
    EXPECT_EQ(back.timeEnd, f.timeEnd);
    EXPECT_EQ(back.bwMHz, "24.000");
    EXPECT_EQ(back.rangeText, "-12.3");
    EXPECT_EQ(back.freqText, "474000000");
    EXPECT_EQ(back.rfPort, 1u);
    EXPECT_EQ(BuildScheduleEntry(back), e);

    ScheduleEntryForm_t first = Form(kGen1);
    first.bwIndex = 1;
    first.preAmp = 1;
    first.timeEnd = first.timeStart + 3600;
    const ScheduleEntry_t e1 = BuildScheduleEntry(first);
    EXPECT_EQ(e1.generation, 0u);
    // 3600 s at bandwidth index 1 gives the same 411,987 MB as the size table.
    EXPECT_EQ(e1.size, 411'987u);
    EXPECT_EQ(BuildScheduleEntry(LoadScheduleForm(e1, kGen1)), e1);

    EXPECT_EQ(ScheduleBandwidthComboIndex("8.000"), 0);
    EXPECT_EQ(ScheduleBandwidthComboIndex("24.000"), 1);
    EXPECT_EQ(ScheduleBandwidthComboIndex("48.000"), 2);
    EXPECT_EQ(ScheduleBandwidthComboIndex("56.000"), 3);
    EXPECT_EQ(ScheduleBandwidthComboIndex("1.000"), 4);
    // The AGC speed index is speed / 10 − 1 (200 → 19, 1000 → 99), held to 0..99 so out-of-range
    // file values still select a combo row.
    EXPECT_EQ(ScheduleAgcSpeedIndex(10), 0);
    EXPECT_EQ(ScheduleAgcSpeedIndex(200), 19);
    EXPECT_EQ(ScheduleAgcSpeedIndex(1000), 99);
    EXPECT_EQ(ScheduleAgcSpeedIndex(0), 0);          // a loaded file's value stays inside the combo
    EXPECT_EQ(ScheduleAgcSpeedIndex(4'000'000'000u), 99);
    // Both parsers skip leading blanks and stop at the first character they cannot use. With no
    // digits the result is 0, and the double parser accepts a leading '+'.
    EXPECT_EQ(ScheduleTextToInt64("  -42abc"), -42);
    EXPECT_EQ(ScheduleTextToInt64("x"), 0);
    EXPECT_DOUBLE_EQ(ScheduleTextToDouble(" +1.5dBm"), 1.5);
}
