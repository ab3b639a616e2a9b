// How values meet: texts, numbers, both together, faults while evaluating, and binding.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/expr/expr.h"
#include "tests/platform/expr/fields.h"

namespace qv::expr {
namespace {

using testing::FailingField;
using testing::RealField;
using testing::TextField;

bool holds(const std::string& text) {
  Error err;
  Expression e = Expression::parse(text, &err);
  EXPECT_TRUE(e.valid()) << text << ": " << err.message;
  return e.test();
}

TEST(ExprValues, TextComparisons) {
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      // Trailing blanks are padding; leading blanks and case are not.
      {"'AB' = 'AB  '", true},
      {"'AB  ' = 'AB'", true},
      {"'AB' < 'AB '", false},
      {"'AB' <= 'AB '", true},
      {"'' = '   '", true},
      {"' AB' = 'AB'", false},
      {"'ab' = 'AB'", false},
      {"'AB' < 'ABC'", true},
      {"'ABC' > 'AB  '", true},
      // Character by character: digits in texts are not numbers.
      {"'10' < '9'", true},
      {"'10' > '9'", false},
      {"10 < 9", false},
      // Byte order of UTF-8, i.e. code point order; UPPER leaves non-ASCII letters alone.
      {"'é' > 'z'", true},
      {"UPPER('é') = 'é'", true},
      {"UPPER('ab1é') = 'AB1é'", true},
      {"LOWER('AB1') = 'ab1'", true},
      {"UPPER('a') = UPPER('A  ')", true},
      // '+' joins texts as they stand; CLIP drops the padding first.
      {"'ab  ' + 'c' = 'ab  c'", true},
      {"CLIP('ab  ') + 'c' = 'abc'", true},
      {"clip('  ab  ') = '  ab'", true},
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.text), c.holds) << c.text;
}

TEST(ExprValues, TextAgainstNumber) {
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      // A text that reads as a number compares as one, either way round.
      {"'10' > 9", true},
      {"9 < '10'", true},
      {"' 12 ' = 12", true},
      {"'12.50' = 12.5", true},
      {"'-3' < 0", true},
      // Otherwise both compare as texts, the number written out.
      {"'abc' > 5", true},  // 'a' sorts after '5'
      {"5 < 'abc'", true},
      {"'1x' > 1", true},  // "1x" after "1"
      {"'' = 0", false},   // a blank text is no number
      {"'' < 0", true},
      {"UPPER(12.5) = '12.5'", true},
      // Arithmetic reads texts as numbers; a text that is none counts as 0.
      {"'3' * 2 = 6", true},
      {"'2' + 3 = 5", true},
      {"3 + '2' = 5", true},
      {"'abc' * 2 = 0", true},
      {"-'4' = -4", true},
      {"'7' - '2' = 5", true},
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.text), c.holds) << c.text;
}

TEST(ExprValues, DecimalArithmeticIsExact) {
  EXPECT_TRUE(holds("0.10 + 0.20 - 0.30 = 0"));
  EXPECT_FALSE(holds("(0.10 + 0.20 - 0.30) <> 0"));
  EXPECT_TRUE(holds("0.1 + 0.2 = 0.3"));
  EXPECT_TRUE(holds("1.005 * 100 = 100.5"));
  EXPECT_TRUE(holds("-0.01 < 0"));
  EXPECT_TRUE(holds("2.50 = 2.5"));
}

TEST(ExprValues, Truthiness) {
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      {"0", false},     {"0.00", false}, {"-0.5", true}, {"7", true},
      {"'   '", false}, {"''", false},   {"' a'", true}, {"'0'", true},  // a text, not blank
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.text), c.holds) << c.text;
}

TEST(ExprValues, NaNIsUnorderedAgainstEverything) {
  double x = std::numeric_limits<double>::quiet_NaN();
  RealField field(&x);
  NameTable names;
  names.add("X", &field);
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      {"x = x", false}, {"x <> x", true}, {"x < 1", false}, {"x >= 1", false}, {"x", true},
  };
  for (const auto& c : cases) {
    Expression e = Expression::parse(c.text, nullptr);
    ASSERT_TRUE(e.bind(names, nullptr));
    EXPECT_EQ(e.test(), c.holds) << c.text;
  }
}

TEST(ExprFaults, DivisionByZeroYieldsZeroAndIsReported) {
  Expression e = Expression::parse("1 + 4 / 0", nullptr);
  Error err;
  const Value v = e.evaluate(&err);
  EXPECT_FALSE(v.isText);
  EXPECT_EQ(v.number, qv::Number::fromLong(1));
  EXPECT_EQ(err.position, 7u);
  EXPECT_EQ(err.message, "division by zero at column 7");

  // A later evaluation without a fault clears the report.
  Expression ok = Expression::parse("4 / 2", nullptr);
  ok.evaluate(&err);
  EXPECT_TRUE(err.message.empty());

  EXPECT_TRUE(holds("1 / 0 = 0"));
  EXPECT_TRUE(holds("1 / '0.00' = 0"));
  EXPECT_TRUE(holds("1 / 'abc' = 0"));
}

