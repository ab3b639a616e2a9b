#include "platform/values/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qv {
namespace {

// Every picture that windows, lists and reports of the program use.
const char* const kProgramPictures[] = {
    "s1",         "s4",
    "s5",         "s7",
    "s9",         "s10",
    "s12",        "s15",
    "s20",        "s24",
    "s25",        "s28",
    "s30",        "s32",
    "s40",        "S40",
    "@s1",        "@s4",
    "@s7",        "@s15",
    "@s25",       "@s30",
    "n-6.4",      "n-10.2",
    "n-10.2B",    "n-11.2",
    "n-11.2B",    "n-11.3",
    "n-12.2",     "n-12.2B",
    "n-12.3",     "n-13",
    "n-13.2",     "n-14.2",
    "n-15.2",     "n10.2",
    "n11.2",      "n11.3",
    "n12.3",      "n_6.4",
    "n_8",        "N3",
    "N4",         "n2",
    "n3",         "n5",
    "@n-11.2",    "@n-12.3",
    "@n-6.4",     "@n_8",
    "d1",         "D1",
    "d1B",        "@d1",
    "T3",         "P(###)P",
    "P###-####P", "P(###)###-####P",
    "@P(###)P",   "@P###-####P",
};

// One variable of each kind a picture may show or fill.
enum class Slot { Text, Code, Money, Dec, Rate, Real, Long, Date, Time, Byte, Short };

struct Vars {
  Text<20> text;
  Text<7> code;
  Decimal<9, 2> money;
  Decimal<15, 4> dec;
  Decimal<5, 4> rate;
  Real real = 0;
  Long whole = 0;
  Date date;
  Time time;
  Byte byte = 0;
  Short small = 0;

  Cell cell(Slot s) {
    switch (s) {
      case Slot::Text:
        return cellOf(text);
      case Slot::Code:
        return cellOf(code);
      case Slot::Money:
        return cellOf(money);
      case Slot::Dec:
        return cellOf(dec);
      case Slot::Rate:
        return cellOf(rate);
      case Slot::Real:
        return cellOf(real);
      case Slot::Long:
        return cellOf(whole);
      case Slot::Date:
        return cellOf(date);
      case Slot::Time:
        return cellOf(time);
      case Slot::Byte:
        return cellOf(byte);
      case Slot::Short:
        return cellOf(small);
    }
    return cellOf(whole);
  }
  // A cell of the slot holding `value` (plain text, or a number for numeric kinds).
  Cell holding(Slot s, const std::string& value) {
    Cell c = cell(s);
    std::string why;
    EXPECT_TRUE(c.setText(value, &why)) << value << ": " << why;
    return c;
  }
};

Picture pic(const char* text) {
  std::string error;
  std::optional<Picture> p = Picture::parse(text, &error);
  EXPECT_TRUE(p.has_value()) << text << ": " << error;
  return p.value_or(*Picture::parse("s1"));
}

std::string day(int y, int m, int d) { return std::to_string(Date::fromYmd(y, m, d)->number()); }
std::string tod(int h, int m, int s = 0, int cs = 0) {
  return std::to_string(Time::fromHms(h, m, s, cs)->number());
}

const Date kToday = *Date::fromYmd(2025, 6, 15);

TEST(PictureParse, KnowsEveryPictureTheProgramUses) {
  for (const char* text : kProgramPictures) {
    std::string error;
    std::optional<Picture> p = Picture::parse(text, &error);
    ASSERT_TRUE(p.has_value()) << text << ": " << error;
  }
  struct Case {
    const char* text;
    Picture::Type type;
    int width;
    int places;
    bool sign, zero, blank;
  };
  const Case cases[] = {
      {"s30", Picture::Type::Text, 30, 0, false, false, false},
      {"S40", Picture::Type::Text, 40, 0, false, false, false},
      {"@s7", Picture::Type::Text, 7, 0, false, false, false},
      {"n-11.2", Picture::Type::Number, 11, 2, true, false, false},
      {"n-10.2B", Picture::Type::Number, 10, 2, true, false, true},
      {"n_8", Picture::Type::Number, 8, 0, false, true, false},
      {"n_6.4", Picture::Type::Number, 6, 4, false, true, false},
      {"n10.2", Picture::Type::Number, 10, 2, false, false, false},
      {"n-13", Picture::Type::Number, 13, 0, true, false, false},
      {"N3", Picture::Type::Number, 3, 0, false, false, false},
      {"d1", Picture::Type::Date, 8, 0, false, false, false},
      {"D1", Picture::Type::Date, 8, 0, false, false, false},
      {"d1B", Picture::Type::Date, 8, 0, false, false, true},
      {"T3", Picture::Type::Time, 7, 0, false, false, false},
      {"P(###)P", Picture::Type::Pattern, 5, 0, false, false, false},
      {"P###-####P", Picture::Type::Pattern, 8, 0, false, false, false},
      {"P(###)###-####P", Picture::Type::Pattern, 13, 0, false, false, false},
  };
  for (const Case& c : cases) {
    Picture p = pic(c.text);
    EXPECT_EQ(p.type(), c.type) << c.text;
    EXPECT_EQ(p.width(), c.width) << c.text;
    EXPECT_EQ(p.places(), c.places) << c.text;
    EXPECT_EQ(p.allowsNegative(), c.sign) << c.text;
    EXPECT_EQ(p.zeroPadded(), c.zero) << c.text;
    EXPECT_EQ(p.blankWhenZero(), c.blank) << c.text;
  }
  EXPECT_EQ(pic("@P(###)P").pattern(), "(###)");
  EXPECT_EQ(pic("@n-11.2").source(), "n-11.2");
}

TEST(PictureParse, RefusesUnknownPicturesWithAReason) {
  const char* bad[] = {"",
                       "@",
                       "x5",
                       "s",
                       "s0",
                       "s-3",
                       "s10000",
                       "s5x",
                       "n",
                       "n-",
                       "n5.",
                       "n3.2",
                       "n--5",
                       "n__5",
                       "n65",
                       "n5x",
                       "n5.31",
                       "n5.2BB",
                       "d",
                       "d2",
                       "d1C",
                       "T",
                       "T4",
                       "T33",
                       "P",
                       "PP",
                       "P()P",
                       "P###",
                       "P###################P",
                       "P#\t#P",
                       "s\x7f"};
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(Picture::parse(text, &error).has_value()) << text;
    EXPECT_NE(error.find("is not a picture"), std::string::npos) << text << ": " << error;
  }
  EXPECT_FALSE(Picture::parse(std::string("P#") + '\0' + "#P").has_value());
}

