// The layouts of the seven inventory reports: each declared layout and the pages it prints over a
// small fixture, checked against reviewed golden files; and the same pages drawn to PDF through
// the Qt renderer and left as PNG images under build/<dir>/shots/inventory for people to look at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui_qt/print_render.h"
#include "reports/inv_reports.h"
#include "shell/globals.h"
#include "tests/reports/inv_support.h"
#include "tests/reports/report_support.h"
#include "tests/support/shell_command.h"

using namespace qv;
using namespace qv::inv_test;

namespace {

namespace fs = std::filesystem;

using qv::testing::quoted;
using qv::testing::run;

// SetUp stocks two locations, two suppliers and four items afresh for each test. Both tests then
// walk kReports and fetch every report's pages through pagesOf, so a changed fixture value reaches
// the golden files as well as the PDFs.
class InvLayouts : public InvReportsTest {
 protected:
  void SetUp() override {
    location("A1");
    location("B2");
    supplier("S1", "Acme Tools");
    supplier("S2", "Brill & Co");
    // At A1, from S1, with 4 on hand against a minimum of 5. It therefore falls inside the
    // location range and the supplier that pagesOf asks for, and the PDF test looks for this
    // number in every report.
    item("100-200", "A1",
         {{"INV:DESC", "Hex bolts M8 x 40"},
          {"INV:UNIT", "BOX"},
          {"INV:PRICE", "12.5"},
          {"INV:ONHAND", "4"},
          {"INV:TOTCOS", "30"},
          {"INV:MIN", "5"},
          {"INV:ONORD", "10"},
          {"INV:VNDNO", "S1"},
          {"INV:PDQSAL", "3"},
          {"INV:PDSAL", "37.5"},
          {"INV:YRQSAL", "40"},
          {"INV:YRSAL", "500"},
          {"INV:PDQPUR", "2"},
          {"INV:PDPUR", "15"},
          {"INV:YRQPUR", "44"},
          {"INV:YRPUR", "330"}});
    // The one item from S2, so a report on supplier S1 has something to leave out.
    item("100-310", "A1",
         {{"INV:DESC", "Washers 8 mm"},
          {"INV:UNIT", "BAG"},
          {"INV:PRICE", "3.2"},
          {"INV:ONHAND", "12"},
          {"INV:TOTCOS", "19.8"},
          {"INV:MIN", "20"},
          {"INV:VNDNO", "S2"},
          {"INV:PDQSAL", "8"},
          {"INV:PDSAL", "25.6"},
          {"INV:YRQSAL", "61"},
          {"INV:YRSAL", "195.2"},
          {"INV:PDQPUR", "20"},
          {"INV:PDPUR", "33"},
          {"INV:YRQPUR", "80"},
          {"INV:YRPUR", "132"}});
    // Nothing on hand and no cost: the unit cost must come out as 0.00, not as a division by zero.
    // The description is exactly 25 characters long.
    item("ZX-9", "B2",
         {{"INV:DESC", "Twenty-five characters ok"},
          {"INV:UNIT", "EA"},
          {"INV:PRICE", "199"},
          {"INV:ONHAND", "0"},
          {"INV:TOTCOS", "0"},
          {"INV:MIN", "1"},
          {"INV:VNDNO", "S1"},
          {"INV:YRQSAL", "2"},
          {"INV:YRSAL", "398"}});
    // Added after ZX-9 though it sorts before it character by character. Its unit cost has to be
    // rounded: 505.75 / 3 gives 168.58.
    item("ZX-10", "B2",
         {{"INV:DESC", "Cabinet, steel"},
          {"INV:UNIT", "EA"},
          {"INV:PRICE", "245"},
          {"INV:ONHAND", "3"},
          {"INV:TOTCOS", "505.75"},
          {"INV:MIN", "2"},
          {"INV:VNDNO", "S1"},
          {"INV:PDQPUR", "3"},
          {"INV:PDPUR", "505.75"},
          {"INV:YRQPUR", "3"},
          {"INV:YRPUR", "505.75"}});
  }

