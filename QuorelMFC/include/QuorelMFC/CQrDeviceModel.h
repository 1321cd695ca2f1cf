// The receiver's device model: the model table, the sample rates each model accepts,
// the limits by second-generation system mode and model, the frequency steps, the
// host program's version and the HD Radio re-plan requests. The link object forwards
// its methods of these names here.
#pragma once

#include <cstdint>
#include <string>

#include "QuorelMFC/QrContexts.h"

namespace qr {

// Model ids as `ProductCatalog` reports them: 0 and 1 first generation (1 play only),
// 2 to 37 second generation.
enum _QrProductCatalog_e : std::uint32_t {
    QR_PRODUCT_GEN1 = 0,
    QR_PRODUCT_GEN1_PLAYER = 1,
    QR_PRODUCT_GEN2_FIRST = 2,
    QR_PRODUCT_LAST = 37,
};
inline constexpr std::uint32_t kQrCatalogCount = 38;
inline constexpr std::size_t kQrCatalogTextSize = 100;  // UTF-16 units, terminator included

// Second-generation system modes (`SystemMode` of the status record).
enum _Qr2SystemMode_e : std::uint32_t {
    QR2_MODE_HF_NORMAL = 1,
    QR2_MODE_HF_LOW_NOISE = 2,
    QR2_MODE_LF_NORMAL = 3,
    QR2_MODE_LF_AM = 4,
    QR2_MODE_FULLBAND = 5,
    QR2_MODE_PLAY = 6,
    QR2_MODE_7 = 7,
};

// One row of the model table.
struct QrCatalogEntry_t {
    std::uint32_t Id;
    char16_t Text[kQrCatalogTextSize];
};
static_assert(sizeof(QrCatalogEntry_t) == 204);

// The limits of one model in one system mode.
struct _Qr2Spec_t {
    std::uint32_t FreqMin;    // Hz
    std::uint32_t FreqMax;    // Hz
    std::uint32_t IQRateMin;  // Hz
    std::uint32_t IQRateMax;  // Hz
    std::int32_t RangeMin;    // tenths of dBm
    std::int32_t RangeMax;    // tenths of dBm
};
static_assert(sizeof(_Qr2Spec_t) == 24);

// A four-part version packed into one word, major part in the highest byte.
struct _QrVer_u {
    std::uint32_t Value = 0;

    std::uint8_t Major() const { return static_cast<std::uint8_t>(Value >> 24); }
    std::uint8_t Minor() const { return static_cast<std::uint8_t>(Value >> 16); }
    std::uint8_t Third() const { return static_cast<std::uint8_t>(Value >> 8); }
    std::uint8_t Fourth() const { return static_cast<std::uint8_t>(Value); }
    static _QrVer_u Pack(std::uint32_t major, std::uint32_t minor, std::uint32_t third, std::uint32_t fourth);
};
static_assert(sizeof(_QrVer_u) == 4);

class CQrDeviceModel {
public:
    // `status`: a copy of the live status record, taken under its lock.
    CQrDeviceModel(_QrCtrlCtx_t& ctx, const DeviceStatus_t& status) : m_ctx(ctx), m_Status(status) {}

    // The 38 rows; `CatalogTable` of the update context points here.
    static const QrCatalogEntry_t* CatalogTable();
    // The model text (UTF-8) for ids 0..37, "Unknown" for any other id.
    static void Qr2GetProductString(std::int32_t id, std::string& text);

    // The sample rate model `id` accepts for the requested rate `rate`.
    std::uint32_t Qr2IQRateConfirm(std::uint32_t id, std::uint32_t rate) const;
    // With a record: the limits of `mode` for the connected model, written into it.
    // Without: `FullBandLimit`, the context limits of the mode and the gain limits.
    void Qr2InitMinMaxValueForSystemMode(std::uint32_t mode, _Qr2Spec_t* spec = nullptr);
    // `FrequencyStepHz` for a step index.
    void SetFrequencyStepHz(FrequencyStep_t step);
    // The version of this build of the suite.
    static _QrVer_u GetSWVer();

    // Re-plan requests on the HD Radio path (flat-top window, the status record's rate).
    void HDRadio_UI_MFC_ResBW(std::int32_t rbw);
    void HDRadio_SetQrFFTSetPoint(double rate, std::int32_t rbw, std::int32_t window);

    // The limits of a mode for a model; false (record untouched) outside modes 1..7.
    static bool LimitsFor(std::uint32_t mode, std::uint32_t model, _Qr2Spec_t& spec);
    // {lowest start, highest start, lowest end, highest end} of the full-band sweep.
    static void FullBandLimitsFor(std::uint32_t model, bool tile56MHz, std::uint32_t limits[4]);
    static std::int32_t FrequencyStepHzFor(FrequencyStep_t step);

private:
    _QrCtrlCtx_t& m_ctx;
    DeviceStatus_t m_Status;
};

}  // namespace qr