struct FormatCase {
  const char* picture;
  Slot slot;
  std::string value;
  std::string shown;
};

void checkFormats(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    Vars v;
    Cell cell = v.holding(c.slot, c.value);
    EXPECT_EQ(pic(c.picture).format(cell), c.shown) << c.picture << " of " << c.value;
  }
}

TEST(PictureFormat, Numbers) {
  checkFormats({
      {"n-11.2", Slot::Dec, "1234.5", "    1234.50"},
      {"n-11.2", Slot::Dec, "-1234.5", "   -1234.50"},
      {"n-11.2", Slot::Dec, "0", "       0.00"},
      {"n-11.2", Slot::Dec, "0.005", "       0.01"},
      {"n-11.2", Slot::Dec, "-0.005", "      -0.01"},
      {"n-11.2", Slot::Dec, "-0.004", "       0.00"},
      {"n-11.2", Slot::Money, "9999999.99", " 9999999.99"},
      {"n-11.2", Slot::Money, "-9999999.99", "-9999999.99"},
      {"n-11.2", Slot::Dec, "99999999.99", "99999999.99"},
      {"n-11.2", Slot::Dec, "100000000", "###########"},
      {"n-11.2", Slot::Dec, "-99999999.99", "###########"},
      {"@n-11.2", Slot::Long, "-42", "     -42.00"},
      {"n-11.2", Slot::Real, "0.125", "       0.13"},
      {"n-11.2", Slot::Text, " 12.5 ", "      12.50"},
      {"n-11.2", Slot::Text, "", "       0.00"},
      {"n-11.2", Slot::Text, "abc", "###########"},
      {"n-10.2", Slot::Money, "-999999.99", "-999999.99"},
      {"n-10.2", Slot::Money, "-9999999.99", "##########"},
      {"n10.2", Slot::Money, "19.95", "     19.95"},
      {"n10.2", Slot::Money, "-1", "##########"},
      {"n11.2", Slot::Money, "0.5", "       0.50"},
      {"n-10.2B", Slot::Dec, "0", "          "},
      {"n-10.2B", Slot::Dec, "0.004", "          "},
      {"n-10.2B", Slot::Dec, "0.005", "      0.01"},
      {"n-11.2B", Slot::Money, "-3", "      -3.00"},
      {"n-12.2B", Slot::Money, "0", "            "},
      {"n_8", Slot::Long, "42", "00000042"},
      {"n_8", Slot::Long, "0", "00000000"},
      {"n_8", Slot::Long, "99999999", "99999999"},
      {"n_8", Slot::Long, "123456789", "########"},
      {"n_8", Slot::Long, "-42", "########"},
      {"n_6.4", Slot::Rate, "1.5", "1.5000"},
      {"n_6.4", Slot::Rate, "0.0825", "0.0825"},
      {"n_6.4", Slot::Text, "9.99995", "######"},
      {"n-12.3", Slot::Dec, "-0.5", "      -0.500"},
      {"n-12.3", Slot::Dec, "1234.5678", "    1234.568"},
      {"n11.3", Slot::Dec, "1.0005", "      1.001"},
      {"n12.3", Slot::Dec, "3", "       3.000"},
      {"n-13", Slot::Long, "2147483647", "   2147483647"},
      {"n-13", Slot::Long, "-2147483648", "  -2147483648"},
      {"n-13.2", Slot::Money, "-0.01", "        -0.01"},
      {"n-14.2", Slot::Money, "1", "          1.00"},
      {"n-15.2", Slot::Money, "1", "           1.00"},
      {"N3", Slot::Long, "50", " 50"},
      {"N3", Slot::Long, "100", "100"},
      {"N3", Slot::Long, "1000", "###"},
      {"N4", Slot::Long, "7", "   7"},
      {"n2", Slot::Long, "99", "99"},
      {"n2", Slot::Long, "100", "##"},
      {"n3", Slot::Byte, "255", "255"},
      {"n5", Slot::Short, "-7", "#####"},
      {"n5", Slot::Date, "81818", "81818"},
      {"n-6.4", Slot::Rate, "0.0825", "0.0825"},
      {"n-6.4", Slot::Rate, "-0.1234", "-.1234"},
      {"n-6.4", Slot::Rate, "-0.5", "-.5000"},
      {"n-6.4", Slot::Rate, "-1.1234", "######"},
  });
}

