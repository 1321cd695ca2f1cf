/*
 * Saves the receiver's capture settings and window placements to a fixed-size little-endian preset
 * file, then shows a loaded preset and applies it. SaveFile builds a Record from the device status
 * and the view placements, and Encode lays it out at the kOff offsets. LoadFile checks the file's
 * size and magic, then Decode fills m_Preset, which ShowPreset and the apply methods read and
 * which only LoadFile fills. On the first show, ShowPreset fills the labels, and a preset that
 * does not suit the connected receiver is reported and the dialog rejected. ApplyPreset pushes the
 * stored values, held to the current limits, to the receiver for its generation, then restores the
 * layout if the checkbox was ticked.
 */
#include "CDialogPreSet.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"
#include "SaturatingConvert.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumView.h"

namespace qrex {
namespace {

// Slot of the custom text on the first graph that SetLevelText rewrites.
constexpr int kLevelTextId = 9;
// The mode value a first-generation record carries; ShowPreset rejects any other, and SaveFile
// always writes it.
constexpr std::int32_t kModeCapture = 1;

// Limits of a first-generation capture, as the Capture page keeps them.
constexpr std::uint32_t kGen1FreqMin8MHz = 34'000'000;
// The lowest frequency depends on bandwidth: 34 MHz for the 8 MHz band (bw 0) and 42 MHz for the
// 24 MHz band (bw 1).
constexpr std::uint32_t kGen1FreqMin24MHz = 42'000'000;
constexpr std::uint32_t kGen1FreqMax = 1'000'000'000;
// Range in tenths of a dBm, so -550..0 is -55.0..0 dBm.
constexpr std::int32_t kRangeMinTenths = -550;
constexpr std::int32_t kRangeMaxTenths = 0;
constexpr std::int32_t kAgcSpeedMinMs = 10;
constexpr std::int32_t kAgcSpeedMaxMs = 1000;
// Second-generation bandwidth shown for an IQ rate: 10,000,000 gives 8,000,000 Hz.
constexpr double kBandwidthPerRate = 0.8;

// Views in block order after the main window, with the commands that open them.
constexpr UINT kViewCommands[] = {ID_VIEW_SPECTRUM, ID_VIEW_POWER,      ID_VIEW_GPS,
                                  ID_VIEW_IQ,       ID_VIEW_GOOGLE_MAP, ID_VIEW_BAIDU_MAP};
// Indexed by systemMode - 1, in the same order as the port names in ShowPreset.
constexpr UINT kSystemModeCommands[] = {ID_MODE2_HF_NORMAL, ID_MODE2_HF_LOW_NOISE, ID_MODE2_LF_NORMAL,
                                        ID_MODE2_LF_AM};

// Every field is a 4-byte little-endian word; each block is five int32 values (left, top, right,
// bottom, shown), so block i starts at 48 + 20*i.
constexpr int kOffMagic = 0, kOffVersion = 4, kOffMode = 8, kOffCatalog = 12, kOffFreq = 16, kOffRange = 20,
              kOffPreAmp = 24, kOffBw = 28, kOffAgc = 32, kOffAgcSpeed = 36, kOffSystemMode = 40,
              kOffIQRate = 44, kOffBlocks = 48, kBlockBytes = 20;
// Keeps the offsets and the declared record size in step: a field added without moving kOffBlocks
// fails the build.
static_assert(kOffBlocks + CDialogPreSet::kBlockCount * kBlockBytes == CDialogPreSet::kRecordSize);

// Normalises any nonzero flag from the file to 1.
std::int32_t Flag(std::int32_t v) { return v != 0 ? 1 : 0; }

// A short write counts as a failure, the same as an error.
bool WriteAll(QIODevice& file, const CDialogPreSet::FileBytes& bytes) {
    return file.write(reinterpret_cast<const char*>(bytes.data()), CDialogPreSet::kFileSize) ==
           CDialogPreSet::kFileSize;
}

}  // namespace

// Zero-initialised, so bytes past the last block are written as zeros.
CDialogPreSet::FileBytes CDialogPreSet::Encode(const Record& r) {
    FileBytes b{};
    auto put = [&b](int off, std::uint32_t v) { qr::PutLE32(b.data() + off, v); };
    // Signed fields are stored as their 32-bit two's-complement pattern; Decode casts them back,
    // so -550 makes the round trip.
    auto puti = [&put](int off, std::int32_t v) { put(off, static_cast<std::uint32_t>(v)); };
    put(kOffMagic, r.magic);
    puti(kOffVersion, r.version);
    puti(kOffMode, r.mode);
    put(kOffCatalog, r.catalog);
    put(kOffFreq, r.freq);
    puti(kOffRange, r.range);
    puti(kOffPreAmp, r.preAmp);
    puti(kOffBw, r.bw);
    puti(kOffAgc, r.agc);
    puti(kOffAgcSpeed, r.agcSpeed);
    puti(kOffSystemMode, r.systemMode);
    put(kOffIQRate, r.iqRate);
    for (int i = 0; i < kBlockCount; ++i) {
        const int off = kOffBlocks + i * kBlockBytes;
        const Block& k = r.blocks[i];
        puti(off, k.left);
        puti(off + 4, k.top);
        puti(off + 8, k.right);
        puti(off + 12, k.bottom);
        puti(off + 16, k.shown);
    }
    return b;
}

// Reads kRecordSize bytes from b without a bounds check; LoadFile passes it a buffer it has
// already checked for size.
CDialogPreSet::Record CDialogPreSet::Decode(const std::uint8_t* b) {
    Record r;
    auto get = [b](int off) { return qr::GetLE32(b + off); };
    auto geti = [&get](int off) { return static_cast<std::int32_t>(get(off)); };
    r.magic = get(kOffMagic);
    r.version = geti(kOffVersion);
    r.mode = geti(kOffMode);
    r.catalog = get(kOffCatalog);
    r.freq = get(kOffFreq);
    r.range = geti(kOffRange);
    r.preAmp = geti(kOffPreAmp);
    r.bw = geti(kOffBw);
    r.agc = geti(kOffAgc);
    r.agcSpeed = geti(kOffAgcSpeed);
    r.systemMode = geti(kOffSystemMode);
    r.iqRate = get(kOffIQRate);
    for (int i = 0; i < kBlockCount; ++i) {
        const int off = kOffBlocks + i * kBlockBytes;
        r.blocks[i] = {geti(off), geti(off + 4), geti(off + 8), geti(off + 12), geti(off + 16)};
    }
    return r;
}

// The write step sits behind m_fnWrite so SaveFile's commit-or-cancel path does not depend on how
// the bytes go out.
CDialogPreSet::CDialogPreSet(CQuorelExApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    m_fnWrite = WriteAll;
    setWindowTitle(QStringLiteral("Preset"));
    auto* layout = new QVBoxLayout(this);
    // One label per text id; ShowPreset fills them from the loaded preset.
    for (QLabel*& text : m_pText) {
        text = new QLabel(this);
        text->setMinimumWidth(280);
        layout->addWidget(text);
    }
    m_pLayout = new QCheckBox(QStringLiteral("Window Layout"), this);
    layout->addWidget(m_pLayout);
    m_pApply = new QPushButton(QStringLiteral("Apply"), this);
    // Not auto-default, so Enter gives the button no press; keyPressEvent also swallows Enter.
    m_pApply->setAutoDefault(false);
    layout->addWidget(m_pApply, 0, Qt::AlignRight);
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApply(); });
}

