// The value editor and the keyboard value entry: initial texts, caret, names, hints
// and bandwidth choices, and what an accepted editor sends.
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "CMainFrame.h"
#include "LiveSpectrumSupport.h"
#include "ValueEntryText.h"
#include "dialogs/CDialogSetValue.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumFrame.h"

using namespace qrex;
using namespace qrtest;

// Each case checks ValueEntryInitialText for one state, key and item. An empty optional means the
// key opens no editor text at all. The last case expects an empty QString, which is a text and so
// differs from none.
TEST(ValueEntryTextTest, InitialTextsFollowTheGenerationKeyItemAndState) {
    ValueEntryState gen1;
    gen1.mode = 1;
    // Frequencies are in Hz and the editor shows them in MHz with six decimals, so 474'000'000
    // becomes "474.000000" and 50'500'000 becomes "50.500000".
    gen1.recordFreq = 474'000'000;
    gen1.playFreq = 50'500'000;
    // Each variant copies gen1 and changes one field, so a case differs from the capture base in
    // one respect only. In the cases, mode 0 is play and mode 3 is full band.
    ValueEntryState gen1Agc = gen1;
    gen1Agc.agcOn = true;
    ValueEntryState gen1Play = gen1;
    gen1Play.mode = 0;
    ValueEntryState gen1Full = gen1;
    gen1Full.mode = 3;
    // The second-generation base keeps gen1's frequencies and adds the system mode, catalog and IQ
    // rate. With these, the bandwidth item is expected to start at "24.000".
    ValueEntryState gen2 = gen1;
    gen2.second = true;
    gen2.systemMode = 2;
    gen2.catalog = 7;
    gen2.iqRate = 30'000'000;
    ValueEntryState gen2LfAm = gen2;
    gen2LfAm.systemMode = 4;
    struct Case {
        const char* what;
        // The case holds a reference to one of the states declared above rather than its own copy.
        const ValueEntryState& s;
        int key, item;
        std::optional<QString> text;
    };
    const std::optional<QString> none;
    // Key 13 is Enter and 189, 109, 107 and 187 are the minus and plus keys named by the cases. A
    // digit on the level starts a negative text ("-5"), except '0', which stays "0". AGC blocks
    // the level but not Y Min.
    const Case cases[] = {
        {"Enter on the centre in capture", gen1, 13, 4, QStringLiteral("474.000000")},
        {"Enter on the centre in play", gen1Play, 13, 4, QStringLiteral("50.500000")},
        {"Enter on the centre in full band", gen1Full, 13, 4, none},
        {"digit on the level in capture", gen1, '5', 9, QStringLiteral("-5")},
        {"digit 0 on the level", gen1, '0', 9, QStringLiteral("0")},
        {"digit on the level with AGC", gen1Agc, '5', 9, none},
        {"Enter on the level with AGC", gen1Agc, 13, 9, none},
        {"digit on Y Min with AGC", gen1Agc, '3', 2, QStringLiteral("3")},
        {"minus on the level in full band", gen1Full, 189, 9, QStringLiteral("-")},
        {"plus on Y Max with AGC", gen1Agc, 107, 3, none},
        {"Enter on the bandwidth in play", gen1Play, 13, 6, none},
        {"other key", gen1, 'A', 4, none},
        {"gen2 bandwidth of a typed-bandwidth model", gen2, 13, 6, QStringLiteral("24.000")},
        {"gen2 digit on the level in low noise", gen2, '4', 9, QStringLiteral("-4")},
        {"gen2 Enter on the centre in LF AM", gen2LfAm, 13, 4, none},
        {"gen2 minus on the level in play", ValueEntryState{true, 0}, 109, 9, QStringLiteral("-")},
        {"gen2 plus on the level in full band", ValueEntryState{true, 3}, 187, 9, QString()},
    };
    // The `what` text labels the failing case.
    for (const Case& c : cases) EXPECT_EQ(ValueEntryInitialText(c.s, c.key, c.item), c.text) << c.what;
}

// The fixture connects in capture with run state 5, AGC off, a 474 MHz centre and bandwidth index
// 0. The status fields are set before OpenSpectrum so that the panel opens with them. It then
// copies the live status into the panel, because the tests compare Panel().m_DevStatus afterwards.
// `editor` is the frame's single set-value dialog, reused by every opening.
class ValueEditorTest : public LiveSpectrumFixture {
protected:
    void SetUp() override {
        LiveSpectrumFixture::SetUp();
        StartConnected();
        Ctx().RecordPlayMode = qr::MODE_CAPTURE;
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 474'000'000);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 0);
        ASSERT_NE(OpenSpectrum(), nullptr);
        Panel().m_DevStatus = Live();
        editor = frame->m_dlgSetValue;
    }
    // Runs `inside` once the editor is up, from within its modal loop.
    void WhenEditorOpens(std::function<void()> inside) {
        // The editor runs modally, so OnSpectrumTextEdit does not return while it is open. A 5 ms
        // timer owned by the frame polls inside that loop. `inside` must accept or reject the
        // editor, or the call never returns.
        auto* poll = new QTimer(frame);
        QObject::connect(poll, &QTimer::timeout, frame, [this, poll, inside] {
            if (!editor->isVisible()) return;
            // The timer stops before `inside` runs, so it fires once. It is deleted later because
            // it is still in its own slot.
            poll->stop();
            poll->deleteLater();
            Wait(20);  // the caret settles after the focus arrives
            inside();
        });
        poll->start(5);
    }
    CDialogSetValue* editor = nullptr;
};

