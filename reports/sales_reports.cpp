// SALESREPORT and SALRPTBYPROD: the invoices still in the sales files, invoice by invoice with
// their totals, and line by line in product order with their cost.

#include "reports/sales_reports.h"

#include "data/dictionary.h"
#include "data/item_cost.h"
#include "platform/runtime/procedures.h"
#include "reports/inv_common.h"
#include "reports/report_state.h"

namespace qv::reports {

namespace {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::ReportConfig;
using engines::ReportGroup;
using engines::ReportJoin;
using engines::ReportRun;
using engines::rule;
using engines::TotalReset;
using engines::value;
using inv::rightCaption;
using inv::rightPageNumber;
using inv::rightTotal;
using inv::rightValue;

// The row of a sale without lines carries a blank line record.
bool noLine() {
  // A line found by the join carries the number of its sale, so for sale 1042 the first test
  // already fails and the row counts as a line, even with quantity 0 and price 0. The product
  // number is trimmed first, so one made up of spaces counts as empty.
  return data::DTS->INVOICENUMBER == 0 && text::trimRight(data::DTS->NUM.view()).empty() &&
         data::DTS->QUANTITY == 0 && data::DTS->UNITPRICE.toNumber().isZero();
}

}  // namespace

// The report walks the sales, with customer, lines and items joined to them. For each row the
// compute callback fills the caller's amounts, the layout reads them under the names given in the
// variables, and the totals add them up by invoice and over the report. The configuration refers
// to the amounts without owning them, so they must live until the run has ended.
ReportConfig salesReport(InvoiceAmounts& amounts) {
  ReportConfig c;
  c.procedure = "SALESREPORT";
  c.layout.name = "SALESREPORT$REPORT";
  c.layout.detailArea = {600, 1750, 7000, 7604};
  c.layout.pageHeader = pageBand("page header", {600, 700, 7000, 1000},
                                 {
                                     caption("SALES REPORT", 2917, 0),
                                     value("DAT", "d1", 3229, 208),
                                     rightCaption("Page", 5938, 208),
                                     rightPageNumber("s4", 6458, 208),
                                     rightCaption("Invoice #", 104, 521),
                                     caption("Date", 833, 521),
                                     caption("Cust #", 1563, 521),
                                     caption("Name", 2188, 521),
                                     caption("Rec", 4688, 521),
                                     rightCaption("Quantity", 1010, 729),
                                     caption("Product #", 1667, 729),
                                     caption("Description", 2813, 729),
                                     caption("Unit", 4688, 729),
                                     rightCaption("Price", 5521, 729),
                                     rightCaption("Totals", 6354, 729),
                                     rule(0, 938, 6771),
                                 });
  // The group is on the sale of the row. Its lines carry the same number, but the row of a
  // sale without lines carries a blank line: grouped on that, two such sales in a row would run
  // together under the first one's heading.
  ReportGroup invoice;
  invoice.name = "invoice";
  invoice.variable = "SAL:INVOICENUMBER";
  // The customer's number is taken from the customer record and not from the sale, so a sale whose
  // customer is not on file shows neither number nor name in its heading.
  invoice.header = band("invoice header", 188,
                        {
                            rightValue("SAL:INVOICENUMBER", "n_8", 0, 0),
                            value("SAL:INVOICEDATE", "d1", 833, 0),
                            value("CUS:CUSTNUMBER", "s7", 1563, 0),
                            value("CUS:COMPANY", "s30", 2188, 0),
                            value("CUS:AREC", "s1", 4750, 0),
                        });
  // The labels of discount and taxes come from the customer record, so they can differ from
  // invoice to invoice. The narrower a picture is, the further right its total starts, which keeps
  // the right edges in line: n-13.2 at 5813, n-11.2 at 5938, n-10.2B at 6021. Changing a picture's
  // width means moving its start as well.
  invoice.footer = band("invoice totals", 1260,
                        {
                            caption("Total", 4167, 0),
                            rightTotal("ITEMTOTAL", "n-11.2", 5938, 0, TotalReset::Group),
                            value("CUS:DEDUCTDESC", "s12", 4167, 208),
                            rightTotal("DISCOUNTS", "n-11.2B", 5938, 208, TotalReset::Group),
                            value("CUS:TAX1DESC", "s15", 4167, 417),
                            rightTotal("TAXES1", "n-10.2B", 6021, 417, TotalReset::Group),
                            value("CUS:TAX2DESC", "s15", 4167, 625),
                            rightTotal("TAXES2", "n-10.2B", 6021, 625, TotalReset::Group),
                            value("CUS:TAX3DESC", "s15", 4167, 833),
                            rightTotal("TAXES3", "n-10.2B", 6021, 833, TotalReset::Group),
                            caption("Invoice Total", 4167, 1052),
                            rightTotal("INVTOTAL", "n-13.2", 5813, 1052, TotalReset::Group),
                        });
  c.layout.groups = {invoice};
  // The print callback below chooses between these two bands by name.
  c.layout.details = {
      band("detail", 208,
           {
               rightValue("DTS:QUANTITY", "n-11.2", 729, 0),
               value("INV:NUM", "s15", 1667, 0),
               value("INV:DESC", "s25", 2813, 0),
               value("INV:UNIT", "s4", 4688, 0),
               rightValue("DTS:UNITPRICE", "n-12.3", 5000, 0),
               rightValue("ITEMTOTAL", "n-11.2", 5938, 0),
           }),
      // A sale without lines: its heading and its totals of nothing, no empty line between.
      band("no lines", 0, {}),
  };
  // These totals have no reset and run on from invoice to invoice. Since they add up different
  // customers, the taxes and the discount carry fixed captions here instead of a customer's own
  // descriptions. The net appears only in this band; it is the item total less the discount,
  // before taxes, so 100.00 with a discount of 10.00 adds 90.00.
  c.layout.pageFooter = pageBand("page footer", {1000, 9400, 7000, 771},
                                 {
                                     caption("Tax 1", 1146, 83),
                                     rightTotal("TAXES1", "n-10.2", 1688, 83),
                                     caption("Totals", 3750, 83),
                                     rightTotal("ITEMTOTAL", "n-12.2", 5458, 83),
                                     caption("Tax 2", 1146, 302),
                                     rightTotal("TAXES2", "n-10.2", 1688, 302),
                                     caption("Discounts", 3750, 302),
                                     rightTotal("DISCOUNTS", "n-12.2", 5479, 302),
                                     caption("Tax 3", 1146, 521),
                                     rightTotal("TAXES3", "n-10.2", 1688, 521),
                                     caption("Net Sales", 3750, 521),
                                     rightTotal("NETS", "n-12.2", 5458, 521),
                                 });

  c.primary = &data::SALES;
  // The item depends on the product number of the sale's line, so its join follows the one for the
  // lines.
  c.joins = {ReportJoin{&data::CUSTOMER, "CUS:KEYCUSTNUMBER", {"SAL:CUSTNUMBER"}},
             ReportJoin{&data::DTSALES, "DTS:KEYSALESNUMBER", {"SAL:INVOICENUMBER"}},
             ReportJoin{&data::QVINV, "INV:INVNDX", {"DTS:NUM"}}};
  c.files = {&data::CUSTOMER, &data::DTSALES, &data::QVINV, &data::SALES};
  c.quickScan = {&data::SALES, &data::CUSTOMER, &data::QVINV};
  // Most layout names differ from the field names: DISCOUNT is shown as DISCOUNTS, TAX1 as TAXES1,
  // INVTOT as INVTOTAL. A band must use the name on the left.
  c.variables = {{"ITEMTOTAL", cellOf(amounts.ITEMTOTAL)},
                 {"DISCOUNTS", cellOf(amounts.DISCOUNT)},
                 {"NETS", cellOf(amounts.NET)},
                 {"TAXES1", cellOf(amounts.TAX1)},
                 {"TAXES2", cellOf(amounts.TAX2)},
                 {"TAXES3", cellOf(amounts.TAX3)},
                 {"INVTOTAL", cellOf(amounts.INVTOT)}};
  c.runDate = true;
  // The view's joins have read the sale's customer and the line's item, or left the record
  // blank when there is none: a customer or item not on file prints blank, its amounts all the
  // same. Reading them again before each line would read the same records.
  c.computeRow = [&amounts](ReportRun&) {
    // The values are matched to the fields of LineFigures by position. Price, discount and the
    // three rates all have the same type there, so two of them swapped would still compile and
    // print wrong amounts. For quantity 2 at 50.00, discount 0.1 and a first tax of 0.05 alone,
    // the line gives 100.00, 10.00, net 90.00, tax 4.50 and an invoice total of 94.50.
    amounts = lineAmounts({data::DTS->QUANTITY, data::DTS->UNITPRICE, data::DTS->DEDUCT,
                           data::CUS->TAX1, data::CUS->TAX2, data::CUS->TAX3});
  };
  c.printRow = [](ReportRun& run) { run.printDetail(noLine() ? "no lines" : "detail"); };
  c.output = engines::ReportOutput::Preview;
  c.progress = engines::ProgressKind::ByteSize;
  c.batch = 1000;
  c.title = "Generating Report";
  c.userText = "Printing Sales Report...";
  c.fileText = "Sales";
  return c;
}

// Each step builds on the stored result of the one before, so the order of the statements matters.
// With a unit price of 10.00, a discount of 0.1, quantity 3 and an average cost of 5.00, EXTENSION
// is 9.00, TOTEXT 27.00, TOTCOS 15.00 and NET 12.00.
ProductLineAmounts productLineAmounts(const ProductLineFigures& line) {
  ProductLineAmounts a;
  // This is the discounted price of a single unit, not of the line, and it is stored with two
  // places before the quantity comes in. At 0.99 with a discount of 0.1 it is 0.89, so 100 units
  // give 89.00. The sales report multiplies first and then takes the discount, 99.00 less 9.90,
  // and shows 89.10 for the same line. The two reports can therefore differ by more than a cent on
  // a large quantity.
  a.EXTENSION = storedAmount(line.unitPrice - line.unitPrice * line.deduct);
  a.TOTEXT = storedAmount(typedQuantity(line.quantity) * a.EXTENSION.toNumber());
  // The cost is the item's average as it stands when the report runs, not a cost kept with the
  // sale, so the same lines can show other costs on a later run. An on-hand quantity of 0 is not
  // caught here; averageUnitCost has to deal with it.
  a.TOTCOS = amountOf(data::averageUnitCost(line.totalCost, line.onHand) * line.quantity);
  // This is the sale less its cost, before any tax, and it turns negative when the cost is higher.
  // It is not the NET of InvoiceAmounts, which is the sale less its discount.
  a.NET = storedAmount(a.TOTEXT.toNumber() - a.TOTCOS.toNumber());
  return a;
}

// The lines themselves are the primary file, so a sale without lines has no row here and no empty
// band is needed. The customer is not joined, and no taxes are computed. Without a group, the only
// totals are those in the page footer.
ReportConfig salesByProductReport(ProductLineAmounts& amounts) {
  ReportConfig c;
  c.procedure = "SALRPTBYPROD";
  c.layout.name = "SALRPTBYPROD$REPORT";
  c.layout.detailArea = {604, 1580, 7000, 7802};
  c.layout.pageHeader = pageBand("page header", {604, 650, 7000, 927},
                                 {
                                     caption("SALES BY PRODUCT", 2708, 104),
                                     value("DAT", "d1", 3125, 313),
                                     rightCaption("Page", 6042, 104),
                                     rightPageNumber("s4", 6458, 104),
                                     rightCaption("Quantity", 198, 625),
                                     caption("Product #", 938, 625),
                                     caption("Description", 2083, 625),
                                     caption("Unit", 4063, 625),
                                     rightCaption("Invoice", 4583, 625),
                                     rightCaption("Unit Price", 5417, 625),
                                     rightCaption("Totals", 6458, 625),
                                     rule(313, 833, 6563),
                                 });
  // Product number and unit come from the sale's line, so they print even when the item is not on
  // file; only the description depends on the item record. Cost and net are left out of the line
  // and shown only as totals.
  c.layout.details = {band("detail", 219,
                           {
                               rightValue("DTS:QUANTITY", "n-11.2", 0, 0),
                               value("DTS:NUM", "s15", 938, 0),
                               value("INV:DESC", "s25", 2083, 0),
                               value("DTS:UNIT", "s4", 4063, 0),
                               rightValue("DTS:INVOICENUMBER", "n_8", 4479, 0),
                               rightValue("EXTENSION", "n-11.2", 5208, 0),
                               rightValue("TOTEXT", "n-11.2", 6042, 0),
                           })};
  // The three totals end together: the sales total, a digit narrower than the other two,
  // starts a digit later.
  constexpr int kDigitWidth = 77;
  // The first total starts at 5938 + 77 = 6015. The net shown always equals sales less costs as
  // printed above it, because each line's net is the difference of the two stored amounts that go
  // into those totals.
  c.layout.pageFooter = pageBand("page footer", {604, 9500, 7000, 750},
                                 {
                                     caption("Total Sales:", 4583, 104),
                                     rightTotal("TOTEXT", "n-12.2", 5938 + kDigitWidth, 104),
                                     caption("Total Costs:", 4583, 313),
                                     rightTotal("TOTCOS", "n-13.2", 5938, 313),
                                     caption("Net:", 4583, 521),
                                     rightTotal("NET", "n-13.2", 5938, 521),
                                 });

  c.primary = &data::DTSALES;
  // The key brings lines of the same product together; with no group set, the order is all that
  // keeps them side by side.
  c.order = "DTS:KEYPRODNUMBER";
  c.joins = {ReportJoin{&data::QVINV, "INV:INVNDX", {"DTS:NUM"}}};
  c.files = {&data::DTSALES, &data::QVINV};
  c.quickScan = {&data::DTSALES, &data::QVINV};
  // TOTCOS and NET must be listed although no detail prints them, since the page footer adds them
  // up by these names.
  c.variables = {{"EXTENSION", cellOf(amounts.EXTENSION)},
                 {"TOTEXT", cellOf(amounts.TOTEXT)},
                 {"TOTCOS", cellOf(amounts.TOTCOS)},
                 {"NET", cellOf(amounts.NET)}};
  c.runDate = true;
  // The join has read the line's item, or left it blank when it is not on file: its
  // description prints blank and the line costs nothing. Reading it again would read the same.
  c.computeRow = [&amounts](ReportRun&) {
    // The order here must be that of the fields in ProductLineFigures: quantity, price, discount,
    // then the item's total cost and its quantity on hand. The TOTCOS read here is the cost held
    // in the item record, whereas the TOTCOS of the result is the cost of this one line.
    amounts = productLineAmounts({data::DTS->QUANTITY, data::DTS->UNITPRICE, data::DTS->DEDUCT,
                                  data::INV->TOTCOS, data::INV->ONHAND});
  };
  c.output = engines::ReportOutput::Direct;
  c.progress = engines::ProgressKind::RecordCount;
  c.batch = 25;
  c.title = "Printing Report";
  c.fileText = "QVINV";
  return c;
}

// Each start makes its own set of amounts, an InvoiceAmounts here and a ProductLineAmounts for
// SALRPTBYPROD, and holds it until the run returns. The callbacks' references stay valid for just
// that long.
void SALESREPORT() { runReport(salesReport); }
void SALRPTBYPROD() { runReport(salesByProductReport); }

QV_PROCEDURE(SALESREPORT);
QV_PROCEDURE(SALRPTBYPROD);

}  // namespace qv::reports
