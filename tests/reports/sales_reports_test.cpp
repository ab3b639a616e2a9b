// The sales, tax and receivables reports run as a user runs them, from the frame's menus or
// started as the frame starts them: what each lists, what it computes, its totals per invoice
// and running totals per page; their layouts and pages against reviewed golden files; and their
// pages drawn to PDF and left as PNG images under build/<dir>/shots/sales for people to look at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "platform/ui_qt/print_render.h"
#include "reports/sales_reports.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/reports/report_support.h"
#include "tests/reports/sales_files_support.h"
#include "tests/support/shell_command.h"

using namespace qv;
using namespace qv::inv_test;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

// ---- the amounts of a line in product order ----

struct ProductCase {
  const char* name;
  double quantity;
  const char *price, *deduct;
  double totalCost, onHand;
  const char *extension, *totext, *totcos, *net;
};

class ProductLineAmounts : public ::testing::TestWithParam<ProductCase> {};

TEST_P(ProductLineAmounts, EachAmountIsStoredWithTwoPlacesBeforeTheNextUsesIt) {
  const ProductCase& c = GetParam();
  reports::ProductLineAmounts a = reports::productLineAmounts(
      {c.quantity, *Number::parse(c.price), *Number::parse(c.deduct), c.totalCost, c.onHand});
  EXPECT_EQ(a.EXTENSION.toString(), c.extension);
  EXPECT_EQ(a.TOTEXT.toString(), c.totext);
  EXPECT_EQ(a.TOTCOS.toString(), c.totcos);
  EXPECT_EQ(a.NET.toString(), c.net);
}

INSTANTIATE_TEST_SUITE_P(
    SalesReports, ProductLineAmounts,
    ::testing::Values(
        // Cost 40.00 over 8 on hand: 5.00 a unit, 15.00 for three.
        ProductCase{"ThreeAtTenWithTenPerCentOff", 3, "10.00", "0.1000", 40, 8, "9.00", "27.00",
                    "15.00", "12.00"},
        // The price after discount is stored first: 9.99 less 12.5 % is 8.74125, stored 8.74,
        // and seven of them are 61.18 (not 61.19).
        ProductCase{"ThePriceAfterDiscountIsRoundedBeforeTheQuantity", 7, "9.99", "0.1250", 10, 3,
                    "8.74", "61.18", "23.33", "37.85"},
        // The average cost is not rounded to a cent before it is multiplied: three units at
        // 10.00 / 3 cost 10.00, not 9.99.
        ProductCase{"TheCostIsTakenOnTheWholeQuantity", 3, "5.00", "0", 10, 3, "5.00", "15.00",
                    "10.00", "5.00"},
        ProductCase{"NothingOnHandCostsNothing", 3, "10.00", "0", 40, 0, "10.00", "30.00", "0.00",
                    "30.00"},
        // The join leaves the item blank: no cost, no stock.
        ProductCase{"AnItemNotOnFileCostsNothing", 2, "5.00", "0", 0, 0, "5.00", "10.00", "0.00",
                    "10.00"},
        ProductCase{"AReturnTakesItsCostBack", -2, "10.00", "0", 40, 8, "10.00", "-20.00", "-10.00",
                    "-10.00"}),
    [](const ::testing::TestParamInfo<ProductCase>& i) { return std::string(i.param.name); });

// ---- the reports as they print ----

class SalesReports : public SalesFilesTest {
 protected:
  // Runs a report started as the frame starts it to its end and gives its pages: a previewed
  // report's from its preview, which is then closed without printing.
  std::vector<print::Page> pagesOf(const char* procedure) {
    start(procedure);
    finishReport();
    EXPECT_FALSE(ui().hasMessage());
    if (ui().find("Print Preview")) {
      std::vector<print::Page> pages = report_test::pagesInPreview(ui());
      ui().chooseMenu("?PREVIEWCANCEL");
      EXPECT_TRUE(printed().empty()) << procedure << " printed without being asked to";
      return pages;
    }
    return printed();
  }
  Lines linesOfReport(const char* procedure) { return linesOf(pagesOf(procedure)); }

