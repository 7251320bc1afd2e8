/*
 * Stores whole seconds since 1970 with no time zone. Calendar fields come from std::chrono civil
 * conversions applied to floor-divided day counts, so times before 1970 still land on the right
 * day and second of the day. Serial numbers count days from 1899-12-30, with the fraction as the
 * time of day, and toIso writes the stored text form.
 */
#include "platform/system/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace fu::sys {
namespace {

// Rounds toward negative infinity: floorDiv(-1, 86400) is -1, where plain division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::chrono::year_month_day ymdOf(std::int64_t secs) {
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{floorDiv(secs, 86400)}}};
}

// Always between 0 and 86399; -1 gives 86399.
std::int64_t secondOfDay(std::int64_t secs) { return secs - floorDiv(secs, 86400) * 86400; }

}  // namespace

bool DateTime::isValidDate(int y, int m, int d) {
    // Month and day are checked for at least 1 before the unsigned casts, so negative values
    // cannot wrap into valid ones; ok() rejects a day past the month's end, such as day 30 of
    // month 2.
    return m >= 1 && d >= 1 &&
           std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                       std::chrono::day{static_cast<unsigned>(d)}}
               .ok();
}

DateTime DateTime::fromParts(int y, int m, int d, int hh, int mm, int ss) {
    const std::chrono::sys_days dayCount{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} /
                                         std::chrono::day{static_cast<unsigned>(d)}};
    // Nothing is checked here, and the time parts are added as plain seconds, so hour 24 lands on
    // the next midnight.
    return DateTime(static_cast<std::int64_t>(dayCount.time_since_epoch().count()) * 86400 + hh * 3600 + mm * 60 + ss);
}

std::optional<DateTime> DateTime::fromIso(const std::string& text) {
    // Exactly "dddd-dd-dd" or "dddd-dd-dd dd:dd:dd": no sign, blank or missing digit.
    static constexpr std::string_view kShape = "0000-00-00 00:00:00";
    // Only the two exact lengths are accepted; a 10-character text is checked against the first
    // part of kShape.
    if (text.size() != 10 && text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    const auto at = [&text](std::size_t i, std::size_t n) {
        int v = 0;
        for (std::size_t k = i; k < i + n && k < text.size(); ++k) v = v * 10 + (text[k] - '0');
        return v;
    };
    const int y = at(0, 4), m = at(5, 2), d = at(8, 2);
    const int hh = text.size() > 10 ? at(11, 2) : 0, mi = text.size() > 10 ? at(14, 2) : 0,
              ss = text.size() > 10 ? at(17, 2) : 0;
    // Shape alone lets through a month of 13 or an hour of 24; those are rejected here.
    if (!isValidDate(y, m, d) || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    return fromParts(y, m, d, hh, mi, ss);
}

std::optional<DateTime> DateTime::fromSerial(double serial) {
    if (!std::isfinite(serial) || serial < -657434.0 || serial > 2958465.99999) return std::nullopt;
    const double whole = std::trunc(serial);
    // The fraction is taken as a positive part of the day: -2.5 gives two days before day zero
    // plus 43200 seconds, at noon. A fraction that rounds up to 86400 seconds rolls into the next
    // day.
    const auto secs = static_cast<std::int64_t>(std::llround(std::fabs(serial - whole) * 86400.0));
    return fromParts(1899, 12, 30).addDays(static_cast<std::int64_t>(whole)).addSeconds(secs);
}

double DateTime::serial() const {
    const auto days = static_cast<double>(fromParts(1899, 12, 30).daysUntil(*this));
    const double dayPart = static_cast<double>(secondOfDay(secs_)) / 86400.0;
    // Before day zero, the day part is subtracted, matching fromSerial: noon two days before gives
    // -2.5.
    return days < 0 ? days - dayPart : days + dayPart;
}

int DateTime::year() const { return static_cast<int>(ymdOf(secs_).year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(ymdOf(secs_).month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(ymdOf(secs_).day())); }
int DateTime::hour() const { return static_cast<int>(secondOfDay(secs_) / 3600); }
int DateTime::minute() const { return static_cast<int>(secondOfDay(secs_) / 60 % 60); }
int DateTime::second() const { return static_cast<int>(secondOfDay(secs_) % 60); }

int DateTime::weekday() const {
    const std::chrono::sys_days dayCount{std::chrono::days{floorDiv(secs_, 86400)}};
    // c_encoding counts Sunday as 0; adding 1 gives the 1-to-7 scale.
    return static_cast<int>(std::chrono::weekday{dayCount}.c_encoding()) + 1;
}

int DateTime::dayOfYear() const { return static_cast<int>(fromParts(year(), 1, 1).daysUntil(*this)) + 1; }

int DateTime::weekOfYear(int firstDayOfWeek) const {
    const auto weekStart = [firstDayOfWeek](const DateTime& d) {
        // Moves back to midnight of the latest day that is firstDayOfWeek, on or before the date.
        return d.date().addDays(-((d.weekday() - firstDayOfWeek + 7) % 7));
    };
    // Counts whole weeks between the two week starts: if 1 January is a Saturday and weeks start
    // on Sunday, 2 January begins week 2.
    return static_cast<int>(weekStart(fromParts(year(), 1, 1)).daysUntil(weekStart(*this)) / 7) + 1;
}

DateTime DateTime::date() const { return DateTime(floorDiv(secs_, 86400) * 86400); }

DateTime DateTime::addMonths(int months) const {
    const auto ymd = ymdOf(secs_);
    const auto ym = std::chrono::year_month{ymd.year(), ymd.month()} + std::chrono::months{months};
    const auto last = std::chrono::year_month_day_last{ym.year(), std::chrono::month_day_last{ym.month()}}.day();
    // The day is clipped to the target month's last day, and the time of day is kept: day 31 plus
    // one month into a 30-day month gives day 30.
    auto d = ymd.day() > last ? last : ymd.day();
    return fromParts(static_cast<int>(ym.year()), static_cast<int>(static_cast<unsigned>(ym.month())),
                     static_cast<int>(static_cast<unsigned>(d)))
        .addSeconds(secondOfDay(secs_));
}

std::int64_t DateTime::daysUntil(const DateTime& later) const {
    // Compares day numbers, not elapsed time, so 23:59 to 00:01 the next day counts as 1.
    return floorDiv(later.secs_, 86400) - floorDiv(secs_, 86400);
}

std::string DateTime::toIso() const {
    // Every stored date goes through here: the digits are put in place, not formatted.
    const auto ymd = ymdOf(secs_);
    const auto y = static_cast<int>(ymd.year());
    // Years that do not fit four digits go through snprintf, which writes a sign or extra digits
    // as needed.
    if (y < 0 || y > 9999) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, month(), day(), hour(), minute(), second());
        return buf;
    }
    const auto sod = static_cast<int>(secondOfDay(secs_));
    std::string out = "0000-00-00 00:00:00";
    // Fills each field's digits from the right into the ready-made template, whose separators are
    // already in place.
    const auto put = [&out](std::size_t at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, y, 4);
    put(5, static_cast<int>(static_cast<unsigned>(ymd.month())), 2);
    put(8, static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
    put(11, sod / 3600, 2);
    put(14, sod / 60 % 60, 2);
    put(17, sod % 60, 2);
    return out;
}

std::string DateTime::toShortDate() const {
    char buf[32];
    // Only the year is zero-padded, to four digits; month and day are not padded.
    std::snprintf(buf, sizeof buf, "%d/%d/%04d", month(), day(), year());
    return buf;
}

}  // namespace fu::sys
