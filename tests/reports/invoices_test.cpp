// Invoice printing: the amounts of a line, one invoice printed through its prompt, every invoice
// printed customer by customer, the two layouts against reviewed golden files, and a sample
// invoice drawn to PDF and left as a PNG image under build/<dir>/shots/invoices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/ui_qt/print_render.h"
#include "reports/invoices.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/reports/inv_support.h"
#include "tests/reports/report_support.h"
#include "tests/reports/sales_files_support.h"
#include "tests/support/line_amount_cases.h"
#include "tests/support/shell_command.h"

using namespace qv;
using namespace qv::inv_test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

// ---- the amounts of a line ----

struct LineCase {
  const char* name;
  double quantity;
  const char *price, *deduct, *tax1, *tax2, *tax3;
  const char *itemTotal, *discount, *net, *t1, *t2, *t3, *invTot;
};

Number num(const char* s) { return *Number::parse(s); }

class LineAmounts : public ::testing::TestWithParam<LineCase> {};

// The lines the invoice form totals: the printed invoice nets them to the same cents.
class NetOfAFormLine : public ::testing::TestWithParam<line_amounts_test::SaleLineCase> {};

TEST_P(NetOfAFormLine, IsTheTotalTheInvoiceFormShows) {
  const line_amounts_test::SaleLineCase& c = GetParam();
  reports::InvoiceAmounts a = reports::lineAmounts(
      {std::stod(c.quantity), num(c.price), num(c.deduct), Number{}, Number{}, Number{}});
  EXPECT_EQ(a.NET.toString(), c.net);
}

INSTANTIATE_TEST_SUITE_P(Lines, NetOfAFormLine, ::testing::ValuesIn(line_amounts_test::kSaleLines),
                         line_amounts_test::caseName<line_amounts_test::SaleLineCase>);

TEST_P(LineAmounts, EachAmountIsStoredWithTwoPlacesBeforeTheNextUsesIt) {
  const LineCase& c = GetParam();
  reports::InvoiceAmounts a = reports::lineAmounts(
      {c.quantity, num(c.price), num(c.deduct), num(c.tax1), num(c.tax2), num(c.tax3)});
  EXPECT_EQ(a.ITEMTOTAL.toString(), c.itemTotal);
  EXPECT_EQ(a.DISCOUNT.toString(), c.discount);
  EXPECT_EQ(a.NET.toString(), c.net);
  EXPECT_EQ(a.TAX1.toString(), c.t1);
  EXPECT_EQ(a.TAX2.toString(), c.t2);
  EXPECT_EQ(a.TAX3.toString(), c.t3);
  EXPECT_EQ(a.INVTOT.toString(), c.invTot);
}