// Maps a control id onto the label array, giving null outside it; ShowPreset uses ids 1483..1489,
// which must all lie inside.
QLabel* CDialogPreSet::Text(int id) const {
    const int i = id - IDC_TEXT_FIRST;
    return i >= 0 && i < kTextCount ? m_pText[i] : nullptr;
}

void CDialogPreSet::Message(const QString& text) { m_App.Prompter().MessageBox(text, IPrompter::Icon::Warning); }

// ------------------------------------------------------------------ file

int CDialogPreSet::SaveFile(const QString& path) {
    // Presets are only taken from capture mode, since the record holds capture settings only.
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    if (c.RecordPlayMode.load() != qr::MODE_CAPTURE) {
        Message(QStringLiteral("Error!\nThe preset function is available on record mode"));
        return 0;
    }
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    Record r;
    r.magic = kMagic;
    r.version = kVersion;
    r.mode = kModeCapture;
    r.catalog = s.ProductCatalog;
    r.freq = s.RecordFreq;
    r.range = s.RecordRange;
    r.preAmp = static_cast<std::int32_t>(s.RecordPreAmp);
    r.bw = static_cast<std::int32_t>(s.RecordBW);
    r.agc = static_cast<std::int32_t>(s.RecordAGCEnb);
    r.agcSpeed = static_cast<std::int32_t>(s.RecordAGCSpeed);
    r.systemMode = static_cast<std::int32_t>(s.SystemMode);
    r.iqRate = s.IQRate;
    QrRect rects[kBlockCount];
    m_App.GetViewPlacements(rects);
    // Entry 0 is the main window and is always marked shown; entries 1..4 are the four graphs,
    // then the two maps and the spare view.
    const int shown[kBlockCount] = {1,
                                    m_App.m_bGraphShown[0],
                                    m_App.m_bGraphShown[1],
                                    m_App.m_bGraphShown[2],
                                    m_App.m_bGraphShown[3],
                                    m_App.m_bGoogleMapShown,
                                    m_App.m_bBaiduMapShown,
                                    m_App.m_bSpareViewShown};
    // Each block pairs the placement at the same index with its shown flag.
    for (int i = 0; i < kBlockCount; ++i) {
        // The eighth block has no window behind it: its rectangle stays zero.
        const QrRect q = i == kBlockCount - 1 ? QrRect{} : rects[i];
        r.blocks[i] = {q.left, q.top, q.right, q.bottom, shown[i]};
    }
    // Written beside the old file and renamed over it only when all of it is written,
    // so a failed save leaves the previous preset whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Message(QStringLiteral("%1\nFile Open Error").arg(path));
        return 0;
    }
    // The || stops at a failed write, so commit is only tried on a complete buffer; cancelWriting
    // drops the temporary file in either case.
    if (!m_fnWrite(file, Encode(r)) || !file.commit()) {
        file.cancelWriting();
        Message(QStringLiteral("%1\nFile Write Error").arg(path));
        return 0;
    }
    return 1;
}

