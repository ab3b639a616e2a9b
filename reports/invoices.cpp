// SINGINVREPORT and INVOICEREPORT, the invoice form printed for one invoice and for every invoice
// on file, and their prompts SINGLEINVOICE and ALLINVPR.

#include "reports/invoices.h"

#include <string>
#include <utility>

#include "data/dictionary.h"
#include "data/line_amounts.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "reports/inv_common.h"
#include "reports/report_state.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::reports {

namespace {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::ReportBand;
using engines::ReportConfig;
using engines::ReportField;
using engines::ReportGroup;
using engines::ReportJoin;
using engines::ReportRun;
using engines::rule;
using engines::TotalReset;
using engines::value;
using inv::rightCaption;
using inv::rightTotal;
using inv::rightValue;

// The company's heading lines and bottom comment are centred on the form, whose middle is the
// middle of the rule across it; a field's x is where its box begins.
ReportField centredOn(ReportField f, int middle) { return f.centred(2 * (middle - f.x)); }

// The invoice title: Arial 12 bold, centred in a box as wide as its picture in digits of that
// font.
ReportField invoiceTitle(int x, int y) {
  constexpr int kDigitWidth12 = 92;  // 556 thousandths of an em of 12 points
  return value("COM:INVTITLE", "s15", x, y)
      .centred(15 * kDigitWidth12)
      .in(engines::arial(12, true));
}

// Where the two layouts differ: every position of the tables that describe them.
struct Form {
  const char* procedure;
  const char* userText;
  int estimate;
  int detailY;
  int middle;  // of the form, in the page header's coordinates
  // page header
  int coX;
  int coY[5];
  int titleX, titleY;
  int corner[3];  // COL's x, COR's x, their y
  // invoice header
  int headerHeight;
  int customerX;
  int customerY[4];
  int custNumber[2];
  int dateCaption[2], date[2], numberCaption[2], number[2];
  const char* numberField;
  int rule1[3];
  int captionY;
  int captionX[6];
  int rule2[3];
  // invoice line
  int lineHeight;
  int lineX[6];
  const char* productField;
  const char* unitField;
  // totals
  int totalsHeight;
  int totalsX;
  int amountX;  // where an "n-11.2" amount's box begins; the narrower ones end with it
  const char* discountPicture;
  // page footer
  int commentX, commentY;
};

constexpr Form kSingle = {
    "SINGINVREPORT",
    "Printing Invoice...",
    2,
    2519,
    63 + 6458 / 2,
    2375,
    {21, 260, 479, 698, 938},
    21,
    479,
    {73, 4427, 1167},
    1458,
    635,
    {42, 260, 479, 698},
    {5948, 42},
    {5219, 479},
    {5865, 479},
    {5208, 698},
    {5802, 698},
    "SAL:INVOICENUMBER",
    {63, 1115, 6458},
    1146,
    {73, 938, 2188, 4146, 5188, 5906},
    {73, 1365, 6458},
    260,
    {10, 927, 2177, 4135, 4594, 5698},
    "INV:NUM",
    "INV:UNIT",
    1698,
    3688,
    5698,
    "n-10.2B",
    2281,
    104,
};

constexpr Form kAll = {
    "INVOICEREPORT",
    "Printing Invoices...",
    10,
    2520,
    21 + 6396 / 2,
    2219,
    {10, 240, 458, 677, 896},
    135,
    302,
    {83, 4250, 1135},
    1740,
    469,
    {94, 344, 573, 823},
    {5844, 10},
    {5042, 333},
    {5823, 333},
    {5042, 594},
    {5698, 594},
    "DTS:INVOICENUMBER",
    {21, 1271, 6396},
    1354,
    {42, 906, 2135, 4104, 5208, 5750},
    {31, 1625, 6385},
    240,
    {31, 906, 2135, 4104, 4646, 5594},
    "DTS:NUM",
    "DTS:UNIT",
    1708,
    3625,
    5594,
    "n-11.2B",
    1875,
    135,
};

// The advance of a digit in the report font, Arial 10 (inv_common's right-justified boxes).
constexpr int kDigitWidth = 77;

ReportBand totalsBand(const Form& f) {
  const int x = f.totalsX;
  const int wide = f.amountX;  // "n-11.2"
  auto ending = [&](const char* picture) {
    // A narrower amount starts later by the digits it lacks, so that every amount ends where the
    // extension column ends.
    return std::string(picture).starts_with("n-10") ? wide + kDigitWidth : wide;
  };
  const int y[] = {42, 281, 521, 760, 1000, 1302};
  return band("invoice totals", f.totalsHeight,
              {
                  caption("Total", x, y[0]),
                  rightTotal("ITEMTOTAL", "n-11.2", wide, y[0], TotalReset::Group),
                  value("CUS:DEDUCTDESC", "s12", x, y[1]),
                  rightTotal("DISCOUNT", f.discountPicture, ending(f.discountPicture), y[1],
                             TotalReset::Group),
                  value("CUS:TAX1DESC", "s15", x, y[2]),
                  rightTotal("TAX1", "n-10.2B", ending("n-10.2B"), y[2], TotalReset::Group),
                  value("CUS:TAX2DESC", "s15", x, y[3]),
                  rightTotal("TAX2", "n-10.2B", ending("n-10.2B"), y[3], TotalReset::Group),
                  value("CUS:TAX3DESC", "s15", x, y[4]),
                  rightTotal("TAX3", "n-10.2B", ending("n-10.2B"), y[4], TotalReset::Group),
                  caption("Invoice Total", x, y[5]),
                  rightTotal("INVTOT", "n-11.2", wide, y[5], TotalReset::Group),
              });
}

ReportConfig invoiceForm(const Form& f, InvoiceAmounts& amounts) {
  ReportConfig c;
  c.procedure = f.procedure;
  c.layout.name = std::string(f.procedure) + "$REPORT";
  c.layout.detailArea = {900, f.detailY, 7104, 6000};

  std::vector<ReportField> heading;
  const char* lines[] = {"COM:CO1", "COM:CO2", "COM:CO3", "COM:CO4", "COM:CO5"};
  for (int i = 0; i < 5; ++i) {
    heading.push_back(centredOn(value(lines[i], "s40", f.coX, f.coY[i]), f.middle));
  }
  heading.push_back(invoiceTitle(f.titleX, f.titleY));
  heading.push_back(value("COM:COL", "s25", f.corner[0], f.corner[2]));
  heading.push_back(rightValue("COM:COR", "s25", f.corner[1], f.corner[2]));
  c.layout.pageHeader = pageBand("page header", {900, 800, 7104, 1719}, std::move(heading));

  ReportGroup invoice;
  invoice.name = "invoice";
  invoice.variable = "DTS:INVOICENUMBER";
  invoice.header = band("invoice header", f.headerHeight,
                        {
                            value("CUS:COMPANY", "s30", f.customerX, f.customerY[0]),
                            value("CUS:ADDRESS", "s30", f.customerX, f.customerY[1]),
                            value("CUS:ADDRESS2", "s30", f.customerX, f.customerY[2]),
                            value("CUS:CITYSTZIP", "s30", f.customerX, f.customerY[3]),
                            value("CUS:CUSTNUMBER", "s7", f.custNumber[0], f.custNumber[1]),
                            caption("Date:", f.dateCaption[0], f.dateCaption[1]),
                            rightValue("SAL:INVOICEDATE", "d1", f.date[0], f.date[1]),
                            caption("Number:", f.numberCaption[0], f.numberCaption[1]),
                            rightValue(f.numberField, "n_8", f.number[0], f.number[1]),
                            rule(f.rule1[0], f.rule1[1], f.rule1[2]),
                            caption("Quantity", f.captionX[0], f.captionY),
                            caption("Product", f.captionX[1], f.captionY),
                            caption("Description", f.captionX[2], f.captionY),
                            caption("Unit", f.captionX[3], f.captionY),
                            rightCaption("Price", f.captionX[4], f.captionY),
                            rightCaption("Extension", f.captionX[5], f.captionY),
                            rule(f.rule2[0], f.rule2[1], f.rule2[2]),
                        });
  invoice.footer = totalsBand(f);
  c.layout.groups = {invoice};

  c.layout.details = {band("detail", f.lineHeight,
                           {
                               value("DTS:QUANTITY", "n-11.2", f.lineX[0], 0),
                               value(f.productField, "s15", f.lineX[1], 0),
                               value("INV:DESC", "s25", f.lineX[2], 0),
                               value(f.unitField, "s4", f.lineX[3], 0),
                               rightValue("DTS:UNITPRICE", "n-12.3", f.lineX[4], 0),
                               rightValue("ITEMTOTAL", "n-11.2", f.lineX[5], 0),
                           })};
  // The page footer sits 100 to the right of the page header; the comment is centred on the
  // same middle of the form.
  c.layout.pageFooter = pageBand(
      "page footer", {1000, 9800, 6000, 500},
      {centredOn(value("COM:INVBOTTOMCOMMENT", "s40", f.commentX, f.commentY), f.middle - 100)});

  c.variables = {{"ITEMTOTAL", cellOf(amounts.ITEMTOTAL)}, {"DISCOUNT", cellOf(amounts.DISCOUNT)},
                 {"TAX1", cellOf(amounts.TAX1)},           {"TAX2", cellOf(amounts.TAX2)},
                 {"TAX3", cellOf(amounts.TAX3)},           {"INVTOT", cellOf(amounts.INVTOT)}};
  // The view's joins have read the line's item, the sale's company and the customer, or left
  // the record blank when there is none: a missing item prints blank fields, a missing company
  // blank heading lines.
  c.computeRow = [&amounts](ReportRun&) {
    amounts = lineAmounts({data::DTS->QUANTITY, data::DTS->UNITPRICE, data::DTS->DEDUCT,
                           data::CUS->TAX1, data::CUS->TAX2, data::CUS->TAX3});
  };

  c.output = engines::ReportOutput::Direct;
  c.progress = engines::ProgressKind::Fixed;
  c.estimate = f.estimate;
  c.batch = 25;
  c.title = "Printing Report";
  c.userText = f.userText;
  c.fileText = "Sales";
  return c;
}

}  // namespace

