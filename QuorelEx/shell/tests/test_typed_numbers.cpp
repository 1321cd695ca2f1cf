// Numbers typed into every number field of the settings pages, the value editor and
// the module calibration tool, against a receiver stand-in: a number too large or too
// small for its field takes the field's bound, and a text that is no number follows
// the field's own rule (0, the lowest value, or nothing sent at all).
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <climits>
#include <optional>

#include "CMainFrame.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "dialogs/CDialogModuleCal.h"
#include "dialogs/CDialogSetValue.h"
#include "panels/CDumpSpectrumDialog.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/CDialogSetting_Viewer.h"
#include "settings/CTabCtrl_Setting.h"

using namespace qrex;
using namespace qrtest;

namespace {

// Written into ProductCatalog by Start; any catalog other than kGen1 is treated as the second
// generation.
constexpr std::uint32_t kGen1 = 0;
constexpr std::uint32_t kGen2 = 9;
// Passed as the key code to OnSpectrumTextEdit and OnSpectrumTextEdit2 to open the value editor.
constexpr int kEnterKey = 13;  // also what a double click brings

// Where the receiver starts for every row: no row expects these values.
constexpr std::uint32_t kStartFreq = 474'000'000;
constexpr std::int16_t kStartRange = -200;
constexpr std::int16_t kStartGain = 12;
constexpr std::uint32_t kStartRate = 20'000'000;  // "User Input" with 16 MHz
// Start and end of the full band, restored by Reset before every row.
constexpr std::uint32_t kStartFullBand[2] = {100'000'000, 244'000'000};

// Limits of the stand-in's receiver as the test sets them.
constexpr std::int16_t kGen1GainMin = -300, kGen1GainMax = 300;
// Written to RangeMin and RangeMax for both models. The first-generation range rows still expect
// −550 and 0, not these bounds.
constexpr std::int32_t kGen2RangeMin = -500, kGen2RangeMax = 100;
// Copied into FullBandLimit. The full-band start rows expect the first two entries, 48 000 000 at
// the low end and 904 000 000 at the high end.
constexpr std::uint32_t kFullBandLimits[4] = {48'000'000, 904'000'000, 144'000'000, 1'000'000'000};

// Each value selects, in Enter, where the text is typed; in Command, which command carries it; and
// in Value, how its payload is read.
enum class Field {
    CaptureFreq,      // Capture page, Enter in the frequency
    CaptureRange,     // Capture page, Enter in the range
    CaptureUserBW,    // Capture page, "User Input" MHz, Enter (second generation)
    PlayFreq,         // Play page, Enter in the frequency
    PlayGain,         // Play page, Enter in the gain
    AveragingCount,   // Viewer page, "Exponential", Enter in the count (a link setting)
    FullBandStart,    // Viewer page, Apply (second generation)
    EditorCentre,     // value editor on the centre frequency, capture
    EditorRange,      // value editor on the level item, capture
    EditorGain,       // value editor on the level item, play
    EditorBandwidth,  // value editor on the bandwidth, "User Input : BW" (second generation)
    CalValue,         // module calibration row 0, Set (second generation)
};

// Rates the model allows at most and at least, looked up from the model at run time.
constexpr std::int64_t kTopRate = -1'000'001;
constexpr std::int64_t kLowRate = -1'000'002;

struct TypedCase {
    // Selects which of the two tests runs the row.
    std::uint32_t catalog;
    Field field;
    // Typed key by key as it stands, so separators such as "5,5" reach the field unchanged.
    const char* text;
    // What reaches the stand-in (the averaging count: what the page takes); none: nothing.
    std::optional<std::int64_t> value;
};

const std::optional<std::int64_t> kNothing = std::nullopt;

// clang-format off
const TypedCase kCases[] = {
    // An integer field reads the integer the text starts with, held at 64 bits.
    {kGen1, Field::CaptureFreq,    "99999999999999999999",   1'000'000'000},
    {kGen1, Field::CaptureFreq,    "-99999999999999999999",  34'000'000},
    {kGen1, Field::CaptureFreq,    "1e30",                   34'000'000},   // the integer 1
    {kGen1, Field::CaptureFreq,    "abc",                    34'000'000},
    {kGen1, Field::CaptureRange,   "-10000000000000",        -550},
    {kGen1, Field::CaptureRange,   "10000000000000",         0},
    {kGen1, Field::CaptureRange,   "1e400",                  0},
    {kGen1, Field::CaptureRange,   "-inf",                   -550},
    {kGen1, Field::CaptureRange,   "nan",                    0},            // no number: 0
    {kGen1, Field::CaptureRange,   "abc",                    0},
    {kGen1, Field::PlayFreq,       "99999999999999999999",   1'000'000'000},
    {kGen1, Field::PlayFreq,       "-1",                     50'000'000},
    {kGen1, Field::PlayFreq,       "abc",                    50'000'000},
    {kGen1, Field::PlayGain,       "1e30",                   kGen1GainMax},
    {kGen1, Field::PlayGain,       "inf",                    kGen1GainMax},
    {kGen1, Field::PlayGain,       "-inf",                   kGen1GainMin},
    {kGen1, Field::PlayGain,       "-10000000000000",        kGen1GainMin},
    {kGen1, Field::PlayGain,       "abc",                    0},
    {kGen1, Field::AveragingCount, "99999999999999999999",   100},
    {kGen1, Field::AveragingCount, "4294967297",             100},
    {kGen1, Field::AveragingCount, "-99999999999999999999",  100},          // negative: 100
    {kGen1, Field::AveragingCount, "abc",                    1},
    {kGen1, Field::EditorCentre,   "1e30",                   1'000'000'000},
    {kGen1, Field::EditorCentre,   "-1e30",                  34'000'000},
    {kGen1, Field::EditorCentre,   "abc",                    kNothing},
    {kGen1, Field::EditorCentre,   "nan",                    kNothing},
    {kGen1, Field::EditorCentre,   "0",                      kNothing},
    {kGen1, Field::EditorRange,    "1e30",                   0},
    {kGen1, Field::EditorRange,    "-10000000000000",        -550},
    {kGen1, Field::EditorRange,    "-inf",                   -550},
    {kGen1, Field::EditorRange,    "abc",                    kNothing},
    {kGen1, Field::EditorRange,    "5,5",                    kNothing},
    {kGen1, Field::EditorRange,    "",                       kNothing},
    {kGen1, Field::EditorRange,    "nan",                    kNothing},
    {kGen1, Field::EditorGain,     "1e30",                   kGen1GainMax},
    {kGen1, Field::EditorGain,     "-inf",                   kGen1GainMin},
    {kGen1, Field::EditorGain,     "abc",                    kNothing},

    {kGen2, Field::CaptureRange,   "-10000000000000",        kGen2RangeMin},
    {kGen2, Field::CaptureRange,   "1e30",                   kGen2RangeMax},
    {kGen2, Field::CaptureUserBW,  "1e30",                   kTopRate},
    {kGen2, Field::CaptureUserBW,  "-1e30",                  kLowRate},
    {kGen2, Field::CaptureUserBW,  "abc",                    kLowRate},     // no number: 0 MHz
    {kGen2, Field::FullBandStart,  "1e30",                   904'000'000},
    {kGen2, Field::FullBandStart,  "inf",                    904'000'000},
    {kGen2, Field::FullBandStart,  "-10000000000000",        48'000'000},
    {kGen2, Field::FullBandStart,  "abc",                    48'000'000},
    {kGen2, Field::EditorRange,    "1e30",                   kGen2RangeMax},
    {kGen2, Field::EditorRange,    "-1e30",                  kGen2RangeMin},
    {kGen2, Field::EditorRange,    "abc",                    kNothing},
    {kGen2, Field::EditorBandwidth, "1e30",                  kTopRate},
    {kGen2, Field::EditorBandwidth, "-5",                    kLowRate},
    {kGen2, Field::EditorBandwidth, "abc",                   kNothing},
    {kGen2, Field::CalValue,       "1e30",                   INT32_MAX},
    {kGen2, Field::CalValue,       "-inf",                   INT32_MIN},
    {kGen2, Field::CalValue,       "abc",                    kNothing},
    {kGen2, Field::CalValue,       "4,5",                    kNothing},
};
// clang-format on

const char* Name(Field f) {
    // The field's label for SCOPED_TRACE. "?" is returned only for a value outside the enum.
    switch (f) {
        case Field::CaptureFreq: return "Capture frequency";
        case Field::CaptureRange: return "Capture range";
        case Field::CaptureUserBW: return "Capture user bandwidth";
        case Field::PlayFreq: return "Play frequency";
        case Field::PlayGain: return "Play gain";
        case Field::AveragingCount: return "Viewer averaging count";
        case Field::FullBandStart: return "Viewer full-band start";
        case Field::EditorCentre: return "editor centre";
        case Field::EditorRange: return "editor range";
        case Field::EditorGain: return "editor gain";
        case Field::EditorBandwidth: return "editor bandwidth";
        case Field::CalValue: return "calibration value";
    }
    return "?";
}

// These rows need play mode, which Reset sets. EditorGain and EditorRange open the same level
// item, and only the mode tells gain from range.
bool IsPlay(Field f) { return f == Field::PlayFreq || f == Field::PlayGain || f == Field::EditorGain; }

class TypedNumbersTest : public LiveSpectrumFixture {
protected:
    // After the receiver connects, its status is overwritten: model, RunState 5, AGC and bandwidth
    // off.
    void Start(std::uint32_t catalog) {
        StartConnected(catalog);
        ASSERT_NE(OpenSpectrum(), nullptr);
        second = catalog != kGen1;
        link->EditDevStatus([&](qr::DeviceStatus_t& s) {
            s.ProductCatalog = catalog;
            s.RunState = 5;
            s.RecordAGCEnb = 0;
            s.RecordBW = 0;
            s.PumpVer[2] = 1;  // 48 MHz tiles
        });
        if (second) {
            constexpr std::uint32_t kHfNormal = 1;
            link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, kHfNormal);
            // Command reads this base, so the expected CMD2 ids follow whatever base is set here.
            Ctx().Cmd2Base = 0;
            link->Qr2InitMinMaxValueForSystemMode(kHfNormal);
        }
        // The limits are written after the second generation's mode initialisation, so these
        // values hold for every row of both models.
        Ctx().FreqMin = 20'000'000;
        Ctx().FreqMax = 1'800'000'000;
        Ctx().RangeMin = kGen2RangeMin;
        Ctx().RangeMax = kGen2RangeMax;
        Ctx().Gen1GainMin = kGen1GainMin;
        Ctx().Gen1GainMax = kGen1GainMax;
        // GetQrUCPtr yields a pointer to const. The play gain bounds in the update context are set
        // through a cast to match Gen1GainMin and Gen1GainMax.
        auto& u = *const_cast<qr::QrUpdateCtx_t*>(link->GetQrUCPtr());
        u.PlayGainMin = kGen1GainMin;
        u.PlayGainMax = kGen1GainMax;
        std::copy(std::begin(kFullBandLimits), std::end(kFullBandLimits), Ctx().FullBandLimit);
    }

    CTabCtrl_Setting& Tab() { return *frame->m_pDlgSetting->Tab(); }

    // Types as a user does: the old text selected and replaced.
    static void TypeInto(QLineEdit* edit, const char* text) {
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // Emits activated because setCurrentIndex alone does not, so the page reacts as to a user
    // choice.
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // The receiver's settings back to the start, and the pages reloaded from them.
    void Reset(Field f) {
        // Play rows run in play mode and all others in capture mode.
        Ctx().RecordPlayMode = IsPlay(f) ? qr::MODE_PLAY : qr::MODE_CAPTURE;
        link->EditDevStatus([](qr::DeviceStatus_t& s) {
            s.RecordFreq = kStartFreq;
            s.PlayFreq = kStartFreq;
            s.RecordRange = kStartRange;
            s.PlayGain = kStartGain;
            s.IQRate = kStartRate;
        });
        Ctx().FullBandStart = kStartFullBand[0];
        Ctx().FullBandEnd = kStartFullBand[1];
        // The panel's copy of the status is refreshed from the live one, so the value editor
        // starts from the reset values too.
        Panel().m_DevStatus = Live();
    }

    // A failed ASSERT here returns only from OpenPage. Run therefore wraps Enter in
    // ASSERT_NO_FATAL_FAILURE to stop the row.
    void OpenPage(UINT command) {
        ASSERT_TRUE(frame->OnCommand(command));
        ProcessEvents();
    }

    // Runs the value editor on `item` and types `text` into it, then Enter.
    void RunEditor(int item, const char* text, bool userBandwidth = false) {
        CDialogSetValue* editor = frame->m_dlgSetValue;
        // The timer is armed before the call so it can act while the editor is open during the
        // call. It acts once, on the first tick the editor is visible, then stops and deletes
        // itself. The editor must be closed once the call returns.
        auto* poll = new QTimer(frame);
        QObject::connect(poll, &QTimer::timeout, frame, [editor, poll, text, userBandwidth] {
            if (!editor->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            // The bandwidth combo is set to BW_USER before typing, so the value is taken as a user
            // bandwidth.
            if (userBandwidth) Choose(editor->BandwidthCombo(), CDialogSetValue::BW_USER);
            TypeInto(editor->ValueEdit(), text);
            QTest::keyClick(editor->ValueEdit(), Qt::Key_Return);
        });
        poll->start(5);
        // The two models open the editor through different frame handlers.
        if (second) {
            frame->OnSpectrumTextEdit2(item, kEnterKey);
        } else {
            frame->OnSpectrumTextEdit(item, kEnterKey);
        }
        ASSERT_FALSE(editor->isVisible());
    }

    // Types the row's text into its field the way the field takes it.
    void Enter(const TypedCase& c) {
        switch (c.field) {
            case Field::CaptureFreq:
            case Field::CaptureRange:
            case Field::CaptureUserBW: {
                OpenPage(ID_SETTING_RECORD);
                CDialogSetting_Record* page = Tab().m_pPageCapture;
                // The row's field picks the frequency, range or bandwidth edit.
                QLineEdit* edit = c.field == Field::CaptureFreq    ? page->FrequencyEdit()
                                  : c.field == Field::CaptureRange ? page->RangeEdit()
                                                                   : page->BandwidthEdit();
                // Typing into a disabled field would change nothing, and a row expecting nothing
                // would then pass without testing anything.
                ASSERT_TRUE(edit->isEnabled());
                TypeInto(edit, c.text);
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            }
            case Field::PlayFreq:
            case Field::PlayGain: {
                OpenPage(ID_SETTING_PLAY);
                CDialogSetting_Play* page = Tab().m_pPagePlay;
                QLineEdit* edit = c.field == Field::PlayFreq ? page->FrequencyEdit() : page->GainEdit();
                ASSERT_TRUE(edit->isEnabled());
                TypeInto(edit, c.text);
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            }
            case Field::AveragingCount: {
                OpenPage(ID_SETTING_VIEWER);
                CDialogSetting_Viewer* page = Tab().m_pPageViewer;
                // The count edit used here belongs to the exponential averaging type.
                Choose(page->AvrTypeList(), 1);  // "Exponential"
                TypeInto(page->AvrCountEdit(), c.text);
                QTest::keyClick(page->AvrCountEdit(), Qt::Key_Return);
                break;
            }
            case Field::FullBandStart: {
                OpenPage(ID_SETTING_VIEWER);
                CDialogSetting_Viewer* page = Tab().m_pPageViewer;
                ASSERT_TRUE(page->FullBandStartEdit()->isEnabled());
                TypeInto(page->FullBandStartEdit(), c.text);
                // The full-band start is applied with Apply, not Enter.
                QTest::mouseClick(frame->m_pDlgSetting->ApplyButton(), Qt::LeftButton);
                break;
            }
            case Field::EditorCentre:
                RunEditor(CDumpSpectrumDialog::kTextCentre, c.text);
                break;
            case Field::EditorRange:
            case Field::EditorGain:
                RunEditor(CDumpSpectrumDialog::kTextLevel, c.text);
                break;
            case Field::EditorBandwidth:
                RunEditor(CDialogSetValue::kItemBandwidth, c.text, true);
                break;
            case Field::CalValue: {
                // Row 0's edit and Set button carry the value.
                CDialogModuleCal* cal = frame->OpenModuleCalibration();
                ASSERT_NE(cal, nullptr);
                TypeInto(cal->Edit(0), c.text);
                QTest::mouseClick(cal->SetButton(0), Qt::LeftButton);
                break;
            }
        }
    }

    // The command that carries the field's value to the receiver (0: none).
    std::uint32_t Command(Field f) {
        const std::int32_t base = Ctx().Cmd2Base;
        switch (f) {
            case Field::CaptureFreq:
            case Field::EditorCentre: return second ? qr::QrCmd2Family(qr::CMD2_FREQ, base) : qr::CMD_RECORD_FREQ;
            case Field::CaptureRange:
            case Field::EditorRange: return second ? qr::QrCmd2Family(qr::CMD2_RANGE, base) : qr::CMD_RECORD_RANGE;
            case Field::CaptureUserBW:
            case Field::EditorBandwidth: return qr::QrCmd2Family(qr::CMD2_IQ_RATE, base);
            case Field::PlayFreq: return second ? qr::CMD2_PLAY_FREQ : qr::CMD_PLAY_FREQ;
            case Field::PlayGain:
            case Field::EditorGain: return second ? qr::CMD2_PLAY_GAIN : qr::CMD_PLAY_GAIN;
            case Field::FullBandStart: return qr::CMD_FULLBAND_RANGE;
            case Field::CalValue: return qr::CMD_MODULE_CAL;
            case Field::AveragingCount: return 0;
        }
        return 0;
    }

    // Range and gain are 16-bit signed, so −550 arrives in two bytes. The full-band payload holds
    // 8 bytes with the start first. The calibration value is read back as signed so INT32_MIN
    // compares equal. Every other field is a 4-byte unsigned value.
    static std::int64_t Value(Field f, const qrsim::SimJournalEntry& e) {
        switch (f) {
            case Field::CaptureRange:
            case Field::EditorRange:
            case Field::PlayGain:
            case Field::EditorGain:
                EXPECT_EQ(e.payload.size(), 2U);
                return PayloadI16(e);
            case Field::FullBandStart:
                EXPECT_EQ(e.payload.size(), 8U);
                return PayloadU32(e);  // the start comes first
            case Field::CalValue:
                EXPECT_EQ(e.subId, 168U);
                return static_cast<std::int32_t>(PayloadU32(e));
            default:
                EXPECT_EQ(e.payload.size(), 4U);
                return PayloadU32(e);
        }
    }

    // Markers become the rate the link confirms for a rate too large or too small. Other values
    // are returned unchanged.
    std::int64_t Expected(std::int64_t value) const {
        if (value == kTopRate) return link->Qr2IQRateConfirm(kGen2, UINT32_MAX);
        if (value == kLowRate) return link->Qr2IQRateConfirm(kGen2, 0);
        return value;
    }

    // No send timer of the pages or the panel is still to fire.
    bool Quiet() {
        CTabCtrl_Setting& t = Tab();
        for (const CSettingPage* page : {static_cast<CSettingPage*>(t.m_pPageCapture),
                                         static_cast<CSettingPage*>(t.m_pPagePlay),
                                         static_cast<CSettingPage*>(t.m_pPageViewer)}) {
            if (page->AnyTimerArmed()) return false;
        }
        for (int id = 1; id <= 8; ++id) {
            if (Panel().IsTimerRunning(id)) return false;
        }
        return true;
    }

    void Run(const TypedCase& c) {
        SCOPED_TRACE(testing::Message() << Name(c.field) << " \"" << c.text << "\"");
        Reset(c.field);
        const std::uint32_t cmd = Command(c.field);
        const std::size_t before = cmd != 0 ? Received(cmd).size() : 0;
        ASSERT_NO_FATAL_FAILURE(Enter(c));
        ASSERT_TRUE(WaitUntil([&] { return Quiet(); }));
        // The count is checked as the edit's text and as the page's pending value. For
        // "4294967297" both must read 100.
        if (c.field == Field::AveragingCount) {
            CDialogSetting_Viewer* page = Tab().m_pPageViewer;
            EXPECT_EQ(page->AvrCountEdit()->text().toStdString(), std::to_string(*c.value));
            EXPECT_EQ(page->AvrCountPair().pending, *c.value);
            return;
        }
        const auto sent = Received(cmd);
        if (!c.value) {
            EXPECT_EQ(sent.size(), before) << "nothing goes out";
            return;
        }
        ASSERT_GT(sent.size(), before) << "the command never reached the stand-in";
        // The last command received must carry the expected value; for example "1e30" in the
        // capture frequency reads as the integer 1 and becomes 34 000 000.
        EXPECT_EQ(Value(c.field, sent.back()), Expected(*c.value));
    }

    bool second = false;
};

TEST_F(TypedNumbersTest, FirstGenerationFieldsHoldTheirBoundsAndTakeNoNumberByTheirRule) {
    Start(kGen1);
    for (const TypedCase& c : kCases) {
        if (c.catalog == kGen1) Run(c);
    }
}

// The same for the second-generation rows, with the mode and CMD2 base that Start sets.
TEST_F(TypedNumbersTest, SecondGenerationFieldsHoldTheirBoundsAndTakeNoNumberByTheirRule) {
    Start(kGen2);
    for (const TypedCase& c : kCases) {
        if (c.catalog == kGen2) Run(c);
    }
}

}  // namespace