  // A customer put on file with the given fields besides its number and name.
  void customerWith(const char* number, const char* name, Fields more) {
    data::CUSTOMER.clear();
    data::CUS->CUSTNUMBER = number;
    data::CUS->COMPANY = name;
    for (const auto& [field, value] : more) {
      const files::Field* f = data::CUSTOMER.field(field);
      ASSERT_NE(f, nullptr) << field;
      ASSERT_TRUE(f->cell.setText(value)) << field << " = " << value;
    }
    ASSERT_EQ(data::CUSTOMER.add(), 0) << number;
  }
  void stockedProduct(const char* number, const char* desc, const char* totcos,
                      const char* onhand) {
    put(data::QVINV, {{"INV:NUM", number},
                      {"INV:DESC", desc},
                      {"INV:UNIT", "EA"},
                      {"INV:TOTCOS", totcos},
                      {"INV:ONHAND", onhand}});
  }
};

// The sales report's page footer, line by line, as it prints running totals.
struct Running {
  const char *tax1, *totals, *tax2, *discounts, *tax3, *nets;
};
Lines footerOf(const Running& r) {
  return {std::string("Tax 1 | ") + r.tax1 + " | Totals | " + r.totals,
          std::string("Tax 2 | ") + r.tax2 + " | Discounts | " + r.discounts,
          std::string("Tax 3 | ") + r.tax3 + " | Net Sales | " + r.nets};
}
Lines lastLines(const Lines& lines, size_t n) {
  return Lines(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end());
}

// ---- SALESREPORT ----

TEST_F(SalesReports, AnInvoiceOfOneLineShowsItsTotalsAndThePageFooterItsRunningTotals) {
  customer("C1", "Ashford Joinery", "0.0500");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  sale("1001", "C1");
  line("1001", "HB-75", "2", "10.00", "0.1000");
  std::vector<print::Page> pages = pagesOf("SALESREPORT");
  ASSERT_EQ(pages.size(), 1u);
  Lines lines = linesOf(pages);
  EXPECT_THAT(lines, Contains("00001001 | 11/30/26 | C1 | Ashford Joinery"));
  EXPECT_THAT(lines, Contains("2.00 | HB-75 | Hinge, brass 75 mm | PR | 10.000 | 20.00"));
  EXPECT_THAT(lines, Contains("Total | 20.00"));
  EXPECT_THAT(lines, Contains("Discount | 2.00"));
  EXPECT_THAT(lines, Contains("State Tax | 0.90"));
  // The zero taxes print their captions and blank amounts.
  EXPECT_THAT(lines, Contains("County Tax"));
  EXPECT_THAT(lines, Contains("City Tax"));
  EXPECT_THAT(lines, Contains("Invoice Total | 18.90"));
  EXPECT_EQ(lastLines(lines, 3), footerOf({"0.90", "20.00", "0.00", "2.00", "0.00", "18.00"}));
}

// Each footer line adds the stored amounts of the lines: 0.005 of tax on each 0.10 line stores
// 0.01, so the invoice's tax is 2.70 + 0.01 = 2.71, where 5 % of the invoice's 54.07 would be
// 2.70.
TEST_F(SalesReports, AnInvoiceOfTwoLinesTotalsTheAmountsOfBothLines) {
  customer("C1", "Ashford Joinery", "0.0500", "0.0100", "0.0025");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  product("SC-4", "Screws 4 x 40", "BOX");
  sale("1001", "C1");
  // 59.97 less 6.00 is 53.97: taxes 2.70, 0.54 and 0.13, invoice total 57.34.
  line("1001", "HB-75", "3", "19.99", "0.1000");
  // 0.10: taxes 0.01, 0.00 and 0.00, invoice total 0.11.
  line("1001", "SC-4", "1", "0.10");
  Lines lines = linesOfReport("SALESREPORT");
  EXPECT_THAT(lines, Contains("3.00 | HB-75 | Hinge, brass 75 mm | PR | 19.990 | 59.97"));
  EXPECT_THAT(lines, Contains("1.00 | SC-4 | Screws 4 x 40 | BOX | 0.100 | 0.10"));
  EXPECT_THAT(lines, Contains("Total | 60.07"));
  EXPECT_THAT(lines, Contains("Discount | 6.00"));
  EXPECT_THAT(lines, Contains("State Tax | 2.71"));
  EXPECT_THAT(lines, Contains("County Tax | 0.54"));
  EXPECT_THAT(lines, Contains("City Tax | 0.13"));
  EXPECT_THAT(lines, Contains("Invoice Total | 57.45"));
  EXPECT_EQ(lastLines(lines, 3), footerOf({"2.71", "60.07", "0.54", "6.00", "0.13", "54.07"}));
}

