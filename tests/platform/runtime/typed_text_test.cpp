// What a user types reaches the bound variable as valid UTF-8 without control or direction
// override characters, and a list never shows such characters from a value put on file by
// another program.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "platform/values/cell.h"

using namespace qv;
using namespace qv::rt;
using namespace std::string_literals;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct TypedCase {
  const char* name;
  std::string typed;
  std::string kept;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TypedCase. It prints the case name in place of raw bytes that may hold control characters.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

// Controls are dropped and a tab becomes a blank. A sequence that starts well but breaks off gives
// one replacement for all its bytes, as E2 82 before "x" does; bytes that can never form a
// character give one each, so ED A0 80 gives three. Literals such as "A\x01" "B" are split because
// B would otherwise be read as a further hex digit, and the Nul case needs the s suffix to keep
// what follows the zero byte.
const TypedCase kTypedCases[] = {
    {"Escape", "AB\x1b[31mC", "AB[31mC"},
    {"CarriageReturn", "Smith\rJones", "SmithJones"},
    {"LineFeed", "Smith\nJones", "SmithJones"},
    {"StartOfHeading",
     "A\x01"
     "B",
     "AB"},
    {"Nul", "A\0B"s, "AB"},
    {"Delete",
     "A\x7f"
     "B",
     "AB"},
    {"TabBecomesABlank", "A\tB", "A B"},
    {"C1NextLine",
     "A\xC2\x85"
     "B",
     "AB"},
    {"C1ByteOnItsOwn",
     "A\x85"
     "B",
     "A" + kReplacement + "B"},
    {"TruncatedSequence", "Caf\xC3", "Caf" + kReplacement},
    {"TruncatedBeforeAnother", "\xE2\x82x", kReplacement + "x"},
    {"OverlongSlash", "\xC0\xAF", kReplacement + kReplacement},
    {"Surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    {"BeyondUnicode", "\xF4\x90\x80\x80!",
     kReplacement + kReplacement + kReplacement + kReplacement + "!"},
    {"RightToLeftOverride", "abc\u202Edef", "abcdef"},
    {"LeftToRightEmbedding", "\u202Aabc\u202C", "abc"},
    {"LeftToRightIsolate", "\u2066abc\u2069", "abc"},
    {"FirstStrongIsolate", "x\u2068y", "xy"},
    {"AccentedTextKept", "Zoë Ångström-Müller", "Zoë Ångström-Müller"},
    {"RightToLeftTextKept", "שלום עולם", "שלום עולם"},
    {"RightToLeftMarkKept", "abc\u200F", "abc\u200F"},
};

struct Form {
  Text<30> name;
  Text<60> notes;
  std::vector<int> accepted;
  WindowDesc desc() {
    ControlDesc entry;
    entry.kind = ControlKind::Entry;
    entry.name = "?NAME";
    entry.use = cellOf(name);
    entry.picture = "s30";
    entry.at = {10, 10, 100, 10};
    // The second control starts as a copy, so anything set on entry above this line carries over
    // to ?NOTES unless it is overridden below.
    ControlDesc text = entry;
    text.kind = ControlKind::Text;
    text.name = "?NOTES";
    text.use = cellOf(notes);
    text.picture = "";
    text.at = {10, 30, 100, 40};
    ControlDesc ok;
    ok.kind = ControlKind::Button;
    ok.name = "?OK";
    ok.text = "OK";
    WindowDesc d;
    d.title = "Customer";
    d.controls = {entry, text, ok};
    return d;
  }
  void run() {
    Window w(desc());
    while (w.accept()) {
      // Records the number of each control that reports acceptance; a test that expects no report
      // checks that this list is empty.
      if (w.event() == EVENT_ACCEPTED) accepted.push_back(w.field());
    }
  }
};

}  // namespace

