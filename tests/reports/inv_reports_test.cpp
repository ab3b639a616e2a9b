// The seven inventory reports, run through their prompts as a user runs them: which items each
// lists, what it computes for them and the totals it prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "reports/inv_reports.h"
#include "shell/globals.h"
#include "tests/reports/inv_support.h"

using namespace qv;
using namespace qv::inv_test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

class InvReports : public InvReportsTest {
 protected:
  // Every location the tests type exists, so that no look-up stands in the way.
  void SetUp() override {
    for (const char* at : {"A", "B", "C", "D", "Z"}) location(at);
  }
  // Runs a prompt with a range, prints, and gives the printed lines; the prompt is left open.
  Lines run(const char* prompt, const char* from, const char* to) {
    start(prompt);
    ui().type("?LOCATION1", from);
    ui().type("?LOCATION2", to);
    ui().tab();
    print();
    return printedLines();
  }
  // The item numbers a report listed, in order: the first text of each line that is one.
  std::vector<std::string> listed(const Lines& lines, const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      std::string first = l.substr(0, l.find(" | "));
      for (const std::string& i : items) {
        if (first == i) out.push_back(i);
      }
    }
    return out;
  }
};

// ---- the location range ----

// Both ends are included and compared without regard to case; the range step makes a reversed
// or half-blank range the one location typed first.
TEST_F(InvReports, TheRangeIncludesBothEndsWithoutRegardToCase) {
  item("AT-A", "A");
  item("AT-small-b", "b");
  item("AT-B", "B");
  item("AT-small-c", "c");
  item("AT-D", "D");
  item("AT-NONE", "");
  // A quote in a location is a character like any other.
  location("O'HARE");
  item("AT-QUOTE", "O'Hare");
  const std::vector<std::string> all = {"AT-A", "AT-small-b", "AT-B",    "AT-small-c",
                                        "AT-D", "AT-NONE",    "AT-QUOTE"};
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"a", "c", {"AT-A", "AT-small-b", "AT-B", "AT-small-c"}},
      {"B", "A", {"AT-small-b", "AT-B"}},
      {"B", "", {"AT-small-b", "AT-B"}},
      {"", "", {"AT-NONE"}},
      {"B", "a", {"AT-small-b", "AT-B"}},
      {"c", "Z", {"AT-small-c", "AT-D", "AT-QUOTE"}},
      {"o'hare", "O'HARE", {"AT-QUOTE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    Lines lines = run("INVBYNBRPR", c.from, c.to);
    std::vector<std::string> got = listed(lines, all);
    // Items of one location come in number order; "b" and "B" are one location.
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.listed;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    ui().press("?CANCEL");
    ASSERT_TRUE(ended);
  }
}

// The page header shows the range the report used: the prompt's globals, after the range step,
// and never cleared by the run.
TEST_F(InvReports, TheHeadingShowsTheRangeAsThePromptHandedItOver) {
  item("I1", "B");
  Lines lines = run("INVBYNBRPR", "B", "A");
  EXPECT_THAT(lines, Contains("B | Page | 1"));
  EXPECT_THAT(lines, Contains("B"));
  EXPECT_THAT(lines, Not(Contains("A")));
  EXPECT_EQ(LOCATION1, "B");
  EXPECT_EQ(LOCATION2, "B");
}

// A location typed that exists nowhere, and not replaced from the browse, still bounds the range.
TEST_F(InvReports, ALocationThatExistsNowhereStillBoundsTheRange) {
  item("AT-A", "A");
  item("AT-B", "B");
  item("AT-C", "C");
  start("INVBYNBRPR");
  ui().type("?LOCATION1", "AB");
  ui().tab();
  if (ui().top().title() == "Browse Location") ui().press("?CLOSE");
  ASSERT_EQ(ui().text("?LOCATION1"), "AB");
  ui().type("?LOCATION2", "B");
  ui().tab();
  print();
  EXPECT_EQ(listed(printedLines(), {"AT-A", "AT-B", "AT-C"}), (std::vector<std::string>{"AT-B"}));
}

