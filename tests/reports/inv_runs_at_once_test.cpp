// Two inventory report runs at once on one station, their ticks taken in turn: a user starts a
// second report, or the same one again with other choices, while the first still prints. Each
// run prints the items, the heading and the figures of the choices it started with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "shell/globals.h"
#include "tests/reports/inv_support.h"

using namespace qv;
using namespace qv::inv_test;
using ::testing::Contains;
using ::testing::Each;
using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

// One run: the choices it starts with, and what its pages must hold.
struct OneRun {
  const char* procedure;
  const char* location;  // both ends of the range
  double factor;         // PRICEFACT
  const char* supplier;  // SUPPLIER1
  const char* heading;   // a line of its page header
  const char* total;     // its total line, or "" for a report without one
  const char* ending;    // how each of its item lines ends
  const char* items;     // how the numbers of the items it lists begin
};

struct Case {
  const char* name;
  OneRun first, second;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Items A01..A30 at A from supplier S1, each worth 1.00 at a price of 10.00; B01..B30 at B from
// S2, each worth 2.00 at 20.00. Thirty items take two ticks of 25: the runs' ticks interleave.
constexpr int kItems = 30;

const Case kCases[] = {
    {"OneReportTwiceOnTwoRanges",
     {"DETINVREPORT", "A", 1, "", "A | Page | 1", "Total Value | 30.00", "| 1.00", "A"},
     {"DETINVREPORT", "B", 1, "", "B | Page | 1", "Total Value | 60.00", "| 2.00", "B"}},
    {"TwoReportsOnTwoRanges",
     {"DETINVREPORT", "A", 1, "", "A | Page | 1", "Total Value | 30.00", "| 1.00", "A"},
     {"INVBYLOCREPORT", "B", 1, "", "B | INVENTORY BY LOCATIONS", "Location Total | 60.00",
      "| 2.00", "B"}},
    {"ThePriceListTwiceWithTwoFactors",
     {"PRICELISTREPORT", "A", 1.5, "", "A | Page | 1", "", "| 15.00", "A"},
     {"PRICELISTREPORT", "B", 2, "", "B | Page | 1", "", "| 40.00", "B"}},
    {"TheSupplierReportForTwoSuppliers",
     {"INVBYSUPLREPORT", "", 1, "S1", "Name: | Acme Tools", "Total: | 30.00", "| 1.00", "A"},
     {"INVBYSUPLREPORT", "", 1, "S2", "Name: | Brill & Co", "Total: | 60.00", "| 2.00", "B"}},
};

class InvRunsAtOnce : public InvReportsTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    supplier("S1", "Acme Tools");
    supplier("S2", "Brill & Co");
    for (int i = 1; i <= kItems; ++i) {
      char a[8], b[8];
      std::snprintf(a, sizeof a, "A%02d", i);
      std::snprintf(b, sizeof b, "B%02d", i);
      item(a, "A",
           {{"INV:VNDNO", "S1"}, {"INV:ONHAND", "1"}, {"INV:TOTCOS", "1"}, {"INV:PRICE", "10"}});
      item(b, "B",
           {{"INV:VNDNO", "S2"}, {"INV:ONHAND", "1"}, {"INV:TOTCOS", "2"}, {"INV:PRICE", "20"}});
    }
  }

  // Starts a run with its choices in the globals, as its prompt hands them over.
  rt::Window* begin(const OneRun& r) {
    LOCATION1 = r.location;
    LOCATION2 = r.location;
    PRICEFACT = r.factor;
    SUPPLIER1 = r.supplier;
    return startReport(r.procedure);
  }

  void expectPrinted(const OneRun& r, const KeepingPrinter::Job& job) {
    SCOPED_TRACE(std::string(r.procedure) + " over " + r.location + r.supplier);
    EXPECT_EQ(job.name, r.procedure);
    Lines lines = linesOf(job.pages);
    EXPECT_THAT(lines, Contains(r.heading));
    if (*r.total) {
      EXPECT_THAT(lines, Contains(r.total));
    }
    // The items of its own choice, every one, and no other, with its own figures.
    std::vector<std::string> items;
    for (const std::string& l : lines) {
      if (l.size() > 2 && (l[0] == 'A' || l[0] == 'B') && std::isdigit(l[1])) items.push_back(l);
    }
    EXPECT_EQ(items.size(), static_cast<size_t>(kItems));
    EXPECT_THAT(items, Each(StartsWith(r.items)));
    EXPECT_THAT(items, Each(EndsWith(r.ending)));
  }
};

TEST_P(InvRunsAtOnce, EachRunPrintsTheFiguresOfItsOwnChoices) {
  const Case& c = GetParam();
  rt::Window* first = begin(c.first);
  rt::Window* second = begin(c.second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);

  // One tick each in turn, the first run first, until both have ended.
  for (int turn = 0; turn < 100 && (isOpen(first) || isOpen(second)); ++turn) {
    for (rt::Window* w : {first, second}) {
      ASSERT_FALSE(ui().hasMessage()) << ui().message().text;
      if (isOpen(w)) ui().fireTimer(*w);
    }
  }
  ASSERT_FALSE(isOpen(first));
  ASSERT_FALSE(isOpen(second));

  // The first run, ticked first, ends first.
  ASSERT_EQ(printer.jobs.size(), 2u);
  expectPrinted(c.first, printer.jobs[0]);
  expectPrinted(c.second, printer.jobs[1]);
}

INSTANTIATE_TEST_SUITE_P(Inventory, InvRunsAtOnce, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