// On any failure m_Preset keeps its previous contents.
int CDialogPreSet::LoadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Message(QStringLiteral("%1\nFile Open Error").arg(path));
        return 0;
    }
    FileBytes bytes{};
    // The size is checked before reading, so a file one byte long or short is rejected without
    // decoding.
    const bool sized = file.size() == kFileSize &&
                       file.read(reinterpret_cast<char*>(bytes.data()), kFileSize) == kFileSize;
    file.close();
    if (!sized) {
        Message(QStringLiteral("%1\nFile Size Error").arg(path));
        return 0;
    }
    // Only the magic is checked here; field ranges are checked later by ShowPreset and held to
    // limits on apply.
    if (qr::GetLE32(bytes.data()) != kMagic) {
        Message(QStringLiteral("%1\nNo Quorel Preset File").arg(path));
        return 0;
    }
    m_Preset = Decode(bytes.data());
    return 1;
}

// ------------------------------------------------------------------ showing

int CDialogPreSet::ShowPreset() {
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    const Record& r = m_Preset;
    // A preset only fits a receiver of the same catalog; catalog 2 or higher counts as second
    // generation below.
    if (r.catalog != s.ProductCatalog) return kIncompatible;
    auto text = [this](int id, const QString& t) { Text(id)->setText(t); };
    const bool second = s.ProductCatalog >= 2;
    if (!second) {
        if (r.mode != kModeCapture) return kGen1UnknownMode;
        text(1483, QStringLiteral("Record Port : N/A"));
    } else {
        static const char* const kPorts[] = {"Capture(HF Normal)", "Capture(HF Low Noise)", "Capture(LF Normal)",
                                             "Capture(LF AM)"};
        // systemMode 1..4 selects the port name; for example, 3 gives "Capture(LF Normal)".
        if (r.systemMode < 1 || r.systemMode > 4) return kGen2UnknownMode;
        text(1483, QStringLiteral("Record Port : %1").arg(QLatin1String(kPorts[r.systemMode - 1])));
    }
    text(1484, QStringLiteral("Record Frequency : %1 Hz").arg(QString::number(r.freq)));
    // Integer division truncates toward zero: -555 tenths shows as -55 dBm.
    text(1485, QStringLiteral("Record Range : %1 dBm").arg(QString::number(r.range / 10)));
    if (!second) {
        if (r.bw != 0 && r.bw != 1) return kGen1UnknownBw;
        text(1486, r.bw == 0 ? QStringLiteral("Record BW : 8000000 Hz") : QStringLiteral("Record BW : 24000000 Hz"));
    } else {
        // Rounded to the nearest Hz by adding 0.5 before the unsigned cast.
        const auto hz = static_cast<std::uint32_t>(r.iqRate * kBandwidthPerRate + 0.5);
        text(1486, QStringLiteral("Record BW : %1 Hz").arg(QString::number(hz)));
    }
    text(1487, r.agc != 0 ? QStringLiteral("Record AGC : On") : QStringLiteral("Record AGC : Off"));
    if (!second) {
        text(1488, r.preAmp != 0 ? QStringLiteral("Record PreAmp : On") : QStringLiteral("Record PreAmp : Off"));
    } else {
        text(1488, QStringLiteral("Record PreAmp : N/A"));
    }
    // Printed as unsigned, matching how the speed is held on the device.
    text(1489, QStringLiteral("Record AGC Speed : %1 ms").arg(QString::number(static_cast<std::uint32_t>(r.agcSpeed))));
    return kShown;
}

