/*
 * Answers what each receiver model may do: its catalog name, the frequency, I/Q rate and range
 * limits for each system mode, the full-band sweep bounds and the rate it will really run. Model
 * ids are kept as bits of one 64-bit set. Each mode has a table of rows whose last row is the
 * default for ids that no set contains. Qr2InitMinMaxValueForSystemMode copies one row into m_ctx,
 * and Qr2IQRateConfirm then clamps requested rates to those limits, so the mode must be set first
 * for that clamp to apply. The FFT set-point methods only post a request, flagged for the
 * processing thread.
 */
#include "QuorelMFC/CQrDeviceModel.h"

#include <algorithm>
#include <initializer_list>

#include "QrVersion.h"

namespace qr {
namespace {

constexpr std::uint32_t kMHz = 1'000'000;
constexpr std::uint32_t kRate1M25 = 1'250'000;
constexpr std::uint32_t kRate2M5 = 2'500'000;
constexpr std::uint32_t kRate10M = 10 * kMHz;
constexpr std::uint32_t kRate30M = 30 * kMHz;
constexpr std::uint32_t kRate60M = 60 * kMHz;
constexpr std::uint32_t kRate70M = 70 * kMHz;
// Set as the gain range of every model and mode by Qr2InitMinMaxValueForSystemMode, whatever the
// mode.
constexpr std::int32_t kGainLimit = 300;  // tenths of dB either way
constexpr std::uint32_t kTile48MHz = 48 * kMHz;
constexpr std::uint32_t kTile56MHz = 56 * kMHz;
// Compared with PumpVer[2] using >=, so 2 and every later value pick 56 MHz tiles, and 0 or 1 pick
// 48 MHz.
constexpr std::uint8_t kPumpVerTile56 = 2;  // byte 2 of `PumpVer` from which tiles are 56 MHz

// A set of model ids as bits of one word.
using ModelSet = std::uint64_t;
// Each id must be below 64, the width of ModelSet, for the shift to be defined. Models({6, 26})
// sets bits 6 and 26, and a repeated id changes nothing.
constexpr ModelSet Models(std::initializer_list<std::uint32_t> ids)
{
    ModelSet set = 0;
    for (std::uint32_t id : ids) {
        set |= ModelSet{1} << id;
    }
    return set;
}
// Both ends are included: ModelRange(18, 25) sets the eight bits 18 to 25, and first > last gives
// an empty set.
constexpr ModelSet ModelRange(std::uint32_t first, std::uint32_t last)
{
    ModelSet set = 0;
    for (std::uint32_t id = first; id <= last; ++id) {
        set |= ModelSet{1} << id;
    }
    return set;
}
// Ids above QR_PRODUCT_LAST are never members, so they fall to each table's default row, to 10 MHz
// in Qr2IQRateConfirm and to 48-1000 MHz in FullBandLimitsFor.
constexpr bool Contains(ModelSet set, std::uint32_t id)
{
    return id <= QR_PRODUCT_LAST && ((set >> id) & 1U) != 0;
}

// Neutral names of our own: band (V 48-1000 MHz, W 48-2700 MHz, S 1000-2700 MHz),
// highest rate in MHz, A for rates from 1.25 MHz, F for rates from 10 MHz.
constexpr QrCatalogEntry_t kCatalog[kQrCatalogCount] = {
    {0, u"Q1 Receiver"},     {1, u"Q1 Player"},       {2, u"Q2 Base"},         {3, u"Q2-V30F"},
    {4, u"Q2-W30F"},         {5, u"Q2-W60F"},         {6, u"Q2-V10A"},         {7, u"Q2-V30A"},
    {8, u"Q2-W30A"},         {9, u"Q2-W60A"},         {10, u"Q2-W70F"},        {11, u"Q2-W70A"},
    {12, u"Q2-V60A"},        {13, u"Q2-V60F"},        {14, u"Q2-V70A"},        {15, u"Q2-V70F"},
    {16, u"Q2-W10A"},        {17, u"Q2-W10F"},        {18, u"Q2-S10A"},        {19, u"Q2-S10F"},
    {20, u"Q2-S30A"},        {21, u"Q2-S30F"},        {22, u"Q2-S60A"},        {23, u"Q2-S60F"},
    {24, u"Q2-S70"},         {25, u"Q2-S70F"},        {26, u"Q2-V10A Mk2"},    {27, u"Q2-W10A Mk2"},
    {28, u"Q2-W10A Mk3"},    {29, u"Q2-V30A Mk2"},    {30, u"Q2-W30A Mk2"},    {31, u"Q2-W30A Mk3"},
    {32, u"Q2-V60A Mk2"},    {33, u"Q2-W60A Mk2"},    {34, u"Q2-W60A Mk3"},    {35, u"Q2-V70A Mk2"},
    {36, u"Q2-W70A Mk2"},    {37, u"Q2-W70A Mk3"},
};

// One row of a mode's table: the models it applies to, the tuning range in Hz and the I/Q rate
// range. A table's last row has the empty set 0 and serves as its fallback.
struct LimitRow {
    ModelSet models;
    std::uint32_t freqMin, freqMax, rateMin, rateMax;
};

// HF modes (1 HF Normal, 2 HF Low Noise, 5 full band); the last row is the default.
constexpr LimitRow kHfLimits[] = {
    {Models({3}), 48 * kMHz, 1000 * kMHz, kRate10M, kRate30M},
    {Models({4}), 48 * kMHz, 2700 * kMHz, kRate10M, kRate30M},
    {Models({5}), 48 * kMHz, 2700 * kMHz, kRate10M, kRate60M},
    {Models({6, 26}), 48 * kMHz, 1000 * kMHz, kRate1M25, kRate10M},
    {Models({7, 29}), 48 * kMHz, 1000 * kMHz, kRate1M25, kRate30M},
    {Models({8, 30, 31}), 48 * kMHz, 2700 * kMHz, kRate1M25, kRate30M},
    {Models({9, 33, 34}), 48 * kMHz, 2700 * kMHz, kRate1M25, kRate60M},
    {Models({10}), 48 * kMHz, 2700 * kMHz, kRate10M, kRate70M},
    {Models({11, 36, 37}), 48 * kMHz, 2700 * kMHz, kRate1M25, kRate70M},
    {Models({12, 32, 35}), 48 * kMHz, 1000 * kMHz, kRate1M25, kRate60M},
    {Models({13}), 48 * kMHz, 1000 * kMHz, kRate10M, kRate60M},
    {Models({14}), 48 * kMHz, 1000 * kMHz, kRate1M25, kRate70M},
    {Models({15}), 48 * kMHz, 1000 * kMHz, kRate10M, kRate70M},
    {Models({16, 27, 28}), 48 * kMHz, 2700 * kMHz, kRate1M25, kRate10M},
    {Models({17}), 48 * kMHz, 2700 * kMHz, kRate10M, kRate10M},
    {Models({18}), 1000 * kMHz, 2700 * kMHz, kRate1M25, kRate10M},
    {Models({19}), 1000 * kMHz, 2700 * kMHz, kRate10M, kRate10M},
    {Models({20}), 1000 * kMHz, 2700 * kMHz, kRate1M25, kRate30M},
    {Models({21}), 1000 * kMHz, 2700 * kMHz, kRate10M, kRate30M},
    {Models({22}), 1000 * kMHz, 2700 * kMHz, kRate1M25, kRate60M},
    {Models({23}), 1000 * kMHz, 2700 * kMHz, kRate10M, kRate60M},
    {Models({24, 25}), 1000 * kMHz, 2700 * kMHz, kRate10M, kRate70M},
    {0, 48 * kMHz, 1000 * kMHz, kRate10M, kRate10M},
};

// LF Normal (mode 3).
constexpr LimitRow kLfLimits[] = {
    {Models({3, 4, 21}), 4 * kMHz, 44 * kMHz, kRate10M, kRate30M},
    {Models({5, 10, 13, 15, 23, 25}), 4 * kMHz, 44 * kMHz, kRate10M, kRate60M},
    {Models({17, 19}), 4 * kMHz, 44 * kMHz, kRate10M, kRate10M},
    {Models({6, 16, 18, 26, 27, 28}), 500'000, 47'500'000, kRate1M25, kRate10M},
    {Models({7, 8, 20, 29, 30, 31}), 500'000, 47'500'000, kRate1M25, kRate30M},
    {Models({9, 11, 12, 14, 22, 24}) | ModelRange(32, 37), 500'000, 47'500'000, kRate1M25, kRate60M},
    {0, 4 * kMHz, 44 * kMHz, kRate10M, kRate10M},
};

// Play (mode 6): every model from 1.25 MHz.
constexpr LimitRow kPlayLimits[] = {
    {Models({3, 7, 29}), 100'000, 1000 * kMHz, kRate1M25, kRate30M},
    {Models({12, 13, 32}), 100'000, 1000 * kMHz, kRate1M25, kRate60M},
    {Models({14, 15, 35}), 100'000, 1000 * kMHz, kRate1M25, kRate70M},
    {Models({4, 8, 30}), 100'000, 2700 * kMHz, kRate1M25, kRate30M},
    {Models({5, 9, 33}), 100'000, 2700 * kMHz, kRate1M25, kRate60M},
    {Models({10, 11, 36}), 100'000, 2700 * kMHz, kRate1M25, kRate70M},
    {Models({16, 17, 27}), 100'000, 2700 * kMHz, kRate1M25, kRate10M},
    {Models({18, 19, 28}), 1000 * kMHz, 2700 * kMHz, kRate1M25, kRate10M},
    {Models({20, 21, 31}), 1000 * kMHz, 2700 * kMHz, kRate1M25, kRate30M},
    {Models({22, 23, 34}), 1000 * kMHz, 2700 * kMHz, kRate1M25, kRate60M},
    {Models({24, 25, 37}), 1000 * kMHz, 2700 * kMHz, kRate1M25, kRate70M},
    {0, 100'000, 1000 * kMHz, kRate1M25, kRate10M},
};

// These two rows are the same for every model. LF AM fixes the frequency at 1 MHz and the rate at
// 2.5 MHz.
constexpr LimitRow kLfAmLimits = {0, 1 * kMHz, 1 * kMHz, kRate2M5, kRate2M5};
constexpr LimitRow kMode7Limits = {0, 100'000, 200 * kMHz, 1000, 1 * kMHz};

// Tests every row but the last, in order, and returns the first whose set holds the model; the
// last row is returned without a test, so each table must end with its default. Example: model 31
// in kHfLimits matches the row {8, 30, 31}, giving 48-2700 MHz and 1.25-30 MHz. The reference
// points into a static table, so it stays valid after the call.
template <std::size_t N>
const LimitRow& FindRow(const LimitRow (&rows)[N], std::uint32_t model)
{
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (Contains(rows[i].models, model)) {
            return rows[i];
        }
    }
    return rows[N - 1];
}

// Groups of `Qr2IQRateConfirm`.
constexpr ModelSet kRateUpTo10M = Models({6, 16, 18, 26, 27, 28});
constexpr ModelSet kRateUpTo30M = Models({7, 8, 20, 29, 30, 31});
constexpr ModelSet kRateUpTo60M = Models({9, 12, 22, 32, 33, 34});
constexpr ModelSet kRateUpTo70M = Models({11, 14, 24, 35, 36, 37});
// Stepped models run only at fixed rates: 10 or 30 MHz for all three step groups, 60 MHz as well
// for the 60 and 70 groups, and 70 MHz only for the 70 group.
constexpr ModelSet kRateSteps70M = Models({10, 15, 25});
constexpr ModelSet kRateSteps60M = Models({5, 13, 23});
constexpr ModelSet kRateSteps30M = Models({3, 4, 21});

// Full-band models covering 48-2700 MHz and 1000-2700 MHz; the others 48-1000 MHz.
constexpr ModelSet kFullBandWide = Models({4, 5, 16, 17}) | ModelRange(8, 11);
constexpr ModelSet kFullBandUpper = ModelRange(18, 25);

// `FrequencyStep_t` 1..13 in MHz; any other index is 1 MHz.
constexpr std::int32_t kStepMHz[] = {8, 10, 20, 24, 30, 40, 48, 50, 60, 70, 80, 90, 100};
constexpr std::int32_t kDefaultStepMHz = 1;

// Writes one code point as one to three UTF-8 bytes, which covers every char16_t value passed
// here; U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Puts each part in one byte, major highest: Pack(1, 2, 3, 4) gives 0x01020304. Each part is
// masked to 8 bits, so 258 is stored as 2.
_QrVer_u _QrVer_u::Pack(std::uint32_t major, std::uint32_t minor, std::uint32_t third, std::uint32_t fourth)
{
    _QrVer_u v;
    v.Value = (major & 0xFFU) << 24 | (minor & 0xFFU) << 16 | (third & 0xFFU) << 8 | (fourth & 0xFFU);
    return v;
}

// Returns the static table of kQrCatalogCount entries, whose index is the model id; the pointer is
// valid for the whole program.
const QrCatalogEntry_t* CQrDeviceModel::CatalogTable()
{
    return kCatalog;
}

// An id outside 0..kQrCatalogCount-1 gives "Unknown". Any other id is copied one code unit at a
// time, up to the first NUL or the end of the field.
void CQrDeviceModel::Qr2GetProductString(std::int32_t id, std::string& text)
{
    text.clear();
    if (id < 0 || static_cast<std::uint32_t>(id) >= kQrCatalogCount) {
        text = "Unknown";
        return;
    }
    // Our texts are plain BMP characters without surrogates.
    for (char16_t c : kCatalog[id].Text) {
        if (c == u'\0') {
            break;
        }
        AppendUtf8(text, c);
    }
}

// Clamps to the mode's limits first and then to what the model supports: plain models are capped
// at their top rate, and stepped models drop to a fixed step. Example with 1.25-30 MHz limits set:
// id 7 asking 45 MHz is clamped to 30 MHz, and asking 20 MHz keeps 20 MHz. The id comes from the
// caller, not from m_Status.
std::uint32_t CQrDeviceModel::Qr2IQRateConfirm(std::uint32_t id, std::uint32_t rate) const
{
    // The limits are zero until a system mode has set them; clamping then would
    // turn every rate into 0.
    if (m_ctx.IQRateMax > 0 && m_ctx.IQRateMax >= m_ctx.IQRateMin) {
        rate = std::clamp(rate, m_ctx.IQRateMin, m_ctx.IQRateMax);
    }
    // Skips the model caps. Once Qr2InitMinMaxValueForSystemMode has run for LF AM, the clamp
    // above has already fixed the rate at 2.5 MHz.
    if (m_Status.SystemMode == QR2_MODE_LF_AM) {
        return rate;
    }
    if (Contains(kRateUpTo10M, id)) {
        return std::min(rate, kRate10M);
    }
    if (Contains(kRateUpTo30M, id)) {
        return std::min(rate, kRate30M);
    }
    if (Contains(kRateUpTo60M, id)) {
        return std::min(rate, kRate60M);
    }
    if (Contains(kRateUpTo70M, id)) {
        return std::min(rate, kRate70M);
    }
    // The stepped models fall through from the widest step to the narrowest.
    if (Contains(kRateSteps70M, id) && rate >= kRate70M) {
        return kRate70M;
    }
    if ((Contains(kRateSteps70M, id) || Contains(kRateSteps60M, id)) && rate >= kRate60M) {
        return kRate60M;
    }
    // At or above 30 MHz gives 30 MHz, and below it gives 10 MHz: id 5 asking 45 MHz gets 30 MHz,
    // and asking 25 MHz gets 10 MHz.
    if (Contains(kRateSteps70M | kRateSteps60M | kRateSteps30M, id)) {
        return rate < kRate30M ? kRate10M : kRate30M;
    }
    // Ids in no group run at 10 MHz, whatever was asked.
    return kRate10M;
}

// Fills spec from the mode's table row and that mode's range pair, or returns false and leaves
// spec unchanged for an unknown mode. HF Normal and full band share both the table and -550..100.
// Mode 7 sets no range, so its range is 0..0.
bool CQrDeviceModel::LimitsFor(std::uint32_t mode, std::uint32_t model, _Qr2Spec_t& spec)
{
    const LimitRow* row = nullptr;
    std::int32_t rangeMin = 0;
    std::int32_t rangeMax = 0;
    switch (mode) {
    case QR2_MODE_HF_NORMAL:
    case QR2_MODE_FULLBAND:
        row = &FindRow(kHfLimits, model);
        rangeMin = -550;
        rangeMax = 100;
        break;
    case QR2_MODE_HF_LOW_NOISE:
        row = &FindRow(kHfLimits, model);
        rangeMin = -550;
        rangeMax = -300;
        break;
    case QR2_MODE_LF_NORMAL:
        row = &FindRow(kLfLimits, model);
        rangeMin = -450;
        rangeMax = 100;
        break;
    case QR2_MODE_LF_AM:
        row = &kLfAmLimits;
        rangeMin = -450;
        rangeMax = 100;
        break;
    case QR2_MODE_PLAY:
        row = &FindRow(kPlayLimits, model);
        rangeMin = -550;
        rangeMax = 100;
        break;
    case QR2_MODE_7:
        row = &kMode7Limits;
        break;
    default:
        return false;
    }
    // The order must follow _Qr2Spec_t's fields: frequency min and max, rate min and max, then
    // range min and max.
    spec = {row->freqMin, row->freqMax, row->rateMin, row->rateMax, rangeMin, rangeMax};
    return true;
}

// limits[0] and limits[3] are the band's two ends. limits[1] is the top end less two tiles and
// limits[2] the bottom end plus two tiles. Example: model 4 with 56 MHz tiles gives 48, 2588, 160
// and 2700 MHz.
void CQrDeviceModel::FullBandLimitsFor(std::uint32_t model, bool tile56MHz, std::uint32_t limits[4])
{
    const std::uint32_t tile = tile56MHz ? kTile56MHz : kTile48MHz;
    std::uint32_t lowestStart = 48 * kMHz;
    std::uint32_t highestEnd = 1000 * kMHz;
    if (Contains(kFullBandWide, model)) {
        highestEnd = 2700 * kMHz;
    } else if (Contains(kFullBandUpper, model)) {
        lowestStart = 1000 * kMHz;
        highestEnd = 2700 * kMHz;
    }
    // A sweep spans at least two tiles.
    limits[0] = lowestStart;
    limits[1] = highestEnd - 2 * tile;
    limits[2] = lowestStart + 2 * tile;
    limits[3] = highestEnd;
}

// Given a spec, it only fills that spec and leaves m_ctx alone. Without one, it rebuilds m_ctx
// from m_Status: the full-band bounds, with the tile width taken from PumpVer byte 2, then the
// mode's limits, then the gain range. An unknown mode keeps the previous frequency, rate and range
// limits but still resets the gains.
void CQrDeviceModel::Qr2InitMinMaxValueForSystemMode(std::uint32_t mode, _Qr2Spec_t* spec)
{
    const std::uint32_t model = m_Status.ProductCatalog;
    if (spec != nullptr) {
        LimitsFor(mode, model, *spec);
        return;
    }
    FullBandLimitsFor(model, m_Status.PumpVer[2] >= kPumpVerTile56, m_ctx.FullBandLimit);
    _Qr2Spec_t limits{};
    if (LimitsFor(mode, model, limits)) {
        m_ctx.FreqMin = limits.FreqMin;
        m_ctx.FreqMax = limits.FreqMax;
        m_ctx.IQRateMin = limits.IQRateMin;
        m_ctx.IQRateMax = limits.IQRateMax;
        m_ctx.RangeMin = limits.RangeMin;
        m_ctx.RangeMax = limits.RangeMax;
    }
    m_ctx.GainMin = -kGainLimit;
    m_ctx.GainMax = kGainLimit;
}

// Step 3 gives kStepMHz[2] = 20, so 20,000,000 Hz; 0 or anything above 13 gives 1,000,000 Hz. The
// largest value, 100 MHz, still fits in int32.
std::int32_t CQrDeviceModel::FrequencyStepHzFor(FrequencyStep_t step)
{
    constexpr auto kSteps = static_cast<FrequencyStep_t>(std::size(kStepMHz));
    const std::int32_t mhz = step >= 1 && step <= kSteps ? kStepMHz[step - 1] : kDefaultStepMHz;
    return mhz * static_cast<std::int32_t>(kMHz);
}

void CQrDeviceModel::SetFrequencyStepHz(FrequencyStep_t step)
{
    m_ctx.FrequencyStepHz = FrequencyStepHzFor(step);
}

_QrVer_u CQrDeviceModel::GetSWVer()
{
    return _QrVer_u::Pack(kQrVersionMajor, kQrVersionMinor, kQrVersionThird, kQrVersionFourth);
}

// Asks for a new FFT plan at m_Status.HDRadioRate with a flat-top window and the given
// resolution-bandwidth code.
void CQrDeviceModel::HDRadio_UI_MFC_ResBW(std::int32_t rbw)
{
    HDRadio_SetQrFFTSetPoint(m_Status.HDRadioRate, rbw, WINDOW_FLATTOP);
}

// Only records the request, with HDMode set to 1; the plan itself is rebuilt by the processing
// thread once it sees ReplanPending.
void CQrDeviceModel::HDRadio_SetQrFFTSetPoint(double rate, std::int32_t rbw, std::int32_t window)
{
    CFft& fft = m_ctx.Fft;
    // The request values first, the pending flag last: the processing thread reads
    // them once it sees the flag.
    fft.WindowType = static_cast<WINDOW_TYPE_e>(window);
    fft.ResBWReq = static_cast<_QrResBWType_e>(rbw);
    fft.HDRate = rate;
    fft.HDMode = 1;
    fft.ReplanPending = 1;
}

}  // namespace qr
