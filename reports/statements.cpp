// PRSTATEMENTPR, PRSTATEMENTRPT and STATEMENTRPT: the monthly statements with their prompt, and
// the statements report.

#include "reports/statements.h"

#include <algorithm>
#include <string>

#include "data/dictionary.h"
#include "data/std_message.h"
#include "platform/print/printer.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "preview_library/zantrp16.h"
#include "reports/inv_common.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::reports {

namespace {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::pageNumber;
using engines::ReportConfig;
using engines::ReportField;
using engines::ReportGroup;
using engines::ReportRun;
using engines::rule;
using engines::value;
using inv::rightCaption;
using inv::rightValue;

enum class Kind { Statements, Listing };

// The page header's company lines and the bottom comment are centred on the band, whose middle
// is half its 7500 width; a field's x is where its box begins.
constexpr int kMiddle = 7500 / 2;
ReportField centred(ReportField f) { return f.centred(2 * (kMiddle - f.x)); }

// Adds to a sum; a sum that would pass its field keeps its value, and the run says so at its end.
template <int D>
void add(Decimal<D, 2>& sum, const Number& n, bool& overflow) {
  if (!sum.trySet(sum.toNumber() + n)) overflow = true;
}

// ---- the layouts ----

engines::ReportLayout statementLayout() {
  engines::ReportLayout l;
  l.name = "PRSTATEMENTRPT$REPORT";
  l.detailArea = {500, 3735, 7500, 6250};
  l.pageHeader = pageBand(
      "page header", {500, 500, 7500, 3240},
      {
          centred(value("COM:CO1", "s40", 2500, 208)),
          // Arial 12 bold, centred in a box as wide as its picture in digits of that font.
          value("COM:STMTTITLE", "s15", 417, 417).centred(15 * 92).in(engines::arial(12, true)),
          centred(value("COM:CO2", "s40", 2500, 417)),
          centred(value("COM:CO3", "s40", 2500, 625)),
          centred(value("COM:CO4", "s40", 2500, 833)),
          centred(value("COM:CO5", "s40", 2500, 1042)),
          value("COM:COL", "s25", 417, 1250),
          rightValue("COM:COR", "s25", 4896, 1250),
          value("CUS:COMPANY", "s30", 729, 1771),
          value("CUS:CUSTNUMBER", "s7", 6385, 1771),
          value("CUS:ADDRESS", "s30", 729, 1979),
          value("CUS:ADDRESS2", "s30", 729, 2188),
          value("CUS:CITYSTZIP", "s30", 729, 2396),
          caption("Date:", 5833, 2083),
          value("STMTDATE", "d1", 6354, 2083),
          rule(417, 2813, 6563),
          caption("Date", 521, 2917),
          caption("Invoice", 1354, 2917),
          rightCaption("Credits", 5521, 2917),
          rightCaption("Charges", 6458, 2917),
          rule(417, 3125, 6563),
      });
  l.details = {band("detail", 188,
                    {
                        value("REC:INVOICEDATE", "d1B", 417, 0),
                        value("REC:INVOICENUMBER", "s9", 1354, 0),
                        value("REC:COMMENT", "s20", 2396, 0),
                        rightValue("REC:CREDITS", "n-11.2B", 5104, 0),
                        rightValue("REC:CHARGES", "n-11.2B", 6135, 0),
                    })};
  ReportGroup run;
  run.name = "run";
  run.variable = "RUN";
  ReportGroup customer;
  customer.name = "customer";
  customer.variable = "CUS:CUSTNUMBER";
  customer.header =
      band("customer header", 260,
           {caption("Previous Balance:", 3542, 0), rightValue("CUS:DAY30", "n-12.2", 6021, 0)});
  customer.footer = band("customer footer", 573,
                         {
                             caption("Current Period:", 3542, 104),
                             rightValue("CURRCHARGES", "n-11.2B", 5104, 104),
                             rightValue("CUSTTOTAL", "n-13.2", 6042, 104),
                             caption("Total Amount Due:", 3542, 313),
                             rightValue("TOTCUSTTOTAL", "n-14.2", 5958, 313),
                         });
  // Every statement starts on a page of its own.
  customer.pageAfter = true;
  l.groups = {run, customer};
  l.pageFooter = pageBand("page footer", {500, 10000, 7500, 333},
                          {centred(value("COM:STMTBOTTOMCOMMENT", "s40", 2500, 104))});
  return l;
}

engines::ReportLayout listingLayout() {
  engines::ReportLayout l;
  l.name = "STATEMENTRPT$REPORT";
  l.detailArea = {500, 1500, 7500, 8750};
  l.pageHeader = pageBand("page header", {500, 500, 7500, 1000},
                          {
                              caption("STATEMENTS REPORT", 2708, 104),
                              caption("Run:", 104, 104),
                              value("REPORTRUNDATE", "D1", 396, 104),
                              value("REPORTRUNTIME", "T3", 1042, 104),
                              caption("Page:", 6146, 104),
                              pageNumber("N4", 6573, 104),
                              caption("Cust #", 104, 417),
                              caption("Name", 833, 417),
                              caption("Date", 1740, 625),
                              caption("Invoice", 2396, 625),
                              caption("Comment", 3333, 625),
                              rightCaption("Credits", 5417, 625),
                              rightCaption("Charges", 6458, 625),
                              rule(104, 833, 6875),
                          });
  l.pageFooter = pageBand("page footer", {500, 10250, 7500, 0}, {});
  l.details = {band("detail", 188,
                    {
                        value("REC:INVOICEDATE", "d1B", 1563, 0),
                        value("REC:INVOICENUMBER", "s9", 2396, 0),
                        value("REC:COMMENT", "s20", 3333, 0),
                        rightValue("REC:CREDITS", "n-11.2B", 5104, 0),
                        rightValue("REC:CHARGES", "n-11.2B", 6135, 0),
                    })};
  ReportGroup run;
  run.name = "run";
  run.variable = "RUN";
  run.footer = band("run footer", 729,
                    {
                        caption("Total Current Period:", 4271, 208),
                        rightValue("TOTCURRCHARGES", "n-13.2", 6021, 208),
                        caption("Total Receivables:", 4271, 521),
                        rightValue("TOTCUSTTOTAL", "n-14.2", 5927, 521),
                    });
  ReportGroup customer;
  customer.name = "customer";
  customer.variable = "CUS:CUSTNUMBER";
  customer.header = band("customer header", 198,
                         {
                             value("CUS:CUSTNUMBER", "s7", 104, 0),
                             value("CUS:COMPANY", "s30", 833, 0),
                             caption("Previous Balance:", 4792, 0),
                             rightValue("CUS:DAY30", "n-12.2", 6021, 0),
                         });
  customer.footer = band("customer footer", 1000,
                         {
                             caption("Current Period:", 4271, 104),
                             rightValue("CURRCHARGES", "n-11.2", 6135, 104),
                             caption("Customer Total:", 4271, 417),
                             rightValue("CUSTTOTAL", "n-13.2", 6010, 417),
                         });
  l.groups = {run, customer};
  return l;
}

// ---- the run ----

// Whether a customer gets a statement: a current receivable, and not marked "N".
bool listed() { return !data::CUS->CURRREC.isZero() && !(data::CUS->AREC == "N"); }

// One customer: its amounts, its entries as detail lines, and the empty line after them. False
// when RECEIVE could not be read (message 35 was shown).
bool printCustomer(ReportRun& run, Kind kind, StatementAmounts& a) {
  const Number balance = data::CUS->DAY30.toNumber();
  if (kind == Kind::Statements) {
    a.TOTCUSTTOTAL = balance;
    a.CURRCHARGES = 0;
    a.CUSTTOTAL = 0;
  } else {
    a.CUSTTOTAL = balance;
    add(a.TOTCUSTTOTAL, balance, a.overflow);
    a.CURRCHARGES = 0;
  }
  // The customer's first entry by the key: every entry of a lower customer number lies before
  // it, and the first of a higher one ends the customer's entries.
  files::DataFile& rec = data::RECEIVE;
  const files::Key& byCustomer = rec.key("REC:RECCUSTNOKEY");
  rec.clear();
  data::REC->CUSTNUMBER = data::CUS->CUSTNUMBER;
  bool ok = rec.setAtValue(byCustomer) == 0;
  while (ok) {
    int err = rec.next();
    if (err != 0) {
      ok = err == files::kNoRecord;
      break;
    }
    if (!(data::REC->CUSTNUMBER == data::CUS->CUSTNUMBER)) break;
    const Number charges = data::REC->CHARGES.toNumber();
    const Number credits = data::REC->CREDITS.toNumber();
    if (kind == Kind::Statements) {
      add(a.CURRCHARGES, credits, a.overflow);
      add(a.CUSTTOTAL, charges, a.overflow);
      add(a.TOTCUSTTOTAL, charges - credits, a.overflow);
    } else {
      const Number net = charges - credits;
      add(a.CURRCHARGES, net, a.overflow);
      add(a.CUSTTOTAL, net, a.overflow);
      add(a.TOTCURRCHARGES, net, a.overflow);
      add(a.TOTCUSTTOTAL, net, a.overflow);
    }
    run.printDetail();
  }
  if (!ok) ShowStdMessage(35, "Receive");
  // The empty line: also what shows a customer without entries, with its previous balance.
  data::REC->INVOICEDATE = Date{};
  data::REC->INVOICENUMBER = "";
  data::REC->COMMENT = "";
  data::REC->CHARGES = 0;
  data::REC->CREDITS = 0;
  run.printDetail();
  return ok;
}

// The whole run, in the first tick.
bool statementTick(ReportRun& run, Kind kind, StatementAmounts& a) {
  if (kind == Kind::Statements) {
    run.ProgressTotal = 50;
    run.showPercent(10);
  }
  files::DataFile& cus = data::CUSTOMER;
  bool ok = cus.set(cus.key("CUS:KEYCUSTNUMBER")) == 0;
  while (ok) {
    int err = cus.next();
    if (err != 0) {
      if (err != files::kNoRecord) ShowStdMessage(35, "Customer");
      break;
    }
    if (!listed()) continue;
    if (!printCustomer(run, kind, a)) break;
    if (run.printer()->failed()) break;
    if (kind == Kind::Statements) {
      ++run.ProgressCount;
      run.showPercent(static_cast<int>(std::min<int64_t>(run.ProgressCount * 100 / 50, 90)));
    }
  }
  if (kind == Kind::Listing) CONO = "";
  if (a.overflow) {
    rt::Runtime::current().message(
        "A total of the statements grew past the size of its field; it shows the last value "
        "that fitted.",
        "Statements", rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
  }
  run.LocalResponse = ResponseCompleted;
  return true;
}

// The copies step: copies the chosen printer makes itself are asked of it with the job; others
// are the job's pages repeated as whole sets, and the printer is asked for one of each.
void copiesStep(ReportRun& run, int32_t copies) {
  if (!run.printer() || copies <= 1 || SUPPORTED(print::PROP_COPIES) == 1) return;
  run.printer()->finish();
  if (HANDLECOPIES(run.jobPages(), copies) == copies) run.JobCopies = 1;
}

ReportConfig statementRun(Kind kind, StatementAmounts& a, int32_t& copies) {
  ReportConfig c;
  c.procedure = kind == Kind::Statements ? "PRSTATEMENTRPT" : "STATEMENTRPT";
  c.layout = kind == Kind::Statements ? statementLayout() : listingLayout();
  c.primary = &data::CUSTOMER;
  c.order = "CUS:KEYCUSTNUMBER";
  if (kind == Kind::Statements) {
    c.files = {&data::COMPANY, &data::CUSTOMER, &data::RECEIVE};
  } else {
    c.files = {&data::CUSTOMER, &data::RECEIVE};
  }
  c.quickScan = {&data::CUSTOMER};
  c.globals = {{"STMTDATE", cellOf(STMTDATE)}};
  c.variables = {{"CURRCHARGES", cellOf(a.CURRCHARGES)},
                 {"CUSTTOTAL", cellOf(a.CUSTTOTAL)},
                 {"TOTCUSTTOTAL", cellOf(a.TOTCUSTTOTAL)},
                 {"TOTCURRCHARGES", cellOf(a.TOTCURRCHARGES)},
                 {"REPORTRUNDATE", cellOf(a.REPORTRUNDATE)},
                 {"REPORTRUNTIME", cellOf(a.REPORTRUNTIME)},
                 {"RUN", cellOf(a.RUN)}};
  c.output = engines::ReportOutput::Direct;
  c.title = "Printing Report";
  c.userText = "Statements Report...";
  c.progress = engines::ProgressKind::RecordCount;
  c.batch = 1;
  c.loop.start = [kind, &a, &copies](ReportRun& run) {
    if (kind == Kind::Listing) {
      a.REPORTRUNDATE = Date::today();
      a.REPORTRUNTIME = Time::now();
    }
    run.openReport();
    // The report's copies: what Print Setup asks of the printer, at least one.
    copies = std::max<int32_t>(1, print::currentPrinter().copies);
    return true;
  };
  c.loop.tick = [kind, &a](ReportRun& run) { return statementTick(run, kind, a); };
  c.beforeClose = [&copies](ReportRun& run) { copiesStep(run, copies); };
  return c;
}

}  // namespace

ReportConfig statementsReport(StatementAmounts& amounts, int32_t& copies) {
  return statementRun(Kind::Statements, amounts, copies);
}

ReportConfig statementsListing(StatementAmounts& amounts, int32_t& copies) {
  return statementRun(Kind::Listing, amounts, copies);
}

void PRSTATEMENTRPT() {
  StatementAmounts amounts;
  int32_t copies = 1;
  engines::RunReport(statementsReport(amounts, copies));
}

void STATEMENTRPT() {
  StatementAmounts amounts;
  int32_t copies = 1;
  engines::RunReport(statementsListing(amounts, copies));
}

// ---- the prompt ----

namespace {

using engines::UpdateForm;
using rt::control;
using rt::ControlDesc;
using rt::ControlKind;

// The company the prompt names, read into the record in memory; the company browse when there
// is none. False when no company was chosen.
bool readCompany() {
  data::COM->CONO = CONO;
  if (data::COMPANY.get(data::COMPANY.key("COM:COMKEY")) == 0) return true;
  // The browse is found by name: the masters are not a library the reports build on.
  rt::ProcedureFn browse = rt::findProcedure("VIEWCOMPANY");
  if (!browse || ProcedureFrame::call(browse, RequestSelect) != ResponseCompleted) return false;
  CONO = data::COM->CONO;
  return true;
}

}  // namespace

engines::UpdateFormConfig statementsPrompt() {
  engines::UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = "PRSTATEMENTPR$FORMWINDOW";
  d.title = "PRINT MONTHLY STATEMENTS";
  d.at = {0, 0, 180, 66};
  d.controls.push_back(
      control(ControlKind::Prompt, "?CONO:PROMPT", {8, 11, 96, 10}, "Company Number to use:"));
  ControlDesc cono = rt::field(ControlKind::Entry, "?CONO", cellOf(CONO), "s1", {108, 10, 16, 12});
  cono.msg = "Required Entry";
  d.controls.push_back(cono);
  d.controls.push_back(
      control(ControlKind::Prompt, "?STMTDATE:PROMPT", {8, 27, 96, 10}, "Statement Dates:"));
  d.controls.push_back(
      rt::field(ControlKind::Entry, "?STMTDATE", cellOf(STMTDATE), "d1", {108, 26, 48, 12}));
  ControlDesc print = control(ControlKind::Button, "?OK", {40, 46, 45, 14}, "Print");
  print.isDefault = true;
  d.controls.push_back(print);
  d.controls.push_back(control(ControlKind::Button, "?CANCEL", {95, 46, 45, 14}, "Cancel"));
  c.file = &data::RECEIVE;
  c.files = {&data::COMPANY, &data::RECEIVE};
  c.firstField = "?CONO";
  c.actionMessage.clear();
  c.handlers.push_back({"?CONO", rt::EVENT_ACCEPTED, [](UpdateForm& form) {
                          rt::Window& w = form.window();
                          if (!readCompany()) {
                            w.select(w.feq("?CONO"));
                            return;
                          }
                          w.display(w.feq("?CONO"));
                        }});
  c.handlers.push_back({"?OK", rt::EVENT_ACCEPTED, [](UpdateForm& form) {
                          rt::Window& w = form.window();
                          form.LocalRequest = RequestNone;
                          // A company is required: the statements are headed with its texts.
                          if (!CONO.blank() && readCompany()) {
                            form.LocalResponse = ProcedureFrame::call(PRSTATEMENTRPT, RequestNone);
                          } else {
                            w.select(w.feq("?CONO"));
                          }
                          // The prompt stays open for another run.
                          form.LocalRequest = form.EntryRequest;
                          form.RefreshWindow();
                        }});
  return c;
}

void PRSTATEMENTPR() { engines::RunForm(statementsPrompt()); }

QV_PROCEDURE(PRSTATEMENTPR);
QV_PROCEDURE(PRSTATEMENTRPT);
QV_PROCEDURE(STATEMENTRPT);

}  // namespace qv::reports
