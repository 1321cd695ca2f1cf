// Preset files: their bytes, the reader's checks, what the dialog shows, and applying
// one at the receiver stand-in, with and without the window layout.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "ModesTestSupport.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"
#include "dialogs/CDialogPreSet.h"

using namespace qrex;
using namespace qrtest;

namespace {

class PresetTest : public ModesFixture {
protected:
    QString PathOf(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    QByteArray ReadAll(const QString& path) const {
        QFile f(path);
        // A missing or unreadable file reads as empty, so a comparison fails rather than the
        // helper stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteBytes(const QString& path, const QByteArray& bytes) const {
        QFile f(path);
        // An ASSERT inside a void helper returns only from the helper, so the caller goes on with
        // no file written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A record as the dialog would save it for the connected receiver.
    CDialogPreSet::Record RecordFor(std::uint32_t catalog) const {
        // Matches the status the apply tests start from: 200,000,000 Hz, range -200 tenths (-20
        // dBm), AGC off and an IQ rate of 10,000,000.
        CDialogPreSet::Record r;
        r.magic = CDialogPreSet::kMagic;
        r.version = 1;
        r.mode = 1;
        r.catalog = catalog;
        r.freq = 200'000'000;
        r.range = -200;
        r.preAmp = 0;
        r.bw = 0;
        r.agc = 0;
        r.agcSpeed = 100;
        r.systemMode = 1;
        r.iqRate = 10'000'000;
        return r;
    }
    void WriteRecord(const QString& path, const CDialogPreSet::Record& r) const {
        const auto bytes = CDialogPreSet::Encode(r);
        // Encode gives kFileSize bytes, and all of them are written as one file.
        WriteBytes(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), CDialogPreSet::kFileSize));
    }
    // The layout flag decides whether the record's window blocks move the windows.
    void LoadAndApply(const QString& path, bool layout) { LoadAndApplyPreset(path, layout); }

    QTemporaryDir folder;
};

TEST_F(PresetTest, SavedFileHasItsBytesAtTheirOffsets) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordFreq = 474'000'000;
    s.RecordRange = -255;
    s.RecordPreAmp = 1;
    s.RecordBW = 1;
    s.RecordAGCEnb = 0;
    s.RecordAGCSpeed = 300;
    // The saved record takes its values from this status: 474 MHz, range -255, pre-amp and BW 1,
    // AGC 0 and speed 300.
    StartWithBars(kFirstGeneration, &s);
    const QString path = PathOf("a.qps");
    CDialogPreSet preset(*app, frame);
    ASSERT_EQ(preset.SaveFile(path), 1);
    const QByteArray b = ReadAll(path);
    ASSERT_EQ(b.size(), 2048);
    // A fixed 12-byte head comes first. From offset 12, 32-bit little-endian fields follow every
    // four bytes: catalog, frequency, range, pre-amp, BW, AGC and AGC speed.
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
    const std::uint8_t head[] = {0x00, 0x00, 0xEA, 0xEA, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), p));
    EXPECT_EQ(qr::GetLE32(p + 12), kFirstGeneration);
    EXPECT_EQ(qr::GetLE32(p + 16), 474'000'000u);
    // -255 as a 32-bit two's complement is 0xFFFFFF01, stored low byte first.
    const std::uint8_t range[] = {0x01, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(std::equal(std::begin(range), std::end(range), p + 20));
    EXPECT_EQ(qr::GetLE32(p + 24), 1u);
    EXPECT_EQ(qr::GetLE32(p + 28), 1u);
    EXPECT_EQ(qr::GetLE32(p + 32), 0u);
    EXPECT_EQ(qr::GetLE32(p + 36), 300u);
    // The main window's block: its rectangle and shown flag 1.
    const QRect g = frame->geometry();
    EXPECT_EQ(static_cast<std::int32_t>(qr::GetLE32(p + 48)), g.x());
    EXPECT_EQ(static_cast<std::int32_t>(qr::GetLE32(p + 56)), g.x() + g.width());
    EXPECT_EQ(qr::GetLE32(p + 64), 1u);
    // Every byte from offset 188 to the end of the 2048-byte file is zero.
    for (int off = 188; off < 2048; ++off) ASSERT_EQ(p[off], 0) << off;
    // A round trip gives the record back.
    CDialogPreSet loaded(*app, frame);
    ASSERT_EQ(loaded.LoadFile(path), 1);
    EXPECT_EQ(loaded.m_Preset.range, -255);
    EXPECT_EQ(loaded.m_Preset.freq, 474'000'000u);
}