INSTANTIATE_TEST_SUITE_P(
    Invoices, LineAmounts,
    ::testing::Values(
        // 5.997 is stored as 6.00 and the tax is taken on 53.97: 3.2382 stores 3.24.
        LineCase{"TenPerCentOffAndOneTax", 3, "19.99", "0.1000", "0.0600", "0", "0", "59.97",
                 "6.00", "53.97", "3.24", "0.00", "0.00", "57.21"},
        // Each tax rounds on its own: three taxes of 0.005 each add 0.03, not 0.02 (0.015).
        LineCase{"ThreeTaxesRoundEachOnItsOwn", 1, "1.00", "0", "0.0050", "0.0050", "0.0050",
                 "1.00", "0.00", "1.00", "0.01", "0.01", "0.01", "1.03"},
        // A quantity with places is taken as typed: 0.5 x 0.99 = 0.495 stores 0.50 (as reals
        // the product is a hair under 0.495).
        LineCase{"AHalfQuantityRoundsItsTotalHalfUp", 0.5, "0.99", "0", "0", "0", "0", "0.50",
                 "0.00", "0.50", "0.00", "0.00", "0.00", "0.50"},
        // A returned line: every amount negative, rounded away from zero as every store does.
        LineCase{"AReturnIsNegativeThroughout", -3, "19.99", "0.1000", "0.0600", "0", "0", "-59.97",
                 "-6.00", "-53.97", "-3.24", "0.00", "0.00", "-57.21"},
        // A whole discount leaves nothing to tax.
        LineCase{"AFullDiscountLeavesNothingToTax", 2, "7.25", "1.0000", "0.0825", "0.0100", "0",
                 "14.50", "14.50", "0.00", "0.00", "0.00", "0.00", "0.00"}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// ---- printed invoices ----

class Invoices : public SalesFilesTest {
 protected:
  // The sample: one customer, one company, one line of 3 x 19.99 at ten per cent off.
  void sample() {
    company("1");
    customer("C1", "Ashford Joinery");
    product("HB-75", "Hinge, brass 75 mm", "PR");
    sale("1001", "C1");
    line("1001", "HB-75", "3", "19.99", "0.1000");
  }

  // Prints one invoice through SINGLEINVOICE, as the sales browse starts it, and gives its
  // pages; the prompt is left open.
  std::vector<print::Page> printInvoice(int32_t number) {
    InvoiceNumber = number;
    start("SINGLEINVOICE");
    EXPECT_EQ(ui().top().title(), "Single Invoice");
    print();
    EXPECT_FALSE(ui().hasMessage());
    return printed();
  }
  std::vector<print::Page> printAll() {
    start("ALLINVPR");
    EXPECT_EQ(ui().top().title(), "INVOICE PRINTING");
    print();
    EXPECT_FALSE(ui().hasMessage());
    return printed();
  }
};

TEST_F(Invoices, TheSampleLinePrintsItsAmountsAndLeavesZeroTaxesBlank) {
  sample();
  std::vector<print::Page> pages = printInvoice(1001);
  ASSERT_EQ(pages.size(), 1u);
  Lines lines = linesOf(pages);
  EXPECT_THAT(lines, Contains("3.00 | HB-75 | Hinge, brass 75 mm | PR | 19.990 | 59.97"));
  EXPECT_THAT(lines, Contains("Total | 59.97"));
  EXPECT_THAT(lines, Contains("Discount | 6.00"));
  EXPECT_THAT(lines, Contains("State Tax | 3.24"));
  EXPECT_THAT(lines, Contains("County Tax"));
  EXPECT_THAT(lines, Contains("City Tax"));
  EXPECT_THAT(lines, Contains("Invoice Total | 57.21"));
  // The prompt is still open for another number; nothing was written back.
  EXPECT_EQ(ui().top().title(), "Single Invoice");
  EXPECT_FALSE(ended);
  ui().press("?CANCEL");
  EXPECT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

// Discount and tax lines are blank when zero, the total lines never; the caption stays.
TEST_F(Invoices, AnInvoiceWithoutDiscountOrTaxesShowsOnlyItsTotals) {
  company("1");
  customer("C1", "Ashford Joinery", "0");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  sale("1001", "C1");
  line("1001", "HB-75", "0", "19.99");
  Lines lines = linesOf(printInvoice(1001));
  EXPECT_THAT(lines, Contains("Total | 0.00"));
  for (const char* blank : {"Discount", "State Tax", "County Tax", "City Tax"}) {
    EXPECT_THAT(lines, Contains(blank));
  }
  EXPECT_THAT(lines, Contains("Invoice Total | 0.00"));
}

// The rates come from the customer as it is now, not from the rates kept on the line.
TEST_F(Invoices, ACustomerWhoseRatesChangedGetsTheNewRatesOnAnOldInvoice) {
  sample();
  data::DTS->TAX1 = Number::parse("0.0600").value();
  data::DTS->TAX2 = Number::parse("0.0100").value();
  ASSERT_EQ(data::DTSALES.change(), 0);
  data::CUS->CUSTNUMBER = "C1";
  ASSERT_EQ(data::CUSTOMER.get(data::CUSTOMER.key("CUS:KEYCUSTNUMBER")), 0);
  data::CUS->TAX1 = Number::parse("0.0800").value();
  data::CUS->TAX2 = Number::parse("0").value();
  data::CUS->TAX3 = Number::parse("0.0100").value();
  ASSERT_EQ(data::CUSTOMER.change(), 0);
  Lines lines = linesOf(printInvoice(1001));
  // 53.97 x 0.08 = 4.3176; x 0.01 = 0.5397.
  EXPECT_THAT(lines, Contains("State Tax | 4.32"));
  EXPECT_THAT(lines, Contains("County Tax"));
  EXPECT_THAT(lines, Contains("City Tax | 0.54"));
  EXPECT_THAT(lines, Contains("Invoice Total | 58.83"));
}

TEST_F(Invoices, OnlyTheChosenInvoicePrintsAndAnotherNumberPrintsWithoutClosingThePrompt) {
  sample();
  product("SC-4", "Screws 4 x 40", "BOX");
  sale("1002", "C1");
  line("1002", "SC-4", "2", "4.50");
  line("1002", "HB-75", "1", "19.99");
  Lines first = linesOf(printInvoice(1001));
  EXPECT_THAT(first, Contains(HasSubstr("Number: | 00001001")));
  EXPECT_THAT(first, Not(Contains(HasSubstr("SC-4"))));
  // Typed on the prompt still open: the report prints the number typed.
  ui().type("?INVNOPRINT", "1002");
  ui().tab();
  EXPECT_EQ(InvoiceNumber, 1002);
  print();
  Lines second = printedLines();
  EXPECT_THAT(second, Contains(HasSubstr("Number: | 00001002")));
  EXPECT_THAT(second, Contains("2.00 | SC-4 | Screws 4 x 40 | BOX | 4.500 | 9.00"));
  EXPECT_THAT(second, Contains("Total | 28.99"));
  EXPECT_THAT(second, Not(Contains(HasSubstr("Number: | 00001001"))));
  // The number typed stays, also when its field has the focus again.
  ui().focus("?OK");
  ui().focus("?INVNOPRINT");
  EXPECT_EQ(ui().text("?INVNOPRINT"), "00001002");
  EXPECT_EQ(InvoiceNumber, 1002);
  print();
  EXPECT_THAT(printedLines(), Contains(HasSubstr("Number: | 00001002")));
}

// Print does not wait: a second number printed while the first invoice is still printing gets
// its own run, and neither takes the other's number or amounts.
TEST_F(Invoices, TwoInvoicesPrintedOneAfterTheOtherWithoutWaitingPrintEachItsOwn) {
  sample();
  line("1001", "HB-75", "1", "1.00");
  sale("1002", "C1");
  line("1002", "HB-75", "1", "19.99");
  InvoiceNumber = 1001;
  start("SINGLEINVOICE");
  ui().press("?OK");
  ASSERT_NE(ui().find("Printing Report"), nullptr);
  ui().activate(*ui().find("Single Invoice"));
  ui().type("?INVNOPRINT", "1002");
  ui().tab();
  ui().press("?OK");
  finishReport();
  finishReport();
  ASSERT_EQ(printer.jobs.size(), 2u);
  Lines a = linesOf(printer.jobs[0].pages), b = linesOf(printer.jobs[1].pages);
  EXPECT_THAT(a, Contains(HasSubstr("Number: | 00001001")));
  EXPECT_THAT(a, Contains("Invoice Total | 58.27"));
  EXPECT_THAT(a, Not(Contains(HasSubstr("19.990 | 19.99"))));
  EXPECT_THAT(b, Contains(HasSubstr("Number: | 00001002")));
  EXPECT_THAT(b, Contains("Invoice Total | 21.19"));
  EXPECT_EQ(ui().top().title(), "Single Invoice");
}

TEST_F(Invoices, ANumberThatExistsNowherePrintsNothingAndSaysNothing) {
  sample();
  EXPECT_TRUE(printInvoice(999).empty());
  EXPECT_EQ(ui().top().title(), "Single Invoice");
}

// No company record: no heading lines and no bottom comment; the invoice itself is whole.
TEST_F(Invoices, AnInvoiceOfACompanyNotOnFilePrintsWithoutHeadingAndBottomComment) {
  sample();
  sale("1003", "C1", "9");
  line("1003", "HB-75", "1", "19.99");
  Lines lines = linesOf(printInvoice(1003));
  EXPECT_THAT(lines, Contains("Ashford Joinery | C1"));
  EXPECT_THAT(lines, Contains("Invoice Total | 21.19"));
  for (const char* company : {"Harbour Hardware Ltd", "12 Quay Street", "INVOICE",
                              "Please quote the invoice number", "Terms: 30 days net"}) {
    EXPECT_THAT(lines, Not(Contains(HasSubstr(company)))) << company;
  }
  // The same form for an invoice of a company on file has them.
  Lines withCompany = linesOf(printInvoice(1001));
  EXPECT_THAT(withCompany, Contains(HasSubstr("Harbour Hardware Ltd")));
  EXPECT_THAT(withCompany, Contains("Please quote the invoice number"));
}

TEST_F(Invoices, ALineWhoseItemIsNotOnFilePrintsWithTheItemsFieldsBlank) {
  sample();
  line("1001", "GONE-1", "2", "1.00");
  Lines lines = linesOf(printInvoice(1001));
  EXPECT_THAT(lines, Contains("2.00 | 1.000 | 2.00"));
  EXPECT_THAT(lines, Contains("Total | 61.97"));
}

// 17 lines fit under the invoice's heading on the first page and 23 on the next, under the same
// page heading but without the customer block again; the totals come after the 40th line, on a
// page of their own because they no longer fit on the second.
TEST_F(Invoices, AnInvoiceOfFortyLinesContinuesUnderTheSameHeadingWithItsTotalsLast) {
  sample();
  for (int i = 2; i <= 40; ++i) line("1001", "HB-75", std::to_string(i).c_str(), "1.00");
  std::vector<print::Page> pages = printInvoice(1001);
  ASSERT_EQ(pages.size(), 3u);
  int lineCount = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    Lines lines = linesOf(pages[p]);
    EXPECT_THAT(lines, Contains(HasSubstr("Harbour Hardware Ltd")));
    EXPECT_THAT(lines, Contains("Please quote the invoice number"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ashford Joinery | C1"), p == 0 ? 1 : 0);
    const int here = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](auto& l) {
      return l.find("| HB-75 |") != std::string::npos;
    }));
    EXPECT_EQ(here, p == 0 ? 17 : p == 1 ? 23 : 0);
    lineCount += here;
    const bool totals = std::find(lines.begin(), lines.end(), "Total | 878.97") != lines.end();
    EXPECT_EQ(totals, p == 2);
  }
  EXPECT_EQ(lineCount, 40);
  Lines second = linesOf(pages[1]);
  EXPECT_EQ(second.back(), "Please quote the invoice number");
  EXPECT_THAT(second, Contains("40.00 | HB-75 | Hinge, brass 75 mm | PR | 1.000 | 40.00"));
}

TEST_F(Invoices, FourInvoicesOfTwoCustomersPrintOnFourPagesEachBeginningANewPage) {
  company("1");
  customer("C1", "Ashford Joinery");
  customer("C2", "Bardstown Builders", "0.0500");
  customer("C3", "Corbin Carpentry");  // no sales: prints nothing
  product("HB-75", "Hinge, brass 75 mm", "PR");
  sale("11", "C2");
  line("11", "HB-75", "1", "10.00");
  sale("12", "C1");
  line("12", "HB-75", "2", "10.00");
  line("12", "HB-75", "1", "5.00");
  sale("13", "C2");
  line("13", "HB-75", "3", "10.00");
  sale("14", "C1");
  line("14", "HB-75", "4", "10.00");
  sale("15", "C1");  // no lines: prints nothing
  std::vector<print::Page> pages = printAll();
  ASSERT_EQ(pages.size(), 4u);
  // Customer by customer, each customer's invoices in number order.
  const char* numbers[] = {"00000012", "00000014", "00000011", "00000013"};
  const char* names[] = {"Ashford Joinery", "Ashford Joinery", "Bardstown Builders",
                         "Bardstown Builders"};
  const char* totals[] = {"26.50", "42.40", "10.50", "31.50"};
  for (size_t p = 0; p < 4; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    Lines lines = linesOf(pages[p]);
    EXPECT_THAT(lines, Contains(HasSubstr(names[p])));
    EXPECT_THAT(lines, Contains(HasSubstr(std::string("Number: | ") + numbers[p])));
    EXPECT_THAT(lines, Contains(std::string("Invoice Total | ") + totals[p]));
    EXPECT_THAT(lines, Contains(HasSubstr("Harbour Hardware Ltd")));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Corbin"))));
  }
  // The totals start again for every invoice: 12's two lines, then 14's one.
  EXPECT_THAT(linesOf(pages[0]), Contains("Total | 25.00"));
  EXPECT_THAT(linesOf(pages[1]), Contains("Total | 40.00"));
  // The prompt waited for its report and stays open.
  EXPECT_EQ(ui().top().title(), "INVOICE PRINTING");
  ui().press("?CANCEL");
  EXPECT_TRUE(ended);
}

// Each invoice's page ends when the next invoice's first line prints: the bottom comment is
// still the company of the invoice on the page, not that of the invoice after it.
TEST_F(Invoices, EachInvoicePageCarriesItsOwnCompanysHeadingAndBottomComment) {
  company("1");
  put(data::COMPANY, {{"COM:CONO", "2"},
                      {"COM:CO1", "Quayside Timber"},
                      {"COM:INVBOTTOMCOMMENT", "Timber is sold by the metre"}});
  customer("C1", "Ashford Joinery");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  sale("21", "C1", "1");
  line("21", "HB-75", "1", "10.00");
  sale("22", "C1", "2");
  line("22", "HB-75", "1", "10.00");
  std::vector<print::Page> pages = printAll();
  ASSERT_EQ(pages.size(), 2u);
  Lines first = linesOf(pages[0]), second = linesOf(pages[1]);
  EXPECT_EQ(first.front(), "Harbour Hardware Ltd");
  EXPECT_EQ(first.back(), "Please quote the invoice number");
  EXPECT_EQ(second.front(), "Quayside Timber");
  EXPECT_EQ(second.back(), "Timber is sold by the metre");
}

TEST_F(Invoices, WithNoInvoiceLinesPrintingAllPrintsNothing) {
  company("1");
  customer("C1", "Ashford Joinery");
  sale("1", "C1");
  EXPECT_TRUE(printAll().empty());
  EXPECT_EQ(ui().top().title(), "INVOICE PRINTING");
}

TEST_F(Invoices, TheFramesPrintInvoicesItemOpensThePromptForEveryInvoice) {
  s.runtime().start(MAIN, "MAIN");
  ui().run();
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  ui().activate(*frame);
  ui().chooseMenu("?SALESINVOICEPRINT");
  ASSERT_EQ(ui().top().title(), "INVOICE PRINTING");
  EXPECT_EQ(ui().find("Printing Report"), nullptr);
  ui().press("?CANCEL");
  EXPECT_EQ(ui().find("INVOICE PRINTING"), nullptr);
}

// ---- the layouts ----

struct Layout {
  const char* name;
  engines::ReportConfig (*config)(reports::InvoiceAmounts&);
  bool all;
};

engines::ReportConfig single(reports::InvoiceAmounts& a) {
  return reports::singleInvoiceReport(a, 1001);
}

const Layout kLayouts[] = {
    {"SINGINVREPORT", single, false},
    {"INVOICEREPORT", reports::allInvoicesReport, true},
};

class InvoiceLayouts : public Invoices {
 protected:
  void SetUp() override {
    sample();
    product("SC-4", "Screws 4 x 40", "BOX");
    line("1001", "SC-4", "12.5", "1234.56", "0.0250");
    line("1001", "GONE-1", "1", "0.10");
  }
  std::vector<print::Page> pagesOf(const Layout& l) {
    std::vector<print::Page> pages = l.all ? printAll() : printInvoice(1001);
    ui().press("?CANCEL");
    return pages;
  }
};

TEST_F(InvoiceLayouts, EachLayoutAndItsPagesMatchTheReviewedGoldenFile) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    std::vector<print::Page> pages = pagesOf(l);
    ASSERT_EQ(pages.size(), 1u);
    reports::InvoiceAmounts amounts;
    report_test::expectGolden(l.name, report_test::describeLayout(l.config(amounts).layout) + "\n" +
                                          report_test::describePages(pages));
  }
}

