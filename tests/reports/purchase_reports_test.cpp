// The two purchase reports: a line's extension, the invoice and running totals across pages, the
// invoices without lines, suppliers and items that are not on file, the product order, an empty
// file, a read error, the frame's menu, the layouts against reviewed golden files, and both drawn
// to PDF and left as PNG images under build/<dir>/shots/purchases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/ui_qt/print_render.h"
#include "reports/purchase_reports.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/reports/inv_support.h"
#include "tests/reports/report_support.h"
#include "tests/support/line_amount_cases.h"
#include "tests/support/pacing.h"
#include "tests/support/purchase_support.h"
#include "tests/support/shell_command.h"

namespace qv::reports {
namespace {

namespace fs = std::filesystem;

using inv_test::Lines;
using inv_test::linesOf;
using purchase_test::addPurchase;
using purchase_test::addPurchaseLine;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// ---- a line's extension ----

// The lines the purchase form totals: the report extends them to the same cents.
class ExtensionOfAFormLine : public ::testing::TestWithParam<line_amounts_test::PurchaseLineCase> {
};

// The case keeps its figures as text: std::stod turns quantity and cost into the reals that
// extension() takes, and the result is compared as text, so the number of decimal places is
// checked along with the value.
TEST_P(ExtensionOfAFormLine, IsTheTotalThePurchaseFormShows) {
  const line_amounts_test::PurchaseLineCase& c = GetParam();
  EXPECT_EQ(extension(std::stod(c.quantity), std::stod(c.unitCost)).toString(), c.total);
}

INSTANTIATE_TEST_SUITE_P(Lines, ExtensionOfAFormLine,
                         ::testing::ValuesIn(line_amounts_test::kPurchaseLines),
                         line_amounts_test::caseName<line_amounts_test::PurchaseLineCase>);

// One row of the extension table. The name becomes the test's suffix through the lambda at the end
// of the list, so it must be unique there and hold only letters, digits and underscores.
struct ExtensionCase {
  const char* name;
  double quantity, unitCost;
  const char* extension;
};

class Extension : public ::testing::TestWithParam<ExtensionCase> {};

// Compares the text of the amount rather than a double, since the point is which cent a product
// ending in half a cent goes to.
TEST_P(Extension, IsQuantityTimesUnitCostAsTypedStoredWithTwoPlaces) {
  const ExtensionCase& c = GetParam();
  EXPECT_EQ(extension(c.quantity, c.unitCost).toString(), c.extension);
}

// The return: -2 x 1.0025 is -2.005, half a cent, and goes to -2.01, not -2.00. In the last row
// the product is beyond the range of a double, and the expected result is sixteen nines before the
// point and two after it, not an infinity or an error.
INSTANTIATE_TEST_SUITE_P(
    Purchases, Extension,
    ::testing::Values(ExtensionCase{"TwoAt1250", 2, 1.25, "2.50"},
                      ExtensionCase{"ThreeAt0500", 3, 0.5, "1.50"},
                      // As reals 3 x 1.255 is a hair under 3.765; typed it is 3.765, which
                      // rounds up.
                      ExtensionCase{"AHalfCentRoundsUpAsTyped", 3, 1.255, "3.77"},
                      ExtensionCase{"AReturnRoundsAwayFromZero", -2, 1.0025, "-2.01"},
                      ExtensionCase{"PastEveryColumnIsTheLargestAmount", 1e300, 1e300,
                                    "9999999999999999.99"}),
    [](const ::testing::TestParamInfo<ExtensionCase>& i) { return std::string(i.param.name); });

// ---- the reports ----

struct Report {
  // The procedure's name as text. It is also the prefix of the progress window's name, the name of
  // the golden file and the stem of the PDF and PNG files, so changing it moves all of these.
  const char* name;
  void (*procedure)();
  // Builds the report's configuration around an Amount that the caller supplies and keeps. The
  // golden test passes a local one and reads only the layout from the result.
  engines::ReportConfig (*config)(Amount&);
  // True when the pages end in the preview window, which has to be closed before the procedure
  // returns; false when they go straight to the printer as one job. The tests branch on this
  // wherever they collect pages or wait for the end.
  bool previewed;
  const char* menuItem;
};

const Report kByInvoice{"PURCHASEREPORT", PURCHASEREPORT, purchaseReport, true, "?PURCHASESREPORT"};
const Report kByProduct{"PURCHPRODRPT", PURCHPRODRPT, purchaseByProductReport, false,
                        "?PURCHASESPURCHASEREPORTBYPRODUCT"};
const Report kReports[] = {kByInvoice, kByProduct};

// Fixture for both reports. The helpers below write records through the global file buffers, and
// pagesOf() hides whether a report's pages come out of the preview or out of the print service, so
// that one loop over kReports can check both.
class PurchaseReports : public report_test::ReportTest {
 protected:
  // A printer on the station, so that the direct report's pages go to it without a word.
  PurchaseReports() { printing.service.installed = {print::PrinterInfo{"Office", "", true, 0}}; }