// Ten invoices of three equal lines (10.00 less 1.00, tax 0.45) run over several pages; each
// page's footer holds the totals of every line printed up to the end of that page, whether the
// page ended inside an invoice or after its totals, and the last page's the grand totals.
TEST_F(SalesReports, EachPageFooterShowsTheRunningTotalsToTheEndOfItsPage) {
  customer("C1", "Ashford Joinery", "0.0500");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  for (int i = 1; i <= 10; ++i) {
    const std::string number = std::to_string(1000 + i);
    sale(number.c_str(), "C1");
    for (int l = 0; l < 3; ++l) line(number.c_str(), "HB-75", "1", "10.00", "0.1000");
  }
  std::vector<print::Page> pages = pagesOf("SALESREPORT");
  ASSERT_GE(pages.size(), 3u);
  const std::string detail = "1.00 | HB-75 | Hinge, brass 75 mm | PR | 10.000 | 10.00";
  auto money = [](int cents) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", cents / 100, cents % 100);
    return std::string(buf);
  };
  int linesSoFar = 0;
  bool endedInsideAnInvoice = false;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    Lines lines = linesOf(pages[p]);
    linesSoFar += static_cast<int>(std::count(lines.begin(), lines.end(), detail));
    const std::string tax = money(45 * linesSoFar), totals = money(1000 * linesSoFar),
                      discounts = money(100 * linesSoFar), nets = money(900 * linesSoFar);
    EXPECT_EQ(lastLines(lines, 3), footerOf({tax.c_str(), totals.c_str(), "0.00", discounts.c_str(),
                                             "0.00", nets.c_str()}));
    Lines body(lines.begin(), lines.end() - 3);
    if (body.back() == detail) endedInsideAnInvoice = true;
  }
  EXPECT_EQ(linesSoFar, 30);
  EXPECT_TRUE(endedInsideAnInvoice) << "no page ended between an invoice's lines and its totals";
  EXPECT_EQ(lastLines(linesOf(pages.back()), 3),
            footerOf({"13.50", "300.00", "0.00", "30.00", "0.00", "270.00"}));
}

// A sale without lines prints its heading and its totals of nothing, no empty line; two in a
// row are two invoices.
TEST_F(SalesReports, ASaleWithoutLinesPrintsItsHeadingAndTotalsOfNothing) {
  customer("C1", "Ashford Joinery", "0.0500");
  customer("C2", "Bardstown Builders", "0.0500");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  sale("1001", "C1");
  line("1001", "HB-75", "2", "10.00");
  sale("1002", "C2");
  sale("1003", "C1");
  sale("1004", "C2");
  line("1004", "HB-75", "1", "10.00");
  Lines lines = linesOfReport("SALESREPORT");
  const Lines expected = {
      "00001001 | 11/30/26 | C1 | Ashford Joinery",
      "2.00 | HB-75 | Hinge, brass 75 mm | PR | 10.000 | 20.00",
      "Total | 20.00",
      "Discount",
      "State Tax | 1.00",
      "County Tax",
      "City Tax",
      "Invoice Total | 21.00",
      "00001002 | 11/30/26 | C2 | Bardstown Builders",
      "Total | 0.00",
      "Discount",
      "State Tax",
      "County Tax",
      "City Tax",
      "Invoice Total | 0.00",
      "00001003 | 11/30/26 | C1 | Ashford Joinery",
      "Total | 0.00",
      "Discount",
      "State Tax",
      "County Tax",
      "City Tax",
      "Invoice Total | 0.00",
      "00001004 | 11/30/26 | C2 | Bardstown Builders",
      "1.00 | HB-75 | Hinge, brass 75 mm | PR | 10.000 | 10.00",
  };
  // After the page heading's four lines.
  ASSERT_GT(lines.size(), 4 + expected.size());
  EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 4 + static_cast<long>(expected.size())),
            expected);
  EXPECT_EQ(lastLines(lines, 3), footerOf({"1.50", "30.00", "0.00", "0.00", "0.00", "30.00"}));
}

// No customer and no item on file: their columns blank, the line's amounts all the same.
TEST_F(SalesReports, ACustomerOrItemNotOnFilePrintsBlankWithTheLinesAmounts) {
  sale("1001", "GONE");
  line("1001", "GONE-1", "2", "10.00", "0.1000");
  Lines lines = linesOfReport("SALESREPORT");
  EXPECT_THAT(lines, Contains("00001001 | 11/30/26"));
  EXPECT_THAT(lines, Contains("2.00 | 10.000 | 20.00"));
  EXPECT_THAT(lines, Contains("Total | 20.00"));
  EXPECT_THAT(lines, Contains("2.00"));  // the discount, without a caption
  EXPECT_THAT(lines, Contains("Invoice Total | 18.00"));
}

