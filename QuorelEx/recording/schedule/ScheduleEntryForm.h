// The values of the schedule-entry dialog without its widgets: what OK checks, in
// order and with its texts; the entry built from the values; the values loaded from an
// entry. The dialog reads its controls into this form and writes it back.
//
// Numbers are read from the texts as the C library reads them (leading blanks, a sign,
// digits up to the first other character), without the locale.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleTime.h"

namespace qr {
class CQuorelMFC;
}

namespace qrex {

struct ScheduleEntryForm_t {
    std::time_t timeStart = 0;  // date picker + time picker, local time
    std::time_t timeEnd = 0;
    // The pickers' start (end) is a date and time the local clock shows; one the clocks
    // skip has no moment of its own, and OK refuses it as Load does.
    bool startIsDate = true;
    bool endIsDate = true;
    std::uint32_t writeMode = SCHEDULE_FULL_WRITE;
    std::uint32_t dayMode = SCHEDULE_ONE_DAY;
    std::uint32_t rfPort = 0;
    std::string freqText = "474000000";
    std::string rangeText = "0.0";
    std::uint32_t bwIndex = 0;
    std::string bwMHz = "8.000";
    std::uint32_t agc = 0;
    std::uint32_t preAmp = 0;
    std::uint32_t agcSpeed = 200;
    std::string fileName;  // UTF-8
    std::uint32_t catalog = 0;  // the connected receiver's ProductCatalog
};

// OK's checks. Nothing when the values make an entry; else the message-box text. On
// success the name is trimmed and, for a second-generation entry with AGC on, the
// range text becomes the mode's highest range. The limits of a second-generation mode
// come from the link's out-parameter form, so the live limits stay as they are. Start
// and end must lie in the years the timers hold (kScheduleFirstYear to kScheduleLastYear).
std::optional<std::string> CheckScheduleForm(ScheduleEntryForm_t& form, qr::CQuorelMFC& link);

// An entry that did not come through the dialog (one read from a file) must be one the
// dialog could have written: every value one of its lists offers, start and end real
// dates, the duration end − start, the size its estimate, and every check of OK met (a
// second-generation range with AGC on included). Nothing is changed. Nothing when it
// passes; else the text naming the field, or OK's own text.
std::optional<std::string> CheckLoadedScheduleEntry(const ScheduleEntry_t& entry, std::uint32_t catalog,
                                                    qr::CQuorelMFC& link);

// OK's first step: the pickers' local dates and times as the form's moments, read as
// everything else reads them (ScheduleLocalMoment).
void SetScheduleFormTimes(ScheduleEntryForm_t& form, const ScheduleLocalTime_t& start,
                          const ScheduleLocalTime_t& end);

ScheduleEntry_t BuildScheduleEntry(const ScheduleEntryForm_t& form);
ScheduleEntryForm_t LoadScheduleForm(const ScheduleEntry_t& entry, std::uint32_t catalog);

// Combo selections: the AGC speed (10 to 1000 ms in steps of 10), kept inside the
// combo for any loaded value; the second generation's bandwidth ("8MHz", "24MHz",
// "48MHz", "56MHz", "User Input").
int ScheduleAgcSpeedIndex(std::uint32_t agcSpeed);
int ScheduleBandwidthComboIndex(const std::string& bwMHz);

// The C library's reading of a number's text.
std::int64_t ScheduleTextToInt64(const std::string& text);
double ScheduleTextToDouble(const std::string& text);

}  // namespace qrex