  // The files the fixtures write, opened as the report's first user finds them (a report that
  // ends closes them).
  void ready() {
    // The supplier file is not in this list because addSupplier() opens it itself. Files that are
    // already open are left alone, so each helper can call this before every record.
    for (files::DataFile* f : {&data::PURCHASE, &data::DTPURCHASES, &data::QVINV}) {
      if (!f->isOpen()) {
        ASSERT_EQ(data::openOrCreate(*f), files::kOk) << f->name();
      }
    }
  }
  void product(const char* number, const char* desc, const char* unit) {
    ready();
    // The record buffer is global and reused by every call; clearing it before the fields are set
    // keeps values of an earlier product out of the fields this helper does not fill.
    data::QVINV.clear();
    data::INV->NUM = number;
    data::INV->DESC = desc;
    data::INV->UNIT = unit;
    ASSERT_EQ(data::QVINV.add(), files::kOk);
  }
  // The date is fixed, so the expected lines can hold it as 11/30/26 whatever day the tests run.
  // The supplier is only a number here and need not be on file.
  void purchase(int32_t number, const char* supplier) {
    ready();
    addPurchase({.number = number, .supplier = supplier, .date = *Date::fromYmd(2026, 11, 30)});
  }
  // Writes the line alone: neither the purchase nor the item is created or looked up, which lets a
  // test enter an item that is not on file.
  void line(int32_t invoice, const char* item, double quantity, double unitCost) {
    ready();
    addPurchaseLine({.invoice = invoice, .item = item, .quantity = quantity, .unitCost = unitCost});
  }

  // The sample: two suppliers, two products, and four purchases: one of two lines, one of a
  // supplier and an item not on file, one without lines and one of three lines with places.
  void sample() {
    // The extensions come to 2.50 and 1.50 for 1001, 8.50 for 1002, and 41.66 (12.5 x 3.333 is
    // 41.6625), 4.50 and 0.50 for 1004. The invoices therefore total 4.00, 8.50, 0.00 and 46.66,
    // and the report 59.16. The PDF test looks for the 41.66, and the golden files hold these
    // records, so a change here means writing them again.
    addSupplier("S1", "Baxter Fasteners");
    addSupplier("S2", "Coastal Paints");
    product("HB-75", "Hinge, brass 75 mm", "PR");
    product("SC-4", "Screws 4 x 40", "BOX");
    purchase(1001, "S1");
    line(1001, "SC-4", 2, 1.25);
    line(1001, "HB-75", 3, 0.5);
    purchase(1002, "S9");
    line(1002, "GONE-1", 4, 2.125);
    purchase(1003, "S2");
    purchase(1004, "S2");
    line(1004, "HB-75", 12.5, 3.333);
    line(1004, "SC-4", 100, 0.045);
    line(1004, "HB-75", 0.5, 0.99);  // 0.495 as typed: 0.50
  }

