/*
 * Each period-end run is a constant table, and shared helpers drive them all: the procedure is
 * looked up by name and started, its prompt confirmed, and whichever progress window is open is
 * ticked until none remains. The fixture holds nine files from SetUp, and begin gives up the four
 * invoice files before it starts a run. Test books come from fixed cycles of customers, suppliers
 * and items, so equal arguments give equal figures and the results of two runs can be compared
 * through totals. freshBooks creates the files anew, so releaseAll has to come before it.
 */
#include "tests/support/posting_support.h"

#include <algorithm>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/runtime/procedures.h"
#include "posting/posting_state.h"
#include "shell/globals.h"
#include "tests/support/other_station.h"
#include "tests/support/purchase_support.h"

namespace qv::posting_test {

using namespace data;

// The static lives until the program ends, so the address kept in PostingTest::posting or in a
// list of test parameters stays valid.
const PeriodRun& salesPosting() {
  static const PeriodRun run{PeriodRun::Sales,
                             "Sales",
                             "SALPROCESSPR",
                             "SALPROCESSPR",
                             {"PROCESSSALES$PROGRESSWINDOW", "PROCESSSALES2$PROGRESSWINDOW",
                              "PROCESSSALES3$PROGRESSWINDOW"},
                             {&DTSALES, "DTS:KEYSALESNUMBER", "DTS:NUM"},
                             {&SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER"}};
  return run;
}

const PeriodRun& purchasePosting() {
  static const PeriodRun run{PeriodRun::Purchases,
                             "Purchases",
                             "PURCHASEANS",
                             "PURCHASEANS$FORMWINDOW",
                             {"PROCESSPURCHASES$PROGRESSWINDOW"},
                             {&DTPURCHASES, "DTP:KEYPURCHNUMBER", "DTP:NUM"},
                             {&PURCHASE, "PUR:KEYPURCHNUMBER", "PUR:INVOICENO"}};
  return run;
}

// With a null prompt, startRun, begin and finish press no button. The lines and headers stay null
// as well, so linesLeft and headersLeft, which dereference the file pointer, must not be called
// while posting points here; totals names the two postings itself and does not depend on them.
const PeriodRun& newPeriod() {
  static const PeriodRun run{
      PeriodRun::Sales, "NewPeriod", "PROCESSREC", nullptr, {"PROCESSREC$PROGRESSWINDOW"}};
  return run;
}

const PeriodRun& customerReset() {
  static const PeriodRun run{PeriodRun::Sales,
                             "CustomerReset",
                             "CUSTRESETPR",
                             "CUSTRESETPR$FORMWINDOW",
                             {"CUSTRESET$PROGRESSWINDOW"}};
  return run;
}

// Purchases makes freshBooks put suppliers on file with figures in VEN:PERIOD and VEN:TODATE; the
// sales books hold no supplier at all.
const PeriodRun& supplierReset() {
  static const PeriodRun run{PeriodRun::Purchases,
                             "SupplierReset",
                             "SUPLRESETPR",
                             "SUPLRESETPR$FORMWINDOW",
                             {"RESETSUPPLIER$PROGRESSWINDOW"}};
  return run;
}

const PeriodRun& inventoryReset() {
  static const PeriodRun run{PeriodRun::Sales,
                             "InventoryReset",
                             "INVRESETPR",
                             "INVRESETPR$FORMWINDOW",
                             {"RESETINV$PROGRESSWINDOW"}};
  return run;
}

std::vector<const PeriodRun*> everyPosting() { return {&salesPosting(), &purchasePosting()}; }

// GoogleTest accepts only letters, digits and underscores in a parameter's name, and no
// duplicates, so each run's name has to keep to that.
std::string runName(const ::testing::TestParamInfo<const PeriodRun*>& info) {
  return info.param->name;
}

// Searches the windows of all six runs, not just the one in progress, so callers need not know
// which run or which of its stages is open. A new run must be added to this list: otherwise runOut
// and runThrough find no window and stop as if it had ended.
rt::Window* progressWindow(ui::Headless& ui) {
  for (const PeriodRun* run : {&salesPosting(), &purchasePosting(), &newPeriod(), &customerReset(),
                               &supplierReset(), &inventoryReset()}) {
    for (const std::string& name : run->runs)
      if (rt::Window* w = ui.find(name)) return w;
  }
  return nullptr;
}

void startRun(qv::testing::Station& station, const PeriodRun& run) {
  rt::ProcedureFn proc = rt::findProcedure(run.procedure);
  // The procedure pointer is captured by value, so the lambda does not depend on this function's
  // locals. ProcRequest is cleared right before the call, so the procedure cannot see a value left
  // by an earlier one.
  station.runtime().start([proc] {
    ProcRequest = 0;
    proc();
  });
  station.ui().run();
  if (run.prompt) station.ui().press("?OK");
}

void runThrough(qv::testing::Station& station, const PeriodRun& run) {
  startRun(station, run);
  ui::Headless& ui = station.ui();
  for (;;) {
    // Messages come before ticks, because a progress window can still be open behind one. The loop
    // ends only when there is neither a message to answer nor a window to tick.
    if (ui.hasMessage()) {
      ui.answer(rt::BUTTON_OK);
    } else if (rt::Window* w = progressWindow(ui)) {
      ui.fireTimer(*w);
    } else {
      break;
    }
  }
  if (run.prompt) ui.press("?CANCEL");
}

// The result is the scenario's exit code: 2 when the file could not be taken, in which case
// readiness is never reported, and 0 after an orderly release.
int holdInStation(const std::filesystem::path& dir, files::DataFile& file) {
  qv::testing::Station other(dir);
  if (data::useFile(file) != 0) return 2;
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  data::releaseFile(file);
  return 0;
}

// The base class takes five files and this adds four. releaseAll must let go of exactly these
// nine, so a file added here has to be added there or to releaseInvoices.
void PostingTest::SetUp() {
  SalesTest::SetUp();
  use({&RECEIVE, &QVVENDOR, &PURCHASE, &DTPURCHASES});
}

void PostingTest::taxedCustomer(const char* number, const char* tax1, const char* tax2,
                                const char* tax3, const char* arec, const char* currrec,
                                const char* day30) {
  put(CUSTOMER, {{"CUS:CUSTNUMBER", number},
                 {"CUS:COMPANY", "Buyer"},
                 {"CUS:TAX1", tax1},
                 {"CUS:TAX2", tax2},
                 {"CUS:TAX3", tax3},
                 {"CUS:AREC", arec},
                 {"CUS:CURRREC", currrec},
                 {"CUS:DAY30", day30}});
}
void PostingTest::supplier(const char* number, const char* period, const char* todate) {
  put(QVVENDOR, {{"VEN:VNUM", number},
                 {"VEN:VNAME", "Maker"},
                 {"VEN:PERIOD", period},
                 {"VEN:TODATE", todate}});
}

// Unlike SalesTest::item, this sets the quantity on order and the last cost but no unit.
void PostingTest::stockItem(const char* number, const char* onhand, const char* totcos,
                            const char* onorder, const char* price, const char* lastCost) {
  put(QVINV, {{"INV:NUM", number},
              {"INV:DESC", "Stock"},
              {"INV:ONHAND", onhand},
              {"INV:TOTCOS", totcos},
              {"INV:ONORD", onorder},
              {"INV:PRICE", price},
              {"INV:LASCOS", lastCost}});
}

void PostingTest::entry(const char* customer, const char* date, const char* invoice,
                        const char* charges, const char* credits, const char* type) {
  put(RECEIVE, {{"REC:CUSTNUMBER", customer},
                {"REC:INVOICEDATE", date},
                {"REC:INVOICENUMBER", invoice},
                {"REC:CHARGES", charges},
                {"REC:CREDITS", credits},
                {"REC:TYPE", type}});
}

rt::Window* PostingTest::running() { return progressWindow(ui()); }

void PostingTest::runOut() {
  while (rt::Window* w = running()) {
    // Returning with the progress window still open lets the test inspect and answer the message,
    // then call runOut again to go on from the same batch.
    if (ui().hasMessage()) return;
    ui().fireTimer(*w);
  }
}

// The flag makes repeated calls harmless: begin calls this for every run, and releaseAll may have
// done so already, but SetUp took each file just once.
void PostingTest::releaseInvoices() {
  if (released_) return;
  release({&DTSALES, &SALES, &DTPURCHASES, &PURCHASE});
  released_ = true;
}

void PostingTest::begin(const PeriodRun& run) {
  releaseInvoices();
  // Started by name, as the frame's menus do.
  rt::ProcedureFn proc = rt::findProcedure(run.procedure);
  // An unknown name yields null here and fails the test with the procedure's name instead of
  // starting nothing.
  ASSERT_NE(proc, nullptr) << run.procedure;
  start(proc);
  if (run.prompt) {
    ASSERT_NE(ui().find(run.prompt), nullptr);
    ui().press("?OK");
  }
  runOut();
}

// Without a prompt there is nothing to close, so the procedure must already have ended after its
// last tick.
void PostingTest::finish(const PeriodRun& run) {
  if (run.prompt) ui().press("?CANCEL");
  ASSERT_TRUE(ended);
}

void PostingTest::runWhole(const PeriodRun& run) {
  begin(run);
  // runOut also stops at a message, so this check tells a completed run from an interrupted one
  // and shows the message's text.
  ASSERT_FALSE(ui().hasMessage()) << ui().message().text;
  finish(run);
}

void PostingTest::releaseAll() {
  release({&COMPANY, &CUSTOMER, &QVINV, &RECEIVE, &QVVENDOR});
  releaseInvoices();
}

// The entries count is used by the sales books only. COMPANY is not created anew and keeps its
// records.
void PostingTest::freshBooks(int invoices, int lines, int entries) {
  // The state file is created in the same storage as DTSALES, so it has to be attached before the
  // loop reaches it.
  posting::POSTSTATE.attach(DTSALES.storage());
  for (files::DataFile* f : {&CUSTOMER, &QVINV, &SALES, &DTSALES, &RECEIVE, &posting::POSTSTATE,
                             &QVVENDOR, &PURCHASE, &DTPURCHASES}) {
    ASSERT_EQ(f->create(), files::kOk) << f->name();
  }
  if (posting->books == PeriodRun::Purchases) {
    purchaseBooks(invoices, lines);
  } else {
    salesBooks(invoices, lines, entries);
  }
}

// Takes its own hold on the files it fills and drops it at the end, so a run can start on them
// straight away.
void PostingTest::salesBooks(int invoices, int lines, int entries) {
  use({&CUSTOMER, &QVINV, &SALES, &DTSALES, &RECEIVE});
  taxedCustomer("C1", "0.05", "0.01", "0", "Y", "80.25", "50.00");
  taxedCustomer("C2", "0", "0.0725", "0.01", "Y", "0", "-12.40");
  taxedCustomer("C3", "0.05", "0", "0", "N");
  // P1 costs 4000 / 5000 = 0.80 each on average and P3 2500 / 400 = 6.25, while P2 has neither
  // stock nor cost, so an average for it would divide by zero.
  item("P1", "Pen", "EA", "1.25", "5000", "4000");
  item("P2", "Pad", "EA", "3.10", "0", "0");
  item("P3", "Ink", "BX", "9.99", "400", "2500");
  const char* who[] = {"C1", "C2", "C3"};
  const char* what[] = {"P1", "P2", "P3"};
  for (int i = 1; i <= invoices; ++i) {
    std::string n = std::to_string(i);
    // Counting from 1, invoice 1 goes to C2, 2 to C3 and 3 to C1. The amount is fixed and is not
    // the sum of the lines.
    invoice(n.c_str(), who[i % 3], "37.45");
    for (int l = 0; l < lines; ++l) {
      line(n.c_str(), what[(i + l) % 3], std::to_string(l % 7 + 1).c_str(), "2.99",
           l % 2 ? "0.1" : "0");
    }
  }
  for (int k = 0; k < entries; ++k) {
    // The cycles of 4, 5 and 2 mix the cases: entry 0 is a credit of 7.50 alone, 1 a charge of
    // 12.34 with type C, 4 has neither amount and 5 has both. Three entries in a row, one per
    // customer, share a date.
    entry(who[k % 3], std::to_string(k / 3 + 1).c_str(), ("R" + std::to_string(k)).c_str(),
          k % 4 ? "12.34" : "0", k % 5 ? "0" : "7.50", k % 2 ? "C" : "");
  }
  release({&CUSTOMER, &QVINV, &SALES, &DTSALES, &RECEIVE});
}
void PostingTest::purchaseBooks(int invoices, int lines) {
  use({&QVINV, &QVVENDOR, &PURCHASE, &DTPURCHASES});
  supplier("S1", "120.50", "980.25");
  supplier("S2");
  // S9 is not on file.
  stockItem("P1", "100", "250", "40", "3.99", "2.40");
  // P2 starts with no stock, cost or order, whereas P1 averages 250 / 100 = 2.50 and P3 30.36 / 12
  // = 2.53.
  stockItem("P2", "0", "0", "0", "12.50");
  stockItem("P3", "12", "30.36", "5", "4.25");
  const char* who[] = {"S1", "S2", "S9"};
  const char* what[] = {"P1", "P2", "P3", "GONE"};
  const char* price[] = {"0", "4.125", "0", "13.5"};
  for (int i = 1; i <= invoices; ++i) {
    purchase_test::addPurchase({.number = i, .supplier = who[i % 3]});
    for (int l = 0; l < lines; ++l) {
      purchase_test::addPurchaseLine({.invoice = i,
                                      .item = what[(i + l) % 4],
                                      .quantity = static_cast<double>(l % 7 + 1),
                                      .unitCost = 1.37 + 0.11 * (l % 5),
                                      .newPrice = price[l % 4],
                                      .onOrder = l % 3 ? "Y" : "N"});
    }
  }
  release({&QVINV, &QVVENDOR, &PURCHASE, &DTPURCHASES});
}

PostingTotals PostingTest::totals() {
  use({&CUSTOMER, &QVINV, &RECEIVE, &QVVENDOR});
  // The values follow the order of PostingTotals' members. All are Rows, so the compiler would not
  // notice two of them swapped.
  PostingTotals t{receivables(), customers(), balances(), suppliers(), items(), purchasedItems()};
  release({&CUSTOMER, &QVINV, &RECEIVE, &QVVENDOR});
  // fileRecords takes and releases each invoice file itself, so these four reads need no hold from
  // above.
  t.salesLines = left(salesPosting().lines);
  t.sales = left(salesPosting().headers);
  t.purchaseLines = left(purchasePosting().lines);
  t.purchases = left(purchasePosting().headers);
  return t;
}

// Rows carry the charge but not REC:CREDITS, so a change to credits alone does not show in a
// comparison.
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

Rows PostingTest::balances() {
  return onFile(CUSTOMER, "CUS:KEYCUSTNUMBER",
                {"CUS:CUSTNUMBER", "CUS:DAY30", "CUS:CURRREC", "CUS:DAY60", "CUS:DAY90"});
}
Rows PostingTest::items() {
  return onFile(QVINV, "INV:INVNDX",
                {"INV:NUM", "INV:ONHAND", "INV:TOTCOS", "INV:PDQSAL", "INV:YRQSAL", "INV:PDSAL",
                 "INV:YRSAL", "INV:PDCOST", "INV:YRCOST"});
}

Rows PostingTest::suppliers() {
  return onFile(QVVENDOR, "VEN:VNUMNDX", {"VEN:VNUM", "VEN:PERIOD", "VEN:TODATE"});
}

Rows PostingTest::purchasedItems() {
  return onFile(QVINV, "INV:INVNDX",
                {"INV:NUM", "INV:ONHAND", "INV:TOTCOS", "INV:PDPUR", "INV:YRPUR", "INV:PDQPUR",
                 "INV:YRQPUR", "INV:PRICE", "INV:ONORD", "INV:LASCOS"});
}

Rows PostingTest::fileRecords(files::DataFile& f, const char* key, const char* field) {
  use({&f});
  Rows r = onFile(f, key, {field});
  release({&f});
  return r;
}

Rows PostingTest::left(const InvoiceFile& f) { return fileRecords(*f.file, f.key, f.field); }

Rows PostingTest::linesLeft() { return left(posting->lines); }

Rows PostingTest::headersLeft() { return left(posting->headers); }

}  // namespace qv::posting_test