// Filled once per dialog object; m_bShown keeps a later show from redoing the check.
void CDialogPreSet::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_bShown) return;
    m_bShown = true;
    const int result = ShowPreset();
    if (result == kShown) return;
    QString text;
    switch (result) {
        case kIncompatible:
            text = QStringLiteral("Error : Incompatible");
            break;
        case kGen1UnknownMode:
            text = QStringLiteral("Error : Quorel 1.0 Unknown Mode");
            break;
        case kGen1UnknownBw:
            text = QStringLiteral("Error : Quorel 1.0 Unknown BW");
            break;
        case kGen2UnknownMode:
            text = QStringLiteral("Error : Quorel 2.0 Unknown Mode");
            break;
        default:
            text = QStringLiteral("Error : Unkonwn Error");
            break;
    }
    Message(text);
    // Closes after the box, without OK: nothing is applied.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void CDialogPreSet::keyPressEvent(QKeyEvent* e) {
    // Enter does not stand for "Apply"; only the button applies.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

void CDialogPreSet::OnApply() {
    // A partially checked box also counts as on.
    m_bWindowLayout = m_pLayout->checkState() != Qt::Unchecked ? 1 : 0;
    accept();
}

// ------------------------------------------------------------------ applying

void CDialogPreSet::Send(std::uint32_t cmd, std::uint32_t value) {
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, value);
    m_App.Link().QrAddCmd(cmd, qr::RW_REQUEST, sizeof bytes, bytes, m_App.MainWndHandle());
}

void CDialogPreSet::SetLevelText(int agc, std::int32_t range) {
    // Only when the first graph exists; with AGC on the text reads "AGC Processing", otherwise the
    // range in whole dBm (-300 tenths gives "Range:-30 dBm").
    if (m_App.m_bGraphCreated[0] != 1) return;
    const QString text = agc != 0 ? QStringLiteral("AGC Processing")
                                  : QStringLiteral("Range:%1 dBm").arg(QString::number(range / 10));
    m_App.Graph().SetCustomText(0, kLevelTextId, text.toLatin1().constData());
}

void CDialogPreSet::ShowAgcPane(int agc) {
    if (CMainFrame* frame = m_App.MainFrame()) frame->SetStatusPane(CQrStatusBar::kAgcPane, agc);
}

// Refreshes the spectrum view's copy of the device status after a change; without a spectrum view
// it does nothing.
void CDialogPreSet::Snapshot() {
    QWidget* view = nullptr;
    if (GetSpectrumView(m_App, &view) != 1) return;
    if (auto* spectrum = qobject_cast<CSpectrumView*>(view)) spectrum->Panel().m_DevStatus = m_App.Link().CopyDevStatus();
}

// The generation comes from the connected receiver, which ShowPreset already matched against the
// preset's catalog.
void CDialogPreSet::ApplyPreset() {
    if (m_App.IsSecondGeneration()) {
        ApplySecondGeneration();
    } else {
        ApplyFirstGeneration();
    }
    // The layout is applied last, after the receiver settings.
    if (m_bWindowLayout != 0) ApplyLayout();
}

