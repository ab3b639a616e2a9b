// The batch process engine run as the user sees it: the progress window, the ticks measured in
// rows or bytes, Cancel, and the transaction of each tick, over a small list of locations whose
// descriptions each processed row marks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/process_run.h"
#include "shell/globals.h"
#include "tests/engines/report_support.h"
#include "tests/support/fault_storage.h"
#include "tests/support/pacing.h"
#include "tests/support/station.h"

namespace qv::engines {
namespace {

using data::LOC;
using data::QVLOCS;
using report_test::FailingStorage;

// The part before the $ is the same text as config.procedure in the fixture below.
constexpr const char* kProgress = "TESTPROCESS$PROGRESSWINDOW";

// Runs a process over QVLOCS with a row hook that marks each location "Done". A test adds its
// records, adjusts config or the storage, calls start(), then fires the ticks by hand and checks
// the counters and what marked() finds on file.
class ProcessRunTest : public ::testing::Test {
 protected:
  qv::testing::OneBatchPerTick pacing;      // the tests count rows per tick
  std::unique_ptr<FailingStorage> failing;  // outlives the station's files
  qv::testing::Station s;
  ProcessConfig config;
  int32_t response = -1;
  bool ended = false;
  int rows = 0;      // rows the hook was given
  int refuseAt = 0;  // the row the hook refuses (1-based), 0 for none
  bool endWorkRan = false;
  int countAtEndWork = -1;

  ui::Headless& ui() { return s.ui(); }

  ProcessRunTest() {
    config.procedure = "TESTPROCESS";
    config.primary = &QVLOCS;
    config.order = "LOC:LOCNDX";
    config.files = {&QVLOCS};
    config.quickScan = {&QVLOCS};
    config.progress = ProgressKind::RecordCount;
    config.batch = 25;
    config.userText = "Marking...";
    config.fileText = "QVLOCS";
    config.row = [this](ProcessRun& run) {
      // Counted before the refusal, so the refused row is included: with refuseAt 30, rows reaches
      // 30 while only 29 descriptions were changed.
      ++rows;
      if (rows == refuseAt) return RowOutcome::refused("location " + LOC->LOCNO.str() + " is bad.");
      LOC->LOCDESC = "Done";
      (void)run.writeBack();
      return RowOutcome::done();
    };
    config.endWork = [this](ProcessRun&) {
      endWorkRan = true;
      // Taken inside the hook, since a count read after the run could not show the order. The
      // initial -1 means the hook never ran.
      countAtEndWork = data::useCountOf(QVLOCS);
    };
  }

  // Adds L001 to L00n, padded to three digits so that key order is number order up to 999. With n
  // = 0 it only creates the empty file.
  void add(int n) {
    ASSERT_EQ(data::openOrCreate(QVLOCS), files::kOk);
    for (int i = 1; i <= n; ++i) {
      QVLOCS.clear();
      char buf[16];
      std::snprintf(buf, sizeof buf, "L%03d", i);
      LOC->LOCNO = buf;
      LOC->LOCDESC = "Shelf";
      ASSERT_EQ(QVLOCS.add(), files::kOk);
    }
    // Left closed, so that a test can attach another storage before the run opens the file.
    QVLOCS.close();
  }

  // The locations marked on file, by number.
  std::vector<int> marked() {
    // Works during a run or after it: a file found closed is opened here and closed again. "L007"
    // loses its letter and gives 7.
    std::vector<int> out;
    bool wasOpen = QVLOCS.isOpen();
    if (!wasOpen) {
      EXPECT_EQ(data::openOrCreate(QVLOCS), files::kOk);
    }
    QVLOCS.set(QVLOCS.key("LOC:LOCNDX"));
    while (QVLOCS.next() == files::kOk) {
      if (LOC->LOCDESC.str() == "Done") out.push_back(std::stoi(LOC->LOCNO.str().substr(1)));
    }
    if (!wasOpen) QVLOCS.close();
    return out;
  }
  static std::vector<int> upTo(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
  }

