/*
 * Builds the texts and numbers the report puts into cells: header lines, column titles, cell
 * names, time stamps and rounded values.
 */
#include "ReportCells.h"

#include <cmath>

namespace qrex {
namespace {

constexpr std::uint32_t kLetters = 26;
constexpr std::uint32_t kBWType8M = 0;
constexpr std::uint32_t kBWType24M = 1;
constexpr double kBandShare = 0.8;
constexpr double kThousand = 1000.0;

}  // namespace

QString CellName(std::uint32_t column, std::uint32_t row) {
    QString letters;
    // Columns count from 1 in a bijective base 26: column 28 gives (27 % 26)=1, which is 'B', then
    // c=1, which is 'A', so "AB". Column 0 gives no letters.
    for (std::uint32_t c = column; c > 0; c = (c - 1) / kLetters) {
        letters.prepend(QChar(static_cast<char16_t>(u'A' + (c - 1) % kLetters)));
    }
    return letters + QString::number(row);
}

QString GetTimeStampText(const QDateTime& time) { return time.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

QStringList ReportHeaderTexts(const ReportInput& in) {
    QString band;
    if (in.bwType == kBWType8M) {
        band = QStringLiteral("BW:8.0MHz");
    } else if (in.bwType == kBWType24M) {
        band = QStringLiteral("BW:24.0MHz");
    } else {
        // Other types take 80% of the IQ rate in MHz: 30,000,000 gives 24.0, so "BW:24.0M".
        band = QStringLiteral("BW:") + QString::number(in.iqRate * kBandShare / kThousand / kThousand, 'f', 1) +
               QLatin1Char('M');
    }
    return {QStringLiteral("FileName:") + in.name,
            QStringLiteral("FileSize:%1MB").arg(static_cast<std::int32_t>(static_cast<std::uint32_t>(in.sizeMB))),
            band,
            QStringLiteral("IQ Rate:%1Hz").arg(in.iqRate),
            QStringLiteral("Frequency:%1Hz").arg(in.freq),
            QStringLiteral("Time:%1 Seconds").arg(static_cast<std::int32_t>(in.duration))};
}

QStringList ReportTitleTexts() {
    return {QStringLiteral("Time(s)"), QStringLiteral("Power(dBm)"), QStringLiteral("Longitude"),
            QStringLiteral("Latitude"), QStringLiteral("Speed(km/h)")};
}

double RoundTo(double value, int decimals) {
    // RoundTo(12.34567, 4) scales to 123456.7, rounds half away from zero to 123457 and gives
    // 12.3457.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace qrex
