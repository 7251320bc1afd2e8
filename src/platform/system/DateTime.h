#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace fu::sys {

// A wall-clock date and time with one-second resolution and no time zone: the
// program's dates are what the workstation's clock shows, as they are stored.
class DateTime {
public:
    DateTime() = default;
    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Parses "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"; nothing else.
    static std::optional<DateTime> fromIso(const std::string& text);
    static bool isValidDate(int year, int month, int day);
    // A serial date as the VB runtime counts: days since 1899-12-30, the fraction the
    // time of day (taken as a positive part of the day also before day zero: -1.25 is
    // 1899-12-29 06:00). Nothing outside the years 100 to 9999 or for NaN.
    static std::optional<DateTime> fromSerial(double serial);
    double serial() const;

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    // 1 = Sunday ... 7 = Saturday
    int weekday() const;
    int dayOfYear() const;  // 1 = 1 January
    // The week of the year holding the date, the week of 1 January the first; weeks
    // begin on firstDayOfWeek (1 = Sunday ... 7 = Saturday).
    int weekOfYear(int firstDayOfWeek = 1) const;

    DateTime date() const;  // midnight of the same day
    DateTime addDays(std::int64_t days) const { return DateTime(secs_ + days * 86400); }
    DateTime addSeconds(std::int64_t seconds) const { return DateTime(secs_ + seconds); }
    DateTime addMonths(int months) const;                 // day clipped to the month's last day
    std::int64_t daysUntil(const DateTime& later) const;  // whole calendar days between the dates
    std::int64_t secondsUntil(const DateTime& later) const { return later.secs_ - secs_; }

    // "yyyy-mm-dd hh:mm:ss", the one stored form.
    std::string toIso() const;
    // "M/d/yyyy", the one short-date form shown to the user.
    std::string toShortDate() const;

    std::int64_t secondsSinceEpoch() const { return secs_; }
    static DateTime fromSecondsSinceEpoch(std::int64_t s) { return DateTime(s); }

    auto operator<=>(const DateTime&) const = default;

private:
    explicit DateTime(std::int64_t secs) : secs_(secs) {}
    std::int64_t secs_ = 0;  // since 1970-01-01 00:00:00, naive
};

}  // namespace fu::sys
