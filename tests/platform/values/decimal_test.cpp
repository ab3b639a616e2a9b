#include "platform/values/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace qv {
namespace {

using Money = Decimal<9, 2>;
using Rate = Decimal<5, 4>;

static_assert(std::is_trivially_copyable_v<Money>);
static_assert(sizeof(Money) == sizeof(int64_t));
static_assert(std::is_same_v<decltype(Money() - Rate()), Number>);
static_assert(std::is_same_v<decltype(Money() * 2), Number>);
static_assert(std::is_same_v<decltype(1.5 + Money()), Number>);
static_assert(std::is_same_v<decltype(Number() * 3), Number>);

Number n(const char* text) { return Number::parse(text).value(); }

TEST(DecimalStore, RoundsHalfAwayFromZeroWhenStored) {
  struct Case {
    Number value;
    int64_t raw;
  };
  const Case cases[] = {
      {n("29.97") - n("2.997"), 2697},
      {n("5.997"), 600},
      {n("3.2382"), 324},
      {n("0.005"), 1},
      {n("-0.005"), -1},
      {n("-2.345"), -235},
      {n("0.004"), 0},
      {n("-0.004"), 0},
      {Number::fromReal(5.997), 600},
      {Number::fromReal(3.2382), 324},
      {Number::fromReal(-1.125), -113},
      {Number::fromLong(-42), -4200},
  };
  for (const Case& c : cases) {
    Money m = c.value;
    EXPECT_EQ(m.raw(), c.raw) << c.value.toString();
  }
}

TEST(DecimalStore, FromDoublesIntegersAndOtherDecimals) {
  Money a = 5.997;
  EXPECT_EQ(a.raw(), 600);
  Money b = 12;
  EXPECT_EQ(b.raw(), 1200);
  Rate r = n("1.23456");
  EXPECT_EQ(r.raw(), 12346);
  Money fromRate = r;
  EXPECT_EQ(fromRate.raw(), 123);
  b = 7u;
  EXPECT_EQ(b.raw(), 700);
  b = -0.125f;
  EXPECT_EQ(b.raw(), -13);
}

TEST(DecimalArithmetic, StaysExactUntilTheStore) {
  Money price = n("29.97");
  Decimal<7, 3> discount = n("2.997");
  Number difference = price - discount;
  EXPECT_TRUE(difference.isExact());
  EXPECT_EQ(difference.toString(), "26.973");
  Money stored = difference;
  EXPECT_EQ(stored.toString(), "26.97");

  // Three thirds of 10.00 computed exactly, rounded once.
  Money third = Money(10) / 3;
  EXPECT_EQ(third.toString(), "3.33");
  Money whole = (Money(10) / 3) * 3;
  EXPECT_EQ(whole.toString(), "10.00");
}

TEST(DecimalArithmetic, CompoundAssignmentRoundsEachStore) {
  Money m = n("10.00");
  m += n("0.005");
  EXPECT_EQ(m.toString(), "10.01");
  m -= 1;
  EXPECT_EQ(m.toString(), "9.01");
  m *= n("1.5");
  EXPECT_EQ(m.toString(), "13.52");  // 13.515 exactly
  m /= Rate(n("0.5"));
  EXPECT_EQ(m.toString(), "27.04");
  // A double is stored at its binary value: 1.005 is a little below 1.005.
  Money fromDouble = 1.005;
  EXPECT_EQ(fromDouble.toString(), "1.00");
  EXPECT_THROW(m /= 0, ValueError);
  EXPECT_EQ(m.toString(), "27.04");
}

TEST(DecimalCompare, ByValueAcrossShapesAndKinds) {
  EXPECT_EQ(Money(n("1.5")), Rate(n("1.5")));
  EXPECT_EQ(Money(3), 3);
  EXPECT_EQ(3, Money(3));
  EXPECT_LT(Money(n("-0.01")), 0);
  EXPECT_GT(Money(n("0.01")), Rate(n("0.0099")));
  EXPECT_EQ(Money(n("2.5")), 2.5);
  EXPECT_EQ(Money(n("2.5")), n("2.50"));
  EXPECT_NE(Money(n("2.5")), Money(n("2.51")));
}

TEST(DecimalWidest, HoldsTheLargestValueOfItsShape) {
  EXPECT_EQ(Money(n("9999999.99")).raw(), 999999999);
  EXPECT_EQ(Money(n("-9999999.99")).raw(), -999999999);
  EXPECT_EQ(Rate(n("9.9999")).raw(), 99999);
  EXPECT_EQ(Rate(n("-9.9999")).raw(), -99999);
  EXPECT_EQ((Decimal<18, 0>(n("999999999999999999")).raw()), 999999999999999999);
}

TEST(DecimalOverflow, IsRefusedWithAReasonNeverWrapped) {
  struct Case {
    Number value;
    const char* message;
  };
  const Case cases[] = {
      {n("12345678.90"), "12345678.9 does not fit in 9.2 (largest is 9999999.99)"},
      {n("9999999.995"), "9999999.995 does not fit in 9.2 (largest is 9999999.99)"},
      {n("-10000000"), "-10000000 does not fit in 9.2 (smallest is -9999999.99)"},
      {Number::fromReal(1e300), nullptr},
      {Number::fromReal(std::numeric_limits<double>::quiet_NaN()), nullptr},
  };
  for (const Case& c : cases) {
    Money m = n("1.23");
    try {
      m = c.value;
      ADD_FAILURE() << c.value.toString() << " was stored as " << m.toString();
    } catch (const ValueError& e) {
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
    EXPECT_EQ(m.raw(), 123) << "a refused store changed the value";
    EXPECT_FALSE(m.trySet(c.value));
    EXPECT_EQ(m.raw(), 123);
  }
  Rate r;
  EXPECT_FALSE(r.trySet(n("10")));
  EXPECT_FALSE(r.trySet(n("9.99995")));
  EXPECT_TRUE(r.trySet(n("9.99994")));
  EXPECT_EQ(r.raw(), 99999);

  // Integers too wide for the shape are refused too, not cut.
  EXPECT_THROW((Decimal<18, 0>(std::numeric_limits<int64_t>::max())), ValueError);
  EXPECT_THROW((Decimal<18, 0>(std::numeric_limits<uint64_t>::max())), ValueError);
  EXPECT_THROW(Money(Money(n("9999999.99")) + n("0.01")), ValueError);
}

TEST(DecimalRaw, FromRawChecksTheShape) {
  EXPECT_EQ(Money::fromRaw(-5).toString(), "-0.05");
  EXPECT_EQ(Money::fromRaw(999999999).toString(), "9999999.99");
  EXPECT_THROW(Money::fromRaw(1000000000), ValueError);
  EXPECT_THROW(Money::fromRaw(std::numeric_limits<int64_t>::min()), ValueError);
  EXPECT_EQ(Rate::fromRaw(12345).toNumber().toString(), "1.2345");
  EXPECT_EQ((Decimal<3, 3>::fromRaw(5).toString()), "0.005");
}

}  // namespace
}  // namespace qv