  // Returns when the run waits for a tick or a button, or has ended; check `ended` to tell which.
  void start() {
    s.runtime().start([this] {
      RunProcess(config);
      response = ProcResponse;
      ended = true;
    });
    ui().run();
  }
  rt::Window* progress() { return ui().find(kProgress); }
  std::string pct() { return progress()->control("?PROGRESS:PCTTEXT").text; }
  void tick() {
    // A failed ASSERT leaves only tick(), not the test that called it, but it keeps a null window
    // from being used.
    ASSERT_NE(progress(), nullptr) << "the run is over";
    ui().fireTimer(*progress());
  }
  // Call it after add(), so that the setup goes through the station's own storage and only the run
  // meets the failure.
  void useFailingStorage(int failAfter) {
    failing = std::make_unique<FailingStorage>(*data::dataStorage(), "QVLOCS", failAfter);
    QVLOCS.attach(failing.get());
  }
};

TEST_F(ProcessRunTest, TheWindowShowsProcessingRecordsTheTextAndTheFirstRowsPercentage) {
  add(50);
  start();
  rt::Window* w = progress();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "Processing Records");
  EXPECT_EQ(w->control("?PROGRESS:USERSTRING").text, "Marking...");
  // The first row is read before any tick: 1 of 50 is 2%.
  EXPECT_EQ(pct(), "  2% Completed");
  EXPECT_TRUE(QVLOCS.quickScan());
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ended);
}

TEST_F(ProcessRunTest, RowsAreProcessedTwentyFiveATickAndTheEndCompletesTheRun) {
  add(60);
  // Watches from before the start, because the window is gone by the time the last text is
  // checked.
  report_test::ProgressWatcher watch(s.runtime(), ui());
  start();
  tick();
  EXPECT_EQ(rows, 25);
  // The row after the batch has already been read, as at the start: 26 of 60 is 43%, where 25
  // would give under 42%.
  EXPECT_EQ(pct(), " 43% Completed");
  tick();
  EXPECT_EQ(rows, 50);
  // The last 10 rows do not fill a batch; the same tick finds the end and closes the window.
  tick();
  EXPECT_EQ(rows, 60);
  EXPECT_EQ(progress(), nullptr);
  EXPECT_EQ(watch.last().text, "Process Completed");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(marked(), upTo(60));
  EXPECT_TRUE(endWorkRan);
  EXPECT_EQ(countAtEndWork, 0) << "the files are counted out before the end work";
  EXPECT_FALSE(QVLOCS.isOpen());
}

