/*
 * Formats a map point as one line of twelve comma-separated fields, with caller-given coordinates
 * in place of the point's own.
 */
#include "MapPoint.h"

#include <QStringList>

namespace qrex {
namespace {
constexpr int kDecimals = 6;

QString Fixed(double v) { return QString::number(v, 'f', kDecimals); }
}  // namespace

QString MapPointLine(const MapPoint& p, double latitude, double longitude) {
    const QStringList fields = {QString::number(p.fix),    Fixed(latitude),          Fixed(longitude),
                                QString::number(p.second), QString::number(p.speed), Fixed(p.power),
                                QString::number(p.hour),   QString::number(p.minute), QString::number(p.sec),
                                QString::number(p.year),   QString::number(p.month), QString::number(p.day)};
    return fields.join(QLatin1Char(','));
}

}  // namespace qrex