// The report shows the customer's rates and captions of today, not those of the sale.
TEST_F(SalesReports, TheSalesReportTakesTheCustomersRatesAndCaptionsAsTheyAreNow) {
  customer("C1", "Ashford Joinery", "0.0500");
  product("HB-75", "Hinge, brass 75 mm", "PR");
  sale("1001", "C1");
  line("1001", "HB-75", "2", "10.00", "0.1000");
  data::DTS->TAX1 = *Number::parse("0.2000");
  data::DTS->TAX1DESC = "Old Tax";
  ASSERT_EQ(data::DTSALES.change(), 0);
  data::CUS->CUSTNUMBER = "C1";
  ASSERT_EQ(data::CUSTOMER.get(data::CUSTOMER.key("CUS:KEYCUSTNUMBER")), 0);
  data::CUS->TAX1 = *Number::parse("0.1000");
  data::CUS->TAX1DESC = "Sales Tax";
  ASSERT_EQ(data::CUSTOMER.change(), 0);
  Lines lines = linesOfReport("SALESREPORT");
  EXPECT_THAT(lines, Contains("Sales Tax | 1.80"));
  EXPECT_THAT(lines, Contains("Invoice Total | 19.80"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("Old Tax"))));
}

// ---- SALRPTBYPROD ----

TEST_F(SalesReports, AProductLineAddsItsSalesCostAndNetToTheRunningTotals) {
  stockedProduct("HB-75", "Hinge, brass 75 mm", "40.00", "8");
  line("1001", "HB-75", "3", "10.00", "0.1000", "PR");
  Lines lines = linesOfReport("SALRPTBYPROD");
  EXPECT_THAT(lines, Contains("3.00 | HB-75 | Hinge, brass 75 mm | PR | 00001001 | 9.00 | 27.00"));
  EXPECT_EQ(lastLines(lines, 3),
            (Lines{"Total Sales: | 27.00", "Total Costs: | 15.00", "Net: | 12.00"}));
}

// Lines come in product order, whatever their invoices; a product with nothing on hand or not
// on file costs nothing, and its sales go to the net whole.
TEST_F(SalesReports, TheProductReportListsLinesInProductOrderAndCostsLinesWithoutStockAtNothing) {
  stockedProduct("HB-75", "Hinge, brass 75 mm", "40.00", "8");
  stockedProduct("SC-4", "Screws 4 x 40", "25.00", "0");
  line("1002", "SC-4", "2", "4.50", "0", "BOX");
  line("1001", "HB-75", "3", "10.00", "0.1000", "PR");
  line("1003", "GONE-1", "1", "7.00", "0", "EA");
  line("1001", "SC-4", "1", "4.50", "0", "BOX");
  std::vector<print::Page> pages = pagesOf("SALRPTBYPROD");
  ASSERT_EQ(pages.size(), 1u);
  Lines lines = linesOf(pages);
  const Lines expected = {
      "1.00 | GONE-1 | EA | 00001003 | 7.00 | 7.00",
      "3.00 | HB-75 | Hinge, brass 75 mm | PR | 00001001 | 9.00 | 27.00",
      "2.00 | SC-4 | Screws 4 x 40 | BOX | 00001002 | 4.50 | 9.00",
      "1.00 | SC-4 | Screws 4 x 40 | BOX | 00001001 | 4.50 | 4.50",
  };
  // After the page heading's three lines.
  ASSERT_GE(lines.size(), 3 + expected.size() + 3);
  EXPECT_EQ(Lines(lines.begin() + 3, lines.begin() + 3 + static_cast<long>(expected.size())),
            expected);
  // Sales 47.50; cost 15.00 of the hinges alone.
  EXPECT_EQ(lastLines(lines, 3),
            (Lines{"Total Sales: | 47.50", "Total Costs: | 15.00", "Net: | 32.50"}));
}

// ---- SALESTAXRPT ----

// Customers of one fixture, each a row that differs only in its taxable sales: the filter tests
// the sum of the three amounts.
struct TaxedCustomer {
  const char* name;
  const char *number, *pdtax1, *pdtax2, *pdtax3;
  bool listed;
};
const TaxedCustomer kTaxedCustomers[] = {
    {"TaxOneOnly", "T1", "100.00", "0", "0", true},
    {"NoTaxableSales", "T2", "0", "0", "0", false},
    {"FiftyTakenBackUnderAnotherTax", "T3", "50.00", "-50.00", "0", false},
    {"TaxThreeOnly", "T4", "0", "0", "12.50", true},
    {"ACreditOfTaxOne", "T5", "-20.00", "0", "0", true},
};