  // A report run to its end: the pages previewed (the preview then closed without printing) or
  // printed.
  std::vector<print::Page> pagesOf(const Report& r) {
    // The base class's version reads the pages while the preview is open, then cancels it and
    // checks that the procedure completed.
    if (r.previewed) return ReportTest::pagesOf(r.procedure, r.name);
    // The print service keeps the jobs of earlier runs. Counting them first tells a run that
    // printed nothing, which returns no pages, from one whose job is the last in the list; without
    // it the pages of an earlier report could be returned.
    const size_t jobs = printing.service.jobs.size();
    start(r.procedure);
    runOut(r.name);
    EXPECT_TRUE(ended) << r.name;
    if (printing.service.jobs.size() == jobs) return {};
    EXPECT_EQ(printing.service.jobs.size(), jobs + 1);
    return printing.service.jobs.back().pages;
  }

  // The texts of a printed line (linesOf).
  static std::vector<std::string> split(const std::string& line) {
    // Cuts at each " | " and steps over its three characters: "Invoice Total | 4.00" gives
    // "Invoice Total" and "4.00". The rest after the last separator is added as well, even when
    // empty, so the result has at least one part and front() and back() can be used on it.
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = line.find(" | ", from)) != std::string::npos; from = at + 3) {
      parts.push_back(line.substr(from, at - from));
    }
    parts.push_back(line.substr(from));
    return parts;
  }
};

TEST_F(PurchaseReports,
       AnInvoicesLinesShowTheirExtensionsItsFooterTheirSumAndThePageTheRunningTotal) {
  addSupplier("S1", "Baxter Fasteners");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  purchase(1, "S1");
  line(1, "HB-75", 10, 1);
  purchase(2, "S1");
  line(2, "HB-75", 2, 1.25);
  line(2, "HB-75", 3, 0.5);
  Lines lines = linesOf(pagesOf(kByInvoice));
  // The first four lines come before the first invoice and are skipped. The size is checked first
  // because begin() + 4 must not pass the end of a shorter list.
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(Lines(lines.begin() + 4, lines.end()),
            (Lines{"00000001 | 11/30/26 | S1 | Baxter Fasteners",
                   "10.00 | HB-75 | Hinge, brass 75 mm | PR | 1.000 | 10.00",
                   "Invoice Total | 10.00", "00000002 | 11/30/26 | S1 | Baxter Fasteners",
                   "2.00 | HB-75 | Hinge, brass 75 mm | PR | 1.250 | 2.50",
                   "3.00 | HB-75 | Hinge, brass 75 mm | PR | 0.500 | 1.50", "Invoice Total | 4.00",
                   "Total | 14.00"}));
}

// A purchase without lines prints its heading and a total of nothing; the purchases around it
// are whole.
TEST_F(PurchaseReports, APurchaseWithoutLinesPrintsItsHeadingAndATotalOfNothing) {
  addSupplier("S1", "Baxter Fasteners");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  purchase(1, "S1");
  // Two empty purchases in a row, then one with a line: the heading must change from 1 to 2
  // without any line between them, and the 5.00 of the third must not show up in the totals before
  // it.
  purchase(2, "S1");
  purchase(3, "S1");
  line(3, "HB-75", 1, 5);
  Lines lines = linesOf(pagesOf(kByInvoice));
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(Lines(lines.begin() + 4, lines.end()),
            (Lines{"00000001 | 11/30/26 | S1 | Baxter Fasteners", "Invoice Total | 0.00",
                   "00000002 | 11/30/26 | S1 | Baxter Fasteners", "Invoice Total | 0.00",
                   "00000003 | 11/30/26 | S1 | Baxter Fasteners",
                   "1.00 | HB-75 | Hinge, brass 75 mm | PR | 5.000 | 5.00", "Invoice Total | 5.00",
                   "Total | 5.00"}));
}

