// The receivables new period as the user runs it from the ARec menu: its progress window ticked to
// its end, and the customers' balances and the entries left read back from file.
#include <gtest/gtest.h>

#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "posting/period_end.h"
#include "posting/posting_state.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/other_station.h"
#include "tests/support/posting_support.h"

namespace qv::posting {
namespace {

using namespace data;
using masters_test::Rows;

// The other station keeps the receivables open until released.
int holdReceivables(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  if (useFile(RECEIVE) != 0) return 2;
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  releaseFile(RECEIVE);
  return 0;
}
QV_STATION_SCENARIO("new-period-hold-receivables", holdReceivables);

constexpr const char* kProgress = "PROCESSREC$PROGRESSWINDOW";

class NewPeriodTest : public posting_test::PostingTest {
 protected:
  void newPeriod() { runWhole(posting_test::newPeriod()); }
  Rows entries() { return receivables(); }
};

// Customer C1 with a balance brought forward and a current receivable, its entries, and what
// they become; C9 has no entries and keeps its amounts.
struct RollCase {
  const char* name;
  const char* day30;
  const char* currrec;
  std::vector<std::pair<const char*, const char*>> entries;  // charges, credits
  const char* after;                                         // "DAY30|CURRREC"
};

class RollForward : public NewPeriodTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollForward, TheBalanceBroughtForwardTakesEveryEntryAndTheReceivableEqualsIt) {
  const RollCase& c = GetParam();
  taxedCustomer("C1", "0", "0", "0", "Y", c.currrec, c.day30);
  taxedCustomer("C9", "0", "0", "0", "Y", "8.00", "5.00");
  int n = 0;
  for (auto [charges, credits] : c.entries) {
    ++n;
    entry("C1", std::to_string(100 + n).c_str(), std::to_string(n).c_str(), charges, credits,
          n % 2 ? "C" : "");
  }
  newPeriod();
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(balances(), (Rows{std::string("C1|") + c.after + "|0|0", "C9|5|8|0|0"}));
  EXPECT_EQ(entries(), Rows{}) << "every entry is deleted";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RollForward,
    ::testing::Values(
        RollCase{
            "ChargesLessAPayment", "50.00", "999.99", {{"106.00", "0"}, {"0", "80.00"}}, "76|76"},
        RollCase{"PaymentsPastTheCharges", "20.00", "20.00", {{"0", "45.00"}}, "-25|-25"},
        RollCase{"AnEntryWithBoth", "0", "3.00", {{"10.00", "2.50"}}, "7.5|7.5"},
        RollCase{"CentsAddUpExactly", "0.10", "0", {{"0.20", "0"}, {"0.01", "0.02"}}, "0.29|0.29"}),
    [](const ::testing::TestParamInfo<RollCase>& info) { return std::string(info.param.name); });

TEST_F(NewPeriodTest, EveryCustomerTakesItsOwnEntriesOnly) {
  taxedCustomer("A1", "0", "0", "0", "Y", "0", "1.00");
  taxedCustomer("B2", "0", "0", "0", "Y", "0", "2.00");
  for (int i = 1; i <= 30; ++i) {
    // Across ticks, and across the customers' turns in key order.
    entry(i % 2 ? "A1" : "B2", std::to_string(i).c_str(), std::to_string(i).c_str(), "1.00", "0");
  }
  newPeriod();
  EXPECT_EQ(balances(), (Rows{"A1|16|16|0|0", "B2|17|17|0|0"}));
}

TEST_F(NewPeriodTest, ThePostingsChargeRollsIntoTheBalanceAndTheReceivableEqualsIt) {
  // The road of one invoice: posted (106.00 charged, the receivable raised by the net 100.00),
  // then a payment entered, then the new period.
  taxedCustomer("C1", "0.05", "0.01", "0", "Y", "50.00", "50.00");
  item("P1", "Pen", "EA", "1", "100", "100");
  invoice("1", "C1", "100.00");
  line("1", "P1", "100", "1.00");
  postAll();
  EXPECT_EQ(entries(), Rows{"C1|1|106|C"});
  EXPECT_EQ(balances(), (Rows{"C1|50|150|0|0"}));
  entry("C1", "1", "CHQ 12", "0", "80.00");
  newPeriod();
  EXPECT_EQ(balances(), (Rows{"C1|76|76|0|0"}));
  EXPECT_EQ(entries(), Rows{});
}

TEST_F(NewPeriodTest, AnEmptyFileChangesNothingAndEndsAtOnceAsCancelled) {
  taxedCustomer("C1", "0", "0", "0", "Y", "8.00", "5.00");
  begin(posting_test::newPeriod());
  EXPECT_EQ(running(), nullptr);
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(balances(), (Rows{"C1|5|8|0|0"}));
}

TEST_F(NewPeriodTest, ASecondRunFindsNoEntriesAndChangesNothing) {
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "50.00");
  entry("C1", "1", "1", "106.00", "0");
  newPeriod();
  EXPECT_EQ(response, ResponseCompleted);
  ended = false;
  begin(posting_test::newPeriod());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(balances(), (Rows{"C1|156|156|0|0"}));
}