TEST_F(SalesReports, TheTaxReportListsTheCustomersWhoseTaxableSalesDoNotAddUpToZero) {
  for (const TaxedCustomer& c : kTaxedCustomers) {
    customerWith(c.number, c.name,
                 {{"CUS:TAX1", "0.0825"},
                  {"CUS:TAX1DESC", "State Tax"},
                  {"CUS:TAX2", "0.0100"},
                  {"CUS:TAX2DESC", "County Tax"},
                  {"CUS:TAX3", "0.0050"},
                  {"CUS:TAX3DESC", "City Tax"},
                  {"CUS:PDTAX1", c.pdtax1},
                  {"CUS:PDTAX2", c.pdtax2},
                  {"CUS:PDTAX3", c.pdtax3}});
  }
  Lines lines = linesOfReport("SALESTAXRPT");
  for (const TaxedCustomer& c : kTaxedCustomers) {
    SCOPED_TRACE(c.name);
    const std::string heading = std::string(c.number) + " | " + c.name;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), heading), c.listed ? 1 : 0);
  }
  // 100.00 at 8.25 %.
  EXPECT_THAT(lines, Contains("State Tax | 100.00 | 0.0825 | 8.25"));
  EXPECT_THAT(lines, Contains("City Tax | 12.50 | 0.0050 | 0.06"));
  EXPECT_THAT(lines, Contains("State Tax | -20.00 | 0.0825 | -1.65"));
  EXPECT_EQ(lastLines(lines, 3), (Lines{"Total Tax 1 | 80.00 | 6.60", "Total Tax 2 | 0.00 | 0.00",
                                        "Total Tax 3 | 12.50 | 0.06"}));
}

TEST_F(SalesReports, WithNoTaxableSalesTheTaxReportPrintsNothingAndOpensNoPreview) {
  customerWith("T2", "No Taxable Sales", {{"CUS:TAX1", "0.0825"}});
  customerWith("T3", "Fifty Taken Back", {{"CUS:PDTAX1", "50.00"}, {"CUS:PDTAX3", "-50.00"}});
  start("SALESTAXRPT");
  finishReport();
  EXPECT_EQ(ui().find("Print Preview"), nullptr);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_TRUE(printed().empty());
}

// ---- CUSTSALESRPT ----

const print::TextRun* runOf(const print::Page& page, const std::string& text) {
  for (const print::TextRun& t : page.texts) {
    if (t.text.find(text) != std::string::npos) return &t;
  }
  return nullptr;
}

TEST_F(SalesReports, CustomerSalesLeavesAPeriodWithoutSalesBlankAndTotalsBothColumns) {
  customerWith("C1", "Ashford Joinery", {{"CUS:PDSALES", "0"}, {"CUS:TOTALSALES", "1500"}});
  customerWith("C2", "Bardstown Builders",
               {{"CUS:PDSALES", "250.5"}, {"CUS:TOTALSALES", "3000.25"}});
  customerWith("C3", "Corbin Carpentry", {});
  std::vector<print::Page> pages = pagesOf("CUSTSALESRPT");
  ASSERT_EQ(pages.size(), 1u);
  Lines lines = linesOf(pages);
  EXPECT_THAT(lines, Contains("C1 | Ashford Joinery | 1500.00"));
  EXPECT_THAT(lines, Contains("C2 | Bardstown Builders | 250.50 | 3000.25"));
  EXPECT_THAT(lines, Contains("C3 | Corbin Carpentry"));
  EXPECT_EQ(lines.back(), "Sale Totals | 250.50 | 4500.25");
  // C1's figure is in the to-date column: it ends where C2's to-date figure ends.
  const print::TextRun* toDate = runOf(pages[0], "1500.00");
  const print::TextRun* other = runOf(pages[0], "3000.25");
  ASSERT_TRUE(toDate && other);
  EXPECT_EQ(toDate->box.x + toDate->box.w, other->box.x + other->box.w);
}

// ---- RECSUMMRPT ----