// Whole numbers and decimals are shown without going through a Number, a text holding a number
// the general way: the same value must show alike either way, under every number picture.
TEST(PictureFormat, WholeNumbersAndDecimalsShowAsTheSameValueWrittenAsText) {
  struct Value {
    Slot slot;
    const char* value;
  };
  const Value values[] = {
      {Slot::Money, "0"},
      {Slot::Money, "0.01"},
      {Slot::Money, "-0.01"},
      {Slot::Money, "0.05"},
      {Slot::Money, "-0.05"},
      {Slot::Money, "0.15"},
      {Slot::Money, "-2.25"},
      {Slot::Money, "1234567.89"},
      {Slot::Money, "-9999999.99"},
      {Slot::Dec, "0.0049"},
      {Slot::Dec, "0.005"},
      {Slot::Dec, "-0.005"},
      {Slot::Dec, "-0.0049"},
      {Slot::Dec, "-0.0001"},
      {Slot::Dec, "0.9995"},
      {Slot::Dec, "-0.9995"},
      {Slot::Dec, "1234.5678"},
      {Slot::Dec, "-1234.5678"},
      {Slot::Dec, "99999999999.9999"},
      {Slot::Rate, "0"},
      {Slot::Rate, "0.0825"},
      {Slot::Rate, "-0.1234"},
      {Slot::Rate, "-0.5"},
      {Slot::Rate, "0.0005"},
      {Slot::Rate, "9.9999"},
      {Slot::Rate, "-9.9999"},
      {Slot::Long, "0"},
      {Slot::Long, "1"},
      {Slot::Long, "-1"},
      {Slot::Long, "99"},
      {Slot::Long, "100"},
      {Slot::Long, "99999999"},
      {Slot::Long, "123456789"},
      {Slot::Long, "2147483647"},
      {Slot::Long, "-2147483648"},
      {Slot::Short, "-7"},
      {Slot::Short, "32767"},
      {Slot::Short, "-32768"},
      {Slot::Byte, "0"},
      {Slot::Byte, "255"},
      {Slot::Date, "81818"},
  };
  std::vector<const char*> pictures = {"n-4.2", "n2.0", "n_-10.3B", "n-24.18", "n-40.30", "n1"};
  for (const char* text : kProgramPictures) {
    if (pic(text).type() == Picture::Type::Number) pictures.push_back(text);
  }
  for (const char* text : pictures) {
    Picture p = pic(text);
    for (const Value& value : values) {
      Vars v;
      Cell number = v.holding(value.slot, value.value);
      Cell written = v.holding(Slot::Text, number.text());
      EXPECT_EQ(p.format(number), p.format(written)) << text << " of " << value.value;
    }
  }
}

// Formatting into a buffer that held anything before gives the same text as a fresh one.
TEST(PictureFormat, IntoABufferWhateverItHeld) {
  const std::pair<Slot, std::string> values[] = {
      {Slot::Text, "Springfield, KY 40069"},
      {Slot::Text, ""},
      {Slot::Code, "C-1"},
      {Slot::Rate, "-0.1234"},
      {Slot::Money, "0"},
      {Slot::Real, "0.125"},
      {Slot::Long, "5551234"},
      {Slot::Date, day(2025, 3, 14)},
      {Slot::Time, tod(13, 5)},
  };
  for (const char* text : kProgramPictures) {
    Picture p = pic(text);
    for (const auto& [slot, value] : values) {
      Vars v;
      Cell cell = v.holding(slot, value);
      for (std::string out : {std::string(), std::string(200, 'x')}) {
        p.format(cell, out);
        EXPECT_EQ(out, p.format(cell)) << text << " of " << value;
      }
    }
  }
}

TEST(PictureFormat, NumbersThatAreNotFiniteShowHashes) {
  Real r = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(pic("n-11.2").format(cellOf(r)), "###########");
  r = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(pic("n-11.2B").format(cellOf(r)), "###########");
  EXPECT_EQ(pic("d1").format(cellOf(r)), "########");
  EXPECT_EQ(pic("T3").format(cellOf(r)), "#######");
  EXPECT_EQ(pic("P(###)P").format(cellOf(r)), "#####");
  r = 1e300;
  EXPECT_EQ(pic("n-11.2").format(cellOf(r)), "###########");
}