using qv::testing::quoted;
using qv::testing::run;

TEST_F(InvoiceLayouts, TheSampleInvoiceDrawsToAPdfLeftAsAnImage) {
  fs::path dir = fs::path(QV_SHOTS_DIR) / "invoices";
  fs::create_directories(dir);
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    std::vector<print::Page> pages = pagesOf(l);
    ASSERT_EQ(pages.size(), 1u);
    fs::path pdf = dir / (std::string(l.name) + ".pdf");
    fs::remove(pdf);
    std::string why;
    ASSERT_TRUE(qv::ui::writePdfFile(pdf, QString::fromUtf8(l.name), pages, &why)) << why;
    std::string text = run("pdftotext -layout " + quoted(pdf) + " -");
    for (const char* word : {"Harbour Hardware Ltd", "INVOICE", "Ashford Joinery", "00001001",
                             "59.97", "15432.00", "Invoice Total", "Please quote"}) {
      EXPECT_THAT(text, HasSubstr(word));
    }
    fs::remove(dir / (std::string(l.name) + "-1.png"));
    run("pdftoppm -png -r 80 " + quoted(pdf) + " " + quoted(dir / l.name));
    EXPECT_TRUE(fs::exists(dir / (std::string(l.name) + "-1.png")));
  }
}

}  // namespace