// Forty customers entered out of number order fill two pages; the list keeps the order they
// were entered in. Each page's footer is the sum of the balances printed so far, the last one
// the sum of every balance, credits included.
TEST_F(SalesReports, TheReceivablesSummaryListsInFileOrderAndEndsWithTheSumOfAllBalances) {
  int64_t cents = 0;
  std::vector<std::string> entered;
  for (int i = 40; i >= 1; --i) {
    char number[8], balance[16];
    std::snprintf(number, sizeof number, "R%02d", i);
    const int value = i % 7 == 0 ? -(i * 100 + 50) : i * 1025;
    std::snprintf(balance, sizeof balance, "%s%d.%02d", value < 0 ? "-" : "", std::abs(value) / 100,
                  std::abs(value) % 100);
    customerWith(number, ("Customer " + std::to_string(i)).c_str(), {{"CUS:DAY30", balance}});
    cents += value;
    entered.push_back(number);
  }
  std::vector<print::Page> pages = pagesOf("RECSUMMRPT");
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> listed;
  int64_t soFar = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    Lines lines = linesOf(pages[p]);
    for (const std::string& l : lines) {
      if (l.rfind("R", 0) != 0) continue;
      listed.push_back(l.substr(0, 3));
      const std::string amount = l.substr(l.rfind(" | ") + 3);
      soFar += std::llround(std::stod(amount) * 100);
    }
    char total[32];
    std::snprintf(total, sizeof total, "Total | %s%lld.%02lld", soFar < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(soFar) / 100),
                  static_cast<long long>(std::llabs(soFar) % 100));
    EXPECT_EQ(lines.back(), total);
  }
  EXPECT_EQ(listed, entered);
  EXPECT_EQ(soFar, cents);
  EXPECT_EQ(linesOf(pages.back()).back(), "Total | 7221.25");
}

// ---- a read that fails ----

struct ReadErrorCase {
  const char* name;
  const char* procedure;
  files::DataFile* primary;
  const char* fileText;  // what message 35 calls the file
  const char* firstRow;  // a text of the one row read before the failure
};
const ReadErrorCase kReadErrors[] = {
    {"SalesReport", "SALESREPORT", &data::SALES, "Sales", "00001001 | 11/30/26 | C1"},
    // The product report's lines are read from DTSALES, and its message speaks of the items.
    {"SalesByProduct", "SALRPTBYPROD", &data::DTSALES, "QVINV", "2.00 | HB-75"},
    {"SalesTax", "SALESTAXRPT", &data::CUSTOMER, "Customer", "C1 | Ashford Joinery"},
    {"CustomerSales", "CUSTSALESRPT", &data::CUSTOMER, "Customer", "C1 | Ashford Joinery"},
    {"ReceivablesSummary", "RECSUMMRPT", &data::CUSTOMER, "Customer", "C1 | Ashford Joinery"},
};

class SalesReportReadErrors : public SalesReports,
                              public ::testing::WithParamInterface<ReadErrorCase> {};

// The message names the report's file; the run ends as completed with the row read before,
// previewed or printed.
TEST_P(SalesReportReadErrors, AReadErrorIsNamedAndThePagesReadSoFarAreKept) {
  const ReadErrorCase& c = GetParam();
  for (const char* number : {"C1", "C2"}) {
    customerWith(number, number[1] == '1' ? "Ashford Joinery" : "Bardstown Builders",
                 {{"CUS:PDTAX1", "10.00"}, {"CUS:TAX1", "0.0500"}, {"CUS:DAY30", "1.00"}});
  }
  product("HB-75", "Hinge, brass 75 mm", "PR");
  product("SC-4", "Screws 4 x 40", "BOX");
  sale("1001", "C1");
  line("1001", "HB-75", "2", "10.00");
  sale("1002", "C2");
  line("1002", "SC-4", "1", "4.50");
  failReadsAfter(*c.primary, 1);
  start(c.procedure);
  finishReport();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_THAT(
      ui().message().text,
      HasSubstr(std::string("attempting to access a record from the ") + c.fileText + " file."));
  ui().answer(rt::BUTTON_OK);
  finishReport();
  Lines lines;
  if (ui().find("Print Preview")) {
    lines = linesOf(report_test::pagesInPreview(ui()));
    ui().chooseMenu("?PREVIEWCANCEL");
  } else {
    lines = printedLines();
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_THAT(lines, Contains(HasSubstr(c.firstRow)));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("Bardstown"))));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("SC-4"))));
}

INSTANTIATE_TEST_SUITE_P(SalesReports, SalesReportReadErrors, ::testing::ValuesIn(kReadErrors),
                         [](const ::testing::TestParamInfo<ReadErrorCase>& i) {
                           return std::string(i.param.name);
                         });