  // Prints a report through its prompt over the fixture and gives its pages.
  std::vector<print::Page> pagesOf(const char* prompt) {
    // Set before start, because a prompt opens with the values these globals hold. A1 to B2 takes
    // in all four items.
    LOCATION1 = "A1";
    LOCATION2 = "B2";
    SUPPLIER1 = "S1";
    // A factor other than one sets list prices apart from stored ones: 12.5 becomes 13.75.
    PRICEFACT = 1.1;
    start(prompt);
    print();
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_FALSE(ui().hasMessage());
    std::vector<print::Page> pages = printed();
    // Print leaves the prompt open, so it is closed here before the next report starts.
    ui().press("?CANCEL");
    return pages;
  }
};

// A report's configuration, built around state that outlives it; only its layout is read.
template <class State, engines::ReportConfig (*configure)(State&)>
engines::ReportConfig layoutOf() {
  // Static because the configuration keeps referring to the state after this function returns; a
  // local would dangle. Each instantiation has its own.
  static State state;
  return configure(state);
}

struct Report {
  const char* prompt;
  const char* name;
  // A plain function pointer: layoutOf takes the state type and builder as template arguments, so
  // each instantiation fits here.
  engines::ReportConfig (*config)();
};

const Report kReports[] = {
    {"INVBYNBRPR", "DETINVREPORT",
     layoutOf<reports::DetailInventoryRun, reports::detailInventoryReport>},
    {"INVBYLOCPR", "INVBYLOCREPORT",
     layoutOf<reports::InventoryByLocationRun, reports::inventoryByLocationReport>},
    {"INVBYSUPLPR", "INVBYSUPLREPORT",
     layoutOf<reports::InventoryBySupplierRun, reports::inventoryBySupplierReport>},
    {"REORDERPR", "REORDERREPORT", layoutOf<reports::ReorderRun, reports::reorderReport>},
    {"PRICELISTPR", "PRICELISTREPORT", layoutOf<reports::PriceListRun, reports::priceListReport>},
    {"INVSALEPR", "INVSALESREPORT",
     layoutOf<reports::InventorySalesRun, reports::inventorySalesReport>},
    {"INVPURCHPR", "INVPURCHREPORT",
     layoutOf<reports::InventoryPurchasesRun, reports::inventoryPurchasesReport>},
};

TEST_F(InvLayouts, EachLayoutAndItsPagesMatchTheReviewedGoldenFile) {
  for (const Report& r : kReports) {
    SCOPED_TRACE(r.name);
    std::vector<print::Page> pages = pagesOf(r.prompt);
    ASSERT_EQ(pages.size(), 1u);
    // Only the pages carry the day's date, which would otherwise break the comparison tomorrow.
    report_test::expectGolden(r.name, report_test::describeLayout(r.config().layout) + "\n" +
                                          withoutToday(report_test::describePages(pages)));
  }
}

TEST_F(InvLayouts, EachReportDrawsToAPdfWhosePagesAreLeftAsImages) {
  fs::path dir = fs::path(QV_SHOTS_DIR) / "inventory";
  fs::create_directories(dir);
  for (const Report& r : kReports) {
    SCOPED_TRACE(r.name);
    std::vector<print::Page> pages = pagesOf(r.prompt);
    ASSERT_FALSE(pages.empty());
    fs::path pdf = dir / (std::string(r.name) + ".pdf");
    // A file left by an earlier run must not pass for this one's; removing a missing file is no
    // error.
    fs::remove(pdf);
    std::string why;
    ASSERT_TRUE(qv::ui::writePdfFile(pdf, QString::fromUtf8(r.name), pages, &why)) << why;
    // What poppler reads back: the captions and figures are on the page as text.
    std::string text = run("pdftotext -layout " + quoted(pdf) + " -");
    EXPECT_THAT(text, ::testing::HasSubstr("100-200"));
    EXPECT_THAT(text, ::testing::HasSubstr(today()));
    fs::path png = dir / r.name;
    // pdftoppm adds the page number to the name it is given, so a one-page report ends in -1.png.
    // The old image goes first, so the check below proves a new one was drawn.
    fs::remove(dir / (std::string(r.name) + "-1.png"));
    run("pdftoppm -png -r 80 " + quoted(pdf) + " " + quoted(png));
    EXPECT_TRUE(fs::exists(dir / (std::string(r.name) + "-1.png")));
  }
}

}  // namespace