// The file is outside input: every value is held to what the Capture page allows
// before it reaches the receiver.
void CDialogPreSet::ApplyFirstGeneration() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    qr::CQuorelMFC& link = m_App.Link();
    const Record& r = m_Preset;
    // Switches the receiver to capture before the status is copied below.
    if (c.RecordPlayMode.load() != r.mode) qrplat::SendMessage(m_App.MainWndHandle(), WM_COMMAND, ID_MODE_CAPTURE, 0);
    qr::DeviceStatus_t s = link.CopyDevStatus();  // kept as each write below leaves the record

    const std::int32_t agc = Flag(r.agc);
    const std::int32_t preAmp = Flag(r.preAmp);
    const std::int32_t range = Clamp(r.range, kRangeMinTenths, kRangeMaxTenths);
    const std::int32_t speed = Clamp(r.agcSpeed, kAgcSpeedMinMs, kAgcSpeedMaxMs);
    // Any bw other than 1 is taken as the 8 MHz band; e.g. bw 1 with freq 30,000,000 is raised to
    // 42,000,000.
    const std::uint32_t bw = r.bw == 1 ? 1 : 0;
    const std::uint32_t freq = Clamp(r.freq, bw == 1 ? kGen1FreqMin24MHz : kGen1FreqMin8MHz, kGen1FreqMax);

    // AGC is always written here, whether or not it changed; preamp and speed follow only with AGC
    // on, and range only with it off.
    s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, static_cast<std::uint32_t>(agc));
    Send(qr::CMD_RECORD_AGC, s.RecordAGCEnb);
    SetLevelText(agc, range);
    if (agc != 0) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordPreAmp, static_cast<std::uint32_t>(preAmp));
        Send(qr::CMD_RECORD_PREAMP, s.RecordPreAmp);
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCSpeed, static_cast<std::uint32_t>(speed));
        Send(qr::CMD_RECORD_AGC_SPEED, s.RecordAGCSpeed);
    } else {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, static_cast<std::int16_t>(range));
        Send(qr::CMD_RECORD_RANGE, static_cast<std::uint32_t>(range));
    }
    UpdatePreAmpText(m_App, agc, preAmp);
    ShowAgcPane(agc);

    // A new bandwidth also rescales the IQ graph and resends the viewer resolution bandwidth.
    if (bw != s.RecordBW) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordBW, bw);
        Send(qr::CMD_RECORD_BW, bw);
        UpdateIQGraphScale(m_App, qr::MODE_CAPTURE);
        link.UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
        Snapshot();
    }
    if (freq != s.RecordFreq) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, freq);
        Send(qr::CMD_RECORD_FREQ, freq);
        // Posted, so the spectrum axis is reset later from the event loop.
        qrplat::PostMessage(m_App.MainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
        Snapshot();
    }
    // With AGC off the range was already written above and s now holds it, so this branch only
    // fires with AGC on.
    if (range != s.RecordRange) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, static_cast<std::int16_t>(range));
        SetLevelText(agc, range);
        Send(qr::CMD_RECORD_RANGE, static_cast<std::uint32_t>(range));
        Snapshot();
    }
}

