// The grammar: precedence, associativity, tokens, and what a malformed text is told.

#include <gtest/gtest.h>

#include <string>

#include "platform/expr/expr.h"

namespace qv::expr {
namespace {

// Evaluates a text without names and returns the number it yields as text.
std::string result(const std::string& text) {
  Error err;
  Expression e = Expression::parse(text, &err);
  // These checks do not stop the test, so a text that fails to parse is still evaluated and its
  // case goes on to be compared. A text without names must count as bound straight after parsing,
  // as no bind call is made here.
  EXPECT_TRUE(e.valid()) << text << ": " << err.message;
  EXPECT_TRUE(e.bound()) << text;
  const Value v = e.evaluate();
  // Text is wrapped in single quotes so that a case can tell text from a number: 'A' + 'B' must
  // yield 'AB' with its quotes, 7 / 2 a bare 3.5. Quotes inside the text are not doubled.
  return v.isText ? "'" + v.text + "'" : v.number.toString();
}

TEST(ExprGrammar, PrecedenceAndAssociativity) {
  // Most groupings are told apart by value: 10 - 4 - 3 is 3 from the left but 9 from the right,
  // and 12 / 2 / 3 is 2 or 18. NOT 1 = 2 would give 0 if NOT bound tighter than the comparison.
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 4 - 3", "3"},
      {"12 / 2 / 3", "2"},
      {"2 * -3", "-6"},
      {"-2 * 3 + 1", "-5"},
      {"-(1 - 3)", "2"},
      {"- - 4", "4"},
      {"+4 - +1", "3"},
      {"1 + 1 = 2", "1"},
      {"1 < 2 = 1", "1"},    // (1 < 2) = 1
      {"3 = 3 = 3", "0"},    // (3 = 3) = 3
      {"NOT 1 = 2", "1"},    // NOT (1 = 2)
      {"NOT 0 AND 0", "0"},  // (NOT 0) AND 0
      {"NOT (0 AND 0)", "1"},
      {"NOT NOT 5", "1"},
      {"1 OR 0 AND 0", "1"},  // 1 OR (0 AND 0)
      {"(1 OR 0) AND 0", "0"},
      {"3 OR 0", "1"},  // logic yields 1 or 0, not its operand
      {"3 AND 4", "1"},
      {"0 OR 0", "0"},
      {"not 0 and 1 or 0", "1"},  // keywords in any case
      {".5 + 5. = 5.5", "1"},
      {"7 / 2", "3.5"},
      {"'it''s' = \"it's\"", "1"},
      {"\"say \"\"hi\"\"\"", "'say \"hi\"'"},
      {"'A' + 'B'", "'AB'"},
      {"1\t=\r\n1", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(result(c.text), c.value) << c.text;
}

TEST(ExprGrammar, BlankTextIsTheEmptyFilterAndPasses) {
  for (const char* text : {"", "   ", "\t\n"}) {
    Error err;
    Expression e = Expression::parse(text, &err);
    EXPECT_TRUE(e.empty()) << "'" << text << "'";
    // Binding to a table without names succeeds, as a blank text has nothing to look up.
    EXPECT_TRUE(e.bind(NameTable{}, &err));
    EXPECT_TRUE(e.test());
  }
  EXPECT_TRUE(Expression{}.test());
  // The text 0 is a real filter that yields zero, not a blank one. A null error pointer is
  // accepted by parse.
  EXPECT_FALSE(Expression::parse("0", nullptr).empty());
}

TEST(ExprGrammar, MalformedTextsNameThePlaceAndWhatWasExpected) {
  const struct {
    const char* text;
    // Columns start at 1, and a text that ends too soon is reported one past its last character:
    // "1 +" has three characters, so column 4. An unclosed text is reported at its opening quote.
    size_t column;
    const char* message;
  } cases[] = {
      {"UPPER(INV:LOC", 14, "expected ')' at column 14"},
      {"UPPER(INV:LOC) >= ", 19, "expected a value at column 19"},
      {"INV:LOC >> 3", 10, "expected a value at column 10"},
      {"1 +", 4, "expected a value at column 4"},
      {"()", 2, "expected a value at column 2"},
      {"1 = AND 2", 5, "expected a value at column 5"},
      {"(a = b))", 8, "unexpected ')' at column 8"},
      {"a b", 3, "unexpected name 'b' at column 3"},
      {"a NOT b", 3, "unexpected word NOT at column 3"},
      {"a = 1 2", 7, "unexpected number 2 at column 7"},
      {"INV:LOC = 'abc", 11, "text not closed by ' at column 11"},
      {"x = \"abc''", 5, "text not closed by \" at column 5"},
      {"INV:LOC # 3", 9, "unexpected character '#' at column 9"},
      {"a = 1;", 6, "unexpected character ';' at column 6"},
      {"a = \x01", 5, "unexpected character '\\x01' at column 5"},
      {"_a = 1", 1, "unexpected character '_' at column 1"},
      {"FOO(1)", 1, "unknown function 'FOO' at column 1"},
      {"UPPER(a, b)", 8, "expected ')' at column 8"},
      {"UPPER()", 7, "expected a value at column 7"},
      // Columns count characters, not bytes: 'é' takes two bytes and one column.
      {"'é' = #", 7, "unexpected character '#' at column 7"},
      {"é = 1", 1, "unexpected character 'é' at column 1"},
      {"1 = 123456789012345678901234567890123456789", 5,
       "the number 123456789012345678901234567890123456789 has too many digits at column 5"},
  };
  for (const auto& c : cases) {
    Error err;
    Expression e = Expression::parse(c.text, &err);
    EXPECT_FALSE(e.valid()) << c.text;
    EXPECT_EQ(err.position, c.column) << c.text;
    EXPECT_EQ(err.message, c.message) << c.text;
    // An invalid filter lets nothing through and keeps telling why.
    EXPECT_FALSE(e.test()) << c.text;
    // A fresh Error proves that bind supplies the message itself, not that the one from parse was
    // left in place.
    Error again;
    EXPECT_FALSE(e.bind(NameTable{}, &again));
    EXPECT_EQ(again.message, c.message);
  }
}

TEST(ExprGrammar, NestingIsLimitedWithAClearError) {
  auto nested = [](int depth, const std::string& open) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += ")";
    return s;
  };
  const int limit = Expression::kMaxDepth;
  // One repetition counts as one level for a bracket, a function call and a signed bracket alike,
  // so the minus in "-(" must not use up a level of its own.
  for (const char* open : {"(", "UPPER(", "-("}) {
    EXPECT_TRUE(Expression::parse(nested(limit, open), nullptr).valid()) << open;
    Error err;
    EXPECT_FALSE(Expression::parse(nested(limit + 1, open), &err).valid()) << open;
    // The figure 100 is written out here while limit comes from kMaxDepth, so a change of the
    // constant must be checked against this text.
    EXPECT_NE(err.message.find("nested more than 100 levels deep at column"), std::string::npos)
        << err.message;
  }
  // Far past the limit: refused at the limit, never by running out of stack.
  Error err;
  EXPECT_FALSE(Expression::parse(std::string(1'000'000, '('), &err).valid());
  // Each bracket fills one column, so the first one past the limit stands at column limit + 1.
  EXPECT_EQ(err.position, static_cast<size_t>(limit + 1));
}

TEST(ExprGrammar, LongFlatChainsAreNotNestingAndEvaluateWithoutRecursion) {
  const int n = 200'000;
  std::string sum = "0";
  for (int i = 0; i < n; ++i) sum += " + 0.01";
  // 200,000 times 0.01 is exactly 2000. The equality holds only if the additions lose nothing on
  // the way.
  EXPECT_EQ(result(sum + " = 2000"), "1");

  std::string nots(static_cast<size_t>(n) * 4, ' ');
  // Three letters replace three blanks in each group of four, so the length stays the same and one
  // blank still parts the words.
  for (int i = 0; i < n; ++i) nots.replace(static_cast<size_t>(i) * 4, 3, "NOT");
  EXPECT_EQ(result(nots + "1"), "1");  // an even number of NOTs

  // An even number of minus signs cancels out, leaving 5.
  EXPECT_EQ(result(std::string(n, '-') + "5"), "5");

  std::string ors = "0";
  for (int i = 0; i < n; ++i) ors += " OR 0";
  // Only the last operand is true, so the chain must be followed to its end to yield 1.
  EXPECT_EQ(result(ors + " OR 1"), "1");
}

}  // namespace
}  // namespace qv::expr