// A supplier or item that is not on file prints blank; the amounts are there all the same.
TEST_F(PurchaseReports, ASupplierOrItemNotOnFilePrintsBlankAndItsAmountsCount) {
  product("HB-75", "Hinge, brass 75 mm", "PR");
  purchase(7, "S9");
  line(7, "GONE-1", 4, 2.125);
  line(7, "HB-75", 1, 1);
  Lines byInvoice = linesOf(pagesOf(kByInvoice));
  EXPECT_THAT(byInvoice, Contains("00000007 | 11/30/26"));
  // Blank texts leave no part in the joined line, so three parts remain. The item number is
  // missing too, although the line itself carries GONE-1. Its 4 x 2.125 = 8.50 still counts: with
  // the 1.00 of the other line the invoice comes to 9.50.
  EXPECT_THAT(byInvoice, Contains("4.00 | 2.125 | 8.50"));
  EXPECT_THAT(byInvoice, Contains("Invoice Total | 9.50"));
  Lines byProduct = linesOf(pagesOf(kByProduct));
  EXPECT_THAT(byProduct, Contains("4.00 | 00000007 | 2.125 | 8.50"));
  EXPECT_THAT(byProduct, Contains("Total | 9.50"));
}

// The lines are entered out of product order and spread over two invoices, so neither entry order
// nor invoice order gives the expected list. The two A-1 lines come with invoice 1 before invoice
// 2. Here three lines, not four, stand before the first detail.
TEST_F(PurchaseReports, ByProductTheLinesComeInProductOrderWhateverTheirInvoice) {
  product("A-1", "Anchor", "EA");
  product("B-2", "Bracket", "EA");
  product("C-3", "Clamp", "EA");
  purchase(1, "S1");
  line(1, "C-3", 1, 1);
  line(1, "A-1", 2, 1);
  purchase(2, "S1");
  line(2, "B-2", 3, 1);
  line(2, "A-1", 4, 1);
  Lines lines = linesOf(pagesOf(kByProduct));
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
            (Lines{"2.00 | A-1 | Anchor | EA | 00000001 | 1.000 | 2.00",
                   "4.00 | A-1 | Anchor | EA | 00000002 | 1.000 | 4.00",
                   "3.00 | B-2 | Bracket | EA | 00000002 | 1.000 | 3.00",
                   "1.00 | C-3 | Clamp | EA | 00000001 | 1.000 | 1.00", "Total | 10.00"}));
}

// Many pages: every page footer shows the running total of the lines printed up to the end of
// its page, the last page the grand total.
TEST_F(PurchaseReports, EachPageFooterShowsTheRunningTotalToTheEndOfItsPage) {
  product("HB-75", "Hinge, brass 75 mm", "PR");
  // Invoice i has quantities 1, 2 and 3 at 0.25 x i and so adds 1.50 x i. Multiples of 0.25 are
  // exact both as doubles and in cents, so no rounding can blur the comparison of the sums.
  for (int i = 1; i <= 30; ++i) {
    purchase(i, "S1");
    for (int l = 1; l <= 3; ++l) line(i, "HB-75", l, 0.25 * i);
  }
  for (const Report& r : kReports) {
    SCOPED_TRACE(r.name);
    std::vector<print::Page> pages = pagesOf(r);
    // At least three pages, so that one of them is neither the first nor the last.
    ASSERT_GE(pages.size(), 3u);
    // Declared outside the page loop because the total runs on from page to page. It is built from
    // the printed extensions, so each footer is checked against what the reader of the pages could
    // add up.
    Number running;
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      int footers = 0;
      for (const std::string& l : linesOf(pages[p])) {
        const std::vector<std::string> parts = split(l);
        // A detail line is told by its quantity in front and by six parts or more: six by invoice,
        // seven by product, which adds the invoice number. The part count keeps out the invoice
        // headings, which also start with a number, and "Invoice Total" is neither a number nor
        // equal to "Total".
        if (parts.front() == "Total") {
          ++footers;
          EXPECT_EQ(parts.back(), Amount(running).toString());
        } else if (parts.size() >= 6 && Number::parse(parts.front())) {
          running = running + *Number::parse(parts.back());  // a line: its extension last
        }
      }
      // Without this count a page that lacks its footer would pass, as the comparison above would
      // never run for it.
      EXPECT_EQ(footers, 1);
    }
    EXPECT_EQ(Amount(running).toString(), "697.50") << "6 x 0.25 x (1 + 2 + ... + 30)";
  }
}

