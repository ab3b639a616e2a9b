#include "tests/support/posting_support.h"

#include <algorithm>

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "posting/posting_state.h"
#include "shell/globals.h"

namespace qv::posting_test {

using namespace data;

namespace {
constexpr const char* kRuns[] = {"PROCESSSALES$PROGRESSWINDOW", "PROCESSSALES2$PROGRESSWINDOW",
                                 "PROCESSSALES3$PROGRESSWINDOW"};
}  // namespace

rt::Window* postingRun(ui::Headless& ui) {
  for (const char* name : kRuns)
    if (rt::Window* w = ui.find(name)) return w;
  return nullptr;
}

void postThrough(qv::testing::Station& station) {
  rt::ProcedureFn prompt = rt::findProcedure("SALPROCESSPR");
  station.runtime().start([prompt] {
    ProcRequest = 0;
    prompt();
  });
  ui::Headless& ui = station.ui();
  ui.run();
  ui.press("?OK");
  for (;;) {
    if (ui.hasMessage()) {
      ui.answer(rt::BUTTON_OK);
    } else if (rt::Window* w = postingRun(ui)) {
      ui.fireTimer(*w);
    } else {
      break;
    }
  }
  ui.press("?CANCEL");
}

void PostingTest::SetUp() {
  SalesTest::SetUp();
  use({&RECEIVE});
}

void PostingTest::taxedCustomer(const char* number, const char* tax1, const char* tax2,
                                const char* tax3, const char* arec, const char* currrec) {
  put(CUSTOMER, {{"CUS:CUSTNUMBER", number},
                 {"CUS:COMPANY", "Buyer"},
                 {"CUS:TAX1", tax1},
                 {"CUS:TAX2", tax2},
                 {"CUS:TAX3", tax3},
                 {"CUS:AREC", arec},
                 {"CUS:CURRREC", currrec}});
}

rt::Window* PostingTest::running() { return postingRun(ui()); }

void PostingTest::runOut() {
  while (rt::Window* w = running()) {
    if (ui().hasMessage()) return;
    ui().fireTimer(*w);
  }
}

void PostingTest::releaseInvoices() {
  if (released_) return;
  release({&DTSALES, &SALES});
  released_ = true;
}

void PostingTest::process() {
  releaseInvoices();
  // Started by name, as the frame's Sales menu does.
  rt::ProcedureFn prompt = rt::findProcedure("SALPROCESSPR");
  ASSERT_NE(prompt, nullptr);
  start(prompt);
  ASSERT_NE(ui().find("SALPROCESSPR"), nullptr);
  ui().press("?OK");
  runOut();
}

void PostingTest::closePrompt() {
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
}

void PostingTest::postAll() {
  process();
  ASSERT_FALSE(ui().hasMessage()) << ui().message().text;
  closePrompt();
}

void PostingTest::releaseAll() {
  release({&COMPANY, &CUSTOMER, &QVINV, &RECEIVE});
  releaseInvoices();
}

void PostingTest::freshBooks(int invoices, int lines) {
  posting::POSTSTATE.attach(DTSALES.storage());
  for (files::DataFile* f : {&CUSTOMER, &QVINV, &SALES, &DTSALES, &RECEIVE, &posting::POSTSTATE})
    ASSERT_EQ(f->create(), files::kOk) << f->name();
  use({&CUSTOMER, &QVINV, &SALES, &DTSALES});
  taxedCustomer("C1", "0.05", "0.01", "0");
  taxedCustomer("C2", "0", "0.0725", "0.01");
  taxedCustomer("C3", "0.05", "0", "0", "N");
  item("P1", "Pen", "EA", "1.25", "5000", "4000");
  item("P2", "Pad", "EA", "3.10", "0", "0");
  item("P3", "Ink", "BX", "9.99", "400", "2500");
  const char* who[] = {"C1", "C2", "C3"};
  const char* what[] = {"P1", "P2", "P3"};
  for (int i = 1; i <= invoices; ++i) {
    std::string n = std::to_string(i);
    invoice(n.c_str(), who[i % 3], "37.45");
    for (int l = 0; l < lines; ++l) {
      line(n.c_str(), what[(i + l) % 3], std::to_string(l % 7 + 1).c_str(), "2.99",
           l % 2 ? "0.1" : "0");
    }
  }
  release({&CUSTOMER, &QVINV, &SALES, &DTSALES});
}

PostingTotals PostingTest::totals() {
  use({&CUSTOMER, &QVINV, &RECEIVE});
  PostingTotals t{receivables(), customers(), items()};
  release({&CUSTOMER, &QVINV, &RECEIVE});
  return t;
}

Rows PostingTest::receivables() {
  Rows r = onFile(RECEIVE, "REC:RECCUSTNOKEY",
                  {"REC:CUSTNUMBER", "REC:INVOICENUMBER", "REC:CHARGES", "REC:TYPE"});
  std::sort(r.begin(), r.end());
  return r;
}

Rows PostingTest::customers() {
  return onFile(CUSTOMER, "CUS:KEYCUSTNUMBER",
                {"CUS:CUSTNUMBER", "CUS:PDSALES", "CUS:TOTALSALES", "CUS:CURRREC", "CUS:PDTAX1",
                 "CUS:PDTAX2", "CUS:PDTAX3"});
}

Rows PostingTest::items() {
  return onFile(QVINV, "INV:INVNDX",
                {"INV:NUM", "INV:ONHAND", "INV:TOTCOS", "INV:PDQSAL", "INV:YRQSAL", "INV:PDSAL",
                 "INV:YRSAL", "INV:PDCOST", "INV:YRCOST"});
}

Rows PostingTest::fileRecords(files::DataFile& f, const char* key, const char* field) {
  use({&f});
  Rows r = onFile(f, key, {field});
  release({&f});
  return r;
}

}  // namespace qv::posting_test