// Every report over a range reads it the same way, and a range with no items prints nothing.
TEST_F(InvReports, EveryRangeReportListsOnlyTheItemsOfItsRange) {
  for (const char* at : {"A", "B", "C"}) {
    item((std::string("I-") + at).c_str(), at, {{"INV:ONHAND", "1"}, {"INV:MIN", "5"}});
  }
  for (const char* prompt :
       {"INVBYNBRPR", "INVBYLOCPR", "REORDERPR", "PRICELISTPR", "INVSALEPR", "INVPURCHPR"}) {
    SCOPED_TRACE(prompt);
    Lines lines = run(prompt, "B", "C");
    EXPECT_EQ(listed(lines, {"I-A", "I-B", "I-C"}), (std::vector<std::string>{"I-B", "I-C"}));
    ui().press("?OK");
    finishReport();
    EXPECT_EQ(printedLines(), lines) << "Print again reprints";
    ui().type("?LOCATION1", "Z");
    ui().type("?LOCATION2", "Z");
    ui().tab();
    print();
    EXPECT_TRUE(printed().empty());
    EXPECT_FALSE(ui().hasMessage());
    ui().press("?CANCEL");
    ASSERT_TRUE(ended);
  }
}

TEST_F(InvReports, TheProgressWindowNamesTheReport) {
  item("I1", "A", {{"INV:ONHAND", "1"}, {"INV:MIN", "2"}});
  LOCATION1 = "A";
  struct Case {
    const char* prompt;
    const char* text;
  };
  const Case cases[] = {{"INVBYNBRPR", "Printing Inventory Report..."},
                        {"REORDERPR", "Printing Re-Order Report..."},
                        {"PRICELISTPR", "Printing Price List..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    start(c.prompt);
    ui().press("?OK");
    ASSERT_EQ(ui().top().title(), "Printing Report");
    EXPECT_EQ(ui().text("?PROGRESS:USERSTRING"), c.text);
    finishReport();
    EXPECT_EQ(printed().size(), 1u);
    ui().press("?CANCEL");
  }
}

// ---- what each report computes ----

TEST_F(InvReports, TheDetailReportPrintsTheUnitCostAndAddsTheStockValueToItsTotal) {
  item("I1", "A",
       {{"INV:DESC", "Widget"}, {"INV:UNIT", "EA"}, {"INV:ONHAND", "4"}, {"INV:TOTCOS", "30"}});
  item("I2", "A",
       {{"INV:DESC", "Gadget"}, {"INV:UNIT", "BX"}, {"INV:ONHAND", "3"}, {"INV:TOTCOS", "10"}});
  // Nothing on hand: the unit cost is a plain 0.00, and the stock value still counts.
  item("I3", "A", {{"INV:DESC", "Sold out"}, {"INV:ONHAND", "0"}, {"INV:TOTCOS", "2.5"}});
  Lines lines = run("INVBYNBRPR", "A", "A");
  EXPECT_THAT(lines, Contains("I1 | Widget | 4.00 | EA | 7.50 | 30.00"));
  EXPECT_THAT(lines, Contains("I2 | Gadget | 3.00 | BX | 3.33 | 10.00"));
  EXPECT_THAT(lines, Contains("I3 | Sold out | 0.00 | 0.00 | 2.50"));
  EXPECT_THAT(lines, Contains("Total Value | 42.50"));
}

// A unit cost too large for the old 9.2 variable prints in full where its column has room.
TEST_F(InvReports, AUnitCostPrintsInFullWhereItsColumnHasRoom) {
  item("TINY", "A", {{"INV:ONHAND", "0.01"}, {"INV:TOTCOS", "200000"}});
  item("HUGE", "A", {{"INV:ONHAND", "0.01"}, {"INV:TOTCOS", "1000000000000000"}});
  Lines lines = run("INVBYNBRPR", "A", "A");
  EXPECT_THAT(lines, Contains("TINY | 0.01 | 20000000.00 | 200000.00"));
  // Beyond every column: the picture's "#" signs, never a wrong figure.
  EXPECT_THAT(lines, Contains("HUGE | 0.01 | ############# | ############"));
}

TEST_F(InvReports, TheLocationReportPrintsOneTotalPerLocation) {
  item("I1", "A", {{"INV:ONHAND", "1"}, {"INV:TOTCOS", "10"}});
  item("I2", "A", {{"INV:ONHAND", "2"}, {"INV:TOTCOS", "5.25"}});
  item("I3", "B", {{"INV:ONHAND", "4"}, {"INV:TOTCOS", "8"}});
  // Typed in small letters: the same location as "B", in its group and its total.
  item("I4", "b", {{"INV:ONHAND", "1"}, {"INV:TOTCOS", "1"}});
  Lines lines = run("INVBYLOCPR", "A", "Z");
  std::vector<std::string> groups;
  for (const std::string& l : lines) {
    if (l == "A" || l == "B" || l == "b" || l.rfind("Location Total", 0) == 0) groups.push_back(l);
  }
  EXPECT_THAT(groups, ElementsAre("A", "Location Total | 15.25", "B", "Location Total | 9.00"));
  EXPECT_THAT(lines, Contains("I3 | 4.00 | 2.00 | 8.00"));
}

TEST_F(InvReports, TheReorderReportListsOnlyItemsBelowTheirMinimum) {
  item("LOW", "A",
       {{"INV:ONHAND", "4"}, {"INV:MIN", "5"}, {"INV:VNDNO", "S1"}, {"INV:ONORD", "10"}});
  item("EVEN", "A", {{"INV:ONHAND", "5"}, {"INV:MIN", "5"}});
  item("ABOVE", "A", {{"INV:ONHAND", "6"}, {"INV:MIN", "5"}});
  Lines lines = run("REORDERPR", "A", "A");
  EXPECT_EQ(listed(lines, {"LOW", "EVEN", "ABOVE"}), (std::vector<std::string>{"LOW"}));
  EXPECT_THAT(lines, Contains("LOW | S1 | 5.00 | 4.00 | 10.00"));
}

TEST_F(InvReports, ThePriceListMultipliesThePricesByTheFactor) {
  item("I1", "A", {{"INV:PRICE", "10"}, {"INV:UNIT", "EA"}});
  item("I2", "A", {{"INV:PRICE", "2.346"}});
  Lines lines = run("PRICELISTPR", "A", "A");
  EXPECT_THAT(lines, Contains("I1 | EA | 10.00")) << "the factor starts at 1.0000";
  EXPECT_THAT(lines, Contains("I2 | 2.35"));
  ui().type("?PRICEFACT", "1.1");
  ui().tab();
  print();
  lines = printedLines();
  EXPECT_THAT(lines, Contains("I1 | EA | 11.00"));
  EXPECT_THAT(lines, Contains("I2 | 2.58"));
}

TEST_F(InvReports, TheSalesAndPurchaseReportsTotalTheirAmounts) {
  item("I1", "A",
       {{"INV:UNIT", "EA"},
        {"INV:PDQSAL", "2"},
        {"INV:PDSAL", "20"},
        {"INV:YRQSAL", "12"},
        {"INV:YRSAL", "120"},
        {"INV:PDQPUR", "3"},
        {"INV:PDPUR", "9"},
        {"INV:YRQPUR", "30"},
        {"INV:YRPUR", "90"}});
  item("I2", "A",
       {{"INV:PDSAL", "5.5"}, {"INV:YRSAL", "7.25"}, {"INV:PDPUR", "1"}, {"INV:YRPUR", "0.5"}});
  Lines sales = run("INVSALEPR", "A", "A");
  EXPECT_THAT(sales, Contains("I1 | EA | 2.00 | 20.00 | 12.00 | 120.00"));
  EXPECT_THAT(sales, Contains("Total Sales Amounts | 25.50 | 127.25"));
  ui().press("?CANCEL");
  Lines purchases = run("INVPURCHPR", "A", "A");
  EXPECT_THAT(purchases, Contains("I1 | EA | 3.00 | 9.00 | 30.00 | 90.00"));
  EXPECT_THAT(purchases, Contains("Purchase Totals | 10.00 | 90.50"));
}

// The supplier report: one supplier's items in their number order, the supplier's number and
// name in the heading, and the running total of their value.
TEST_F(InvReports, TheSupplierReportListsOneSupplierWithItsNameAndTotal) {
  supplier("S1", "Acme Tools");
  supplier("S2", "Brill & Co");
  item("I2", "B", {{"INV:VNDNO", "S1"}, {"INV:ONHAND", "2"}, {"INV:TOTCOS", "5"}});
  item("I1", "A", {{"INV:VNDNO", "s1"}, {"INV:ONHAND", "4"}, {"INV:TOTCOS", "30"}});
  item("I3", "A", {{"INV:VNDNO", "S2"}, {"INV:ONHAND", "1"}, {"INV:TOTCOS", "99"}});
  start("INVBYSUPLPR");
  ui().type("?SUPPLIER1", "S1");
  ui().tab();
  print();
  Lines lines = printedLines();
  EXPECT_EQ(listed(lines, {"I1", "I2", "I3"}), (std::vector<std::string>{"I1", "I2"}));
  EXPECT_THAT(lines, Contains("I1 | 4.00 | 7.50 | 30.00"));
  EXPECT_THAT(lines, Contains("Name: | Acme Tools"));
  EXPECT_THAT(lines, Contains("Total: | 35.00"));

  // Another supplier's run names that one; a number on no supplier record names none.
  ui().type("?SUPPLIER1", "S2");
  ui().tab();
  print();
  EXPECT_THAT(printedLines(), Contains("Name: | Brill & Co"));
  item("I9", "A", {{"INV:VNDNO", "S4"}});
  ui().type("?SUPPLIER1", "S4");
  ui().tab();
  if (ui().top().title() == "Browse Suppliers") ui().press("?CLOSE");
  print();
  lines = printedLines();
  EXPECT_THAT(lines, Contains("No. | S4 | Page | 1"));
  EXPECT_THAT(lines, Contains("Name:"));
}

// A page ends with the running total of the pages so far; the last page shows the grand total.
TEST_F(InvReports, TheRunningTotalOfAPageFooterCarriesOverToTheLastPage) {
  // 37 detail lines of 198 fill the detail area of 7490: the 38th begins page 2.
  for (int i = 1; i <= 40; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "I%02d", i);
    item(number, "A", {{"INV:ONHAND", "1"}, {"INV:TOTCOS", "1"}});
  }
  start("INVBYNBRPR");
  ui().type("?LOCATION1", "A");
  ui().tab();
  print();
  std::vector<print::Page> pages = printed();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_THAT(linesOf(pages[0]), Contains("Total Value | 37.00"));
  EXPECT_THAT(linesOf(pages[1]), Contains("Total Value | 40.00"));
  EXPECT_THAT(linesOf(pages[1]), Contains("A | Page | 2"));
}