TEST(PictureFormat, Texts) {
  checkFormats({
      {"s7", Slot::Text, "ABCDEFGHIJ", "ABCDEFG"},
      {"s30", Slot::Text, "Smith", "Smith"},
      {"S40", Slot::Text, "  indented", "  indented"},
      {"@s7", Slot::Text, "AB  CD", "AB  CD"},
      {"s3", Slot::Text, "AB  CD", "AB"},
      {"s3", Slot::Text, "äöüß", "äöü"},
      {"s1", Slot::Text, "", ""},
      {"s4", Slot::Long, "123", "123"},
      {"s5", Slot::Money, "1.5", "1.5"},
      // A number is never cut into a different number.
      {"s4", Slot::Long, "12345", "####"},
      {"s4", Slot::Money, "-1.25", "####"},
  });
}

TEST(PictureFormat, DatesAndTimes) {
  checkFormats({
      {"d1", Slot::Date, day(2024, 12, 31), "12/31/24"},
      {"d1", Slot::Date, day(1999, 1, 5), "01/05/99"},
      {"d1", Slot::Date, day(1801, 1, 1), "01/01/01"},
      {"D1", Slot::Date, day(2000, 2, 29), "02/29/00"},
      {"@d1", Slot::Date, day(9999, 12, 31), "12/31/99"},
      {"d1", Slot::Date, "0", "  /  /  "},
      {"d1B", Slot::Date, "0", "        "},
      {"d1B", Slot::Date, day(2024, 7, 4), "07/04/24"},
      {"d1", Slot::Long, "-5", "########"},
      {"d1", Slot::Long, "2994627", "########"},
      // A date kept as its number in a text field (the run date of the reports).
      {"d1", Slot::Text, day(2024, 12, 31), "12/31/24"},
      {"d1", Slot::Text, "", "  /  /  "},
      {"d1", Slot::Text, "soon", "########"},
      {"T3", Slot::Time, tod(13, 5), " 1:05PM"},
      {"T3", Slot::Time, tod(0, 0), "12:00AM"},
      {"T3", Slot::Time, tod(0, 59, 59, 99), "12:59AM"},
      {"T3", Slot::Time, tod(12, 30), "12:30PM"},
      {"T3", Slot::Time, tod(23, 59, 59, 99), "11:59PM"},
      {"T3", Slot::Time, tod(9, 7), " 9:07AM"},
      {"T3", Slot::Time, "0", "       "},
      {"T3", Slot::Long, "8640001", "#######"},
      {"T3", Slot::Long, "-1", "#######"},
  });
}

TEST(PictureFormat, Patterns) {
  checkFormats({
      {"P(###)P", Slot::Long, "555", "(555)"},
      {"P(###)P", Slot::Long, "5", "(005)"},
      {"P(###)P", Slot::Long, "0", "     "},
      {"P(###)P", Slot::Long, "1234", "#####"},
      {"P(###)P", Slot::Long, "-5", "#####"},
      {"P###-####P", Slot::Long, "5551234", "555-1234"},
      {"P###-####P", Slot::Long, "1234", "000-1234"},
      {"P###-####P", Slot::Money, "5551234.5", "555-1235"},
      {"P(###)###-####P", Slot::Text, "(555)123-4567", "(555)123-4567"},
      {"P(###)###-####P", Slot::Text, "5551234567", "(555)123-4567"},
      {"P(###)###-####P", Slot::Text, "555 123 4567", "(555)123-4567"},
      {"P(###)###-####P", Slot::Text, "555-1234", "(000)555-1234"},
      {"P(###)###-####P", Slot::Text, "555123456789", "#############"},
      {"P(###)###-####P", Slot::Text, "call me", "call me      "},
      {"P(###)###-####P", Slot::Text, "ask for Jo at ext. 12", "ask for Jo at"},
      {"P(###)###-####P", Slot::Text, "", "             "},
  });
}

struct DeformatCase {
  const char* picture;
  Slot slot;
  std::string input;
  const char* stored;  // the cell's text afterwards; nullptr when refused
  const char* reason;  // a part of the refusal, or of nothing
};

void checkDeformats(const std::vector<DeformatCase>& cases) {
  for (const DeformatCase& c : cases) {
    Vars v;
    Cell cell = v.cell(c.slot);
    const std::string before = c.slot == Slot::Text || c.slot == Slot::Code ? "old" : "7";
    ASSERT_TRUE(cell.setText(before));
    std::string why;
    bool ok = pic(c.picture).deformat(c.input, cell, &why, kToday);
    std::string label = std::string(c.picture) + " <- \"" + c.input + "\"";
    if (c.stored) {
      EXPECT_TRUE(ok) << label << ": " << why;
      EXPECT_EQ(cell.text(), c.stored) << label;
    } else {
      EXPECT_FALSE(ok) << label << " stored " << cell.text();
      EXPECT_EQ(cell.text(), before) << label << ": a refused text changed the value";
      EXPECT_NE(why.find(c.reason), std::string::npos) << label << ": " << why;
    }
  }
}