TEST_F(PresetTest, SaveInPlayModeShowsTheBoxAndWritesNothing) {
    StartWithBars(kFirstGeneration);
    // In play mode the save is refused with a message box and no file is created.
    link->GetQrCCPtr()->RecordPlayMode = qr::MODE_PLAY;
    prompter.texts.clear();
    CDialogPreSet preset(*app, frame);
    EXPECT_EQ(preset.SaveFile(PathOf("p.qps")), 0);
    EXPECT_EQ(prompter.texts, QStringList{"Error!\nThe preset function is available on record mode"});
    EXPECT_FALSE(QFile::exists(PathOf("p.qps")));
}

TEST_F(PresetTest, AFailedWriteLeavesTheOldFileWhole) {
    StartWithBars(kFirstGeneration);
    const QString path = PathOf("keep.qps");
    WriteBytes(path, QByteArray("old preset"));
    CDialogPreSet preset(*app, frame);
    // The writer is replaced by one that writes only part of the data and then reports failure.
    preset.m_fnWrite = [](QIODevice& file, const CDialogPreSet::FileBytes& bytes) {
        file.write(reinterpret_cast<const char*>(bytes.data()), 100);
        return false;  // as a full disk would
    };
    prompter.texts.clear();
    EXPECT_EQ(preset.SaveFile(path), 0);
    EXPECT_EQ(prompter.texts, QStringList{path + "\nFile Write Error"});
    // The old content survives and keep.qps is the only file left in the folder, so the partial
    // write never reached the target path.
    EXPECT_EQ(ReadAll(path), QByteArray("old preset"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"keep.qps"}) << "no temporary left";
}

TEST_F(PresetTest, LoadErrorsShowTheReadersTextThenError) {
    StartWithBars(kFirstGeneration);
    // Only exactly 2048 bytes passes the size check; one byte fewer or more fails it. A full-size
    // file with a wrong first byte fails the preset check instead.
    WriteBytes(PathOf("short.qps"), QByteArray(2047, '\0'));
    WriteBytes(PathOf("long.qps"), QByteArray(2049, '\0'));
    QByteArray wrong(2048, '\0');
    wrong[0] = 1;
    WriteBytes(PathOf("wrong.qps"), wrong);
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {{"missing.qps", "\nFile Open Error"},
                          {"short.qps", "\nFile Size Error"},
                          {"long.qps", "\nFile Size Error"},
                          {"wrong.qps", "\nNo Quorel Preset File"}};
    for (const Case& c : cases) {
        prompter.texts.clear();
        prompter.fileAnswers.push_back(PathOf(c.name));
        frame->OnPresetLoad();
        // Each failure shows the reader's text prefixed with the path, then a separate "Error"
        // box.
        EXPECT_EQ(prompter.texts, QStringList({PathOf(c.name) + QString::fromLatin1(c.text), "Error"})) << c.name;
    }
    // The last file dialog offered the preset file filter.
    EXPECT_TRUE(prompter.dialogs.back().contains("Quorel Preset File(*.qps)"));
}