class TypedIntoAnEntry : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedIntoAnEntry, IsKeptAsValidTextWithoutControlsOrOverrides) {
  Runtime rt;
  Form f;
  rt.start([&] { f.run(); });
  ui::Headless ui(rt);
  ui.type("?NAME", GetParam().typed);
  // Tab moves the focus off the field, and only then are the variable and the displayed text
  // compared. Both must hold the filtered text, not what was typed.
  ui.tab();
  EXPECT_EQ(f.name.str(), GetParam().kept);
  EXPECT_EQ(ui.text("?NAME"), GetParam().kept) << "the field shows what was kept";
}

// The case name becomes part of the test name, so names in the table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Each, TypedIntoAnEntry, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TypedText, AMultiLineFieldKeepsItsLineBreaksAndNothingElse) {
  Runtime rt;
  Form f;
  rt.start([&] { f.run(); });
  ui::Headless ui(rt);
  // Every style of line break ends as a single line feed: the CR LF pair counts as one break, not
  // two, and the lone CR becomes LF. The escape and the override at the end are dropped as in a
  // single-line entry.
  ui.type("?NOTES", "one\r\ntwo\rthree\nfour\x1b\u202E");
  ui.press("?OK");
  EXPECT_EQ(f.notes.str(), "one\ntwo\nthree\nfour");
}

// Adding only characters that are dropped changes nothing, so nothing is reported.
TEST(TypedText, AnEntryThatOnlyGainedDroppedCharactersIsNotAccepted) {
  Runtime rt;
  Form f;
  // Set before the thread runs, so the window opens on "Anne". The typed text filters down to the
  // same value, which leaves nothing to accept.
  f.name = "Anne";
  rt.start([&] { f.run(); });
  ui::Headless ui(rt);
  ui.type("?NAME", "Anne\x1b\u202E");
  ui.tab();
  EXPECT_TRUE(f.accepted.empty());
  EXPECT_EQ(f.name.str(), "Anne");
  EXPECT_EQ(ui.text("?NAME"), "Anne");
}

namespace {

// Two columns of values as another program might have put them on file.
struct Stored : ListSource {
  // Both vectors must have the same length: rows() counts only names, while cell() indexes towns
  // with the same row.
  std::vector<Text<20>> names, towns;
  int rows() const override { return static_cast<int>(names.size()); }
  Cell cell(int row, int col) const override {
    // Rows and columns count from 1, so row 1 is element 0. Any column other than 1 reads towns.
    auto r = static_cast<size_t>(row - 1);
    return col == 1 ? cellOf(names[r]) : cellOf(towns[r]);
  }
};

}  // namespace

TEST(TypedText, AListCellCannotTurnTheNextColumnAround) {
  Runtime rt;
  Stored page;
  // Each name ends in or contains something that must not be shown: an override, an isolate, an
  // escape and a cut-off sequence. The plain towns beside them show that the neighbouring column
  // is unaffected.
  page.names = {Text<20>("Anne\u202E"), Text<20>("Bob\u2067"), Text<20>("Cy\x1b[2J"),
                Text<20>("Dee\xC3")};
  page.towns = {Text<20>("Leeds"), Text<20>("York"), Text<20>("Hull"), Text<20>("Ely")};
  rt.start([&] {
    ControlDesc list;
    list.kind = ControlKind::List;
    list.name = "?LIST";
    list.text = "80L|~Name~@s20@80L|~Town~@s20@";
    list.at = {0, 0, 160, 60};
    WindowDesc d;
    d.title = "Customers";
    d.controls = {list};
    Window w(d);
    // The source is attached after the window is built because feq() needs the window to find the
    // control's number. The list reads through this pointer to page.
    w.setListSource(w.feq("?LIST"), &page);
    while (w.accept()) {
    }
  });
  ui::Headless ui(rt);
  EXPECT_EQ(ui.rows("?LIST"), (std::vector<std::vector<std::string>>{
                                  {"Anne", "Leeds"},
                                  {"Bob", "York"},
                                  {"Cy[2J", "Hull"},
                                  {"Dee" + kReplacement, "Ely"},
                              }));
  EXPECT_EQ(page.names[0].str(), "Anne\u202E") << "the stored value itself is left as it is";
}