TEST(PictureDeformat, Numbers) {
  checkDeformats({
      {"n-11.2", Slot::Money, " 1234.5 ", "1234.5", ""},
      {"n-11.2", Slot::Money, "+7", "7", ""},
      {"n-11.2", Slot::Money, "-3.25", "-3.25", ""},
      {"n-11.2", Slot::Money, "- 3.25", "-3.25", ""},
      {"n-11.2", Slot::Money, ".5", "0.5", ""},
      {"n-11.2", Slot::Money, "1.005", "1.01", ""},
      {"n-11.2", Slot::Money, "-1.005", "-1.01", ""},
      {"n-11.2", Slot::Money, "\t12\t", "12", ""},
      {"n-11.2", Slot::Money, "", "0", ""},
      {"n-11.2", Slot::Money, "   ", "0", ""},
      {"n-11.2", Slot::Money, "12a", nullptr, "\"12a\" is not a number"},
      {"n-11.2", Slot::Money, "1,234.50", nullptr, "without commas"},
      {"n-11.2", Slot::Money, "1.2.3", nullptr, "is not a number"},
      {"n-11.2", Slot::Money, "--5", nullptr, "is not a number"},
      {"n-11.2", Slot::Money, "+-5", nullptr, "is not a number"},
      {"n-11.2", Slot::Money, "1e5", nullptr, "is not a number"},
      {"n-11.2", Slot::Money, "-", nullptr, "is not a number"},
      {"n-11.2", Slot::Money, "five", nullptr, "is not a number"},
      {"n-11.2", Slot::Money, "123456789", nullptr,
       "\"123456789\" is too large for this field (largest is 99999999.99)"},
      {"n-11.2", Slot::Money, "-12345678", nullptr,
       "\"-12345678\" is too small for this field (smallest is -9999999.99)"},
      // The picture shows it, but the field cannot hold it.
      {"n-11.2", Slot::Money, "99999999.99", nullptr, "does not fit in 9.2"},
      {"n10.2", Slot::Money, "-5", nullptr, "this field does not take negative numbers"},
      {"n10.2", Slot::Money, "-0", "0", ""},
      {"n_8", Slot::Long, "00000042", "42", ""},
      {"n_8", Slot::Long, "4.5", "5", ""},
      {"n_8", Slot::Long, "123456789", nullptr, "largest is 99999999)"},
      // Rounded once, to the places the field keeps: not 1.235 and then 1.24.
      {"n-12.3", Slot::Money, "1.2349", "1.23", ""},
      {"n-12.3", Slot::Money, "1.2351", "1.24", ""},
      {"n-12.3", Slot::Dec, "1.23456", "1.235", ""},
      {"n-12.3", Slot::Long, "2.4999", "2", ""},
      {"n-13", Slot::Long, "2147483648", nullptr, "out of range"},
      {"n-13", Slot::Long, "-2147483648", "-2147483648", ""},
      {"n_6.4", Slot::Rate, "1.23456", "1.2346", ""},
      {"n_6.4", Slot::Rate, "10", nullptr, "largest is 9.9999"},
      {"n5", Slot::Long, "+12", "12", ""},
      {"N3", Slot::Long, "100", "100", ""},
      {"n2", Slot::Byte, "99", "99", ""},
      {"n3", Slot::Byte, "300", nullptr, "out of range for a byte"},
      {"n-6.4", Slot::Rate, "-.1234", "-0.1234", ""},
      {"n-6.4", Slot::Rate, "-0.12345", "-0.1235", ""},
      {"n-6.4", Slot::Rate, "-1", nullptr, "too small for this field (smallest is -.9999)"},
      {"n-11.2", Slot::Text, "12.345", "12.35", ""},
      {"n-11.2", Slot::Real, "0.1", "0.1", ""},
  });
}

