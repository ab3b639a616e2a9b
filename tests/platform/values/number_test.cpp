#include "platform/values/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace qv {
namespace {

Number n(const char* text) {
  std::optional<Number> v = Number::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(Number());
}

TEST(NumberParse, ReadsPlainDecimalsExactly) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  const Case cases[] = {
      {"12", "12"},
      {"-3.25", "-3.25"},
      {".5", "0.5"},
      {"+7", "7"},
      {"5.", "5"},
      {"0007.1000", "7.1"},
      {"-0", "0"},
      {"0.000000000000000000000000000001", "0.000000000000000000000000000001"},
      // Past 30 places the next digit rounds, half away from zero.
      {"0.0000000000000000000000000000015", "0.000000000000000000000000000002"},
      {"-0.0000000000000000000000000000015", "-0.000000000000000000000000000002"},
      {"0.0000000000000000000000000000014999", "0.000000000000000000000000000001"},
      {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
  };
  for (const Case& c : cases) {
    std::optional<Number> v = Number::parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_TRUE(v->isExact()) << c.text;
    EXPECT_EQ(v->toString(), c.canonical) << c.text;
  }
}

TEST(NumberParse, RefusesAnythingElse) {
  const char* bad[] = {"", "-", "+", ".", "1.2.3", "1e5", " 1", "1 ", "--1", "+-1", "abc", "1,000",
                       "12a", "0x1", "1-", "\t1", "١", "nan", "inf",
                       // 39 significant digits cannot be held exactly.
                       "999999999999999999999999999999999999999"};
  for (const char* text : bad) EXPECT_FALSE(Number::parse(text).has_value()) << text;
}

TEST(NumberArithmetic, ExactOperandsGiveExactResults) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;
  };
  const Case cases[] = {
      {"29.97", '-', "2.997", "26.973"},
      {"0.1", '+', "0.2", "0.3"},
      {"1.5", '*', "1.5", "2.25"},
      {"-1.25", '*', "4", "-5"},
      {"10", '/', "4", "2.5"},
      {"1", '/', "3", "0.333333333333333333333333333333"},
      {"2", '/', "3", "0.666666666666666666666666666667"},
      {"-2", '/', "3", "-0.666666666666666666666666666667"},
      {"2", '/', "-3", "-0.666666666666666666666666666667"},
      {"7.5", '/', "0.25", "30"},
      {"0.000000000000001", '*', "0.000000000000001", "0.000000000000000000000000000001"},
      // The product's 31st place rounds half away from zero.
      {"0.000000000000000000000000000001", '*', "0.5", "0.000000000000000000000000000001"},
      {"0.000000000000000000000000000001", '*', "0.4", "0"},
      {"999999999999999999", '+', "0.00000000000000000001",
       "999999999999999999.00000000000000000001"},
      {"123456789.123", '-', "123456789.123", "0"},
  };
  for (const Case& c : cases) {
    Number a = n(c.a);
    Number b = n(c.b);
    Number r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
    EXPECT_TRUE(r.isExact()) << c.a << c.op << c.b;
    EXPECT_EQ(r.toString(), c.result) << c.a << c.op << c.b;
  }
}

TEST(NumberArithmetic, AnyRealOperandMakesTheResultReal) {
  Number exact = n("1.5");
  Number real = Number::fromReal(0.25);
  for (Number r : {exact + real, real + exact, exact - real, exact * real, exact / real, -real}) {
    EXPECT_FALSE(r.isExact());
  }
  EXPECT_DOUBLE_EQ((exact * real).toReal(), 0.375);
  EXPECT_DOUBLE_EQ((exact / real).toReal(), 6.0);
}

TEST(NumberArithmetic, DivisionByZeroThrows) {
  EXPECT_THROW(n("1") / Number(), ValueError);
  EXPECT_THROW(n("1") / n("0.000"), ValueError);
  EXPECT_THROW(Number::fromReal(1.0) / Number::fromReal(0.0), ValueError);
  EXPECT_THROW(n("1") / Number::fromReal(-0.0), ValueError);
}

TEST(NumberArithmetic, BeyondThirtyEightDigitsBecomesRealNotWrapped) {
  Number big = Number::fromScaled(Int128(1) << 120, 0);
  Number square = big * big;
  EXPECT_FALSE(square.isExact());
  EXPECT_GT(square.toReal(), 1.7e72);
  EXPECT_LT(square.toReal(), 1.8e72);
  EXPECT_FALSE(square.isNegative());

  // A sum that needs more places than fit keeps the whole part and gives up places.
  Number sum = n("99999999999999999999999999999999999") + n("0.123456789");
  EXPECT_TRUE(sum.isExact());
  EXPECT_EQ(sum.toString(), "99999999999999999999999999999999999.123");
}

TEST(NumberFromScaled, KeepsTheValueAndRefusesBadScales) {
  EXPECT_EQ(Number::fromScaled(-12345, 2).toString(), "-123.45");
  EXPECT_EQ(Number::fromScaled(5, 30).toString(), "0.000000000000000000000000000005");
  EXPECT_EQ(Number::fromScaled(0, 7), Number());
  EXPECT_THROW(Number::fromScaled(1, 31), ValueError);
  EXPECT_THROW(Number::fromScaled(1, -1), ValueError);
}