// 32-byte records against a batch of 1000 bytes: a tick goes on while less than the batch has
// been read, 32 rows (1024 bytes).
TEST_F(ProcessRunTest, AByteSizeBatchCountsTheBytesRead) {
  add(100);
  config.progress = ProgressKind::ByteSize;
  config.batch = 1000;
  start();
  tick();
  EXPECT_EQ(rows, 32);
  tick();
  // After 31 rows 992 bytes are read, so a 32nd follows. The count starts from zero in each tick:
  // carrying the 24 extra bytes over would stop this one at 63 rows.
  EXPECT_EQ(rows, 64);
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

TEST_F(ProcessRunTest, AnEmptyFileEndsTheRunAtOnceAsCancelled) {
  // No tick is fired in this test: the run finds no first row and is over when start() returns,
  // yet the end work still runs.
  add(0);
  start();
  EXPECT_EQ(progress(), nullptr);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(endWorkRan);
}

TEST_F(ProcessRunTest, CancelBetweenTicksKeepsTheTicksDone) {
  add(60);
  start();
  tick();
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  // The first tick committed its own transaction, so a later Cancel has nothing of it to undo.
  EXPECT_EQ(marked(), upTo(25));
}

TEST_F(ProcessRunTest, ARefusedRowUndoesItsWholeTickAndSaysWhy) {
  add(60);
  // Row 30 is the fifth row of the second tick, so the first tick's 25 rows are already committed
  // when it is refused.
  refuseAt = 30;
  start();
  tick();
  tick();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Process Error");
  EXPECT_NE(ui().message().text.find("location L030 is bad."), std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(marked(), upTo(25)) << "rows 26 to 29 were written in the tick that failed";
}

TEST_F(ProcessRunTest, AReadErrorInATickUndoesItAndEndsTheRunAsCancelled) {
  add(60);
  useFailingStorage(30);
  start();
  tick();
  tick();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled) << "what follows must not take it for a whole run";
  // marked() reads the whole file, so it must go through the station's own storage and not the
  // failing one.
  QVLOCS.attach(data::dataStorage());
  EXPECT_EQ(marked(), upTo(25));
}

TEST_F(ProcessRunTest, AWriteBackThatFailsShowsMessage31AndEndsTheRunAsCompleted) {
  add(60);
  qv::testing::FaultStorage fault(*data::dataStorage());
  QVLOCS.attach(&fault);
  // Armed after add(), so the setup's writes do not count towards the third.
  fault.failAt(3, qv::testing::kFaultWrite);
  start();
  tick();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Process PUT Error");
  EXPECT_NE(ui().message().text.find("Process:View"), std::string::npos) << ui().message().text;
  // Answers with whichever button the message offers, OK if it is there and Abort otherwise.
  ui().answer(ui().message().buttons & rt::BUTTON_OK ? rt::BUTTON_OK : rt::BUTTON_ABORT);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  // The fault storage is local to this test, so the file must be detached from it before the test
  // returns.
  QVLOCS.attach(data::dataStorage());
  // Unlike a refused row or a read error, a failed write does not undo its tick: rows 1 and 2
  // stay, and the response is completed.
  EXPECT_EQ(marked(), upTo(2)) << "the rows before it stay written";
}

// Paced by time, a tick processes whole batches while its budget lasts, all of them in one
// transaction with one record of how far the run got.
class ProcessPacingTest : public ProcessRunTest {
 protected:
  int commits = 0;  // beforeCommit calls: one per transaction
  ProcessPacingTest() {
    config.beforeCommit = [this](ProcessRun&) {
      ++commits;
      return RowOutcome::done();
    };
  }
};

TEST_F(ProcessPacingTest, ATickProcessesEveryBatchItsBudgetAllowsInOneTransaction) {
  // Replaces the fixture's pacing of one batch per tick. An hour cannot run out here, so batches
  // of 25, 25 and 10 rows all fall in a single tick.
  qv::testing::TickBudget pacedBy(std::chrono::hours(1));
  add(60);
  report_test::ProgressWatcher watch(s.runtime(), ui());
  start();
  tick();
  EXPECT_EQ(rows, 60);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(progress(), nullptr);
  EXPECT_EQ(watch.last().text, "Process Completed");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(marked(), upTo(60));
}

TEST_F(ProcessPacingTest, ARefusedRowUndoesEveryBatchOfItsTick) {
  qv::testing::TickBudget pacedBy(std::chrono::hours(1));
  add(60);
  // Row 30 is in the second batch, but with this budget that batch shares its tick and its
  // transaction with the first.
  refuseAt = 30;
  start();
  tick();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("location L030 is bad."), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  // The refusal comes before the commit, so beforeCommit is never called.
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(marked(), std::vector<int>{}) << "the first batch was in the tick that failed";
}

// Rows that take longer than the budget: the tick ends after its first batch, so that Cancel
// comes through between batches as before.
TEST_F(ProcessPacingTest, ATickStartsNoBatchOnceItsBudgetHasPassed) {
  // Each row sleeps at least 100 microseconds, so 25 rows take at least 2.5 ms, well past the
  // budget of 1 ms. The batch under way is still finished, hence 25 rows and one commit.
  qv::testing::TickBudget pacedBy(std::chrono::milliseconds(1));
  add(60);
  // A copy of the fixture's hook, taken before config.row is replaced; calling config.row from
  // inside the new hook would call itself.
  auto slowRow = config.row;
  config.row = [slowRow](ProcessRun& run) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return slowRow(run);
  };
  start();
  tick();
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(commits, 1);
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(marked(), upTo(25));
}

TEST_F(ProcessRunTest, AConfigurationWithoutARowHookIsAProgrammingError) {
  config.row = nullptr;
  // Called directly and not through start(), so that the exception reaches EXPECT_THROW on the
  // test's own thread.
  EXPECT_THROW(RunProcess(config), std::invalid_argument);
}

}  // namespace
}  // namespace qv::engines