// ---- engine settings, an empty file, a read error, the menu ----

TEST_F(PurchaseReports, EachReportRunsWithItsTitleTextAndBatchOf25) {
  struct Case {
    const Report& report;
    const char* title;
    int ticks;  // 60 purchases of one line each: 3 batches of 25 records of the primary file
  } cases[] = {{kByInvoice, "Generating Report", 3}, {kByProduct, "Printing Report", 3}};
  qv::testing::OneBatchPerTick pacing;  // the ticks counted are batches
  product("HB-75", "Hinge, brass 75 mm", "PR");
  for (int i = 1; i <= 60; ++i) {
    purchase(i, "S1");
    line(i, "HB-75", 1, 1);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report.name);
    start(c.report.procedure);
    rt::Window* w = progress(c.report.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), c.title);
    EXPECT_EQ(w->control("?PROGRESS:USERSTRING").text, "Printing Purchases...");
    // runOut() returns the timer ticks it fired: batches of 25, 25 and 10 records. The count is
    // the same for both reports because 60 purchases with one line each make 60 records in either
    // primary file.
    EXPECT_EQ(runOut(c.report.name), c.ticks);
    // The procedure does not return while its preview is open, so the preview is cancelled before
    // the end is checked.
    if (c.report.previewed) {
      ASSERT_NE(preview(), nullptr);
      ui().chooseMenu("?PREVIEWCANCEL");
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    for (files::DataFile* f :
         {&data::PURCHASE, &data::DTPURCHASES, &data::QVINV, &data::QVVENDOR}) {
      EXPECT_FALSE(f->isOpen()) << f->name() << " counted out and closed";
    }
  }
}

TEST_F(PurchaseReports, WithNoPurchasesNothingPrintsAndNoPreviewOpens) {
  for (const Report& r : kReports) {
    SCOPED_TRACE(r.name);
    // start() alone is enough: the procedure is over without a single timer tick. The response is
    // Cancelled, unlike that of a run that made pages.
    start(r.procedure);
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(ui().hasMessage());
    EXPECT_TRUE(printing.service.jobs.empty());
  }
}

TEST_F(PurchaseReports, AReadErrorNamesThePurchaseFileAndKeepsThePagesSoFar) {
  product("HB-75", "Hinge, brass 75 mm", "PR");
  // One line for each purchase, all of the same item, so the twentieth record read is that of
  // invoice 20 in both reports, whichever file is primary.
  for (int i = 1; i <= 30; ++i) {
    purchase(i, "S1");
    line(i, "HB-75", 1, 1);
  }
  struct Case {
    const Report& report;
    files::DataFile* primary;
  } cases[] = {{kByInvoice, &data::PURCHASE}, {kByProduct, &data::DTPURCHASES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report.name);
    // Leaves the file closed on a storage whose reads fail after 20; the report opens the file on
    // that storage when it starts.
    failReadsOf(*c.primary, 20);
    start(c.report.procedure);
    // Returns with the progress window still open, since runOut() stops as soon as a message is
    // waiting. The pages so far come out only after the message is answered.
    runOut(c.report.name);
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
    EXPECT_THAT(ui().message().text, HasSubstr("from the Purchase file."));
    ui().answer(rt::BUTTON_OK);
    std::vector<print::Page> pages;
    if (c.report.previewed) {
      pages = previewedPages();
      ui().chooseMenu("?PREVIEWCANCEL");
    } else {
      ASSERT_FALSE(printing.service.jobs.empty());
      pages = printing.service.jobs.back().pages;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    Lines lines = linesOf(pages);
    EXPECT_THAT(lines, Contains(HasSubstr("00000020")));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("00000021"))));
    // Puts the file back on the ordinary storage before the next round, because the next
    // failReadsOf() destroys the failing storage that this file still points to.
    c.primary->attach(data::dataStorage());
  }
}

