// Helper functions of the signal tracer: file names, versions, frequencies and GPS
// texts, and the locale-free number reading and writing that everything else uses.
// Numbers always use '.' as the decimal point, whatever the user's locale: the
// receiver writes its project files that way, and a ',' would split a CSV field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qst::Fnc {

// The program's folder with a trailing '/'.
std::string GetAppDir();
// "major.minor.patch.tweak" of this program for an empty name (its own file); empty
// for any other file, which carries no version of ours.
std::string GetFileVersion(const std::string& FileName = {});

// The file name without folder, cut before its last '.'; a '.' in the first
// position does not count (".profile" stays whole).
std::string ExtractFileNameWithoutExt(const std::filesystem::path& FileName);
// The extension without its '.', by the same rule (empty for ".profile").
std::string ExtractFileExtWithoutDot(const std::filesystem::path& FileName);

// 2400000000, 2 -> "2.40GHz"; 10000000 -> "10.00MHz"; 1500 -> "1.50KHz"; 999 -> "999Hz".
std::string FreqToStr(std::int64_t Freq, std::uint8_t Digits);
// "%.7f" of the magnitude with N/S (E/W); nothing for 0; "Invalid value" out of range.
// Longitudes are taken into -180..180 first (a west longitude stored as 360 - L
// reads back as L W).
std::string LatitudeToStr(double Latitude);
std::string LongitudeToStr(double Longitude);

// Equal after trimming white space and lower-casing (ASCII) both.
bool IsSameString(std::string_view A, std::string_view B);

// Moves an existing file aside to <folder>/<name>.~<ext> (report.csv becomes
// report.~csv), replacing an older backup of that name in one step. True when there
// was nothing to move or the move succeeded.
bool SimpleFileBackup(const std::filesystem::path& FileName);

// ddmmyy: Year = 2000 + yy. False (outputs untouched) when the text is not a positive
// integer; false also when month and day are both 0.
bool GPSDateToDate(std::string_view S, int& Year, int& Month, int& Day);
// NMEA (d)ddmm.mmmm to signed decimal degrees.
double GPSDataToDegree(double Value);
// The same from text (invalid text: 0).
double GPSDataToDegree(std::string_view S);

// Locale-free reading. The whole text, white space around it aside, must be the
// number; otherwise the default comes back. Values that do not fit, and non-finite
// decimals, count as invalid.
std::string_view Trim(std::string_view S);
std::int32_t StrToIntDef(std::string_view S, std::int32_t Default);
std::int64_t StrToInt64Def(std::string_view S, std::int64_t Default);
double StrToFloatDef(std::string_view S, double Default);

// Locale-free writing: "%.<Decimals>f" and "%.<MinDigits>d".
std::string FormatFixed(double Value, int Decimals);
std::string FormatInt(std::int64_t Value, int MinDigits = 1);
void AppendFixed(std::string& Out, double Value, int Decimals);
void AppendInt(std::string& Out, std::int64_t Value, int MinDigits = 1);

}  // namespace qst::Fnc
