/*
 * Converts calendar dates and clock times to the integers that Date and Time hold. Dates count
 * days from kDayZero and times count hundredths of a second from midnight plus one, which leaves 0
 * free to mean none. today() and now() send the local clock through the same checked factories as
 * other input.
 */
#include "platform/values/date_time.h"

#include <ctime>

namespace qv {
namespace {

// localtime_r is POSIX; Windows spells it localtime_s with the arguments swapped.
std::tm localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

}  // namespace

std::optional<Date> Date::fromYmd(std::chrono::year_month_day ymd) {
  // Catches days that the plain range checks let by, such as 30 February.
  if (!ymd.ok()) return std::nullopt;
  auto n = (std::chrono::sys_days(ymd) - kDayZero).count();
  // Day zero itself is refused, since its number would read as no date.
  if (n < 1 || n > lastNumber()) return std::nullopt;
  return Date{static_cast<int32_t>(n)};
}

std::optional<Date> Date::fromYmd(int year, int month, int day) {
  if (year < 1800 || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  return fromYmd(std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                 std::chrono::day{static_cast<unsigned>(day)});
}

int32_t Date::lastNumber() {
  static const int32_t last = static_cast<int32_t>(
      (std::chrono::sys_days(std::chrono::year{kLastYear} / 12 / 31) - kDayZero).count());
  return last;
}

std::chrono::year_month_day Date::ymd() const {
  return std::chrono::year_month_day(kDayZero + std::chrono::days(day));
}

Date Date::today() {
  std::tm tm = localNow();
  return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).value_or(Date{});
}

std::optional<Time> Time::fromHms(int hours, int minutes, int seconds, int hundredths) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
      hundredths < 0 || hundredths > 99)
    return std::nullopt;
  // Midnight gives 1 and 23:59:59.99 gives 8640000.
  return Time{((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1};
}

Time Time::now() {
  std::tm tm = localNow();
  // A leap second reads as the last second of its minute.
  return fromHms(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec).value_or(Time{});
}

}  // namespace qv
