/*
 * Wraps one QSettings store in which Key joins section and entry as "section/entry", so each
 * section is a group and the empty section means top-level keys. Numbers go out as decimal text
 * through WriteProfileString, and GetProfileInt parses them back, giving the caller's default for
 * anything that is not a whole 32-bit number. SectionForDevice turns a device name into a section
 * that can hold no group separator and cannot equal a section the program uses itself.
 */
#include "CProfileStore.h"

#include <charconv>
#include <limits>

#include "SettingKeys.h"

namespace qrex {
namespace {

const char* const kOrganization = "Dravinol";
const char* const kApplication = "QuorelEx";
// Qt keeps the program key's own values in this INI section.
const char* const kQtGeneralSection = "General";

// The bytes kept as they are; neither '/' nor '%' is among them, so an escaped name makes no
// subgroup and only an escape can start with '%'.
bool IsPlainNameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '.' || c == '-';
}

// Compared without case, e.g. "general" counts as Qt's "General"; the list covers the colour,
// workspace and every window-rectangle section.
bool IsSharedSection(const QString& name) {
    QStringList shared = {QString::fromLatin1(kSectionGraphColor), QString::fromLatin1(kSectionWorkspace),
                          QString::fromLatin1(kQtGeneralSection)};
    for (int i = 0; i < kWindowRectCount; ++i) shared << QString::fromLatin1(WindowRectDefaults(i).Section);
    for (const QString& s : shared) {
        if (name.compare(s, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

CProfileStore::CProfileStore() : m_Settings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication)) {}

QString CProfileStore::Key(const QString& section, const QString& entry) const {
    // An empty section yields the bare entry, which QSettings keeps among the top-level keys.
    return section.isEmpty() ? entry : section + QLatin1Char('/') + entry;
}

std::uint32_t CProfileStore::GetProfileInt(const QString& section, const QString& entry, std::uint32_t defaultValue) {
    const QVariant stored = m_Settings.value(Key(section, entry));
    if (!stored.isValid()) return defaultValue;
    // Trimmed because from_chars skips no spaces: " 42 " reads as 42. from_chars ignores the
    // locale and takes a leading minus but not a plus.
    const QByteArray text = stored.toString().trimmed().toLatin1();
    std::int64_t value = 0;
    const char* first = text.constData();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // Trailing text fails the end check, e.g. "12ab" stops at 'a'; empty text and values beyond
    // int64 also give the default.
    if (ec != std::errc() || end != last || text.isEmpty()) return defaultValue;
    // The accepted range, -2147483648 to 4294967295, covers both int32 and uint32, so values from
    // WriteProfileInt and WriteProfileDword both read back.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max()) {
        return defaultValue;
    }
    // For example "-1" and "4294967295" both give 0xFFFFFFFF.
    return static_cast<std::uint32_t>(value);  // signed text keeps its 32-bit pattern
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) {
    const QVariant stored = m_Settings.value(Key(section, entry));
    // Only a missing key gives the default; any stored value is converted with QVariant::toString.
    return stored.isValid() ? stored.toString() : defaultValue;
}

bool CProfileStore::WriteProfileInt(const QString& section, const QString& entry, std::int32_t value) {
    return WriteProfileString(section, entry, QString::number(value));
}

bool CProfileStore::WriteProfileDword(const QString& section, const QString& entry, std::uint32_t value) {
    return WriteProfileString(section, entry, QString::number(value));
}

bool CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    // A store that cannot be written gives false before setValue; setValue itself reports nothing.
    if (!m_Settings.isWritable()) return false;
    m_Settings.setValue(Key(section, entry), value);
    return true;
}

bool CProfileStore::HasEntry(const QString& section, const QString& entry) {
    return m_Settings.contains(Key(section, entry));
}

void CProfileStore::RemoveEntry(const QString& section, const QString& entry) {
    m_Settings.remove(Key(section, entry));
}

void CProfileStore::RemoveSection(const QString& section) {
    // An empty key given to QSettings::remove removes every key of the current group, so the empty
    // section is refused here.
    if (!section.isEmpty()) m_Settings.remove(section);
}

void CProfileStore::Sync() { m_Settings.sync(); }

QString CProfileStore::SectionForDevice(const std::string& deviceName) {
    QString section;
    for (const char ch : deviceName) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsPlainNameByte(c)) {
            section += QLatin1Char(static_cast<char>(c));
        } else {
            // Each other byte, UTF-8 continuation bytes included, becomes '%' and two upper-case
            // hex digits, e.g. '/' (0x2F) gives "%2F".
            section += QStringLiteral("%%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    // Only unescaped names can match a shared section, e.g. "general" becomes "%%general".
    if (IsSharedSection(section)) section.prepend(QStringLiteral("%%"));
    return section;
}

}  // namespace qrex
