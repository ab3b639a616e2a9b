// The sales posting as the user runs it: Process and Purge's prompt, the three progress windows
// ticked to their end, and the receivables, items and customers read back from file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "posting/posting.h"
#include "posting/posting_state.h"
#include "tests/support/other_station.h"
#include "tests/support/pacing.h"
#include "tests/support/posting_support.h"

namespace qv::posting {
namespace {

// The other station keeps the invoices open until released.
int holdInvoices(const std::filesystem::path& dir) {
  // Runs in the other station, on the directory the test passes to it. The result is that
  // station's exit code, which the test expects to be 0 from finish().
  return posting_test::holdInStation(dir, data::SALES);
}
// OtherStation is started with this same name further down, so the two strings must stay equal.
QV_STATION_SCENARIO("posting-hold-invoices", holdInvoices);

using namespace data;
using masters_test::Rows;

using SalesPostingTest = posting_test::PostingTest;

TEST_F(SalesPostingTest, ThePromptSaysWhatItDoesAndOffersProcessAndCancel) {
  start(SALPROCESSPR);
  rt::Window* w = ui().find("SALPROCESSPR");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "PROCESS SALES");
  EXPECT_EQ(w->control("?OK").text, "Process");
  EXPECT_EQ(w->control("?CANCEL").text, "Cancel");
  // One use is the fixture's own and the second is the prompt's; closing the prompt brings the
  // count back to 1.
  EXPECT_EQ(useCountOf(DTSALES), 2) << "the prompt holds the lines while it is open";
  closePrompt();
  EXPECT_EQ(useCountOf(DTSALES), 1);
}

// The charge comes from the invoice total and the customer's rates: 100 x (1 + 0.05 + 0.01) = 106.
// Three lines of 50, 30 and 20 would reveal a charge made for each line, as more than one row or a
// different amount.
TEST_F(SalesPostingTest, AnInvoiceOf100OnAccountIsChargedOnceAt106WhateverItsLines) {
  taxedCustomer("C1", "0.05", "0.01", "0");
  item("P1", "Pen", "EA", "1", "100", "100");
  invoice("1", "C1", "100.00");
  line("1", "P1", "50", "1.00");
  line("1", "P1", "30", "1.00");
  line("1", "P1", "20", "1.00");
  postAll();
  EXPECT_EQ(receivables(), (Rows{"C1|1|106|C"}));
}

TEST_F(SalesPostingTest, ACashCustomerIsNotChargedButItsReceivableGrowsByTheNetLines) {
  taxedCustomer("C1", "0.05", "0.01", "0", "N", "10.00");
  item("P1", "Pen", "EA", "1", "100", "100");
  invoice("1", "C1", "100.00");
  line("1", "P1", "60", "1.00");
  line("1", "P1", "40", "1.00");
  postAll();
  EXPECT_EQ(receivables(), Rows{});
  // The receivable goes from 10 to 110, net and without tax. The last three columns take the net
  // sales for each tax rate that is not zero: 100 for the first and second rates, 0 for the third.
  EXPECT_EQ(customers(), (Rows{"C1|100|100|110|100|100|0"}));
}

// 3 x 9.99 is 29.97; ten percent off leaves 26.973, posted as 26.97 to customer and item alike.
// The stock cost 1.00 each, so 3 leaves the 100 of total cost.
TEST_F(SalesPostingTest, ThreeAt999LessTenPercentPostsGross2997AndNet2697) {
  taxedCustomer("C1", "0.05", "0", "0");
  item("P1", "Pen", "EA", "9.99", "100", "100");
  invoice("1", "C1", "29.97");
  line("1", "P1", "3", "9.99", "0.1");
  postAll();
  EXPECT_EQ(customers(), (Rows{"C1|26.97|26.97|26.97|26.97|0|0"}));
  Rows inv = items();
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0], "P1|97|97|3|3|26.97|26.97|3|3");
}

// The average cost is 25 / 10 = 2.50, so four sold cost 10 and the six left are worth 15. The
// sales columns show 4 x 5.00 = 20, for the period and the year.
TEST_F(SalesPostingTest, TenOnHandCosting25SellingFourCostsTenAndLeavesSixAt15) {
  taxedCustomer("C1", "0", "0", "0");
  item("P1", "Pen", "EA", "5", "10", "25.00");
  invoice("1", "C1", "20.00");
  line("1", "P1", "4", "5.00");
  postAll();
  EXPECT_EQ(items(), (Rows{"P1|6|15|4|4|20|20|10|10"}));
}

