/*
 * Reads the tile URL templates from the INI settings under the WebMap group. Each value is trimmed
 * and checked, and a built-in public template replaces any value that is missing or unusable. The
 * readers without arguments open the per-user store; the overloads that take a QSettings let
 * callers pass their own file. IsValidTemplate and SiteOf both put sample values in place of the
 * placeholders before parsing with QUrl.
 */
#include "CTileSettings.h"

#include <QSettings>
#include <QUrl>

namespace qrex {

namespace {

constexpr const char* kOrganisation = "Dravinol";
// Together these name the per-user INI file. Changing either one reads a different file.
constexpr const char* kApplication = "QuorelEx";

QString ReadTemplate(const QSettings& settings, const char* key, const char* fallback) {
    // Builds keys such as "WebMap/RoadTileUrl". A missing key gives an empty string, which fails
    // the check and so yields the fallback.
    const QString value =
        settings.value(QString::fromLatin1(CTileSettings::kGroup) + '/' + QString::fromLatin1(key)).toString().trimmed();
    return CTileSettings::IsValidTemplate(value) ? value : QString::fromLatin1(fallback);
}

}  // namespace

QString CTileSettings::ReadRoad() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    return ReadRoad(settings);
}

QString CTileSettings::ReadSatellite() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    return ReadSatellite(settings);
}

QString CTileSettings::ReadRoad(const QSettings& settings) { return ReadTemplate(settings, kRoadKey, kDefaultRoad); }

QString CTileSettings::ReadSatellite(const QSettings& settings) {
    return ReadTemplate(settings, kSatelliteKey, kDefaultSatellite);
}

QString CTileSettings::ReadGoogleMap(const QSettings& settings) {
    // Both map views fall back to the road default, not to the satellite one.
    return ReadTemplate(settings, kGoogleMapKey, kDefaultRoad);
}

QString CTileSettings::ReadBaiduMap(const QSettings& settings) { return ReadTemplate(settings, kBaiduMapKey, kDefaultRoad); }

QString CTileSettings::SiteOf(const QString& tileTemplate) {
    if (!IsValidTemplate(tileTemplate)) return {};
    QString probe = tileTemplate;
    probe.replace(QLatin1String("{s}"), QLatin1String("a"))
        .replace(QLatin1String("{z}"), QLatin1String("0"))
        .replace(QLatin1String("{x}"), QLatin1String("0"))
        .replace(QLatin1String("{y}"), QLatin1String("0"));
    const QUrl url(probe);
    QUrl site;
    site.setScheme(url.scheme());
    site.setHost(url.host());
    // url.port() is -1 when the template names no port, so no port appears in the site.
    site.setPort(url.port());
    site.setPath(QStringLiteral("/"));
    return site.toString();
}

bool CTileSettings::IsValidTemplate(const QString& url) {
    if (!url.contains(QLatin1String("{z}")) || !url.contains(QLatin1String("{x}")) ||
        !url.contains(QLatin1String("{y}")))
        return false;
    // The braces are not valid in a URL; check the rest with numbers in their place.
    QString probe = url;
    probe.replace(QLatin1String("{z}"), QLatin1String("1"))
        .replace(QLatin1String("{x}"), QLatin1String("1"))
        .replace(QLatin1String("{y}"), QLatin1String("1"))
        .replace(QLatin1String("{s}"), QLatin1String("a"));
    // With numbers in place, "{z}/{x}/{y}" becomes "1/1/1", which has no scheme and is rejected
    // below.
    const QUrl parsed(probe, QUrl::StrictMode);
    return parsed.isValid() && (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

}  // namespace qrex
