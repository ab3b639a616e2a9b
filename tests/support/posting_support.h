#pragma once

// What the tests of the period-end runs share: customers with tax rates and balances, the books
// of a sales posting and of a new period, a run started as the frame starts it (its prompt's
// button pressed, if it has one) and its progress windows ticked to their end, and the
// receivables, customers and items read back as rows.

#include <string>
#include <vector>

#include "platform/files/data_file.h"
#include "platform/runtime/window.h"
#include "tests/support/sales_support.h"

namespace qv::posting_test {

using masters_test::Rows;

// A period-end run as the frame starts it.
struct PeriodRun {
  const char* name;               // of a test case
  const char* procedure;          // started by name: "SALPROCESSPR"
  const char* prompt;             // the window of its prompt, whose ?OK runs it; nullptr: none
  std::vector<const char*> runs;  // the progress windows it opens
};
const PeriodRun& salesPosting();
const PeriodRun& newPeriod();
// The period resets, each from its prompt.
const PeriodRun& customerReset();
const PeriodRun& supplierReset();
const PeriodRun& inventoryReset();

// The progress window of a period-end run, if one is open.
rt::Window* progressWindow(ui::Headless& ui);
// A whole run on a station, as a user who answers every message with OK: started, its prompt's
// button pressed, its runs ticked to their end, the prompt closed.
void runThrough(qv::testing::Station& station, const PeriodRun& run);

// What the period-end runs leave: the receivables entries, the customers' sales totals and
// balances, the items' totals, and the invoice lines and headers left on file.
struct PostingTotals {
  Rows charges, customers, balances, items, lines, invoices;
  bool operator==(const PostingTotals&) const = default;
};

class PostingTest : public sales_test::SalesTest {
 protected:
  void SetUp() override;

  void taxedCustomer(const char* number, const char* tax1, const char* tax2, const char* tax3,
                     const char* arec = "Y", const char* currrec = "0", const char* day30 = "0");
  // A receivables entry, as sales posting (type "C") or the entry form (blank) writes one.
  void entry(const char* customer, const char* date, const char* invoice, const char* charges,
             const char* credits, const char* type = "");

  // The progress window of one of the runs, if one is open.
  rt::Window* running();
  // Ticks the runs until none is left or a message waits.
  void runOut();
  // Starts a run as the frame does (the test's hold on the invoice files let go), presses its
  // prompt's button and ticks its runs until they end or a message waits.
  void begin(const PeriodRun& run);
  // Cancel on the prompt, if the run has one; the procedure has ended.
  void finish(const PeriodRun& run);
  // A whole run that must stop for nothing.
  void runWhole(const PeriodRun& run);
  // The same for the sales posting.
  void process() { begin(salesPosting()); }
  void closePrompt() { finish(salesPosting()); }
  void postAll() { runWhole(salesPosting()); }
  // Lets go of the test's hold on the invoice files (the purge needs them free).
  void releaseInvoices();
  // Lets go of every file the test holds.
  void releaseAll();

  // The files of the period-end runs made anew (every file must be closed): three customers
  // (one paying cash, taxed in various ways, two with a balance brought forward), three items
  // (one with nothing on hand), `invoices` invoices of `lines` lines each, and `entries`
  // receivables entries of the three customers.
  void freshBooks(int invoices, int lines, int entries = 0);
  PostingTotals totals();

  // Sorted, so that runs that add them in another order compare equal.
  Rows receivables();
  Rows customers();
  // "number|balance brought forward|current receivable|60 days|90 days" of every customer.
  Rows balances();
  Rows items();
  // One field of every record of a file that the test does not hold.
  Rows fileRecords(files::DataFile& f, const char* key, const char* field);

  bool released_ = false;
};

}  // namespace qv::posting_test
