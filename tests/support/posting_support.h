#pragma once

// What the tests of the sales posting share: customers with tax rates, Process and Purge pressed
// and its progress windows ticked to their end, and the receivables, customers and items read
// back as rows.

#include <string>

#include "platform/files/data_file.h"
#include "platform/runtime/window.h"
#include "tests/support/sales_support.h"

namespace qv::posting_test {

using masters_test::Rows;

// The progress window of one of the posting's runs, if one is open.
rt::Window* postingRun(ui::Headless& ui);
// A whole posting on a station, as a user who answers every message with OK: Process and Purge
// opened, Process pressed, the runs ticked to their end, the prompt closed.
void postThrough(qv::testing::Station& station);

// What a posting leaves: the charges (sorted), the customers' and the items' totals.
struct PostingTotals {
  Rows charges, customers, items;
  bool operator==(const PostingTotals&) const = default;
};

class PostingTest : public sales_test::SalesTest {
 protected:
  void SetUp() override;

  void taxedCustomer(const char* number, const char* tax1, const char* tax2, const char* tax3,
                     const char* arec = "Y", const char* currrec = "0");

  // The progress window of one of the posting's runs, if one is open.
  rt::Window* running();
  // Ticks the runs until none is left or a message waits.
  void runOut();
  // Opens the prompt, with the test's hold on the invoice files let go, and presses Process.
  void process();
  void closePrompt();
  // A whole posting that must stop for nothing.
  void postAll();
  // Lets go of the test's hold on the invoice files (the purge needs them free).
  void releaseInvoices();
  // Lets go of every file the test holds.
  void releaseAll();

  // The files of a posting made anew (every file must be closed): three customers (one paying
  // cash, taxed in various ways), three items (one with nothing on hand) and `invoices`
  // invoices of `lines` lines each.
  void freshBooks(int invoices, int lines);
  PostingTotals totals();

  // Sorted, so that runs that add them in another order compare equal.
  Rows receivables();
  Rows customers();
  Rows items();
  // One field of every record of a file that the test does not hold.
  Rows fileRecords(files::DataFile& f, const char* key, const char* field);

  bool released_ = false;
};

}  // namespace qv::posting_test
