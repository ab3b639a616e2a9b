#pragma once

// What the tests of the period-end runs share (the sales and purchase postings, the new period,
// the resets): books of customers, suppliers, items, invoices and receivables entries put on
// file, a run started as the frame's menu starts it (its prompt's button pressed, if it has one)
// and its progress windows ticked to their end, and every total a run changes read back as rows.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/data_file.h"
#include "platform/runtime/window.h"
#include "tests/support/pacing.h"
#include "tests/support/sales_support.h"

namespace qv::posting_test {

using masters_test::Rows;

// A file a posting empties, and how a test lists what is left in it.
struct InvoiceFile {
  files::DataFile* file = nullptr;
  const char* key = nullptr;
  const char* field = nullptr;
};

// A period-end run as the user starts it from the frame.
struct PeriodRun {
  enum Books { Sales, Purchases } books;  // what freshBooks puts on file for it
  const char* name;                       // of a test case
  const char* procedure;                  // started by name: "SALPROCESSPR"
  const char* prompt;                     // the window of its prompt, whose ?OK runs it; or none
  std::vector<std::string> runs;          // the progress windows it opens, in order
  InvoiceFile lines{}, headers{};         // what a posting posts and then purges
};
const PeriodRun& salesPosting();
const PeriodRun& purchasePosting();
const PeriodRun& newPeriod();
// The period resets, each from its prompt.
const PeriodRun& customerReset();
const PeriodRun& supplierReset();
const PeriodRun& inventoryReset();
// The two postings, for the tests that each must pass.
std::vector<const PeriodRun*> everyPosting();
std::string runName(const ::testing::TestParamInfo<const PeriodRun*>& info);

// The progress window of a period-end run, if one is open.
rt::Window* progressWindow(ui::Headless& ui);
// A run started on a station as the frame starts it, its prompt's button pressed: its first
// progress window waits for its first tick.
void startRun(qv::testing::Station& station, const PeriodRun& run);
// A whole run on a station, as a user who answers every message with OK: started, its prompt's
// button pressed, its runs ticked to their end, the prompt closed.
void runThrough(qv::testing::Station& station, const PeriodRun& run);
// Inside another station's scenario: holds the file open until the test releases the station.
int holdInStation(const std::filesystem::path& dir, files::DataFile& file);

// What the period-end runs leave: the receivables entries (sorted), the customers' sales totals
// and balances, the suppliers' and items' totals, and the invoice lines and headers left on file.
struct PostingTotals {
  Rows charges, customers, balances, suppliers, items, purchasedItems;
  Rows salesLines, sales, purchaseLines, purchases;
  bool operator==(const PostingTotals&) const = default;
};

class PostingTest : public sales_test::SalesTest {
 protected:
  // The tests act between the batches of a run: each tick one batch.
  qv::testing::OneBatchPerTick pacing_;

  void SetUp() override;

  void taxedCustomer(const char* number, const char* tax1, const char* tax2, const char* tax3,
                     const char* arec = "Y", const char* currrec = "0", const char* day30 = "0");
  void supplier(const char* number, const char* period = "0", const char* todate = "0");
  // An item with the fields the purchase posting changes.
  void stockItem(const char* number, const char* onhand, const char* totcos,
                 const char* onorder = "0", const char* price = "1.00", const char* lastCost = "0");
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
  // The same for the test's posting.
  void process() { begin(*posting); }
  void closePrompt() { finish(*posting); }
  void postAll() { runWhole(*posting); }
  // Lets go of the test's hold on the invoice files (a purge needs them free).
  void releaseInvoices();
  // Lets go of every file the test holds.
  void releaseAll();

  // The files of the period-end runs made anew (every file must be closed), and on them the
  // books of the test's posting: for sales and the runs after it three customers (one paying
  // cash, taxed in various ways, two with a balance brought forward), three items (one with
  // nothing on hand), `invoices` invoices of `lines` lines each and `entries` receivables
  // entries of the three customers; for purchases three suppliers and three items (one with some
  // on order) and `invoices` purchases of `lines` lines each. Some lines name a customer,
  // supplier or item that is not on file.
  void freshBooks(int invoices, int lines, int entries = 0);
  PostingTotals totals();

  // Sorted, so that runs that add them in another order compare equal.
  Rows receivables();
  Rows customers();
  // "number|balance brought forward|current receivable|60 days|90 days" of every customer.
  Rows balances();
  Rows items();
  Rows suppliers();
  // The item fields the purchase posting changes.
  Rows purchasedItems();
  // One field of every record of a file that the test does not hold.
  Rows fileRecords(files::DataFile& f, const char* key, const char* field);
  // What is left in the posting's invoice files.
  Rows linesLeft();
  Rows headersLeft();

  const PeriodRun* posting = &salesPosting();
  bool released_ = false;

 private:
  void salesBooks(int invoices, int lines, int entries);
  void purchaseBooks(int invoices, int lines);
  Rows left(const InvoiceFile& f);
};

}  // namespace qv::posting_test