TEST(PictureDeformat, Dates) {
  checkDeformats({
      {"d1", Slot::Date, "12/31/24", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Date, "1/5/99", day(1999, 1, 5).c_str(), ""},
      {"d1", Slot::Date, "12-31-2024", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Date, "12.31.24", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Date, " 12 / 31 / 24 ", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Date, "123124", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Date, "12312024", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Date, "12/31", day(2025, 12, 31).c_str(), ""},
      {"d1", Slot::Date, "2/29/24", day(2024, 2, 29).c_str(), ""},
      {"d1", Slot::Date, "1/1/1801", day(1801, 1, 1).c_str(), ""},
      // Two-digit years: the nearest, 50 years back to 49 ahead of 2025.
      {"d1", Slot::Date, "1/1/75", day(1975, 1, 1).c_str(), ""},
      {"d1", Slot::Date, "12/31/74", day(2074, 12, 31).c_str(), ""},
      {"d1", Slot::Date, "1/1/00", day(2000, 1, 1).c_str(), ""},
      {"D1", Slot::Date, "7/4/76", day(1976, 7, 4).c_str(), ""},
      {"d1", Slot::Date, "  /  /  ", "0", ""},
      {"d1", Slot::Date, "", "0", ""},
      {"d1B", Slot::Date, "        ", "0", ""},
      {"d1", Slot::Date, "2/29/23", nullptr,
       "\"2/29/23\" is not a date: February 2023 has 28 days"},
      {"d1", Slot::Date, "4/31/24", nullptr, "April 2024 has 30 days"},
      {"d1", Slot::Date, "13/01/24", nullptr, "there is no month 13"},
      {"d1", Slot::Date, "0/01/24", nullptr, "there is no month 0"},
      {"d1", Slot::Date, "1/0/24", nullptr, "January 2024 has 31 days"},
      {"d1", Slot::Date, "12/31/1800", nullptr, "the year must be from 1801 to 9999"},
      {"d1", Slot::Date, "abc", nullptr, "\"abc\" is not a date"},
      {"d1", Slot::Date, "1/2/3/4", nullptr, "is not a date"},
      {"d1", Slot::Date, "12/31/024", nullptr, "is not a date"},
      {"d1", Slot::Date, "12//24", nullptr, "is not a date"},
      {"d1", Slot::Date, "12/31/", nullptr, "is not a date"},
      {"d1", Slot::Date, "1234", nullptr, "is not a date"},
      {"d1", Slot::Date, "123/1/24", nullptr, "is not a date"},
      {"d1", Slot::Date, "12/31/24x", nullptr, "is not a date"},
      {"d1", Slot::Date, "-12/31/24", nullptr, "is not a date"},
      // A date kept as its number in a text field, or in a number.
      {"d1", Slot::Text, "12/31/24", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Long, "12/31/24", day(2024, 12, 31).c_str(), ""},
      {"d1", Slot::Byte, "12/31/24", nullptr, "out of range"},
  });
}

TEST(PictureDeformat, TwoDigitYearsSlideWithToday) {
  Date d;
  Picture p = pic("d1");
  ASSERT_TRUE(p.deformat("1/1/30", cellOf(d), nullptr, *Date::fromYmd(2080, 1, 1)));
  EXPECT_EQ(d.ymd(), std::chrono::year{2030} / 1 / 1);
  ASSERT_TRUE(p.deformat("1/1/29", cellOf(d), nullptr, *Date::fromYmd(2080, 1, 1)));
  EXPECT_EQ(d.ymd(), std::chrono::year{2129} / 1 / 1);
  ASSERT_TRUE(p.deformat("1/1/50", cellOf(d), nullptr, *Date::fromYmd(1900, 6, 1)));
  EXPECT_EQ(d.ymd(), std::chrono::year{1850} / 1 / 1);
  // Without a day given, the window is around the real today.
  ASSERT_TRUE(p.deformat(
      "1/1/" + std::to_string(static_cast<int>(Date::today().ymd().year()) % 100), cellOf(d)));
  EXPECT_EQ(d.ymd().year(), Date::today().ymd().year());
}

TEST(PictureDeformat, Times) {
  checkDeformats({
      {"T3", Slot::Time, "1:05PM", tod(13, 5).c_str(), ""},
      {"T3", Slot::Time, "1:05 pm", tod(13, 5).c_str(), ""},
      {"T3", Slot::Time, " 1:05P ", tod(13, 5).c_str(), ""},
      {"T3", Slot::Time, "13:05", tod(13, 5).c_str(), ""},
      {"T3", Slot::Time, "12:00AM", tod(0, 0).c_str(), ""},
      {"T3", Slot::Time, "12:00PM", tod(12, 0).c_str(), ""},
      {"T3", Slot::Time, "12PM", tod(12, 0).c_str(), ""},
      {"T3", Slot::Time, "9", tod(9, 0).c_str(), ""},
      {"T3", Slot::Time, "0:00", tod(0, 0).c_str(), ""},
      {"T3", Slot::Time, "9:07:30AM", tod(9, 7, 30).c_str(), ""},
      {"T3", Slot::Time, "", "0", ""},
      {"T3", Slot::Time, "25:00", nullptr, "\"25:00\" is not a time: the hour is 0 to 23"},
      {"T3", Slot::Time, "13:05PM", nullptr, "with AM or PM the hour is 1 to 12"},
      {"T3", Slot::Time, "0:30AM", nullptr, "with AM or PM the hour is 1 to 12"},
      {"T3", Slot::Time, "1:5PM", nullptr, "is not a time"},
      {"T3", Slot::Time, "1:60", nullptr, "minutes and seconds are 00 to 59"},
      {"T3", Slot::Time, "noon", nullptr, "\"noon\" is not a time"},
      {"T3", Slot::Time, "1:05XM", nullptr, "is not a time"},
      {"T3", Slot::Time, "1:05PMX", nullptr, "is not a time"},
      {"T3", Slot::Time, "1:05:", nullptr, "is not a time"},
  });
}