TEST_F(NewPeriodTest, CancelledAfterATickARerunRollsTheRestInOnce) {
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "0");
  taxedCustomer("C2", "0", "0", "0", "Y", "0", "0");
  for (int i = 1; i <= 60; ++i)
    entry(i <= 40 ? "C1" : "C2", std::to_string(i).c_str(), std::to_string(i).c_str(), "1.00", "0");
  start(PROCESSREC);
  rt::Window* w = ui().find(kProgress);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "Processing Records");
  EXPECT_EQ(w->control("?PROGRESS:USERSTRING").text, "New Period Process...");
  ui().fireTimer(*w);
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(balances(), (Rows{"C1|25|25|0|0", "C2|0|0|0|0"})) << "one tick of 25 entries";
  EXPECT_EQ(entries().size(), 35u);
  ended = false;
  newPeriod();
  EXPECT_EQ(balances(), (Rows{"C1|40|40|0|0", "C2|20|20|0|0"}));
  EXPECT_EQ(entries(), Rows{});
}

TEST_F(NewPeriodTest, ABalancePastItsFieldStopsTheRunWithTheTickUnwritten) {
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "9999999.00");
  entry("C1", "1", "1", "0.50", "0");
  entry("C1", "2", "2", "0.50", "0");
  begin(posting_test::newPeriod());
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Process Error");
  EXPECT_NE(ui().message().text.find("CUS:DAY30 of customer C1"), std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(balances(), (Rows{"C1|9999999|0|0|0"}));
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(NewPeriodTest, AnEntryOfACustomerNotOnFileStaysAndTheUserIsTold) {
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "0");
  entry("C1", "1", "1", "10.00", "0");
  entry("GONE", "1", "2", "25.00", "0");
  begin(posting_test::newPeriod());
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "1 entry names a customer who is not on file (the first: customer GONE). They were "
            "left in the receivables file and went into no balance.");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(balances(), (Rows{"C1|10|10|0|0"}));
  EXPECT_EQ(entries(), (Rows{"GONE|2|25|"}));
}

// A sales posting stopped with its charges written and its customers not yet posted: rolling the
// charges forward now would put the invoices into the current receivable twice.
TEST_F(NewPeriodTest, ASalesPostingStoppedPartwayHoldsTheNewPeriodBack) {
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "0");
  entry("C1", "1", "1", "106.00", "0", "C");
  ASSERT_EQ(openPostState(), 0);
  PST->STAGE = kReceivablesDone;
  ASSERT_EQ(savePostState(), 0);
  closePostState();
  begin(posting_test::newPeriod());
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("a sales posting stopped partway"), std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(running(), nullptr);
  EXPECT_EQ(balances(), (Rows{"C1|0|0|0|0"}));
  EXPECT_EQ(entries(), (Rows{"C1|1|106|C"}));
}