InvoiceAmounts lineAmounts(const LineFigures& line) {
  InvoiceAmounts a;
  // By the rule the invoice form totals its lines with.
  const data::SaleLineAmounts amounts =
      data::saleLineAmounts(line.quantity, line.unitPrice, line.deduct);
  a.ITEMTOTAL = storedAmount(amounts.itemTotal);
  a.DISCOUNT = storedAmount(amounts.discount);
  a.NET = storedAmount(amounts.net);
  const Number net = a.NET.toNumber();
  a.TAX1 = storedAmount(net * line.tax1);
  a.TAX2 = storedAmount(net * line.tax2);
  a.TAX3 = storedAmount(net * line.tax3);
  a.INVTOT = storedAmount(net + a.TAX1.toNumber() + a.TAX2.toNumber() + a.TAX3.toNumber());
  return a;
}

ReportConfig singleInvoiceReport(InvoiceAmounts& amounts, Long invoiceNumber) {
  ReportConfig c = invoiceForm(kSingle, amounts);
  c.primary = &data::SALES;
  c.order = "SAL:KEYSALESNUMBER";
  c.joins = {ReportJoin{&data::DTSALES, "DTS:KEYSALESNUMBER", {"SAL:INVOICENUMBER"}},
             ReportJoin{&data::QVINV, "INV:INVNDX", {"DTS:NUM"}},
             ReportJoin{&data::COMPANY, "COM:COMKEY", {"SAL:CONO"}},
             ReportJoin{&data::CUSTOMER, "CUS:KEYCUSTNUMBER", {"SAL:CUSTNUMBER"}}};
  // The number is written into the selection rather than named: the program has one table of
  // bound names, and a second invoice printed meanwhile would point the name at its own number.
  c.filter = "SAL:InvoiceNumber = " + std::to_string(invoiceNumber);
  c.files = {&data::SALES, &data::DTSALES, &data::QVINV, &data::COMPANY, &data::CUSTOMER};
  c.quickScan = c.files;
  return c;
}

