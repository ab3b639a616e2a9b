#include "platform/values/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace qv {
namespace {

static_assert(std::is_trivially_copyable_v<Text<30>>);
static_assert(sizeof(Text<7>) == 28);

template <int N>
bool bytesAfterContentAreZero(const Text<N>& t) {
  size_t used = t.view().size();
  for (size_t i = used; i < Text<N>::capacity; ++i)
    if (t.data()[i] != 0) return false;
  return true;
}

TEST(TextStorage, IsCanonicalSoEqualValuesAreByteIdentical) {
  Text<5> padded("AB   ");
  Text<5> bare("AB");
  EXPECT_EQ(std::memcmp(padded.data(), bare.data(), Text<5>::capacity), 0);
  EXPECT_EQ(padded.view(), "AB");

  // A shorter value written over a longer one leaves nothing of the old one behind.
  Text<8> t("ABCDEFGH");
  t = "X";
  EXPECT_TRUE(bytesAfterContentAreZero(t));
  EXPECT_EQ(t, Text<8>("X"));

  t = "ÄÖÜ€😀日本x";
  EXPECT_TRUE(bytesAfterContentAreZero(t));
  t.clear();
  EXPECT_TRUE(t.blank());
  EXPECT_TRUE(bytesAfterContentAreZero(t));
}

TEST(TextStorage, LeadingBlanksAndInnerBlanksAreKept) {
  Text<10> t("  A  B  ");
  EXPECT_EQ(t.str(), "  A  B");
  EXPECT_EQ(t.padded(), "  A  B    ");
}

TEST(TextStorage, AssigningFromItselfKeepsTheValue) {
  Text<6> t("ABCDEF");
  t.assign(t.view().substr(2));
  EXPECT_EQ(t.str(), "CDEF");
}

TEST(TextTruncation, CountsCharactersAndNeverSplitsOne) {
  struct Case {
    std::string input;
    std::string stored3;  // as a Text<3>
  };
  const Case cases[] = {
      {"ABCDEF", "ABC"},
      {"äöüß", "äöü"},
      {"a€bc", "a€b"},
      {"😀😀😀😀", "😀😀😀"},
      {"日本語テキスト", "日本語"},
      {"ab ", "ab"},
      {"a  b", "a"},  // the cut leaves trailing blanks, which are not kept
      // Bytes that are not well-formed UTF-8 are kept and count one each.
      {"\xC3"
       "abc",
       "\xC3"
       "ab"},
      {"\xE2\x82"
       "xyz",
       "\xE2\x82"
       "x"},
      {"\x80\x80\x80\x80", "\x80\x80\x80"},
      {"\xF0\x9F\x98", "\xF0\x9F\x98"},
      // A NUL ends the text.
      {std::string("ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) {
    Text<3> t(c.input);
    EXPECT_EQ(t.str(), c.stored3) << c.input;
    EXPECT_TRUE(bytesAfterContentAreZero(t)) << c.input;
  }
}

TEST(TextPadded, IsExactlyNCharacters) {
  EXPECT_EQ(Text<5>("äb").padded(), "äb   ");
  EXPECT_EQ(Text<3>("").padded(), "   ");
  EXPECT_EQ(Text<2>("€€").padded(), "€€");
  EXPECT_EQ(text::charCount(Text<4>("日").padded()), 4);
}

TEST(TextCompare, IgnoresTrailingBlanksAndBlankEqualsEmpty) {
  EXPECT_EQ(Text<4>(""), Text<4>("    "));
  EXPECT_TRUE(Text<4>("").blank());
  EXPECT_TRUE(Text<4>("   ").blank());
  EXPECT_EQ(Text<4>("AB"), "AB  ");
  EXPECT_EQ(Text<4>(""), "");
  EXPECT_EQ(Text<3>("AB"), Text<10>("AB       "));
  EXPECT_NE(Text<4>("AB"), Text<4>("ab"));
  EXPECT_LT(Text<4>("AB"), Text<4>("ABC"));
  EXPECT_LT(Text<4>("AB"), Text<4>("B"));
  EXPECT_GT(Text<4>("b"), Text<4>("B"));
  EXPECT_LT(Text<4>("A"), "A!");
  // As if padded with blanks: a tab sorts below a blank, so "A\t" < "A".
  EXPECT_LT(Text<4>("A\t"), Text<4>("A"));
  EXPECT_GT(Text<4>("A"), Text<3>("A\t"));
  // UTF-8 byte order is code point order.
  EXPECT_LT(Text<4>("z"), Text<4>("é"));
}

TEST(KeyTextCompare, FoldsAsciiCaseAndIgnoresTrailingBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"abc", "ABC", 0},
      {"abc  ", "ABC", 0},
      {"", "   ", 0},
      {"a1", "A1", 0},
      {"a", "B", -1},
      {"b", "A", 1},
      {"Ab", "aC", -1},
      {"AB", "abc", -1},
      {"a\t", "a", -1},
      {"a", "a b", -1},
      {"Z", "a", 1},
      // Only ASCII letters fold.
      {"é", "É", 1},
      // Letters fold to lower case, as the database's index collation folds them.
      {"_", "a", -1},
      {"_", "A", -1},
  };
  for (const Case& c : cases) {
    int got = compareKeyText(c.a, c.b);
    int sign = got < 0 ? -1 : (got > 0 ? 1 : 0);
    EXPECT_EQ(sign, c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
    int back = compareKeyText(c.b, c.a);
    EXPECT_EQ(back < 0 ? -1 : (back > 0 ? 1 : 0), -c.sign) << "reversed " << c.a;
  }
}

}  // namespace
}  // namespace qv