// ---- from the frame's menus ----

struct MenuCase {
  const char* name;
  const char* item;
  const char* procedure;
  const char* title;
  const char* text;
  bool previewed;
  const char* heading;
};
const MenuCase kMenus[] = {
    {"SalesReport", "?SALESSALESREPORT", "SALESREPORT", "Generating Report",
     "Printing Sales Report...", true, "SALES REPORT"},
    {"SalesByProduct", "?SALESSALESREPORTBYPRODUCT", "SALRPTBYPROD", "Printing Report", "", false,
     "SALES BY PRODUCT"},
    {"SalesTax", "?CUSTOMERSPRINTSALESTAXREPORT", "SALESTAXRPT", "Generating Report",
     "Printing Tax Report...", true, "CUSTOMER SALES TAX REPORT"},
    {"CustomerSales", "?CUSTOMERSPRINTCUSTOMERSALESREPORT", "CUSTSALESRPT", "Printing Report",
     "Printing Customer Sales...", false, "CUSTOMER SALES"},
    {"ReceivablesSummary", "?RECEIVABLESSUMMARYREPORT", "RECSUMMRPT", "Printing Report", "", false,
     "ACCOUNTS RECEIVABLE BALANCES"},
};

// Every item starts its report on a thread of its own; the previewed ones print only when Print
// is chosen in the preview, the others go straight to the printer.
TEST_F(SalesReports, EachReportStartsFromItsMenuItemAndGoesToThePreviewOrThePrinter) {
  customerWith("C1", "Ashford Joinery",
               {{"CUS:PDTAX1", "100.00"}, {"CUS:TAX1", "0.0825"}, {"CUS:DAY30", "12.00"}});
  product("HB-75", "Hinge, brass 75 mm", "PR");
  sale("1001", "C1");
  line("1001", "HB-75", "2", "10.00");
  s.runtime().start(MAIN, "MAIN");
  ui().run();
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  for (const MenuCase& c : kMenus) {
    SCOPED_TRACE(c.name);
    ui().activate(*frame);
    ASSERT_TRUE(ui().enabled(c.item));
    ui().chooseMenu(c.item);
    rt::Window* progress = ui().find(std::string(c.procedure) + "$PROGRESSWINDOW");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->title(), c.title);
    EXPECT_EQ(progress->control("?PROGRESS:USERSTRING").text, c.text);
    finishReport();
    ASSERT_FALSE(ui().hasMessage()) << ui().message().text;
    if (c.previewed) {
      ASSERT_NE(ui().find("Print Preview"), nullptr);
      EXPECT_TRUE(printed().empty());
      std::vector<print::Page> shown = report_test::pagesInPreview(ui());
      ui().chooseMenu("?PREVIEWPRINT");
      std::vector<print::Page> pages = printed();
      ASSERT_EQ(pages.size(), shown.size());
      EXPECT_EQ(linesOf(pages), linesOf(shown));
    } else {
      EXPECT_EQ(ui().find("Print Preview"), nullptr);
    }
    if (!c.previewed) {
      Lines lines = linesOf(printed());
      ASSERT_FALSE(lines.empty());
      EXPECT_THAT(lines.front(), ::testing::StartsWith(c.heading));
    }
    EXPECT_EQ(printer.jobs.back().name, c.procedure);
    EXPECT_EQ(ui().find(std::string(c.procedure) + "$PROGRESSWINDOW"), nullptr);
  }
}

// ---- the layouts ----

struct Layout {
  const char* procedure;
  engines::ReportConfig (*config)();
  const char* word;  // a text of its pages
};

engines::ReportConfig salesLayout() {
  static reports::InvoiceAmounts a;
  return reports::salesReport(a);
}
engines::ReportConfig productLayout() {
  static reports::ProductLineAmounts a;
  return reports::salesByProductReport(a);
}
engines::ReportConfig taxLayout() {
  static reports::TaxAmounts a;
  return reports::salesTaxReport(a);
}
engines::ReportConfig customerSalesLayout() {
  static reports::CustomerSalesAmounts a;
  return reports::customerSalesReport(a);
}
engines::ReportConfig balancesLayout() {
  static reports::Amount a;
  return reports::receivablesSummaryReport(a);
}