TEST(PictureDeformat, PatternsTakeDigitsWithOrWithoutTheirCharacters) {
  checkDeformats({
      {"P(###)P", Slot::Long, "(555)", "555", ""},
      {"P(###)P", Slot::Long, "555", "555", ""},
      {"P(###)P", Slot::Long, " 55 ", "55", ""},
      {"P(###)P", Slot::Long, "", "0", ""},
      {"P(###)P", Slot::Long, "()", "0", ""},
      {"P(###)P", Slot::Long, "(5551)", nullptr, "has too many digits: the form is (###)"},
      {"P(###)P", Slot::Long, "55A", nullptr, "type only digits"},
      {"P(###)P", Slot::Long, "555-", nullptr, "type only digits"},
      {"P###-####P", Slot::Long, "555-1234", "5551234", ""},
      {"P###-####P", Slot::Long, "5551234", "5551234", ""},
      {"P###-####P", Slot::Long, "555 1234", "5551234", ""},
      {"P###-####P", Slot::Long, "555-12##", nullptr, "type only digits"},  // "#" is no separator
      {"P(###)P", Slot::Long, "(#5#)", nullptr, "type only digits"},
      {"P(###)###-####P", Slot::Text, "5551234567", "(555)123-4567", ""},
      {"P(###)###-####P", Slot::Text, "(555) 123-4567", "(555)123-4567", ""},
      {"P(###)###-####P", Slot::Text, "555-1234", "(000)555-1234", ""},
      {"P(###)###-####P", Slot::Text, "", "", ""},
      {"P(###)###-####P", Slot::Long, "5551234567", nullptr, "out of range"},
      {"P(###)###-####P", Slot::Code, "5551234567", nullptr, "does not fit in 7 characters"},
  });
}

TEST(PictureDeformat, PatternCharactersThatAreDigitsAreReadByPosition) {
  checkDeformats({
      {"P1-###P", Slot::Long, "1-555", "555", ""},
      {"P1-###P", Slot::Long, "555", "555", ""},
      {"P1-###P", Slot::Text, "1-042", "1-042", ""},
      {"P1-###P", Slot::Text, "42", "1-042", ""},
  });
  Text<10> t("1-042");
  EXPECT_EQ(pic("P1-###P").format(cellOf(t)), "1-042");
}

TEST(PictureDeformat, TextsAreTakenAsTyped) {
  checkDeformats({
      {"s7", Slot::Text, "ABCDEFGHIJ", "ABCDEFG", ""},
      {"s5", Slot::Text, "  ab  ", "  ab", ""},
      {"s30", Slot::Code, "ABCDEFGHIJ", "ABCDEFG", ""},
      {"s3", Slot::Text, "äöüß", "äöü", ""},
      {"s1", Slot::Text, "", "", ""},
      {"s4", Slot::Long, " 12 ", "12", ""},
      {"s4", Slot::Long, "ab", nullptr, "\"ab\" is not a number"},
  });
}

TEST(PictureNone, ShowsAndTakesPlainText) {
  Picture none;
  Decimal<9, 2> money = Number::parse("1234.5").value();
  Text<40> name("A very long company name, not cut");
  EXPECT_EQ(none.format(cellOf(money)), "1234.5");
  EXPECT_EQ(none.format(cellOf(name)), "A very long company name, not cut");
  ASSERT_TRUE(none.deformat(" 17.255 ", cellOf(money)));
  EXPECT_EQ(money.toString(), "17.26");
  EXPECT_FALSE(none.deformat("abc", cellOf(money)));
}

