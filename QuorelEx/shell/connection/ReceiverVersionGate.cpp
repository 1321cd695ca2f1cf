/*
 * Decides from the model number which version minima apply. Models above 37 are refused as
 * unknown. Models 0, 1 and 26 to 37 are checked on software version only. Models 2 to 25 also need
 * a pump version whose second number selects a row of kPumpMinima, which gives both the pump and
 * the DSP minimum. The first check that fails returns its message; passing them all returns
 * nothing.
 */
#include "ReceiverVersionGate.h"

#include <QStringList>

namespace qrex {
namespace {

constexpr std::uint32_t kLastSecondGenModel = 25;   // models 2..25 have pump and DSP checks
constexpr std::uint32_t kFirstPlayerModel = 26;     // models 26..37
constexpr std::uint32_t kLastKnownModel = 37;

const char* const kUpgradeZidiri = "Quorel is not compatible(Upgrade ZidiriDav SW !!) ";
const char* const kUpgradePlayer = "Quorel is not compatible(Upgrade QuorelPlayer SW !!) ";
const char* const kUpgradePlayer2 = "Quorel is not compatible(Upgrade Quorel2Player SW !!) ";
const char* const kUnknown = "Quorel is Unkown";
const char* const kPumpId = "Quorel Pump ID must match. Please verify Quorel";
const char* const kUpgradePump =
    "Quorel is not compatible(Upgrade Quorel Pump !!).\n\nGo to Zidiridav.\n\nClick Button(Pump Update)";
const char* const kUpgradeDsp =
    "Quorel is not compatible(Upgrade Quorel DSP !!).\n\nGo to ZidiriDav.\n\nClick Button(DSP Update) ";

struct PumpMinimum {
    int pumpId;  // the pump version's second number
    ReceiverVersion pump;
    ReceiverVersion dsp;
};

constexpr PumpMinimum kPumpMinima[] = {
    {1, {2, 1, 1, 2}, {1, 1, 0, 2}},
    {2, {2, 2, 0, 0}, {1, 2, 0, 0}},
    {3, {2, 3, 0, 0}, {1, 3, 0, 0}},
};

// A text that is no version counts as below every minimum.
bool AtLeast(const QString& text, const ReceiverVersion& minimum) {
    const auto version = ParseReceiverVersion(text);
    // std::array compares number by number from the first, each as a whole integer: {2, 1, 10, 0}
    // >= {2, 1, 2, 1} holds.
    return version && *version >= minimum;
}

}  // namespace

std::optional<ReceiverVersion> ParseReceiverVersion(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    // Exactly four dot-separated parts, each an integer: "2.1.x.0" and "2.1.0" both give nothing.
    if (parts.size() != 4) return std::nullopt;
    ReceiverVersion version{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        version[static_cast<std::size_t>(i)] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return version;
}

QString ReceiverVersionText(const std::uint8_t field[4]) {
    return QStringLiteral("%1.%2.%3.%4").arg(field[3]).arg(field[2]).arg(field[1]).arg(field[0]);
}

std::optional<QString> CheckReceiverVersions(std::uint32_t model, const QString& swVer, const QString& pumpVer,
                                             const QString& dspVer) {
    // The unknown-model check comes first, so a model above 37 is refused whatever its versions
    // are.
    if (model > kLastKnownModel) return QString::fromLatin1(kUnknown);
    if (model == 0) {
        if (!AtLeast(swVer, {2, 1, 2, 1})) return QString::fromLatin1(kUpgradeZidiri);
        return std::nullopt;
    }
    if (model == 1) {
        if (!AtLeast(swVer, {2, 1, 1, 9})) return QString::fromLatin1(kUpgradePlayer);
        return std::nullopt;
    }
    if (model >= kFirstPlayerModel) {
        if (!AtLeast(swVer, {2, 2, 0, 0})) return QString::fromLatin1(kUpgradePlayer2);
        return std::nullopt;
    }
    static_assert(kLastSecondGenModel + 1 == kFirstPlayerModel);
    if (!AtLeast(swVer, {2, 2, 0, 9})) return QString::fromLatin1(kUpgradeZidiri);
    const auto pump = ParseReceiverVersion(pumpVer);
    const PumpMinimum* minimum = nullptr;
    for (const PumpMinimum& m : kPumpMinima) {
        // A pump text that is no version, such as "N/A", or one whose second number is not in the
        // table leaves minimum null, and the pump ID message is returned.
        if (pump && (*pump)[1] == m.pumpId) minimum = &m;
    }
    if (minimum == nullptr) return QString::fromLatin1(kPumpId);
    if (!AtLeast(pumpVer, minimum->pump)) return QString::fromLatin1(kUpgradePump);
    if (!AtLeast(dspVer, minimum->dsp)) return QString::fromLatin1(kUpgradeDsp);
    return std::nullopt;
}

}  // namespace qrex
