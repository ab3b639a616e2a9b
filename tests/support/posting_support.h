#pragma once

// What the tests of the postings share (sales and purchases): books of customers, suppliers,
// items and invoices put on file, the posting's prompt started as the frame's menu starts it,
// Process pressed and its progress windows ticked to their end, and every total a posting
// changes read back as rows.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/data_file.h"
#include "platform/runtime/window.h"
#include "tests/support/sales_support.h"

namespace qv::posting_test {

using masters_test::Rows;

// A file the purge empties, and how a test lists what is left in it.
struct InvoiceFile {
  files::DataFile* file;
  const char* key;
  const char* field;
};

// One of the postings as the user runs it.
struct Posting {
  enum Kind { Sales, Purchases } kind;
  const char* name;               // "Sales", for the names of test cases
  const char* prompt;             // the procedure the frame's menu starts
  const char* window;             // the prompt's window
  const char* scenario;           // the other station's scenario that posts through the prompt
  std::vector<std::string> runs;  // the progress windows of its runs, in order
  InvoiceFile lines, headers;
};
const Posting& salesPosting();
const Posting& purchasePosting();
// Both, for the tests that every posting must pass.
std::vector<const Posting*> everyPosting();
std::string postingName(const ::testing::TestParamInfo<const Posting*>& info);

// The progress window of one of the posting's runs, if one is open.
rt::Window* postingRun(ui::Headless& ui, const Posting& posting);
// A whole posting on a station, as a user who answers every message with OK: the prompt opened,
// Process pressed, the runs ticked to their end, the prompt closed.
void postThrough(qv::testing::Station& station, const Posting& posting);
// Inside another station's scenario: holds the file open until the test releases the station.
int holdInStation(const std::filesystem::path& dir, files::DataFile& file);

// What a posting leaves: the charges (sorted), the customers', suppliers' and items' totals.
struct PostingTotals {
  Rows charges, customers, suppliers, items, purchasedItems;
  bool operator==(const PostingTotals&) const = default;
};

class PostingTest : public sales_test::SalesTest {
 protected:
  void SetUp() override;

  void taxedCustomer(const char* number, const char* tax1, const char* tax2, const char* tax3,
                     const char* arec = "Y", const char* currrec = "0");
  void supplier(const char* number, const char* period = "0", const char* todate = "0");
  // An item with the fields the purchase posting changes.
  void stockItem(const char* number, const char* onhand, const char* totcos,
                 const char* onorder = "0", const char* price = "1.00", const char* lastCost = "0");

  // The progress window of one of the posting's runs, if one is open.
  rt::Window* running();
  // Ticks the runs until none is left or a message waits.
  void runOut();
  // Opens the prompt, with the test's hold on the invoice files let go, and presses Process.
  void process();
  void closePrompt();
  // A whole posting that must stop for nothing.
  void postAll();
  // Lets go of the test's hold on the posting's invoice files (the purge needs them free).
  void releaseInvoices();
  // Lets go of every file the test holds.
  void releaseAll();

  // The files of a posting made anew (every file must be closed), and on them the posting's
  // books: for sales three customers (one paying cash, taxed in various ways) and three items
  // (one with nothing on hand); for purchases three suppliers and three items (one with some on
  // order); and `invoices` invoices of `lines` lines each, some of their lines naming a customer,
  // supplier or item that is not on file.
  void freshBooks(int invoices, int lines);
  PostingTotals totals();

  // Sorted, so that runs that add them in another order compare equal.
  Rows receivables();
  Rows customers();
  Rows items();
  Rows suppliers();
  // The item fields the purchase posting changes.
  Rows purchasedItems();
  // One field of every record of a file that the test does not hold.
  Rows fileRecords(files::DataFile& f, const char* key, const char* field);
  // What is left in the posting's invoice files.
  Rows linesLeft();
  Rows headersLeft();

  const Posting* posting = &salesPosting();
  bool released_ = false;

 private:
  void salesBooks(int invoices, int lines);
  void purchaseBooks(int invoices, int lines);
};

}  // namespace qv::posting_test