TEST(ExprFaults, AndOrStopEarly) {
  for (const char* text : {"0 AND 1 / 0", "1 OR 1 / 0", "0 AND 0 AND 1 / 0"}) {
    Expression e = Expression::parse(text, nullptr);
    Error err;
    e.evaluate(&err);
    EXPECT_TRUE(err.message.empty()) << text << ": " << err.message;
  }
  Expression e = Expression::parse("1 AND 1 / 0", nullptr);
  Error err;
  EXPECT_FALSE(truthy(e.evaluate(&err)));
  EXPECT_EQ(err.position, 9u);
}

TEST(ExprFaults, ASourceThatFailsCountsAsZeroAndNothingEscapes) {
  FailingField broken;
  NameTable names;
  names.add("REC:BROKEN", &broken);
  Expression e = Expression::parse("REC:BROKEN = 0 AND 1", nullptr);
  ASSERT_TRUE(e.bind(names, nullptr));
  Error err;
  EXPECT_NO_THROW(EXPECT_TRUE(truthy(e.evaluate(&err))));
  EXPECT_EQ(err.position, 1u);
  EXPECT_EQ(err.message, "record not readable at column 1");
  EXPECT_NO_THROW(EXPECT_TRUE(e.test()));
}

TEST(ExprBinding, UnknownNameIsReportedWithItsPosition) {
  std::string loc = "A";
  TextField field(&loc, 12);
  NameTable names;
  names.add("INV:LOC", &field);
  Expression e = Expression::parse("INV:LOC = 'A' AND FOO:BAR = 1", nullptr);
  Error err;
  EXPECT_FALSE(e.bind(names, &err));
  EXPECT_EQ(err.position, 19u);
  EXPECT_EQ(err.message, "unknown name 'FOO:BAR' at column 19");
  EXPECT_FALSE(e.bound());
  EXPECT_FALSE(e.test());  // an unbound filter lets nothing through
}

TEST(ExprBinding, NamesIgnoreCaseAndAreResolvedOnce) {
  std::string loc = "B";
  TextField field(&loc, 12);
  NameTable names;
  names.add("INV:LOC", &field);
  Expression e = Expression::parse("inv:loc = 'B' AND Inv:Loc <> 'C' AND INV:LOC = 'b  '", nullptr);
  ASSERT_TRUE(e.bind(names, nullptr));
  ASSERT_EQ(e.names().size(), 1u);
  EXPECT_EQ(e.names()[0], "inv:loc");
  EXPECT_FALSE(e.test());  // 'B' <> 'b'
  loc = "b";
  EXPECT_FALSE(e.test());  // now 'b' <> 'B'
}

TEST(ExprBinding, EvaluationReadsTheCurrentValueAndRebindingReplacesTheScope) {
  std::string first = "A";
  std::string second = "Z";
  TextField a(&first, 4);
  TextField b(&second, 4);
  NameTable one;
  one.add("X", &a);
  NameTable two;
  two.add("x", &b);
  Expression e = Expression::parse("X = 'A'", nullptr);
  ASSERT_TRUE(e.bind(one, nullptr));
  EXPECT_TRUE(e.test());
  first = "B";
  EXPECT_FALSE(e.test());
  ASSERT_TRUE(e.bind(two, nullptr));
  second = "A";
  EXPECT_TRUE(e.test());
  // A failed rebinding leaves nothing bound rather than the old scope.
  EXPECT_FALSE(e.bind(NameTable{}, nullptr));
  EXPECT_FALSE(e.test());
}

TEST(ExprBinding, WordsOnlyAreKeywordsAndFunctionNamesOnlyBeforeParentheses) {
  Cell one(Value::ofLong(1));
  NameTable names;
  for (const char* n : {"ANDY", "INV:AND", "UPPER", "NOTE", "OR1"}) names.add(n, &one);
  for (const char* text :
       {"ANDY = 1", "INV:AND = 1", "UPPER = 1", "UPPER(UPPER) = '1'", "NOTE AND OR1"}) {
    Error err;
    Expression e = Expression::parse(text, &err);
    ASSERT_TRUE(e.valid()) << text << ": " << err.message;
    ASSERT_TRUE(e.bind(names, &err)) << text << ": " << err.message;
    EXPECT_TRUE(e.test()) << text;
  }
  names.remove("upper");
  EXPECT_FALSE(Expression::parse("UPPER = 1", nullptr).bind(names, nullptr));
}

TEST(ExprBinding, EvaluatingBeforeBindingYieldsZero) {
  Expression e = Expression::parse("X = 0", nullptr);
  ASSERT_TRUE(e.valid());
  EXPECT_FALSE(e.bound());
  EXPECT_FALSE(e.test());
  EXPECT_TRUE(Expression::parse("1 = 1", nullptr).bound());  // nothing to bind
}

}  // namespace
}  // namespace qv::expr