const Layout kLayouts[] = {
    {"SALESREPORT", salesLayout, "Ashford Joinery"},
    {"SALRPTBYPROD", productLayout, "Hinge, brass 75 mm"},
    {"SALESTAXRPT", taxLayout, "Ashford Joinery"},
    {"CUSTSALESRPT", customerSalesLayout, "Ashford Joinery"},
    {"RECSUMMRPT", balancesLayout, "Ashford Joinery"},
};

// The books every layout prints from: three customers (one with every field at its widest),
// three items (one without stock), two invoices and one sale without lines.
class SalesReportLayouts : public SalesReports {
 protected:
  void SetUp() override {
    customerWith("C1", "Ashford Joinery",
                 {{"CUS:AREC", "Y"},
                  {"CUS:DEDUCTDESC", "Discount"},
                  {"CUS:TAX1", "0.0500"},
                  {"CUS:TAX1DESC", "State Tax"},
                  {"CUS:TAX2", "0.0100"},
                  {"CUS:TAX2DESC", "County Tax"},
                  {"CUS:TAX3DESC", "City Tax"},
                  {"CUS:PDTAX1", "15492.07"},
                  {"CUS:PDTAX2", "15492.07"},
                  {"CUS:PDSALES", "15492.07"},
                  {"CUS:TOTALSALES", "184020.5"},
                  {"CUS:DAY30", "310.25"}});
    customerWith("C2", "Bardstown Builders",
                 {{"CUS:AREC", "N"},
                  {"CUS:TAX1", "0.0825"},
                  {"CUS:TAX1DESC", "Sales Tax"},
                  {"CUS:PDTAX1", "100.00"},
                  {"CUS:TOTALSALES", "99.95"},
                  {"CUS:DAY30", "-45.00"}});
    customerWith("C3000", "Thirty Characters Company Name",
                 {{"CUS:DEDUCTDESC", "Twelve chars"},
                  {"CUS:TAX3", "0.0025"},
                  {"CUS:TAX3DESC", "Fifteen chars!!"},
                  {"CUS:PDTAX3", "9999999.99"},
                  {"CUS:PDSALES", "9999999.99"},
                  {"CUS:TOTALSALES", "99999999.99"},
                  {"CUS:DAY30", "9999999.99"}});
    stockedProduct("HB-75", "Hinge, brass 75 mm", "40.00", "8");
    stockedProduct("SC-4-LONG-NAME1", "Twenty-five characters ok", "0", "0");
    sale("1001", "C1");
    line("1001", "HB-75", "2", "10.00", "0.1000", "PR");
    line("1001", "SC-4-LONG-NAME1", "12.5", "1234.56", "0.0250", "BOX");
    sale("1002", "C2");
    line("1002", "HB-75", "3", "10.00", "0", "PR");
    line("1002", "GONE-1", "1", "0.10", "0", "EA");
    sale("1003", "C3000");
  }
};

TEST_F(SalesReportLayouts, EachLayoutAndItsPagesMatchTheReviewedGoldenFile) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.procedure);
    std::vector<print::Page> pages = pagesOf(l.procedure);
    ASSERT_EQ(pages.size(), 1u);
    report_test::expectGolden(l.procedure, report_test::describeLayout(l.config().layout) + "\n" +
                                               withoutToday(report_test::describePages(pages)));
  }
}

using qv::testing::quoted;
using qv::testing::run;

TEST_F(SalesReportLayouts, EachReportDrawsToAPdfWhosePagesAreLeftAsImages) {
  fs::path dir = fs::path(QV_SHOTS_DIR) / "sales";
  fs::create_directories(dir);
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.procedure);
    std::vector<print::Page> pages = pagesOf(l.procedure);
    ASSERT_FALSE(pages.empty());
    fs::path pdf = dir / (std::string(l.procedure) + ".pdf");
    fs::remove(pdf);
    std::string why;
    ASSERT_TRUE(qv::ui::writePdfFile(pdf, QString::fromUtf8(l.procedure), pages, &why)) << why;
    // What poppler reads back: the heading, the run date and a figure are on the page as text.
    std::string text = run("pdftotext -layout " + quoted(pdf) + " -");
    EXPECT_THAT(text, HasSubstr(today()));
    EXPECT_THAT(text, HasSubstr(l.word));
    fs::remove(dir / (std::string(l.procedure) + "-1.png"));
    run("pdftoppm -png -r 80 " + quoted(pdf) + " " + quoted(dir / l.procedure));
    EXPECT_TRUE(fs::exists(dir / (std::string(l.procedure) + "-1.png")));
  }
}

}  // namespace