TEST_F(PurchaseReports, TheFramesPurchsMenuStartsEachReport) {
  product("HB-75", "Hinge, brass 75 mm", "PR");
  purchase(1, "S1");
  line(1, "HB-75", 1, 1);
  s.runtime().start(MAIN, "MAIN");
  ui().run();
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  for (const Report& r : kReports) {
    SCOPED_TRACE(r.name);
    // Menu choices go to the active window, and the previous round may have left another one
    // active.
    ui().activate(*frame);
    EXPECT_TRUE(ui().enabled(r.menuItem));
    ui().chooseMenu(r.menuItem);
    rt::Window* w = progress(r.name);
    ASSERT_NE(w, nullptr) << "the report started on a thread of its own";
    // A single tick ends the report, since there is only one record to read.
    ui().fireTimer(*w);
    if (r.previewed) {
      ASSERT_NE(preview(), nullptr);
      ui().activate(*preview());
      ui().chooseMenu("?PREVIEWCANCEL");
    }
    EXPECT_EQ(progress(r.name), nullptr);
  }
  EXPECT_EQ(printing.service.jobs.size(), 1u) << "the report by product went to the printer";
}

// ---- the layouts ----

TEST_F(PurchaseReports, EachLayoutAndItsPagesMatchTheReviewedGoldenFile) {
  sample();
  for (const Report& r : kReports) {
    SCOPED_TRACE(r.name);
    std::vector<print::Page> pages = pagesOf(r);
    ASSERT_EQ(pages.size(), 1u);
    // Only there because the configuration needs an Amount to refer to; the described layout does
    // not use its value.
    Amount ext;
    // Layout and pages go into one golden text, so a moved field shows up even where the sample
    // prints nothing in it. Today's date is taken out, as it would change the text every day.
    report_test::expectGolden(r.name,
                              report_test::describeLayout(r.config(ext).layout) + "\n" +
                                  inv_test::withoutToday(report_test::describePages(pages)));
  }
}

using qv::testing::quoted;
using qv::testing::run;

TEST_F(PurchaseReports, EachReportDrawsToAPdfWhosePagesAreLeftAsImages) {
  sample();
  fs::path dir = fs::path(QV_SHOTS_DIR) / "purchases";
  fs::create_directories(dir);
  for (const Report& r : kReports) {
    SCOPED_TRACE(r.name);
    std::vector<print::Page> pages = pagesOf(r);
    ASSERT_FALSE(pages.empty());
    fs::path pdf = dir / (std::string(r.name) + ".pdf");
    // Removes the result of an earlier run, so that a leftover file cannot stand in for one that
    // was not written. The PNG below is removed for the same reason.
    fs::remove(pdf);
    std::string why;
    ASSERT_TRUE(qv::ui::writePdfFile(pdf, QString::fromUtf8(r.name), pages, &why)) << why;
    // Reads the text back out of the PDF, with "-" sending it to standard output, so the check
    // covers what was really drawn and not the page records it was drawn from.
    std::string text = run("pdftotext -layout " + quoted(pdf) + " -");
    for (const char* word : {"PURCHASES", "Hinge, brass 75 mm", "00001004", "41.66", "Total"}) {
      EXPECT_THAT(text, HasSubstr(word));
    }
    EXPECT_THAT(text, HasSubstr(inv_test::today()));
    fs::remove(dir / (std::string(r.name) + "-1.png"));
    // pdftoppm adds the page number to the prefix, giving <name>-1.png for the one page of the
    // sample. With ten pages or more it would pad the number with zeros, and the name checked
    // below would no longer match.
    run("pdftoppm -png -r 80 " + quoted(pdf) + " " + quoted(dir / r.name));
    EXPECT_TRUE(fs::exists(dir / (std::string(r.name) + "-1.png")));
  }
}

}  // namespace
}  // namespace qv::reports
