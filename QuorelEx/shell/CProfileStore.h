// The program's persistent settings: QSettings("Dravinol", "QuorelEx"), an INI file in
// the user's XDG config folder. A section is a group; the empty section is the program
// key itself.
//
// Numbers are written as decimal text and read back without the locale; a value that
// is missing or not a 32-bit number gives the caller's default, as a registry value of
// the wrong kind does.
#pragma once

#include <QSettings>
#include <QString>

#include <cstdint>
#include <string>

namespace qrex {

class CProfileStore {
public:
    CProfileStore();

    std::uint32_t GetProfileInt(const QString& section, const QString& entry, std::uint32_t defaultValue);
    QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue);
    // Signed decimal, as a registry DWORD written from an int.
    bool WriteProfileInt(const QString& section, const QString& entry, std::int32_t value);
    // Unsigned decimal: colour words and other 32-bit patterns.
    bool WriteProfileDword(const QString& section, const QString& entry, std::uint32_t value);
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    bool HasEntry(const QString& section, const QString& entry);
    void RemoveEntry(const QString& section, const QString& entry);
    void RemoveSection(const QString& section);
    void Sync();

    // The section of a receiver's settings for its device name (UTF-8). Names are
    // escaped so that no name writes into a shared section or makes a subgroup:
    // bytes outside [A-Za-z0-9 _.-] become %XX, and a name equal to a shared section
    // gets a "%%" prefix, which no escaped name can start with. The empty name is the
    // program key itself.
    static QString SectionForDevice(const std::string& deviceName);

    QSettings& Settings() { return m_Settings; }

private:
    QString Key(const QString& section, const QString& entry) const;

    QSettings m_Settings;
};

}  // namespace qrex