// With nothing on hand there is no quantity to divide the total cost by, so the cost posted is 0
// and the 12 stays as it was while the stock drops to -2. The line for the missing item updates no
// item but still counts for the customer: 10 + 10 = 20.
TEST_F(SalesPostingTest, AnItemWithNothingOnHandOrMissingPostsAtNoCostAndStaysANumber) {
  taxedCustomer("C1", "0", "0", "0");
  item("P1", "Pen", "EA", "5", "0", "12.00");
  invoice("1", "C1", "20.00");
  line("1", "P1", "2", "5.00");
  line("1", "GONE", "1", "10.00");
  postAll();
  EXPECT_EQ(items(), (Rows{"P1|-2|12|2|2|10|10|0|0"}));
  EXPECT_EQ(customers(), (Rows{"C1|20|20|20|0|0|0"}));
}

TEST_F(SalesPostingTest, ThePostingPurgesTheInvoicesAndASecondOneFindsNothing) {
  taxedCustomer("C1", "0.05", "0", "0");
  item("P1", "Pen", "EA", "5", "10", "25.00");
  invoice("1", "C1", "20.00");
  line("1", "P1", "4", "5.00");
  postAll();
  // Kept to compare with the state after the second posting, which must change none of the three
  // files.
  Rows charged = receivables(), cust = customers(), inv = items();
  EXPECT_EQ(fileRecords(DTSALES, "DTS:KEYSALESNUMBER", "DTS:NUM"), Rows{});
  EXPECT_EQ(fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER"), Rows{});
  postAll();
  EXPECT_EQ(receivables(), charged);
  EXPECT_EQ(customers(), cust);
  EXPECT_EQ(items(), inv);
}

// The index is the test parameter and gives the order in which the runs follow each other. The
// names in caseName and the messages in told use the same order, so the three lists must change
// together.
const char* runName(int run) {
  static const char* const names[] = {"PROCESSSALES", "PROCESSSALES2", "PROCESSSALES3"};
  return names[run];
}
std::string caseName(const ::testing::TestParamInfo<int>& info) {
  static const char* const names[] = {"Receivables", "Inventory", "Customers"};
  return names[info.param];
}

// Forty invoices of two lines, cancelled after the first tick of one of the runs: the user is
// told what was not posted, and Process again posts the rest, every invoice and line once.
class CancelledPostingTest : public posting_test::PostingTest,
                             public ::testing::WithParamInterface<int> {
 protected:
  qv::testing::OneBatchPerTick pacing;  // cancelled after one batch
};

// For the later two parameters the earlier runs finish completely before the cancel. The rerun
// must then skip finished runs and, within the cancelled one, whatever its first batch already
// posted.
TEST_P(CancelledPostingTest, TheRerunPostsEveryInvoiceAndLineOnce) {
  taxedCustomer("C1", "0.05", "0", "0");
  taxedCustomer("C2", "0", "0", "0");
  item("P1", "Pen", "EA", "5", "1000", "2000");
  Rows expectedCharges;
  for (int i = 1; i <= 40; ++i) {
    std::string n = std::to_string(i);
    invoice(n.c_str(), i % 2 ? "C1" : "C2", "10.00");
    line(n.c_str(), "P1", "1", "5.00");
    line(n.c_str(), "P1", "1", "5.00");
    // Odd invoices go to C1 at 5 percent, 10.00 becoming 10.5, and even ones to C2 without tax.
    expectedCharges.push_back(std::string(i % 2 ? "C1|" : "C2|") + n +
                              (i % 2 ? "|10.5|C" : "|10|C"));
  }
  // The test's own use of the invoice files would block the purge, as the last test of this file
  // shows, so it is given up before the prompt starts.
  releaseInvoices();
  start(SALPROCESSPR);
  ui().press("?OK");
  // On to the run to cancel, then one tick of it.
  const std::string run = std::string(runName(GetParam())) + "$PROGRESSWINDOW";
  while (running() && running()->desc().name != run) ui().fireTimer(*running());
  // The loop above also ends when nothing is running any more, so this makes sure it stopped at
  // the wanted run.
  ASSERT_NE(running(), nullptr);
  ui().fireTimer(*running());
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ui().hasMessage());
  const char* told[] = {
      "The posting stopped before its end. Receivables were posted up to invoice 13; the later "
      "invoices, inventory and customers were not, and the invoice files were not purged.",
      "The posting stopped before its end. Receivables were posted; inventory and customers "
      "were not, and the invoice files were not purged.",
      "The posting stopped before its end. Receivables and inventory were posted; customers "
      "were not, and the invoice files were not purged."};
  // Only the beginning is compared, as the message may go on after these sentences.
  EXPECT_EQ(ui().message().text.substr(0, std::string(told[GetParam()]).size()), told[GetParam()]);
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(running(), nullptr) << "the runs after it are held back";
  closePrompt();
  EXPECT_EQ(fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER").size(), 40u)
      << "not purged";

  postAll();
  // The rows were built in invoice order but are compared in text order, where "C1|11|" comes
  // before "C1|1|" because "|" sorts after the digits.
  std::sort(expectedCharges.begin(), expectedCharges.end());
  EXPECT_EQ(receivables(), expectedCharges);
  // Each customer has 20 invoices of 10.00, hence 200; only C1 has a tax rate, so only it fills
  // the fourth column. A line posted twice would push these figures above 200.
  EXPECT_EQ(customers(), (Rows{"C1|200|200|200|200|0|0", "C2|200|200|200|0|0|0"}));
  // Eighty pieces are sold at an average cost of 2000 / 1000 = 2, so 920 remain at 1840, with 400
  // in sales and 160 in cost.
  EXPECT_EQ(items(), (Rows{"P1|920|1840|80|80|400|400|160|160"}));
  EXPECT_EQ(fileRecords(DTSALES, "DTS:KEYSALESNUMBER", "DTS:NUM"), Rows{});
  EXPECT_EQ(fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER"), Rows{});
}

INSTANTIATE_TEST_SUITE_P(EachRun, CancelledPostingTest, ::testing::Values(0, 1, 2), caseName);

TEST_F(SalesPostingTest, AReceivablePastItsFieldStopsThePostingAndLeavesTheTickUnwritten) {
  // The opening receivable of 9999990.00 plus the sale of 20.00 makes 10000010.00, one digit more
  // before the point and past what the field holds.
  taxedCustomer("C1", "0", "0", "0", "N", "9999990.00");
  item("P1", "Pen", "EA", "5", "10", "25.00");
  invoice("1", "C1", "20.00");
  line("1", "P1", "4", "5.00");
  Rows cust = customers();
  process();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Process Error");
  const std::string text = ui().message().text;
  EXPECT_NE(text.find("CUS:CURRREC of customer C1"), std::string::npos) << text;
  ui().answer(rt::BUTTON_OK);
  // Two messages follow each other: the first names the field and the customer, the second says
  // how far the posting came. The second appears only after the first is answered.
  ASSERT_TRUE(ui().hasMessage()) << "the posting says it stopped";
  EXPECT_NE(ui().message().text.find("customers were not"), std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  closePrompt();
  EXPECT_EQ(customers(), cust);
  // The line and its header must both still be there, since the customers' run did not complete
  // and a later posting needs them.
  EXPECT_EQ(fileRecords(DTSALES, "DTS:KEYSALESNUMBER", "DTS:NUM"), Rows{"P1"});
  EXPECT_EQ(fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER"), Rows{"1"});
}

// Invoices another station still has open are not purged, and the user is told so; once they
// are free, Process purges them without posting anything again.
TEST_F(SalesPostingTest, InvoicesInUseElsewhereStayUntilTheyAreFreeAndTheUserIsTold) {
  taxedCustomer("C1", "0.05", "0", "0");
  item("P1", "Pen", "EA", "5", "10", "25.00");
  invoice("1", "C1", "20.00");
  line("1", "P1", "4", "5.00");
  releaseInvoices();
  qv::testing::OtherStation other("posting-hold-invoices", s.dir());
  // Waits until the other station really has the invoices open; otherwise the purge could get
  // there first and succeed.
  ASSERT_TRUE(other.ready());
  process();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "The sales were posted, but the invoice files were not purged: SALES is in use by "
            "another window or station. Process again when it is free to purge them.");
  ui().answer(rt::BUTTON_OK);
  closePrompt();
  // The posting itself is complete at this point, so these are final figures, and the second
  // Process may only purge.
  Rows charged = receivables(), cust = customers(), inv = items();
  EXPECT_EQ(fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER"), Rows{"1"});
  // The lines are gone although their headers remain: only SALES is held. With no line left, the
  // next Process has nothing to post twice.
  EXPECT_EQ(fileRecords(DTSALES, "DTS:KEYSALESNUMBER", "DTS:NUM"), Rows{}) << "every line posted";

  other.release();
  // The other station must have ended, and ended well, before Process is pressed again, so that
  // its hold on SALES is certainly gone.
  ASSERT_EQ(other.finish(), 0);
  postAll();
  EXPECT_EQ(fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER"), Rows{});
  EXPECT_EQ(receivables(), charged);
  EXPECT_EQ(customers(), cust);
  EXPECT_EQ(items(), inv);
}

// A posting stopped with its receivables charged, its state kept in the layout of before the
// posting fixed its last line: the state is carried over and the posting goes on, charging
// nothing twice.
TEST_F(SalesPostingTest, AStateInTheEarlierLayoutIsCarriedOverAndThePostingGoesOn) {
  taxedCustomer("C1", "0", "0", "0");
  item("P1", "Pen", "EA", "5", "10", "25.00");
  invoice("1", "C1", "20.00");
  line("1", "P1", "4", "5.00");
  // The charge is put on file by hand, to match the stage written below, which says the
  // receivables are done.
  entry("C1", "1", "1", "20.00", "0", "C");
  struct Before {
    Long STAGE = 0, INVOICE = 0, LINE = 0;
  };
  // The file's fields are bound to this record's members, so it is declared before the file and
  // outlives it.
  Before before;
  // The earlier layout has three numbers of four bytes, 12 in all. The file name has to be the one
  // the posting looks for.
  files::DataFile old("POSTSTATE", "PST", 12,
                      {files::Field{"PST:STAGE", cellOf(before.STAGE)},
                       files::Field{"PST:INVOICE", cellOf(before.INVOICE)},
                       files::Field{"PST:LINE", cellOf(before.LINE)}},
                      {files::KeySpec{"PST:KEYSTAGE", {"PST:STAGE"}, false}});
  const data::RecordBuffer<Before> OLD{old};
  // The state file is placed on the storage the invoice lines use, where the posting finds it.
  old.attach(DTSALES.storage());
  ASSERT_EQ(old.create(), files::kOk);
  ASSERT_EQ(old.open(), files::kOk);
  OLD->STAGE = kReceivablesDone;
  OLD->INVOICE = 1;
  ASSERT_EQ(old.add(), files::kOk);
  // Closed before the posting starts, so that this test holds no use of the state file while it is
  // carried over.
  ASSERT_EQ(old.close(), files::kOk);

  postAll();
  EXPECT_EQ(receivables(), (Rows{"C1|1|20|C"})) << "charged once";
  EXPECT_EQ(customers(), (Rows{"C1|20|20|20|0|0|0"}));
  EXPECT_EQ(items(), (Rows{"P1|6|15|4|4|20|20|10|10"}));
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
}

// The block is the same as with another station, but here the use comes from within the program
// itself. The sale is posted and only the purge is refused, so the invoice header is still on file
// at the end.
TEST_F(SalesPostingTest, InvoicesAnotherWindowHoldsAreNotPurged) {
  taxedCustomer("C1", "0", "0", "0");
  item("P1", "Pen", "EA", "5", "10", "25.00");
  invoice("1", "C1", "20.00");
  line("1", "P1", "4", "5.00");
  release({&DTSALES});  // the test keeps SALES, as an open sales browse would
  start(SALPROCESSPR);
  ui().press("?OK");
  runOut();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("SALES is in use"), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  closePrompt();
  EXPECT_EQ(invoices(), Rows{"1|C1|20"});
}

}  // namespace
}  // namespace qv::posting
