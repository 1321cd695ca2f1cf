// Number and date texts of the scheduler, written without the locale.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace qrex {

// `value` with exactly `decimals` digits after the point, rounded as printf rounds.
std::string FormatFixed(double value, int decimals);
// snprintf for formats of integers and texts only (no %f, which follows the locale).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%02d:%02d:%02d %d/%d/%d": hour, minute, second, day, month, year.
std::string FormatScheduleDate(int year, int month, int day, int hour, int minute, int second);
// The same of a moment, in local time.
std::string FormatScheduleTime(std::time_t when);

}  // namespace qrex