void CDialogPreSet::ApplySecondGeneration() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    qr::CQuorelMFC& link = m_App.Link();
    const Record& r = m_Preset;
    // A mode outside 1..4 leaves the current mode in place; the other values are still applied.
    if (r.systemMode >= 1 && r.systemMode <= 4 &&
        static_cast<std::uint32_t>(r.systemMode) != link.CopyDevStatus().SystemMode) {
        link.SetDevStatusField(&qr::DeviceStatus_t::SystemMode, static_cast<std::uint32_t>(r.systemMode));
        qrplat::SendMessage(m_App.MainWndHandle(), WM_COMMAND, kSystemModeCommands[r.systemMode - 1], 0);
    }
    qr::DeviceStatus_t s = link.CopyDevStatus();  // kept as each write below leaves the record
    // The mode's limits are in force only after the switch.
    const auto base = static_cast<std::uint32_t>(c.Cmd2Base);
    const std::int32_t agc = Flag(r.agc);
    const std::int32_t range = Clamp(r.range, c.RangeMin, c.RangeMax);
    const std::int32_t speed = Clamp(r.agcSpeed, kAgcSpeedMinMs, kAgcSpeedMaxMs);
    const std::uint32_t freq = Clamp(r.freq, c.FreqMin, c.FreqMax);
    // The IQ rate from the file goes through Qr2IQRateConfirm for this catalog before it is
    // compared or sent.
    const std::uint32_t rate = link.Qr2IQRateConfirm(s.ProductCatalog, r.iqRate);

    // Unlike the first generation, AGC is only sent when it differs; the preamp text uses the
    // file's flag, but no preamp command is sent.
    if (static_cast<std::uint32_t>(agc) != s.RecordAGCEnb) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, static_cast<std::uint32_t>(agc));
        Send(qr::CMD2_RECORD_AGC, s.RecordAGCEnb);
        SetLevelText(agc, range);
        if (agc != 0) {
            s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordAGCSpeed, static_cast<std::uint32_t>(speed));
            Send(qr::CMD2_RECORD_AGC_SPEED, s.RecordAGCSpeed);
        } else {
            s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, static_cast<std::int16_t>(range));
            Send(qr::CMD2_RANGE + base, static_cast<std::uint32_t>(range));
        }
        UpdatePreAmpText(m_App, agc, Flag(r.preAmp));
        ShowAgcPane(agc);
    }
    if (freq != s.RecordFreq) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, freq);
        Send(qr::CMD2_FREQ + base, freq);
        qrplat::PostMessage(m_App.MainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
        Snapshot();
    }
    if (rate != s.IQRate) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::IQRate, rate);
        Send(qr::CMD2_IQ_RATE + base, rate);
        UpdateIQGraphScale(m_App, qr::MODE_CAPTURE);
        link.UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
        Snapshot();
    }
    // If AGC was just switched off, the range was written above and this branch is skipped.
    if (range != s.RecordRange) {
        s = link.SetDevStatusField(&qr::DeviceStatus_t::RecordRange, static_cast<std::int16_t>(range));
        SetLevelText(agc, range);
        Send(qr::CMD2_RANGE + base, static_cast<std::uint32_t>(range));
        Snapshot();
    }
}

void CDialogPreSet::ApplyLayout() {
    const qrplat::WndHandle main = m_App.MainWndHandle();
    // Each view is opened in block order before its placement and shown flag are restored.
    for (UINT id : kViewCommands) qrplat::SendMessage(main, WM_COMMAND, id, 0);
    const Block* b = m_Preset.blocks;
    m_App.m_bGraphShown[0] = Flag(b[1].shown);
    m_App.m_bGraphShown[1] = Flag(b[2].shown);
    m_App.m_bGraphShown[2] = Flag(b[3].shown);
    m_App.m_bGraphShown[3] = Flag(b[4].shown);
    m_App.m_bGraphShown[4] = Flag(b[4].shown);
    m_App.m_bGoogleMapShown = Flag(b[5].shown);
    m_App.m_bBaiduMapShown = Flag(b[6].shown);
    m_App.m_bSpareViewShown = Flag(b[7].shown);
    // An empty or inverted rectangle keeps the window where it is; any other is moved
    // onto the screens so that no window lands out of reach.
    QrRect now[kBlockCount];
    m_App.GetViewPlacements(now);
    QRect desktop;
    // virtualGeometry spans the whole virtual desktop; with no primary screen the rectangle stays
    // invalid and placements go through unclamped.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) desktop = screen->virtualGeometry();
    QrRect in[kBlockCount - 1];
    for (int i = 0; i < kBlockCount - 1; ++i) {
        const QrRect q{b[i].left, b[i].top, b[i].right, b[i].bottom};
        if (q.right <= q.left || q.bottom <= q.top) {
            in[i] = now[i];
            continue;
        }
        QRect rect = q.ToQRect();
        if (desktop.isValid()) {
            // Shrinking first keeps the upper bound of each clamp at or above the lower one, as
            // std::clamp requires. For a 1920x1080 desktop at 0,0, a 400-wide window at left 1800
            // moves to 1520, and a 2500-wide one becomes 1920 wide at 0.
            rect.setWidth(std::min(rect.width(), desktop.width()));
            rect.setHeight(std::min(rect.height(), desktop.height()));
            rect.moveLeft(std::clamp(rect.left(), desktop.left(), desktop.right() + 1 - rect.width()));
            rect.moveTop(std::clamp(rect.top(), desktop.top(), desktop.bottom() + 1 - rect.height()));
        }
        in[i] = QrRect::FromQRect(rect);
    }
    m_App.SetViewPlacements(in);
}

}  // namespace qrex
