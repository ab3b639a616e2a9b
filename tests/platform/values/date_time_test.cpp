#include "platform/values/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <type_traits>

namespace qv {
namespace {

using namespace std::chrono;

static_assert(std::is_trivially_copyable_v<Date>);
static_assert(std::is_trivially_copyable_v<Time>);
static_assert(sizeof(Date) == 4 && sizeof(Time) == 4);

TEST(DateNumbers, CountDaysFromTheFixedEpoch) {
  struct Case {
    int y, m, d;
    int32_t number;
  };
  // Reckoned independently of the calendar code.
  const Case cases[] = {
      {1800, 12, 29, 1},    {1800, 12, 31, 3},     {1801, 1, 1, 4},
      {1900, 1, 1, 36163},  {1970, 1, 1, 61730},   {1999, 12, 31, 72686},
      {2000, 2, 29, 72746}, {2024, 12, 31, 81818}, {9999, 12, 31, 2994626},
  };
  for (const Case& c : cases) {
    std::optional<Date> d = Date::fromYmd(c.y, c.m, c.d);
    ASSERT_TRUE(d.has_value()) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(d->number(), c.number);
    year_month_day back = Date::fromNumber(c.number).ymd();
    EXPECT_EQ(back, year{c.y} / c.m / c.d);
  }
  EXPECT_EQ(Date::lastNumber(), 2994626);
}

TEST(DateNumbers, AreConsecutiveAcrossMonthsYearsAndLeapDays) {
  Date d = *Date::fromYmd(1899, 12, 1);
  year_month_day expected = year{1899} / 12 / 1;
  // Through 1900 (no leap day) and 2000 (a leap day) and back out.
  for (int i = 0; i < 365 * 102; i += 7) {
    Date cur = Date::fromNumber(d.number() + i);
    year_month_day ymd = sys_days(expected) + days(i);
    EXPECT_EQ(cur.ymd(), ymd);
    EXPECT_EQ(Date::fromYmd(ymd)->number(), cur.number());
  }
  EXPECT_EQ(Date::fromYmd(2000, 3, 1)->number() - Date::fromYmd(2000, 2, 28)->number(), 2);
  EXPECT_EQ(Date::fromYmd(1900, 3, 1)->number() - Date::fromYmd(1900, 2, 28)->number(), 1);
}

TEST(DateNumbers, RefuseDaysThatDoNotExistOrCannotBeHeld) {
  EXPECT_FALSE(Date::fromYmd(2023, 2, 29).has_value());
  EXPECT_FALSE(Date::fromYmd(2024, 4, 31).has_value());
  EXPECT_FALSE(Date::fromYmd(2024, 13, 1).has_value());
  EXPECT_FALSE(Date::fromYmd(2024, 0, 1).has_value());
  EXPECT_FALSE(Date::fromYmd(2024, 1, 0).has_value());
  EXPECT_FALSE(Date::fromYmd(1800, 12, 28).has_value());  // day 0 means "no date"
  EXPECT_FALSE(Date::fromYmd(10000, 1, 1).has_value());
  EXPECT_FALSE(Date::fromYmd(-5, 1, 1).has_value());
}

TEST(DateNumbers, ValidityAndNoDate) {
  EXPECT_TRUE(Date{}.empty());
  EXPECT_FALSE(Date{}.valid());
  EXPECT_FALSE(Date::fromNumber(-1).valid());
  EXPECT_FALSE(Date::fromNumber(2994627).valid());
  EXPECT_TRUE(Date::fromNumber(1).valid());
  EXPECT_LT(Date::fromNumber(5), Date::fromNumber(6));
}

TEST(DateToday, IsTheLocalCalendarDay) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  Date today = Date::today();
  ASSERT_TRUE(today.valid());
  // Allow for midnight passing between the two readings.
  Date expected = *Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  EXPECT_LE(std::abs(today.number() - expected.number()), 1);
}

TEST(TimeOfDay, IsHundredthsSinceMidnightPlusOne) {
  EXPECT_EQ(Time::fromHms(0, 0)->number(), 1);
  EXPECT_EQ(Time::fromHms(0, 0, 0, 1)->number(), 2);
  EXPECT_EQ(Time::fromHms(13, 5)->number(), (13 * 3600 + 5 * 60) * 100 + 1);
  EXPECT_EQ(Time::fromHms(23, 59, 59, 99)->number(), Time::kLast);
  Time t = *Time::fromHms(17, 42, 9, 33);
  EXPECT_EQ(t.hours(), 17);
  EXPECT_EQ(t.minutes(), 42);
  EXPECT_EQ(t.seconds(), 9);
  EXPECT_EQ(t.hundredths(), 33);
  EXPECT_FALSE(Time::fromHms(24, 0).has_value());
  EXPECT_FALSE(Time::fromHms(12, 60).has_value());
  EXPECT_FALSE(Time::fromHms(-1, 0).has_value());
  EXPECT_TRUE(Time{}.empty());
  EXPECT_FALSE(Time::fromNumber(Time::kLast + 1).valid());
  EXPECT_TRUE(Time::now().valid());
}

}  // namespace
}  // namespace qv