// The key rebuild at the end needs the file to itself; another station's hold skips it unsaid.
TEST_F(NewPeriodTest, EntriesAnotherStationHasOpenAreRolledInAllTheSame) {
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "50.00");
  entry("C1", "1", "1", "106.00", "0");
  entry("C1", "2", "2", "0", "80.00");
  release({&RECEIVE});
  qv::testing::OtherStation other("new-period-hold-receivables", s.dir());
  ASSERT_TRUE(other.ready());
  begin(posting_test::newPeriod());
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(balances(), (Rows{"C1|76|76|0|0"}));
  use({&RECEIVE});
  EXPECT_EQ(entries(), Rows{});
  other.release();
  EXPECT_EQ(other.finish(), 0);
}

TEST_F(NewPeriodTest, TheARecMenuStartsIt) {
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "0");
  entry("C1", "1", "1", "10.00", "0");
  release({&RECEIVE});  // free for the key rebuild at its end
  start(MAIN);
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(ui().enabled("?RECEIVABLESPROCESSANDPURGE"));
  ui().chooseMenu("?RECEIVABLESPROCESSANDPURGE");
  ui().run();
  rt::Window* w = ui().find(kProgress);
  ASSERT_NE(w, nullptr);
  ui().fireTimer(*w);
  EXPECT_EQ(ui().find(kProgress), nullptr);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(balances(), (Rows{"C1|10|10|0|0"}));
  use({&RECEIVE});
  EXPECT_EQ(entries(), Rows{});
  ui().activate(*frame);
  ui().close();
  ui().run();
}

}  // namespace
}  // namespace qv::posting

namespace qv::posting {
namespace {

// The run deletes entries one by one among those it leaves, then rebuilds the keys once no one
// has the file open: afterwards every entry left is found by its key, and reading in key order
// meets each of them once, in order.
TEST_F(NewPeriodTest, AfterTheRunEveryEntryLeftIsFoundByItsKey) {
  releaseAll();
  use({&CUSTOMER, &RECEIVE});
  taxedCustomer("C1", "0", "0", "0", "Y", "0", "0");
  struct Left {
    std::string date, number;
  };
  std::vector<Left> left;
  for (int i = 1; i <= 90; ++i) {
    const std::string n = std::to_string(i), date = std::to_string(200 - i);
    const bool stray = i % 3 == 0;
    entry(stray ? "GONE" : "C1", date.c_str(), n.c_str(), (n + ".00").c_str(), "0");
    if (stray) left.push_back({date, n});
  }
  release({&CUSTOMER, &RECEIVE});
  begin(posting_test::newPeriod());
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  ASSERT_EQ(useCountOf(RECEIVE), 0) << "no one held the file: its keys were rebuilt";

  use({&RECEIVE});
  const files::Key& key = RECEIVE.key("REC:RECCUSTNOKEY");
  for (const Left& e : left) {
    RECEIVE.clear();
    REC->CUSTNUMBER = "GONE";
    ASSERT_TRUE(RECEIVE.field("REC:INVOICEDATE")->cell.setText(e.date));
    REC->INVOICENUMBER = e.number;
    ASSERT_EQ(RECEIVE.get(key), files::kOk) << "invoice " << e.number;
    EXPECT_EQ(REC->CHARGES.toNumber().toString(), e.number);
  }
  // The dates fall as the numbers rise: key order is the numbers from the highest down.
  Rows expected, inKeyOrder;
  for (auto it = left.rbegin(); it != left.rend(); ++it) expected.push_back(it->number);
  ASSERT_EQ(RECEIVE.set(key), files::kOk);
  while (RECEIVE.next() == files::kOk) inKeyOrder.push_back(REC->INVOICENUMBER.str());
  EXPECT_EQ(inKeyOrder, expected);
  EXPECT_EQ(RECEIVE.records(), static_cast<int64_t>(left.size()));
  release({&RECEIVE});
}

}  // namespace
}  // namespace qv::posting
