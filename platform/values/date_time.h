#pragma once

// Dates and times of day as the data files keep them: plain 32-bit numbers, 0 meaning "none",
// so records stay trivially copyable and a date sorts as its number.
//
// A date is a count of consecutive days: day 4 is 1 January 1801 (day 1 is 29 December 1800).
// The calendar is the proleptic Gregorian one of std::chrono; the years the program accepts
// run from that first day to 31 December 9999.
//
// A time of day is hundredths of a second since midnight plus one: 1 is midnight,
// 8 640 000 is 23:59:59.99.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

namespace qv {

// Day 0 of the day count; the one place the epoch is written.
inline constexpr std::chrono::sys_days kDayZero{std::chrono::year{1800} / 12 / 28};

struct Date {
  int32_t day = 0;  // 0 = no date

  static constexpr int kFirstYear = 1801;  // the first whole year that can be held
  static constexpr int kLastYear = 9999;

  static constexpr Date fromNumber(int32_t n) { return Date{n}; }
  // nullopt for a day that does not exist or lies outside day 1 .. 31 Dec 9999.
  static std::optional<Date> fromYmd(int year, int month, int day);
  static std::optional<Date> fromYmd(std::chrono::year_month_day ymd);
  static Date today();  // local calendar date

  // Day 1 .. 31 Dec 9999.
  static int32_t lastNumber();
  bool valid() const { return day >= 1 && day <= lastNumber(); }
  bool empty() const { return day == 0; }
  int32_t number() const { return day; }
  // Only meaningful for a valid date.
  std::chrono::year_month_day ymd() const;

  friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

struct Time {
  int32_t value = 0;  // 0 = no time

  static constexpr int32_t kLast = 24 * 60 * 60 * 100;  // 23:59:59.99

  static constexpr Time fromNumber(int32_t n) { return Time{n}; }
  // nullopt outside 0:00:00.00 .. 23:59:59.99.
  static std::optional<Time> fromHms(int hours, int minutes, int seconds = 0, int hundredths = 0);
  static Time now();  // local time of day

  bool valid() const { return value >= 1 && value <= kLast; }
  bool empty() const { return value == 0; }
  int32_t number() const { return value; }
  // Only meaningful for a valid time.
  int hours() const { return (value - 1) / 360000; }
  int minutes() const { return (value - 1) / 6000 % 60; }
  int seconds() const { return (value - 1) / 100 % 60; }
  int hundredths() const { return (value - 1) % 100; }

  friend constexpr auto operator<=>(const Time&, const Time&) = default;
};

}  // namespace qv