// Enter (13) on item 4 selects the whole text, so typing replaces it. A digit opens with just that
// digit and the caret after it, so a second digit appends.
TEST_F(ValueEditorTest, EnterShowsTheFrequencySelectedAndADigitLeavesTheCaretAfterIt) {
    bool seen = false;
    WhenEditorOpens([&] {
        EXPECT_EQ(editor->ValueEdit()->text(), "474.000000");
        EXPECT_EQ(editor->ValueEdit()->selectedText(), "474.000000");
        EXPECT_EQ(editor->NameText(), "Center Frequency");
        EXPECT_EQ(editor->UnitText(), "MHz");
        EXPECT_EQ(editor->m_strMin, "(Min: 34.000000 MHz)");
        EXPECT_EQ(editor->m_strMax, "(Max: 1000.000000 MHz, Step: 1Hz)");
        seen = true;
        editor->reject();
    });
    // The arguments are the item first, then the key. The call returns only once the editor has
    // closed, so `seen` tells whether `inside` ran.
    frame->OnSpectrumTextEdit(4, 13);
    EXPECT_TRUE(seen);
    seen = false;
    WhenEditorOpens([&] {
        EXPECT_EQ(editor->ValueEdit()->text(), "5");
        EXPECT_FALSE(editor->ValueEdit()->hasSelectedText());
        EXPECT_EQ(editor->ValueEdit()->cursorPosition(), 1);
        seen = true;
        editor->reject();
    });
    frame->OnSpectrumTextEdit(4, '5');
    EXPECT_TRUE(seen);
    // The busy flag is cleared again after the editor closes.
    EXPECT_EQ(frame->m_bValueEditBusy, 0);
    EXPECT_EQ(Panel().m_DevStatus.RecordFreq, 474'000'000U) << "a cancelled editor changes nothing";
}

TEST_F(ValueEditorTest, AnAcceptedCentreIsSentOnceAndTheBusyFlagKeepsOutASecondEditor) {
    WhenEditorOpens([&] {
        // A second key while the editor runs opens nothing.
        frame->OnSpectrumTextEdit(4, '7');
        // While the first editor is open the busy flag is 1, which is why the '7' above opened
        // nothing.
        EXPECT_EQ(frame->m_bValueEditBusy, 1);
        // "474.5" MHz is read as 474'500'000 Hz.
        editor->ValueEdit()->setText(QStringLiteral("474.5"));
        editor->accept();
    });
    frame->OnSpectrumTextEdit(4, 13);
    EXPECT_EQ(Panel().m_DevStatus.RecordFreq, 474'500'000U);
    // The frequency goes out while the panel's timer 1 runs, so the journal is read only after
    // that timer has stopped. Exactly one CMD_RECORD_FREQ must then be there.
    ASSERT_TRUE(WaitUntil([&] { return !Panel().IsTimerRunning(1); }));
    const auto sent = Received(qr::CMD_RECORD_FREQ);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(PayloadU32(sent[0]), 474'500'000U);
    // Text that is no number, or 0, leaves the centre alone.
    WhenEditorOpens([&] {
        editor->ValueEdit()->setText(QStringLiteral("abc"));
        editor->accept();
    });
    frame->OnSpectrumTextEdit(4, 13);
    // An unarmed timer 1 shows that no send was started for "abc".
    EXPECT_FALSE(Panel().IsTimerRunning(1));
}

TEST_F(ValueEditorTest, FirstGenerationBandwidthOf24MHzRaisesALowCentreTo42MHz) {
    // The centre is set to 40 MHz before the spectrum opens. Choosing 24 MHz is expected to raise
    // it to 42 MHz.
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 40'000'000);
    WhenEditorOpens([&] {
        EXPECT_EQ(editor->NameText(), "Record BW");
        // The bandwidth item shows MHz with three decimals and is chosen from the list, so the
        // text field is disabled.
        EXPECT_EQ(editor->ValueEdit()->text(), "8.000");
        EXPECT_FALSE(editor->ValueEdit()->isEnabled());
        editor->OnBandwidthSelChange(CDialogSetValue::BW_48MHZ);  // refused: back to 8 MHz
        EXPECT_EQ(editor->BandwidthCombo()->currentIndex(), 0);
        editor->OnBandwidthSelChange(CDialogSetValue::BW_24MHZ);
        EXPECT_EQ(editor->ValueEdit()->text(), "24.000");
        editor->accept();
    });
    frame->OnSpectrumTextEdit(6, 13);
    // After the 24 MHz choice is accepted, the editor holds 1. The live RecordBW checked below
    // holds 1 too.
    EXPECT_EQ(editor->m_nBandwidth, 1);
    const auto journal = Received(qr::CMD_RECORD_FREQ);
    ASSERT_EQ(journal.size(), 1U);
    EXPECT_EQ(PayloadU32(journal[0]), 42'000'000U);
    // The bandwidth went first.
    const auto all = sim->Journal();
    // Only the two commands matter, so all other traffic in the journal is filtered out.
    std::vector<std::uint32_t> order;
    for (const auto& e : all) {
        if (e.cmd == qr::CMD_RECORD_BW || e.cmd == qr::CMD_RECORD_FREQ) order.push_back(e.cmd);
    }
    // This guard keeps order.size() - 2 from wrapping below zero.
    ASSERT_GE(order.size(), 2U);
    EXPECT_EQ(order[order.size() - 2], static_cast<std::uint32_t>(qr::CMD_RECORD_BW));
    EXPECT_EQ(order.back(), static_cast<std::uint32_t>(qr::CMD_RECORD_FREQ));
    EXPECT_EQ(Live().RecordBW, 1U);
    EXPECT_EQ(Panel().m_DevStatus.RecordFreq, 42'000'000U);
}

