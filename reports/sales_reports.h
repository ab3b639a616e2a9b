#pragma once

// The sales, tax and receivables reports, started from the frame's menus without a prompt:
//
//   report        menu                            lists                                   output
//   SALESREPORT   Sales > Sales Report            every invoice line by line, invoice     preview
//                                                 totals, running totals per page
//   SALRPTBYPROD  Sales > Sales Report by Product every line in product order: net price, direct
//                                                 sales, cost and net running totals
//   SALESTAXRPT   Custs > Print Sales Tax Report  each customer with taxable sales in the preview
//                                                 period: sales, rate and tax of each tax
//   CUSTSALESRPT  Custs > Print Customer Sales    each customer's sales of the period and direct
//                 Report                          to date
//   RECSUMMRPT    ARec > Summary Report           each customer's balance brought forward  direct
//
// Nothing is written to any file. Rates and captions are the customer's as they are now.
//
// Each run computes its amounts into state of its own: a configuration is built at each start
// around the amounts it is handed, so two runs at once (of one report or of two) never share a
// figure. The configurations are public so that tests can check their layouts.

#include "engines/report_run.h"
#include "platform/values/number.h"
#include "reports/invoices.h"

namespace qv::reports {

// ---- SALESREPORT ----

// A line's amounts are the invoice's (lineAmounts): ITEMTOTAL, DISCOUNT (the layout's
// DISCOUNTS), NET (NETS), TAX1..3 (TAXES1..3) and INVTOT (INVTOTAL), with the customer's rates.
engines::ReportConfig salesReport(InvoiceAmounts& amounts);

// ---- SALRPTBYPROD ----

struct ProductLineFigures {
  double quantity = 0;
  Number unitPrice, deduct;
  double totalCost = 0, onHand = 0;  // the item's INV:TOTCOS and INV:ONHAND
};

// The amounts of one line in the product report, each stored with two places as computed:
//   EXTENSION  unit price - unit price x discount fraction: the price after discount
//   TOTEXT     quantity x EXTENSION
//   TOTCOS     quantity at the item's average unit cost (data/item_cost.h: 0 with nothing on
//              hand or no item on file), computed as one real
//   NET        TOTEXT - TOTCOS
struct ProductLineAmounts {
  Amount EXTENSION;
  Amount TOTEXT;
  Amount TOTCOS;
  Amount NET;
};

ProductLineAmounts productLineAmounts(const ProductLineFigures& line);
engines::ReportConfig salesByProductReport(ProductLineAmounts& amounts);

// ---- SALESTAXRPT ----

// TAXnS the taxable sales of the period (CUS:PDTAXn), TAXnT their tax at the customer's rate.
struct TaxAmounts {
  Amount TAX1S, TAX2S, TAX3S;
  Amount TAX1T, TAX2T, TAX3T;
};

engines::ReportConfig salesTaxReport(TaxAmounts& amounts);

// ---- CUSTSALESRPT ----

// The customer's sales of the period and to date (reals) as amounts of two places.
struct CustomerSalesAmounts {
  Amount PERIOD;
  Amount TODATE;
};

engines::ReportConfig customerSalesReport(CustomerSalesAmounts& amounts);

// ---- RECSUMMRPT ----

// TOTAL: the customer's balance brought forward (CUS:DAY30).
engines::ReportConfig receivablesSummaryReport(Amount& total);

void SALESREPORT();
void SALRPTBYPROD();
void SALESTAXRPT();
void CUSTSALESRPT();
void RECSUMMRPT();

}  // namespace qv::reports
