/*
 * Checks Cell, the typed view that cellOf() makes of a variable, through which values of different
 * kinds are read, stored, compared and copied alike. The tests go from the description of a cell
 * to reading, then to stores from numbers and text, and last to clearing, comparing and copying. A
 * store through a cell changes the variable behind it, so many checks look at the variable itself.
 * Running through them is one rule: a store that is refused returns false and leaves the old value
 * in place.
 */
#include "platform/values/cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qv {
namespace {

// For literals that are known to parse; value() is taken without a check.
Number n(const char* text) { return Number::parse(text).value(); }

// One variable of every kind, so a test can point cells at any of them.
struct Vars {
  Text<6> text;
  Decimal<9, 2> money;
  Decimal<5, 4> rate;
  Real real = 0;
  Long whole = 0;
  Date date;
  Time time;
  Byte byte = 0;
  Short small = 0;
};

TEST(CellOf, DescribesEveryKind) {
  Vars v;
  struct Case {
    Cell cell;
    Kind kind;
    int width;
    int places;
    size_t bytes;
  };
  // Width and places are filled only where the kind has them and are 0 elsewhere. Text<6> takes 24
  // bytes, four for each of its six characters, while both decimals take 8 whatever their digits.
  const Case cases[] = {
      {cellOf(v.text), Kind::Text, 6, 0, 24},   {cellOf(v.money), Kind::Decimal, 9, 2, 8},
      {cellOf(v.rate), Kind::Decimal, 5, 4, 8}, {cellOf(v.real), Kind::Real, 0, 0, 8},
      {cellOf(v.whole), Kind::Long, 0, 0, 4},   {cellOf(v.date), Kind::Date, 0, 0, 4},
      {cellOf(v.time), Kind::Time, 0, 0, 4},    {cellOf(v.byte), Kind::Byte, 0, 0, 1},
      {cellOf(v.small), Kind::Short, 0, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cell.kind, c.kind) << kindName(c.kind);
    EXPECT_EQ(c.cell.width, c.width) << kindName(c.kind);
    EXPECT_EQ(c.cell.places, c.places) << kindName(c.kind);
    EXPECT_EQ(c.cell.storageBytes(), c.bytes) << kindName(c.kind);
    EXPECT_FALSE(c.cell.readOnly);
  }
}

TEST(CellRead, NumberAndTextOfEveryKind) {
  Vars v;
  // The blanks tell the two readings apart: text() keeps the leading one and drops the trailing
  // one, while number() ignores both.
  v.text = " 12.5 ";
  v.money = n("1234.50");
  v.rate = n("0.0825");
  v.real = 0.1;
  v.whole = -3;
  v.date = Date::fromNumber(81818);
  v.time = Time::fromNumber(4710001);
  v.byte = 255;
  v.small = -7;
  struct Case {
    Cell cell;
    const char* number;
    const char* text;
  };
  const Case cases[] = {
      {cellOf(v.text), "12.5", " 12.5"},      {cellOf(v.money), "1234.5", "1234.5"},
      {cellOf(v.rate), "0.0825", "0.0825"},   {cellOf(v.real), "0.1", "0.1"},
      {cellOf(v.whole), "-3", "-3"},          {cellOf(v.date), "81818", "81818"},
      {cellOf(v.time), "4710001", "4710001"}, {cellOf(v.byte), "255", "255"},
      {cellOf(v.small), "-7", "-7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cell.number().toString(), c.number) << kindName(c.cell.kind);
    EXPECT_EQ(c.cell.text(), c.text) << kindName(c.cell.kind);
  }
  v.text = "abc";
  // Reading a word as a number gives zero without an error. Storing a word in a numeric cell is
  // refused instead, as the setText test shows.
  EXPECT_TRUE(cellOf(v.text).number().isZero());
}

TEST(CellSetNumber, RoundsToTheKindAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* what;
    // A function rather than a finished cell, because the loop makes new Vars for every case and
    // the cell must point into those. The lambdas capture nothing, so they convert to this
    // pointer.
    Cell (*cell)(Vars&);
    Number value;
    const char* stored;  // nullptr: refused
  };
  // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Decimal<9, 2> has seven
  // digits before the point, so 10000000 is refused; Decimal<5, 4> has one, so 10 is refused. For
  // the integer kinds, pairs of values sit on either side of a limit. Text<6> takes "-12.25",
  // which is exactly six characters, but refuses seven digits rather than cutting a number.
  const Case cases[] = {
      {"money", [](Vars& v) { return cellOf(v.money); }, n("5.997"), "6"},
      {"money", [](Vars& v) { return cellOf(v.money); }, n("10000000"), nullptr},
      {"rate", [](Vars& v) { return cellOf(v.rate); }, n("1.23456"), "1.2346"},
      {"rate", [](Vars& v) { return cellOf(v.rate); }, n("10"), nullptr},
      {"long", [](Vars& v) { return cellOf(v.whole); }, n("2.5"), "3"},
      {"long", [](Vars& v) { return cellOf(v.whole); }, n("-2.5"), "-3"},
      {"long", [](Vars& v) { return cellOf(v.whole); }, n("2147483647"), "2147483647"},
      {"long", [](Vars& v) { return cellOf(v.whole); }, n("2147483648"), nullptr},
      {"long", [](Vars& v) { return cellOf(v.whole); }, n("-2147483649"), nullptr},
      {"long", [](Vars& v) { return cellOf(v.whole); },
       Number::fromReal(std::numeric_limits<double>::quiet_NaN()), nullptr},
      {"byte", [](Vars& v) { return cellOf(v.byte); }, n("255"), "255"},
      {"byte", [](Vars& v) { return cellOf(v.byte); }, n("256"), nullptr},
      {"byte", [](Vars& v) { return cellOf(v.byte); }, n("-1"), nullptr},
      {"short", [](Vars& v) { return cellOf(v.small); }, n("-32768"), "-32768"},
      {"short", [](Vars& v) { return cellOf(v.small); }, n("32768"), nullptr},
      {"date", [](Vars& v) { return cellOf(v.date); }, n("81818"), "81818"},
      {"date", [](Vars& v) { return cellOf(v.date); }, n("-1"), nullptr},
      {"date", [](Vars& v) { return cellOf(v.date); }, n("2994627"), nullptr},
      {"time", [](Vars& v) { return cellOf(v.time); }, n("8640000"), "8640000"},
      {"time", [](Vars& v) { return cellOf(v.time); }, n("8640001"), nullptr},
      {"real", [](Vars& v) { return cellOf(v.real); }, n("0.1"), "0.1"},
      {"text", [](Vars& v) { return cellOf(v.text); }, n("-12.25"), "-12.25"},
      {"text", [](Vars& v) { return cellOf(v.text); }, n("1234567"), nullptr},
  };
  for (const Case& c : cases) {
    Vars v;
    Cell cell = c.cell(v);
    // Every kind can hold 1, so it serves as a known starting value: after a refusal the cell must
    // still read "1".
    ASSERT_TRUE(cell.setText("1"));
    std::string why;
    bool ok = cell.setNumber(c.value, &why);
    EXPECT_EQ(ok, c.stored != nullptr) << c.what << " " << c.value.toString() << ": " << why;
    if (c.stored) {
      EXPECT_EQ(cell.text(), c.stored) << c.what;
    } else {
      EXPECT_FALSE(why.empty()) << c.what;
      EXPECT_EQ(cell.text(), "1") << c.what << ": a refused store changed the value";
    }
  }
}

TEST(CellSetNumber, ExplainsTheRefusal) {
  Vars v;
  std::string why;
  EXPECT_FALSE(cellOf(v.money).setNumber(n("12345678.90"), &why));
  // The value is printed without its trailing zero, and the limit follows from nine digits with
  // two after the point.
  EXPECT_EQ(why, "12345678.9 does not fit in 9.2 (largest is 9999999.99)");
  EXPECT_FALSE(cellOf(v.byte).setNumber(n("300"), &why));
  EXPECT_EQ(why, "300 is out of range for a byte (0 to 255)");
}

TEST(CellSetText, TextKindsCutNumericKindsParse) {
  Vars v;
  // Text given to a text cell is cut to its width and still counts as stored, unlike a number that
  // is too long, which setNumber refuses.
  EXPECT_TRUE(cellOf(v.text).setText("ABCDEFGHIJ"));
  EXPECT_EQ(v.text.str(), "ABCDEF");
  EXPECT_TRUE(cellOf(v.money).setText(" 42.125 "));
  // 42.125 lies halfway between two cents and rounds up to 42.13; the blanks around it are
  // ignored.
  EXPECT_EQ(v.money.toString(), "42.13");
  EXPECT_TRUE(cellOf(v.whole).setText("+17"));
  EXPECT_EQ(v.whole, 17);
  // Blank text is a valid zero, not a parse failure. The 17 stored just before shows that the zero
  // was really written.
  EXPECT_TRUE(cellOf(v.whole).setText("   "));
  EXPECT_EQ(v.whole, 0);

  v.whole = 5;
  std::string why;
  EXPECT_FALSE(cellOf(v.whole).setText("abc", &why));
  EXPECT_EQ(why, "\"abc\" is not a number");
  EXPECT_EQ(v.whole, 5);
  // Blanks are allowed around a number but not inside it.
  EXPECT_FALSE(cellOf(v.whole).setText("1 2", &why));
  EXPECT_EQ(v.whole, 5);
}

TEST(CellReadOnly, RefusesEveryStore) {
  const Long fixed = 9;
  // A const variable gives a read-only cell, so the refusal comes from the cell's flag and not
  // from the value offered.
  Cell c = cellOf(fixed);
  EXPECT_TRUE(c.readOnly);
  EXPECT_EQ(c.text(), "9");
  std::string why;
  EXPECT_FALSE(c.setNumber(n("1"), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(c.setText("1"));
  Long other = 3;
  EXPECT_FALSE(c.copyFrom(cellOf(other)));
  // clear() reports nothing here, so the unchanged variable is the only sign that it was refused.
  c.clear();
  EXPECT_EQ(fixed, 9);
}

TEST(CellClear, BlanksTextAndZeroesNumbers) {
  Vars v;
  v.text = "ABC";
  v.money = n("5");
  v.date = Date::fromNumber(100);
  v.real = 2.5;
  for (Cell c : {cellOf(v.text), cellOf(v.money), cellOf(v.date), cellOf(v.real)}) c.clear();
  EXPECT_TRUE(v.text.blank());
  EXPECT_EQ(v.money.raw(), 0);
  EXPECT_TRUE(v.date.empty());
  EXPECT_EQ(v.real, 0.0);
}

TEST(CellCompare, TextAsBlankPaddedTextOtherwiseNumbers) {
  Text<4> a("AB");
  Text<9> b("AB    ");
  Text<4> c("ab");
  Text<4> ten("10");
  Long nine = 9;
  Decimal<9, 2> d1 = n("1.5");
  Decimal<5, 4> d2 = n("1.5");
  Real r = 1.25;
  Real nan = std::numeric_limits<double>::quiet_NaN();
  Date day = Date::fromNumber(10);
  Long ten2 = 10;
  struct Case {
    Cell x;
    Cell y;
    int result;
  };
  // Two texts compare as if padded with blanks, so "AB" equals "AB    ", and case counts, with
  // capitals first. Decimals of different scale compare by value, although 1.5 is held as 150 in
  // one and 15000 in the other. NaN sorts below 1.25 and equals itself, which gives it a fixed
  // place in an order where plain double comparison would give none.
  const Case cases[] = {
      {cellOf(a), cellOf(b), 0},      {cellOf(a), cellOf(c), -1},  {cellOf(c), cellOf(a), 1},
      {cellOf(ten), cellOf(nine), 1},  // text against a number compares as numbers
      {cellOf(d1), cellOf(d2), 0},    {cellOf(r), cellOf(d1), -1}, {cellOf(nine), cellOf(r), 1},
      {cellOf(nan), cellOf(r), -1},   {cellOf(r), cellOf(nan), 1}, {cellOf(nan), cellOf(nan), 0},
      {cellOf(day), cellOf(ten2), 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.x.compare(k.y), k.result) << k.x.text() << " vs " << k.y.text();
}

TEST(CellCopy, ConvertsBetweenKindsWithoutLosingMeaning) {
  Text<10> wide("ABCDEFGH");
  Text<3> narrow;
  EXPECT_TRUE(cellOf(narrow).copyFrom(cellOf(wide)));
  EXPECT_EQ(narrow.str(), "ABC");

  Decimal<9, 2> money = n("2.5");
  Long whole = 0;
  EXPECT_TRUE(cellOf(whole).copyFrom(cellOf(money)));
  // 2.5 is rounded on its way into the Long, by the same rule as setNumber. The 3 stays in whole
  // and is what the refused copy of a word further down must leave alone.
  EXPECT_EQ(whole, 3);

  Text<8> digits("12.345");
  EXPECT_TRUE(cellOf(money).copyFrom(cellOf(digits)));
  EXPECT_EQ(money.toString(), "12.35");

  // A number never turns into a cut-off text, and a word never into a number.
  Long big = 12345;
  Text<3> small("x");
  std::string why;
  // Five digits do not fit three characters. Cutting them would leave "123", a different number,
  // so the copy is refused, whereas the text copy at the top was allowed to cut.
  EXPECT_FALSE(cellOf(small).copyFrom(cellOf(big), &why));
  EXPECT_EQ(small.str(), "x");
  Text<8> word("abc");
  // number() would read "abc" as zero, so this refusal shows that copying does not quietly store
  // that zero.
  EXPECT_FALSE(cellOf(whole).copyFrom(cellOf(word), &why));
  EXPECT_EQ(whole, 3);

  // Same kind and shape: the bytes themselves.
  Decimal<9, 2> other = n("-7.01");
  EXPECT_TRUE(cellOf(money).copyFrom(cellOf(other)));
  // raw() is the value in units of the last decimal place, so -7.01 with two places is -701.
  EXPECT_EQ(money.raw(), -701);
  Real real = 0.1;
  Real copy = 0;
  EXPECT_TRUE(cellOf(copy).copyFrom(cellOf(real)));
  // Exact equality is right here, because copying a Real to a Real involves no rounding or
  // conversion.
  EXPECT_EQ(copy, 0.1);
}

}  // namespace
}  // namespace qv