TEST_F(ValueEditorTest, SecondGenerationBandwidthChoicesAndTheirTextsCarryOverBetweenRuns) {
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 10);
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, 1);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 60'000'000);
    // OnInitDialog reads m_nIndex and m_nKey, so both are set first. Here it is called directly,
    // without the modal loop.
    editor->m_nIndex = CDialogSetValue::kItemBandwidth;
    editor->m_nKey = 13;
    editor->OnInitDialog();
    EXPECT_EQ(editor->BandwidthCombo()->currentText(), "BW : 48MHz");
    EXPECT_EQ(editor->ValueEdit()->text(), "48.000000");
    EXPECT_FALSE(editor->ValueEdit()->isEnabled());
    EXPECT_EQ(editor->m_strMax, "(Max: 8MHz, 24MHz, 48MHz, 56MHz)");
    // BW_USER keeps the current text and lets it be typed. BW_USER_RATE takes the 60'000'000 IQ
    // rate and shows "60.000000".
    editor->OnBandwidthSelChange(CDialogSetValue::BW_USER);
    EXPECT_EQ(editor->ValueEdit()->text(), "48.000000");
    EXPECT_TRUE(editor->ValueEdit()->isEnabled());
    editor->OnBandwidthSelChange(CDialogSetValue::BW_USER_RATE);
    EXPECT_EQ(editor->ValueEdit()->text(), "60.000000");
    editor->accept();
    EXPECT_EQ(editor->m_nBandwidth, CDialogSetValue::BW_USER_RATE);
    // In the second run the IQ rate and system mode change, but the combo comes back at the
    // accepted BW_USER_RATE. In system mode 3, 56MHz drops out of the max hint.
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 10'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, 3);
    editor->OnInitDialog();
    EXPECT_EQ(editor->BandwidthCombo()->currentIndex(), CDialogSetValue::BW_USER_RATE);
    EXPECT_EQ(editor->m_strMax, "(Max: 8MHz, 24MHz, 48MHz)");
}

// Each case sets the mode and item and reopens the dialog with a digit key. Item 9 in mode 2 has
// no name, unit or hint. Indices -1 and 12 fall back to their own fixed texts.
TEST_F(ValueEditorTest, NamesUnitsAndHintsByItem) {
    struct Case {
        int index;
        std::int32_t mode;
        const char* name;
        const char* unit;
        const char* min;
    };
    // Catalog 9 is used together with range and gain bounds given in the context.
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 9);
    Ctx().RangeMin = -555;
    Ctx().RangeMax = 0;
    Ctx().GainMin = -100;
    Ctx().GainMax = 250;
    const Case cases[] = {{2, 1, "Y Min", "dBm", ""},
                          {7, 1, "Y Center", "dBm", ""},
                          {9, 1, "Range", "dBm", "(Min: -55 dBm)"},
                          {9, 0, "Gain", "dB", "(Min: -10.0 dB)"},
                          {9, 2, "", "", ""},
                          {-1, 1, "Value", "Unit", ""},
                          {12, 1, "Invalide", "Invalide", ""}};
    for (const Case& c : cases) {
        Ctx().RecordPlayMode = c.mode;
        editor->m_nIndex = c.index;
        // A digit key is used so that no case depends on the Enter path.
        editor->m_nKey = '1';
        editor->OnInitDialog();
        EXPECT_EQ(editor->NameText(), c.name) << c.index;
        EXPECT_EQ(editor->UnitText(), c.unit) << c.index;
        EXPECT_EQ(editor->m_strMin, c.min) << c.index;
    }
    // Catalogs outside the table leave the bandwidth hints empty.
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 30);
    // The bandwidth item is used with catalog 30.
    editor->m_nIndex = CDialogSetValue::kItemBandwidth;
    editor->OnInitDialog();
    EXPECT_TRUE(editor->m_strMin.isEmpty());
    EXPECT_TRUE(editor->m_strMax.isEmpty());
}
