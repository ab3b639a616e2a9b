// SALESTAXRPT, CUSTSALESRPT and RECSUMMRPT: the customers' taxable sales and tax of the period,
// their sales of the period and to date, and their balances brought forward.

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "reports/inv_common.h"
#include "reports/report_state.h"
#include "reports/sales_reports.h"

namespace qv::reports {

namespace {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::ReportConfig;
using engines::ReportField;
using engines::ReportRun;
using engines::rule;
using engines::value;
using inv::rightCaption;
using inv::rightPageNumber;
using inv::rightTotal;
using inv::rightValue;

// What the three reports share: one file, CUSTOMER, read whole, and the run date.
ReportConfig customerReport(const char* procedure) {
  // The callers add what differs: the bands, the output and progress settings, and an order, a
  // filter and variables where a report has them. For "RECSUMMRPT" the layout is named
  // "RECSUMMRPT$REPORT".
  ReportConfig c;
  c.procedure = procedure;
  c.layout.name = std::string(procedure) + "$REPORT";
  c.primary = &data::CUSTOMER;
  c.files = {&data::CUSTOMER};
  c.quickScan = {&data::CUSTOMER};
  c.runDate = true;
  c.fileText = "Customer";
  return c;
}

// A stored decimal as an Amount: the same two places, only wider.
template <int D>
Amount amount(const Decimal<D, 2>& d) {
  // The two places are part of the parameter's type, so a field stored with another scale does not
  // compile here instead of being converted unnoticed. storedAmount takes an exact Number directly
  // and goes through a double only for one that is inexact or does not fit.
  return storedAmount(d.toNumber());
}

// One tax's line of a customer: its caption, the period's taxable sales, the rate and the tax.
std::vector<ReportField> taxLine(int tax, int y) {
  // The names are put together from the tax's number: tax 2 shows CUS:TAX2DESC, CUS:PDTAX2,
  // CUS:TAX2 and TAX2T. The first three come from the customer record; TAX2T is a report variable,
  // which salesTaxReport has to bind under exactly this name and fill in its computeRow.
  const std::string n = std::to_string(tax);
  return {
      value("CUS:TAX" + n + "DESC", "s15", 2083, y), rightValue("CUS:PDTAX" + n, "n-11.2", 3542, y),
      rightValue("CUS:TAX" + n, "n-6.4", 4583, y), rightValue("TAX" + n + "T", "n-11.2", 5104, y)};
}

}  // namespace

// The configuration goes on using `amounts` after this returns: its computeRow holds the object by
// reference and writes to it during the run. The caller must keep it alive until the report is
// done.
ReportConfig salesTaxReport(TaxAmounts& amounts) {
  ReportConfig c = customerReport("SALESTAXRPT");
  // Areas are left, top, width and height in thousandths of an inch. The header ends at 800 + 1000
  // = 1800, the detail runs from 1810 to 9258 and the footer starts at 9300, so a change to one
  // has to respect the others. At 865 a customer, a page has room for 8.
  c.layout.detailArea = {1000, 1810, 6000, 7448};
  c.layout.pageHeader = pageBand("page header", {1000, 800, 6000, 1000},
                                 {
                                     caption("CUSTOMER SALES TAX REPORT", 1875, 104),
                                     caption("Page", 5104, 104),
                                     rightPageNumber("s5", 5521, 104),
                                     value("DAT", "d1", 2708, 313),
                                     caption("Cust #", 0, 625),
                                     caption("Customer Name", 833, 625),
                                     caption("Tax Desc", 2083, 625),
                                     rightCaption("Sales", 4031, 625),
                                     rightCaption("Rate", 4708, 625),
                                     rightCaption("Tax Amounts", 5104, 625),
                                     rule(0, 833, 5938),
                                 });
  std::vector<ReportField> detail = {value("CUS:CUSTNUMBER", "s7", 0, 0),
                                     value("CUS:COMPANY", "s30", 833, 0)};
  // Each tax adds its four fields below the name line, which makes 2 + 3 * 4 = 14 in the band. The
  // fields can be moved out of taxLine's result because that temporary vector lives until the
  // inner loop ends.
  for (int tax = 1; tax <= 3; ++tax) {
    for (ReportField& f : taxLine(tax, tax == 1 ? 208 : tax == 2 ? 417 : 625)) {
      detail.push_back(std::move(f));
    }
  }
  // Four lines of a customer, and a line's space before the next.
  c.layout.details = {band("detail", 865, std::move(detail))};
  // TAX1S, TAX2S and TAX3S are bound for these totals alone; the detail lines show the record's
  // own PDTAX fields. rightTotal's default is TotalReset::Never, so the sums carry on from page to
  // page.
  c.layout.pageFooter = pageBand("page footer", {1000, 9300, 6000, 760},
                                 {
                                     caption("Total Tax 1", 1771, 104),
                                     rightTotal("TAX1S", "n-13.2", 3427, 104),
                                     rightTotal("TAX1T", "n-11.2", 5104, 104),
                                     caption("Total Tax 2", 1771, 313),
                                     rightTotal("TAX2S", "n-13.2", 3427, 313),
                                     rightTotal("TAX2T", "n-11.2", 5104, 313),
                                     caption("Total Tax 3", 1771, 521),
                                     rightTotal("TAX3S", "n-13.2", 3427, 521),
                                     rightTotal("TAX3T", "n-11.2", 5104, 521),
                                 });
  c.order = "CUS:KEYCUSTNUMBER";
  // The sum, not each amount: a customer whose taxable sales of one tax were taken back under
  // another (50.00 and -50.00) has nothing to report either.
  c.filter = "(CUS:PdTax1 + CUS:PdTax2 + CUS:PdTax3) <> 0";
  // The bands refer to these cells by name, so a name changed here has to change in taxLine or the
  // page footer too.
  c.variables = {{"TAX1S", cellOf(amounts.TAX1S)}, {"TAX2S", cellOf(amounts.TAX2S)},
                 {"TAX3S", cellOf(amounts.TAX3S)}, {"TAX1T", cellOf(amounts.TAX1T)},
                 {"TAX2T", cellOf(amounts.TAX2T)}, {"TAX3T", cellOf(amounts.TAX3T)}};
  // Each call replaces the six amounts with those of the current customer alone. The adding up
  // belongs to the footer's total fields; accumulating here as well would count earlier customers
  // again.
  c.computeRow = [&amounts](ReportRun&) {
    const auto& cus = *data::CUS;
    amounts.TAX1S = amount(cus.PDTAX1);
    amounts.TAX2S = amount(cus.PDTAX2);
    amounts.TAX3S = amount(cus.PDTAX3);
    // The rate is a fraction, not a percentage, since nothing divides by 100: 200.00 at 0.0825
    // gives 16.50. Each tax becomes an Amount before it is totalled, so the footer adds up the
    // same variable that the detail line shows.
    amounts.TAX1T = storedAmount(cus.PDTAX1 * cus.TAX1);
    amounts.TAX2T = storedAmount(cus.PDTAX2 * cus.TAX2);
    amounts.TAX3T = storedAmount(cus.PDTAX3 * cus.TAX3);
  };
  c.output = engines::ReportOutput::Preview;
  c.progress = engines::ProgressKind::Fixed;
  c.estimate = 500;
  c.batch = 25;
  c.title = "Generating Report";
  c.userText = "Printing Tax Report...";
  return c;
}

// No filter is set, so customers without sales are listed too. As with the tax report, `amounts`
// is held by reference and must outlive the run.
ReportConfig customerSalesReport(CustomerSalesAmounts& amounts) {
  ReportConfig c = customerReport("CUSTSALESRPT");
  c.layout.detailArea = {1000, 1810, 6000, 7802};
  c.layout.pageHeader = pageBand("page header", {1000, 800, 6000, 1000},
                                 {
                                     caption("CUSTOMER SALES", 2292, 104),
                                     value("DAT", "d1", 2604, 313),
                                     rightCaption("Page", 5000, 313),
                                     rightPageNumber("s5", 5417, 313),
                                     caption("Cust #", 0, 625),
                                     caption("Customer Name", 938, 625),
                                     rightCaption("Period", 4271, 625),
                                     rightCaption("To Date", 5313, 625),
                                     rule(0, 833, 5833),
                                 });
  // The figures end where their captions end, as every amount of the reports does; a period
  // without sales leaves its column blank.
  c.layout.details = {band("detail", 208,
                           {
                               value("CUS:CUSTNUMBER", "s7", 0, 0),
                               value("CUS:COMPANY", "s30", 938, 0),
                               rightValue("CUS:PDSALES", "n-11.2B", 3958, 0),
                               rightValue("CUS:TOTALSALES", "n-12.2B", 5000, 0),
                           })};
  // The totals' pictures are wider than those of the columns, 13 places against 11 and 12. Their
  // boxes therefore start further left, at 3833 and 4896 instead of 3958 and 5000, to end near the
  // same right edge.
  c.layout.pageFooter = pageBand("page footer", {1000, 9700, 6000, 500},
                                 {
                                     caption("Sale Totals", 2917, 104),
                                     rightTotal("PERIOD", "n-13.2", 3833, 104),
                                     rightTotal("TODATE", "n-13.2", 4896, 104),
                                 });
  c.order = "CUS:KEYCUSTNUMBER";
  c.variables = {{"PERIOD", cellOf(amounts.PERIOD)}, {"TODATE", cellOf(amounts.TODATE)}};
  // PERIOD and TODATE serve the footer only; the columns print the record's fields. amountOf takes
  // the figures as doubles, so a NaN adds a default Amount and an oversized value the largest one.
  c.computeRow = [&amounts](ReportRun&) {
    amounts.PERIOD = amountOf(data::CUS->PDSALES);
    amounts.TODATE = amountOf(data::CUS->TOTALSALES);
  };
  c.output = engines::ReportOutput::Direct;
  c.progress = engines::ProgressKind::RecordCount;
  c.batch = 25;
  c.title = "Printing Report";
  c.userText = "Printing Customer Sales...";
  return c;
}

// A single Amount is all the state this report needs, and it too has to live as long as the run.
ReportConfig receivablesSummaryReport(Amount& total) {
  ReportConfig c = customerReport("RECSUMMRPT");
  // Room for 29 customers of 240 each: a thirtieth would need 7200, two more than there is.
  c.layout.detailArea = {1000, 1700, 6000, 7198};
  c.layout.pageHeader = pageBand("page header", {1000, 700, 6000, 1000},
                                 {
                                     caption("ACCOUNTS RECEIVABLE BALANCES", 1750, 21),
                                     value("DAT", "d1", 2698, 281),
                                     rightCaption("Page", 5167, 281),
                                     rightPageNumber("s4", 5542, 281),
                                     caption("Cust #", 281, 688),
                                     caption("Name", 1229, 656),
                                     rightCaption("Total", 5521, 667),
                                     rule(292, 927, 5656),
                                 });
  c.layout.details = {band("detail", 240,
                           {
                               value("CUS:CUSTNUMBER", "s7", 281, 0),
                               value("CUS:COMPANY", "s30", 1229, 0),
                               rightValue("CUS:DAY30", "n-12.2", 4979, 0),
                           })};
  c.layout.pageFooter = pageBand("page footer", {1000, 9200, 6000, 521},
                                 {
                                     caption("Total", 3333, 219),
                                     rightTotal("TOTAL", "n-14.2", 4854, 219),
                                 });
  // File order: the balances as the customers were entered.
  c.variables = {{"TOTAL", cellOf(total)}};
  // The column and the total both rest on the one field DAY30, whatever the caption says; a change
  // to the field printed in the detail band has to be made here too.
  c.computeRow = [&total](ReportRun&) { total = amount(data::CUS->DAY30); };
  c.output = engines::ReportOutput::Direct;
  c.progress = engines::ProgressKind::ByteSize;
  c.batch = 1000;
  c.title = "Printing Report";
  return c;
}

// The builder itself is handed over, not a finished configuration, because the configuration
// refers to amounts that runReport has to supply first.
void SALESTAXRPT() { runReport(salesTaxReport); }
void CUSTSALESRPT() { runReport(customerSalesReport); }
void RECSUMMRPT() { runReport(receivablesSummaryReport); }

QV_PROCEDURE(SALESTAXRPT);
QV_PROCEDURE(CUSTSALESRPT);
QV_PROCEDURE(RECSUMMRPT);

}  // namespace qv::reports
