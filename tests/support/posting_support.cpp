#include "tests/support/posting_support.h"

#include <algorithm>

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"

namespace qv::posting_test {

using namespace data;

namespace {
constexpr const char* kRuns[] = {"PROCESSSALES$PROGRESSWINDOW", "PROCESSSALES2$PROGRESSWINDOW",
                                 "PROCESSSALES3$PROGRESSWINDOW"};
}  // namespace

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

rt::Window* PostingTest::running() {
  for (const char* name : kRuns)
    if (rt::Window* w = ui().find(name)) return w;
  return nullptr;
}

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