TEST(PictureDeformat, ReadOnlyTargetsAreRefused) {
  const Long fixed = 5;
  std::string why;
  EXPECT_FALSE(pic("n-13").deformat("6", cellOf(fixed), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(fixed, 5);
}

// A value shown through a picture and typed back in unchanged comes back as the value the
// picture shows.
TEST(PictureRoundTrip, NumbersComeBackAsShown) {
  const char* values[] = {"0",      "1",           "-1",         "0.5",   "-0.5",   "12.34",
                          "-12.34", "1234.5678",   "99",         "7",     "0.0001", "-0.0049",
                          "9.9999", "99999999.99", "123456.785", "-0.005"};
  for (const char* text : kProgramPictures) {
    Picture p = pic(text);
    if (p.type() != Picture::Type::Number) continue;
    for (const char* value : values) {
      Vars v;
      Cell source = v.holding(Slot::Dec, value);
      std::string shown = p.format(source);
      ASSERT_EQ(static_cast<int>(shown.size()), p.width()) << text << " " << value;
      if (shown == std::string(shown.size(), '#')) continue;
      Decimal<15, 4> back = Number::fromLong(-987654);
      std::string why;
      ASSERT_TRUE(p.deformat(shown, cellOf(back), &why)) << text << " " << shown << ": " << why;
      Decimal<15, 4> expected = Number::parse(value)->rounded(p.places()).value();
      EXPECT_EQ(back.raw(), expected.raw()) << text << " of " << value << " shown as " << shown;
    }
  }
}

TEST(PictureRoundTrip, EveryDayInTheTwoDigitYearWindow) {
  for (const char* text : {"d1", "D1", "d1B", "@d1"}) {
    Picture p = pic(text);
    int32_t first = Date::fromYmd(1975, 1, 1)->number();
    int32_t last = Date::fromYmd(2074, 12, 31)->number();
    for (int32_t n = first; n <= last; ++n) {
      Date d = Date::fromNumber(n);
      std::string shown = p.format(cellOf(d));
      Date back = Date::fromNumber(-1);
      ASSERT_TRUE(p.deformat(shown, cellOf(back), nullptr, kToday)) << text << " " << shown;
      ASSERT_EQ(back.number(), n) << text << " " << shown;
    }
    Date none;
    Date back = Date::fromNumber(5);
    ASSERT_TRUE(p.deformat(p.format(cellOf(none)), cellOf(back), nullptr, kToday));
    EXPECT_TRUE(back.empty()) << text;
  }
}

TEST(PictureRoundTrip, EveryMinuteOfTheDay) {
  Picture p = pic("T3");
  for (int minute = 0; minute < 24 * 60; ++minute) {
    Time t = *Time::fromHms(minute / 60, minute % 60);
    std::string shown = p.format(cellOf(t));
    ASSERT_EQ(shown.size(), 7u) << shown;
    Time back = Time::fromNumber(-1);
    ASSERT_TRUE(p.deformat(shown, cellOf(back))) << shown;
    ASSERT_EQ(back.number(), t.number()) << shown;
  }
  Time none;
  Time back = Time::fromNumber(3);
  ASSERT_TRUE(p.deformat(p.format(cellOf(none)), cellOf(back)));
  EXPECT_TRUE(back.empty());
}

TEST(PictureRoundTrip, PatternsForNumbersAndTexts) {
  struct Case {
    const char* picture;
    std::vector<Long> numbers;
  };
  const Case cases[] = {
      {"P(###)P", {0, 1, 12, 555, 999}},
      {"P###-####P", {0, 1, 5551234, 9999999}},
      {"P(###)###-####P", {0, 1, 5551234, 2147483647}},
  };
  for (const Case& c : cases) {
    Picture p = pic(c.picture);
    for (Long value : c.numbers) {
      std::string shown = p.format(cellOf(value));
      Long back = -1;
      ASSERT_TRUE(p.deformat(shown, cellOf(back))) << c.picture << " " << shown;
      EXPECT_EQ(back, value) << c.picture << " " << shown;
    }
  }
  Picture phone = pic("P(###)###-####P");
  for (const char* typed : {"5551234567", "(555)123-4567", "0001234567"}) {
    Text<13> stored;
    ASSERT_TRUE(phone.deformat(typed, cellOf(stored)));
    std::string shown = phone.format(cellOf(stored));
    EXPECT_EQ(shown, stored.str());
    Text<13> again;
    ASSERT_TRUE(phone.deformat(shown, cellOf(again)));
    EXPECT_EQ(again, stored) << typed;
  }
}

TEST(PictureRoundTrip, TextsComeBackCut) {
  for (const char* text : kProgramPictures) {
    Picture p = pic(text);
    if (p.type() != Picture::Type::Text) continue;
    for (const char* value : {"", "Y", "Smith & Sons", "  indented", "äöüß日本語テキスト",
                              "A very long company name that goes on and on"}) {
      Text<40> source(value);
      std::string shown = p.format(cellOf(source));
      Text<40> back("old");
      ASSERT_TRUE(p.deformat(shown, cellOf(back)));
      EXPECT_EQ(back.str(), shown) << text;
      EXPECT_EQ(p.format(cellOf(back)), shown) << text;
      EXPECT_LE(text::charCount(shown), p.width()) << text;
    }
  }
}

// The pictures of the program, each on the kind of field it is used with: its empty value
// and a typical one show and read back.
TEST(PictureRoundTrip, EveryProgramPictureFormatsAndDeformatsItsOwnOutput) {
  for (const char* text : kProgramPictures) {
    Picture p = pic(text);
    Slot slot = Slot::Text;
    std::string typical = "A";
    switch (p.type()) {
      case Picture::Type::Text:
        break;
      case Picture::Type::Number:
        slot = Slot::Dec, typical = "1";
        break;
      case Picture::Type::Date:
        slot = Slot::Date, typical = day(2025, 3, 14);
        break;
      case Picture::Type::Time:
        slot = Slot::Time, typical = tod(13, 5);
        break;
      case Picture::Type::Pattern:
        slot = Slot::Long, typical = "1";
        break;
    }
    for (const std::string& value : {std::string(), typical}) {
      Vars v;
      Cell source = v.cell(slot);
      ASSERT_TRUE(source.setText(value));
      std::string shown = p.format(source);
      Vars w;
      Cell target = w.cell(slot);
      std::string why;
      ASSERT_TRUE(p.deformat(shown, target, &why, kToday))
          << text << " \"" << shown << "\": " << why;
      EXPECT_EQ(target.compare(source), 0) << text << " \"" << shown << "\"";
    }
  }
}

}  // namespace
}  // namespace qv