// The supplier's name cannot be read for the heading: the user is told, naming QVVENDOR, and the
// heading shows no name rather than a stale one.
TEST_F(InvReports, ASupplierNameThatCannotBeReadIsReportedNamingTheSupplierFile) {
  supplier("S1", "Acme Tools");
  item("I1", "A", {{"INV:VNDNO", "S1"}});
  failReadsAfter(data::QVVENDOR, 1);  // the prompt's check of the number reads it once
  start("INVBYSUPLPR");
  ui().type("?SUPPLIER1", "S1");
  ui().tab();
  print();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_THAT(ui().message().text, ::testing::HasSubstr("QVVENDOR"));
  ui().answer(rt::BUTTON_OK);
  finishReport();
  Lines lines = printedLines();
  EXPECT_THAT(lines, Contains(::testing::StartsWith("I1 |")));
  EXPECT_THAT(lines, Not(Contains("Name: | Acme Tools")));
}

// A read that fails in the middle of a run: message 35 names QVINV, and the pages printed so far
// go to the printer; the prompt stays open.
TEST_F(InvReports, AReadErrorNamesTheItemFileAndPrintsWhatWasRead) {
  for (int i = 1; i <= 60; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "I%02d", i);
    item(number, "A");
  }
  failReadsAfter(data::QVINV, 45);
  start("INVBYNBRPR");
  ui().type("?LOCATION1", "A");
  ui().tab();
  print();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_THAT(ui().message().text, ::testing::HasSubstr("QVINV"));
  ui().answer(rt::BUTTON_OK);
  finishReport();
  Lines lines = printedLines();
  EXPECT_THAT(lines, Contains(::testing::StartsWith("I01 |")));
  EXPECT_THAT(lines, Contains(::testing::StartsWith("I45 |")));
  EXPECT_THAT(lines, Not(Contains(::testing::StartsWith("I46 |"))));
  EXPECT_EQ(ui().top().title(), "DETAIL INVENTORY REPORT");
}

}  // namespace