TEST_F(PresetTest, ShowPresetFillsTheTextsOrGivesItsError) {
    StartWithBars(kFirstGeneration);
    CDialogPreSet preset(*app, frame);
    preset.m_Preset = RecordFor(kFirstGeneration);
    preset.m_Preset.agc = 1;
    preset.m_Preset.preAmp = 1;
    // A matching record returns 0 and fills labels 1483 to 1489. Range -200 tenths reads -20 dBm,
    // and BW 0 reads 8000000 Hz.
    EXPECT_EQ(preset.ShowPreset(), 0);
    EXPECT_EQ(preset.Text(1483)->text(), "Record Port : N/A");
    EXPECT_EQ(preset.Text(1484)->text(), "Record Frequency : 200000000 Hz");
    EXPECT_EQ(preset.Text(1485)->text(), "Record Range : -20 dBm");
    EXPECT_EQ(preset.Text(1486)->text(), "Record BW : 8000000 Hz");
    EXPECT_EQ(preset.Text(1487)->text(), "Record AGC : On");
    EXPECT_EQ(preset.Text(1488)->text(), "Record PreAmp : On");
    EXPECT_EQ(preset.Text(1489)->text(), "Record AGC Speed : 100 ms");

    struct Case {
        std::uint32_t receiver;
        std::uint32_t catalog;
        std::int32_t mode, bw, systemMode;
        int result;
        const char* port;  // the port text when the result comes after it
    };
    // The results are 1 when the record's catalog differs from the receiver's, 2 for mode 0, 3 for
    // BW 2 (after the port and range labels are filled) and 4 for system mode 5. System modes 3
    // and 4 return 0 with a capture port text, and on the second generation the pre-amp reads N/A.
    const Case cases[] = {
        {kFirstGeneration, 1, 1, 0, 1, 1, nullptr},
        {kFirstGeneration, kFirstGeneration, 0, 0, 1, 2, nullptr},
        {kFirstGeneration, kFirstGeneration, 1, 2, 1, 3, "Record Port : N/A"},
        {kSecondGeneration, kSecondGeneration, 1, 0, 3, 0, "Record Port : Capture(LF Normal)"},
        {kSecondGeneration, kSecondGeneration, 1, 0, 4, 0, "Record Port : Capture(LF AM)"},
        {kSecondGeneration, kSecondGeneration, 1, 0, 5, 4, nullptr},
    };
    for (const Case& c : cases) {
        link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, c.receiver);
        CDialogPreSet d(*app, frame);
        d.m_Preset = RecordFor(c.catalog);
        d.m_Preset.mode = c.mode;
        d.m_Preset.bw = c.bw;
        d.m_Preset.systemMode = c.systemMode;
        EXPECT_EQ(d.ShowPreset(), c.result) << c.catalog << "/" << c.systemMode;
        if (c.port != nullptr) {
            EXPECT_EQ(d.Text(1483)->text(), c.port);
            EXPECT_EQ(d.Text(1485)->text(), "Record Range : -20 dBm");
        }
        if (c.result == 0 && c.receiver == kSecondGeneration) {
            EXPECT_EQ(d.Text(1486)->text(), "Record BW : 8000000 Hz");
            EXPECT_EQ(d.Text(1488)->text(), "Record PreAmp : N/A");
        }
    }
    // Restores the receiver catalog the loop changed.
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, kFirstGeneration);
}

TEST_F(PresetTest, AnIncompatiblePresetIsShownAsSuchAndNotApplied) {
    StartWithBars(kFirstGeneration);
    // Catalog 5 matches no receiver here. Loading shows only the incompatible box and sends
    // nothing.
    WriteRecord(PathOf("other.qps"), RecordFor(5));
    prompter.texts.clear();
    prompter.fileAnswers.push_back(PathOf("other.qps"));
    frame->OnPresetLoad();  // the dialog closes itself after its box
    EXPECT_EQ(prompter.texts, QStringList{"Error : Incompatible"});
    EXPECT_TRUE(SettledSent().empty());
}

TEST_F(PresetTest, FirstGenerationApplyAlwaysSendsAgcAndThenWhatDiffers) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordFreq = 200'000'000;
    s.RecordRange = -200;
    s.RecordBW = 0;
    s.RecordAGCEnb = 0;
    StartWithBars(kFirstGeneration, &s);
    CDialogPreSet::Record r = RecordFor(kFirstGeneration);
    WriteRecord(PathOf("same.qps"), r);
    LoadAndApply(PathOf("same.qps"), false);
    auto sent = SettledSent();
    // Even with every value equal to the status, AGC and range are both sent, AGC first. Range
    // goes out as a signed 32-bit payload.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, qr::CMD_RECORD_AGC);
    EXPECT_EQ(sent[1].cmd, qr::CMD_RECORD_RANGE);
    ASSERT_EQ(sent[1].payload.size(), 4u);
    EXPECT_EQ(static_cast<std::int32_t>(PayloadU32(sent[1])), -200);

    // A hostile file: out-of-range values arrive held to the page's limits.
    MarkJournal();
    // A frequency of 10,000 Hz and a range of -32000 arrive as 42,000,000 and -550. BW follows
    // range, and frequency goes last.
    r.freq = 10'000;
    r.range = -32000;
    r.bw = 1;
    r.agc = 0;
    WriteRecord(PathOf("hostile.qps"), r);
    LoadAndApply(PathOf("hostile.qps"), false);
    sent = SettledSent();
    std::vector<std::uint32_t> ids;
    for (const auto& e : sent) ids.push_back(e.cmd);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{qr::CMD_RECORD_AGC, qr::CMD_RECORD_RANGE, qr::CMD_RECORD_BW,
                                               qr::CMD_RECORD_FREQ}));
    EXPECT_EQ(static_cast<std::int32_t>(PayloadU32(sent[1])), -550);
    EXPECT_EQ(PayloadU32(sent[3]), 42'000'000u);
    EXPECT_EQ(sim->Status().RecordFreq, 42'000'000u);
    EXPECT_EQ(sim->Status().RecordRange, -550);
    // Applying stores nothing.
    EXPECT_NE(Stored("QrRecordFreq"), 42'000'000);
}