TEST(NumberCompare, OrdersByValueWhateverTheScale) {
  EXPECT_EQ(n("1.50"), n("1.5"));
  EXPECT_EQ(n("-0.0"), Number());
  EXPECT_LT(n("-2"), n("1"));
  EXPECT_LT(n("-2.5"), n("-2.4"));
  EXPECT_GT(n("0.000000000000000000000000000002"), n("0.000000000000000000000000000001"));
  // Aligning scales would overflow here: the comparison must still be right.
  EXPECT_GT(n("99999999999999999999999999999999999999"), n("0.000000000000000000000000000001"));
  EXPECT_LT(n("-99999999999999999999999999999999999999"), n("-0.000000000000000000000000000001"));
  EXPECT_LT(n("0.000000000000000000000000000001"), n("99999999999999999999999999999999999999"));
  EXPECT_EQ(Number::fromReal(0.5), n("0.5"));
  EXPECT_LT(Number::fromReal(0.25), n("0.3"));
  Number nan = Number::fromReal(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan <=> n("1"), std::partial_ordering::unordered);
  EXPECT_FALSE(nan == nan);
}

TEST(NumberSigns, ZeroAndNegativeForBothForms) {
  EXPECT_TRUE(Number().isZero());
  EXPECT_TRUE(n("0.000").isZero());
  EXPECT_FALSE(n("0.001").isZero());
  EXPECT_TRUE(n("-0.001").isNegative());
  EXPECT_FALSE(n("-0").isNegative());
  EXPECT_TRUE(Number::fromReal(-0.0).isZero());
  EXPECT_FALSE(Number::fromReal(-0.0).isNegative());
  EXPECT_TRUE(Number::fromReal(-1e-300).isNegative());
  EXPECT_EQ((-n("2.5")).toString(), "-2.5");
}

TEST(NumberToScaled, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  struct Case {
    Number value;
    int digits;
    int places;
    std::optional<int64_t> scaled;
  };
  const Case cases[] = {
      {n("26.973"), 9, 2, 2697},
      {n("5.997"), 9, 2, 600},
      {n("3.2382"), 9, 2, 324},
      {n("2.5"), 9, 0, 3},
      {n("-2.5"), 9, 0, -3},
      {n("-2.345"), 9, 2, -235},
      {n("9999999.99"), 9, 2, 999999999},
      {n("-9999999.99"), 9, 2, -999999999},
      {n("9999999.994"), 9, 2, 999999999},
      {n("9999999.995"), 9, 2, std::nullopt},
      {n("10000000"), 9, 2, std::nullopt},
      {n("9.99994"), 5, 4, 99999},
      {n("9.99995"), 5, 4, std::nullopt},
      {n("999999999999999999"), 18, 0, 999999999999999999},
      {n("1000000000000000000"), 18, 0, std::nullopt},
      {n("12"), 4, 2, 1200},
      {n("100"), 4, 2, std::nullopt},
      // A real is taken at its exact binary value: 5.997 is a little below, 0.125 exact.
      {Number::fromReal(5.997), 9, 2, 600},
      {Number::fromReal(3.2382), 9, 2, 324},
      {Number::fromReal(0.125), 9, 2, 13},
      {Number::fromReal(-0.125), 9, 2, -13},
      {Number::fromReal(2.675), 9, 2, 267},
      {Number::fromReal(1e-30), 9, 2, 0},
      {Number::fromReal(123456789.0), 9, 0, 123456789},
      {Number::fromReal(1e300), 18, 0, std::nullopt},
      {Number::fromReal(std::numeric_limits<double>::infinity()), 18, 0, std::nullopt},
      {Number::fromReal(std::numeric_limits<double>::quiet_NaN()), 18, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.value.toScaled(c.digits, c.places), c.scaled)
        << c.value.toString() << " as " << c.digits << "." << c.places;
}

TEST(NumberRounded, ConvertsRealsExactlyToThirtyPlaces) {
  std::optional<Number> tiny = Number::fromReal(1e-25).rounded(30);
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(tiny->toString(), "0.0000000000000000000000001");
  EXPECT_EQ(Number::fromReal(0.1).rounded(20)->toString(), "0.10000000000000000555");
  EXPECT_EQ(Number::fromReal(-1.5).rounded(0)->toString(), "-2");
  EXPECT_FALSE(Number::fromReal(1e30).rounded(10).has_value());
}

TEST(NumberText, RealsPrintShortestWithoutExponent) {
  EXPECT_EQ(Number::fromReal(0.1).toString(), "0.1");
  EXPECT_EQ(Number::fromReal(-0.0).toString(), "0");
  EXPECT_EQ(Number::fromReal(1e-7).toString(), "0.0000001");
  EXPECT_EQ(Number::fromReal(1e21).toString(), "1000000000000000000000");
  EXPECT_EQ(Number::fromReal(-2.5).toString(), "-2.5");
  double sum = 0.1 + 0.2;
  EXPECT_EQ(Number::fromReal(sum).toString(), "0.30000000000000004");
}

TEST(NumberToReal, ExactValuesConvertToTheNearestDouble) {
  EXPECT_EQ(n("0.1").toReal(), 0.1);
  EXPECT_EQ(n("0.30000000000000004").toReal(), 0.1 + 0.2);
  EXPECT_EQ(n("-123.456").toReal(), -123.456);
  EXPECT_EQ(n("12345678901234567890.5").toReal(), 12345678901234567890.5);
  EXPECT_EQ(n("0.000000000000000000000000000001").toReal(), 1e-30);
  EXPECT_EQ(Number::fromLong(INT64_MIN).toReal(), -9223372036854775808.0);
}

}  // namespace
}  // namespace qv