ReportConfig allInvoicesReport(InvoiceAmounts& amounts) {
  ReportConfig c = invoiceForm(kAll, amounts);
  c.primary = &data::CUSTOMER;
  c.order = "CUS:KEYCUSTNUMBER";
  c.joins = {ReportJoin{&data::SALES, "SAL:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}},
             ReportJoin{&data::COMPANY, "COM:COMKEY", {"SAL:CONO"}},
             ReportJoin{&data::DTSALES, "DTS:KEYSALESNUMBER", {"SAL:INVOICENUMBER"}},
             ReportJoin{&data::QVINV, "INV:INVNDX", {"DTS:NUM"}}};
  // Drops the rows of customers without sales and of sales without lines.
  c.filter = "DTS:InvoiceNumber > 0";
  c.files = {&data::CUSTOMER, &data::SALES, &data::COMPANY, &data::DTSALES, &data::QVINV};
  c.quickScan = c.files;
  // Every invoice ends its page with its totals. The customer's group has no band of its own:
  // an empty footer after the last invoice's page would begin a page holding only the heading
  // and the bottom comment.
  ReportGroup customer;
  customer.name = "customer";
  customer.variable = "SAL:CUSTNUMBER";
  customer.pageAfter = true;
  c.layout.groups.front().pageAfter = true;
  c.layout.groups.insert(c.layout.groups.begin(), customer);
  return c;
}

// ---- the prompts ----

namespace {

using engines::UpdateForm;
using engines::UpdateFormConfig;
using rt::control;
using rt::ControlDesc;
using rt::ControlKind;

void addButtons(rt::WindowDesc& d, int y, int width) {
  ControlDesc print = control(ControlKind::Button, "?OK", {width / 2 - 50, y, 45, 14}, "Print");
  print.isDefault = true;
  d.controls.push_back(print);
  d.controls.push_back(
      control(ControlKind::Button, "?CANCEL", {width / 2 + 5, y, 45, 14}, "Cancel"));
}

// The form's OK step has run (with no record request it writes nothing); the prompt stays open
// for another run.
void stayOpen(UpdateForm& form) {
  form.LocalRequest = form.EntryRequest;
  form.RefreshWindow();
}

}  // namespace

UpdateFormConfig singleInvoicePrompt() {
  UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = "SINGLEINVOICE$FORMWINDOW";
  d.title = "Single Invoice";
  d.controls.push_back(control(ControlKind::Prompt, "?INVNOPRINT:PROMPT", {8, 11, 88, 10},
                               "Invoice Number to print:"));
  d.controls.push_back(rt::field(ControlKind::Entry, "?INVNOPRINT", cellOf(InvoiceNumber), "n_8",
                                 {100, 10, 44, 12}));
  addButtons(d, 32, 160);
  d.at = {0, 0, 160, 54};
  c.file = &data::DTSALES;
  c.files = {&data::DTSALES};
  c.firstField = "?INVNOPRINT";
  c.actionMessage.clear();
  // The field proposes the invoice of the sales record in memory. This thread began with blank
  // records; the browse that started it handed its highlighted invoice over in InvoiceNumber,
  // which becomes this thread's sales record in memory.
  c.start = [](UpdateForm&) { data::SAL->INVOICENUMBER = InvoiceNumber; };
  c.handlers.push_back({"?INVNOPRINT", rt::EVENT_SELECTED, [](UpdateForm& form) {
                          InvoiceNumber = data::SAL->INVOICENUMBER;
                          form.window().display(form.window().feq("?INVNOPRINT"));
                        }});
  // The number typed is the prompt's sales record in memory from then on, so that the field
  // gaining the focus again proposes it instead of taking it back.
  c.handlers.push_back({"?INVNOPRINT", rt::EVENT_ACCEPTED,
                        [](UpdateForm&) { data::SAL->INVOICENUMBER = InvoiceNumber; }});
  // The report prints on a thread of its own, and the prompt does not wait for it.
  c.handlers.push_back({"?OK", rt::EVENT_ACCEPTED, [](UpdateForm& form) {
                          rt::Runtime::current().start(SINGINVREPORT, "SINGINVREPORT");
                          stayOpen(form);
                        }});
  return c;
}

UpdateFormConfig allInvoicesPrompt() {
  UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = "ALLINVPR$FORMWINDOW";
  d.title = "INVOICE PRINTING";
  const char* text[] = {"This procedure will print all current invoices not",
                        "processed and purged.", "If you are using special invoice forms, place",
                        "the forms in the printer now."};
  int y = 8;
  for (int i = 0; i < 4; ++i, y += 11) {
    d.controls.push_back(
        control(ControlKind::Prompt, "?STRING" + std::to_string(i + 1), {8, y, 184, 10}, text[i]));
  }
  addButtons(d, y + 8, 200);
  d.at = {0, 0, 200, y + 30};
  c.file = &data::CUSTOMER;
  c.files = {&data::CUSTOMER};
  c.actionMessage.clear();
  c.handlers.push_back({"?OK", rt::EVENT_ACCEPTED, [](UpdateForm& form) {
                          form.LocalRequest = RequestNone;
                          form.LocalResponse = ProcedureFrame::call(INVOICEREPORT, RequestNone);
                          stayOpen(form);
                        }});
  return c;
}

void SINGLEINVOICE() { engines::RunForm(singleInvoicePrompt()); }
void ALLINVPR() { engines::RunForm(allInvoicesPrompt()); }

void SINGINVREPORT() {
  // The number is taken once, as the run starts.
  InvoiceAmounts amounts;
  engines::RunReport(singleInvoiceReport(amounts, InvoiceNumber));
}

void INVOICEREPORT() { runReport(allInvoicesReport); }

QV_PROCEDURE(SINGLEINVOICE);
QV_PROCEDURE(SINGINVREPORT);
QV_PROCEDURE(ALLINVPR);
QV_PROCEDURE(INVOICEREPORT);

}  // namespace qv::reports