TEST_F(PresetTest, SecondGenerationApplySendsOnlyTheDifferencesInOrder) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordFreq = 200'000'000;
    s.RecordRange = -200;
    s.RecordAGCEnb = 0;
    s.IQRate = 10'000'000;
    StartWithBars(kSecondGeneration, &s);
    // The link's own status is set to the record's values too, so the record compares equal and
    // nothing goes out.
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 200'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -200);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 10'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
    CDialogPreSet::Record r = RecordFor(kSecondGeneration);
    WriteRecord(PathOf("same2.qps"), r);
    LoadAndApply(PathOf("same2.qps"), false);
    EXPECT_TRUE(SettledSent().empty()) << "nothing differs";

    r.freq = 300'000'000;
    r.iqRate = 20'000'000;
    r.range = -100;
    WriteRecord(PathOf("diff2.qps"), r);
    LoadAndApply(PathOf("diff2.qps"), false);
    const auto sent = SettledSent();
    std::vector<std::uint32_t> ids;
    for (const auto& e : sent) ids.push_back(e.cmd);
    // Only the three changed values go out, in the order frequency, IQ rate, range.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{qr::CMD2_FREQ, qr::CMD2_IQ_RATE, qr::CMD2_RANGE}));
    EXPECT_EQ(sim->Status().RecordFreq, 300'000'000u);

    // A preset of another system mode switches the mode first; a rate beyond the
    // model's limit arrives limited.
    MarkJournal();
    r.systemMode = 2;
    r.iqRate = 4'000'000'000u;
    r.freq = 4'000'000'000u;
    WriteRecord(PathOf("mode2.qps"), r);
    LoadAndApply(PathOf("mode2.qps"), false);
    // The system-mode switch goes out before anything else and sets Cmd2Base to 1. The
    // 4,000,000,000 given for rate and frequency end at or under the context's IQRateMax and
    // FreqMax.
    SettleSends();
    const auto after = Sent();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].cmd, qr::CMD_SYSTEM_MODE);
    EXPECT_EQ(link->GetQrCCPtr()->Cmd2Base, 1);
    const qr::_QrCtrlCtx_t& c = *link->GetQrCCPtr();
    EXPECT_LE(Status().IQRate, c.IQRateMax);
    EXPECT_LE(Status().RecordFreq, c.FreqMax);
}

TEST_F(PresetTest, WindowLayoutMovesTheWindowsOnlyWhenAsked) {
    StartWithBars(kFirstGeneration);
    app->OnViewSpectrum();
    ProcessEvents();
    ASSERT_TRUE(app->m_pSpectrumFrame);
    CDialogPreSet::Record r = RecordFor(kFirstGeneration);
    // The record's values equal the status, so applying it changes windows only.
    r.range = Status().RecordRange;
    r.freq = Status().RecordFreq;
    r.bw = static_cast<std::int32_t>(Status().RecordBW);
    const QRect main = frame->geometry();
    r.blocks[0] = {main.x(), main.y(), main.x() + main.width(), main.y() + main.height(), 1};
    // Blocks are stored as left, top, right, bottom and shown. {10, 20, 410, 320} becomes the
    // spectrum frame's rectangle at 10,20, sized 400 by 300.
    r.blocks[1] = {10, 20, 410, 320, 1};
    r.blocks[2] = {0, 0, 0, 0, 0};        // empty: stays where it is
    r.blocks[3] = {500, 500, 100, 100, 1};  // inverted: stays where it is
    WriteRecord(PathOf("layout.qps"), r);

    const QRect before = app->m_pSpectrumFrame->geometry();
    // Without the layout flag the spectrum frame keeps its rectangle.
    LoadAndApply(PathOf("layout.qps"), false);
    EXPECT_EQ(app->m_pSpectrumFrame->geometry(), before);

    // With the layout flag, block 1 moves and shows the spectrum frame. The shown flags and the
    // power frame are checked after the events are processed.
    LoadAndApply(PathOf("layout.qps"), true);
    ProcessEvents();
    EXPECT_EQ(app->m_pSpectrumFrame->geometry(), QRect(10, 20, 400, 300));
    EXPECT_TRUE(app->m_pSpectrumFrame->isVisible());
    EXPECT_EQ(app->m_bGraphShown[0], 1);
    EXPECT_EQ(app->m_bGraphShown[1], 0);
    EXPECT_TRUE(app->m_pPowerFrame) << "the layout opens every view";
}

}  // namespace
