#pragma once

// The works the benchmarks time and measure, run as the user runs them: a browse list on a
// window, the customer list to its preview, the statements to the printer, the sales posting
// to its end. Inline, so that a benchmark program links only the procedures it runs.

#include <functional>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/window_timer.h"
#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/report_preview.h"
#include "platform/print/printer.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "posting/posting_state.h"
#include "reports/lists.h"
#include "shell/globals.h"

namespace qv::bench {

// The customers' browse in customer-number order, with the sales columns.
inline engines::BrowseConfig customerBrowse() {
  engines::BrowseConfig c;
  c.file = &data::CUSTOMER;
  c.fileDescription = "Customer";
  c.columns = {"CUS:CUSTNUMBER", "CUS:COMPANY", "CUS:PDSALES",   "CUS:DEDUCT",
               "CUS:TAX1",       "CUS:TAX2",    "CUS:TOTALSALES"};
  c.orders = {{"CUS:KEYCUSTNUMBER", "", "CUS:CUSTNUMBER"}};
  return c;
}

// A customer's telephone numbers: a list ranged on CUS:CUSTNUMBER.
inline engines::BrowseConfig phoneBrowse() {
  engines::BrowseConfig c;
  c.file = &data::PHONES;
  c.fileDescription = "Phones";
  c.columns = {"PHO:CUSTNUMBER", "PHO:AREA", "PHO:PHONE", "PHO:DESCRIPTION"};
  c.orders = {{"PHO:KEYCUSTNUMBER", "", "PHO:CUSTNUMBER"}};
  c.range = engines::BrowseRange{cellOf(data::CUS->CUSTNUMBER), "PHO:CUSTNUMBER",
                                 "BRW4::Sort1:Reset:CUS:CustNumber",
                                 "UPPER(PHO:CustNumber) = UPPER(BRW4::Sort1:Reset:CUS:CustNumber)"};
  c.selectAndClose = c.thumb = c.thumbDrag = false;
  return c;
}

// Runs body on a run-time thread with the list attached to a window of `rows` rows; the body
// never waits, so it runs in one go.
inline void withList(const engines::BrowseConfig& config, int rows,
                     const std::function<void(engines::BrowseList&)>& body) {
  rt::Runtime runtime;
  runtime.start([&] {
    int32_t request = RequestNone, entry = RequestNone, response = ResponseCancelled;
    int32_t force = 0;
    engines::BrowseList list(config, {request, entry, response, force});
    rt::WindowDesc d;
    d.title = "Bench";
    rt::ControlDesc c;
    c.kind = rt::ControlKind::List;
    c.name = "?LIST";
    c.imm = true;
    c.at = {0, 0, 300, 10 + 10 * rows};
    d.controls.push_back(c);
    rt::Window w(d);
    list.attach(w);
    body(list);
  });
  runtime.runUntilIdle();
}

// How a run's progress window gets its timer events: fired one after the other (the engine's
// own time), or through a timer of a hundredth of a second, as the window system delivers them.
enum class Timer { Fired, Hundredth };

inline void tick(Timer timer, WindowTimer& windowTimer, rt::Runtime& rt, ui::Headless& ui,
                 rt::Window& w) {
  if (timer == Timer::Fired) {
    ui.fireTimer(w);
  } else {
    windowTimer.fire(rt, ui);
  }
}

struct ListRun {
  bool previewed = false;  // the run ended at its preview, with pages
  int pages = 0;
  int ticks = 0;
};

// CUSTOMERLIST from its start to its preview, which is then cancelled (deleting the pages).
inline ListRun runCustomerList(Timer timer) {
  rt::Runtime rt;
  ui::Headless ui(rt);
  bool ended = false;
  rt.start([&] {
    reports::CUSTOMERLIST();
    ended = true;
  });
  ui.run();
  ListRun run;
  WindowTimer windowTimer;
  while (rt::Window* w = ui.find("CUSTOMERLIST$PROGRESSWINDOW")) {
    tick(timer, windowTimer, rt, ui, *w);
    ++run.ticks;
  }
  run.pages = PreviewQueue ? PreviewQueue->records() : 0;
  if (ui.find("Print Preview")) ui.chooseMenu("?PREVIEWCANCEL");
  run.previewed = ended && run.pages > 0;
  return run;
}

// A printer that takes every job and keeps none of it: it reads each page in turn, as a printer
// that draws one page at a time does, and drops it.
class NullPrinter : public print::PrintService {
 public:
  print::PrintOutcome printEach(const std::string&, const print::JobPages& pages,
                                const print::PrinterSettings&) override {
    print::PrintOutcome out;
    print::Page page;
    for (int i = 0; i < pages.size(); ++i) {
      if (!pages.load(i, page, &out.error)) return out;
    }
    out.ok = true;
    out.pages = printed = pages.size();
    return out;
  }
  std::vector<print::PrinterInfo> printers() override {
    return {print::PrinterInfo{"Bench", "", true, print::CAP_COPIES}};
  }
  print::PrintOutcome print(const std::string&, const std::vector<print::Page>& pages,
                            const print::PrinterSettings&) override {
    print::PrintOutcome out;
    out.ok = true;
    out.pages = static_cast<int>(pages.size());
    return out;
  }
  bool writePdf(int, const std::filesystem::path&, const std::string&,
                const std::vector<print::Page>&, std::string*) override {
    return false;
  }
  int printed = 0;  // the pages of the last job
};

// A statement run (PRSTATEMENTRPT, STATEMENTRPT) from its start to its end, its progress window
// `window` ticked through; whether it completed.
inline bool runStatements(void (*procedure)(), const char* window) {
  rt::Runtime rt;
  ui::Headless ui(rt);
  bool ended = false;
  rt.start([&] {
    procedure();
    ended = true;
  });
  ui.run();
  while (rt::Window* w = ui.find(window)) ui.fireTimer(*w);
  return ended && ProcResponse == ResponseCompleted;
}

// The sales posting's data: `lines` invoice lines of lines / kLinesPerInvoice invoices, for
// kPostingCustomers customers and kPostingItems items, and the posting's own state as after an
// earlier posting.
constexpr int64_t kPostingCustomers = 1000, kPostingItems = 1000, kLinesPerInvoice = 10;

inline void addSalesToPost(int64_t lines) {
  using namespace data;
  for (files::DataFile* f : {&CUSTOMER, &QVINV, &SALES, &DTSALES, &RECEIVE}) {
    f->create();
    f->open();
  }
  addScattered(kPostingCustomers, {&CUSTOMER}, [](int64_t k) {
    CUSTOMER.clear();
    CUS->CUSTNUMBER = customerNumber(k);
    CUS->TAX1 = 0.0625;
    CUS->TAX2 = k % 3 ? 0.01 : 0;
    CUS->AREC = k % 5 ? "Y" : "N";
    CUSTOMER.add();
  });
  addScattered(kPostingItems, {&QVINV}, [](int64_t k) {
    QVINV.clear();
    INV->NUM = "I" + std::to_string(k);
    INV->ONHAND = 1e6;
    INV->TOTCOS = 2.5e6;
    QVINV.add();
  });
  const int64_t invoices = lines / kLinesPerInvoice;
  addScattered(invoices, {&SALES}, [](int64_t k) {
    SALES.clear();
    SAL->INVOICENUMBER = static_cast<Long>(k + 1);
    SAL->CUSTNUMBER = customerNumber(k % kPostingCustomers);
    SAL->INVOICEAMOUNT = 123.45;
    SALES.add();
  });
  addScattered(lines, {&DTSALES}, [](int64_t k) {
    DTSALES.clear();
    DTS->INVOICENUMBER = static_cast<Long>(k / kLinesPerInvoice + 1);
    DTS->NUM = "I" + std::to_string(k % kPostingItems);
    DTS->QUANTITY = static_cast<double>(k % 7 + 1);
    DTS->UNITPRICE = 9.99;
    DTS->DEDUCT = k % 2 ? 0.1 : 0;
    DTSALES.add();
  });
  for (files::DataFile* f : {&CUSTOMER, &QVINV, &SALES, &DTSALES, &RECEIVE}) f->close();
  if (posting::openPostState() == 0) (void)posting::savePostState();
  posting::closePostState();
}

struct PostingRun {
  std::string said;  // the first message the posting showed; empty when it showed none
  int ticks = 0;
};

// The sales posting, Process and Purge, on the connected data: the prompt answered, the three
// runs' progress windows ticked to their end, the prompt closed. A message is answered and the
// posting goes on.
inline PostingRun postSales(Timer timer) {
  rt::Runtime rt;
  ui::Headless ui(rt);
  rt::ProcedureFn prompt = rt::findProcedure("SALPROCESSPR");
  rt.start([prompt] { prompt(); });
  ui.run();
  ui.press("?OK");
  PostingRun run;
  WindowTimer windowTimer;
  for (;;) {
    rt::Window* w = nullptr;
    for (const char* name : {"PROCESSSALES$PROGRESSWINDOW", "PROCESSSALES2$PROGRESSWINDOW",
                             "PROCESSSALES3$PROGRESSWINDOW"})
      if (!w) w = ui.find(name);
    if (ui.hasMessage()) {
      if (run.said.empty()) run.said = ui.message().text;
      ui.answer(rt::BUTTON_OK);
      continue;
    }
    if (!w) break;
    tick(timer, windowTimer, rt, ui, *w);
    ++run.ticks;
  }
  ui.press("?CANCEL");
  return run;
}

}  // namespace qv::bench
