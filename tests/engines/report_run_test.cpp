// The report engine run as the user sees it: the progress window, the ticks, Cancel, the preview
// and what reaches the printer, over a small list of locations (and customers with telephone
// numbers for joins).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/report_preview.h"
#include "engines/report_run.h"
#include "platform/print/spool.h"
#include "platform/values/date_time.h"
#include "platform/values/picture.h"
#include "shell/globals.h"
#include "tests/engines/report_support.h"
#include "tests/support/pacing.h"
#include "tests/support/station.h"

namespace qv::engines {
namespace {

using data::LOC;
using data::QVLOCS;
using report_test::FailingStorage;
using report_test::ProgressWatcher;

// ProgressWatcher picks out progress windows by the same name ending, so a change to that ending
// must be made there too.
constexpr const char* kProgress = "TESTLIST$PROGRESSWINDOW";
constexpr const char* kPreview = "Print Preview";

// Zero padding makes text order agree with number order: L009 sorts before L010, where L9 would
// sort after L10. This holds up to 999.
std::string code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "L%03d", i);
  return buf;
}

// Pages still held in the run's spool: what a run leaves behind.
int spooled() { return static_cast<int>(print::Spool::run().livePages()); }

// Each test adjusts the prepared configuration, calls start(), drives the windows through the
// helpers below and then checks response, the preview queue or the recorded print jobs. The
// configuration is read when start() is called, so changes to it belong before that.
class ReportRunTest : public ::testing::Test {
 protected:
  qv::testing::OneBatchPerTick pacing;      // the tests count rows per tick
  std::unique_ptr<FailingStorage> failing;  // outlives the station's files
  qv::testing::Station s;
  report_test::Printing printing;
  ReportConfig config;
  // Filled only when RunReport returns, and not reset by start(). In a test with several runs it
  // holds the earlier run's answer until ended is true again.
  int32_t response = -1;
  bool ended = false;
  int32_t counter = 0;  // a report variable of the hook tests

  ui::Headless& ui() { return s.ui(); }

  ReportRunTest() {
    config.procedure = "TESTLIST";
    config.layout.name = "TESTLIST$REPORT";
    // Ten 100-high rows to a page.
    config.layout.detailArea = {1000, 1000, 6000, 1000};
    // The header lies at y 500, above the detail area that begins at y 1000. Its caption shares x
    // 1000 with the location numbers, so only the height tells them apart in previewed().
    config.layout.pageHeader = pageBand("page header", {1000, 500, 6000, 400},
                                        {caption("Locations", 0, 0), pageNumber("n3", 5000, 0)});
    // An offset of 0 in the band becomes x 1000 on the page, the column that previewed() reads. A
    // test that swaps the bands must keep its main value at offset 0.
    config.layout.details = {band("detail", 100, {value("LOC:LOCNO", "s12", 0, 0)})};
    config.primary = &QVLOCS;
    config.order = "LOC:LOCNDX";
    config.files = {&QVLOCS};
    config.quickScan = {&QVLOCS};
    config.output = ReportOutput::Preview;
    config.progress = ProgressKind::RecordCount;
    config.batch = 25;
    config.title = "Generating Report";
    config.userText = "Listing...";
    config.fileText = "QVLOCS";
  }

  // Locations L001.. written straight through the driver; the record buffer is left as the
  // report had it, so that a test can add records while a run holds a row in it.
  void add(int from, int to) {
    // The file may already be open, by an earlier call or by a run in progress, and is then used
    // as it stands. A failed ASSERT leaves only this helper; the calling test goes on.
    if (!QVLOCS.isOpen()) {
      ASSERT_EQ(data::openOrCreate(QVLOCS), files::kOk);
    }
    files::SaveArea kept = QVLOCS.save();
    for (int i = from; i <= to; ++i) {
      QVLOCS.clear();
      LOC->LOCNO = code(i);
      LOC->LOCDESC = "Shelf " + std::to_string(i);
      ASSERT_EQ(QVLOCS.add(), files::kOk);
    }
    QVLOCS.restore(kept);
  }
  void add(int n) { add(1, n); }

  // Returns as soon as the procedure waits for the user, usually with the progress window open, or
  // when it has ended. The two cases are told apart by ended.
  void start(int32_t request = RequestNone) {
    ended = false;
    s.runtime().start([this, request] {
      // The request and the response travel through globals, so one is set right before the call
      // and the other copied right after it.
      ProcRequest = request;
      RunReport(config);
      response = ProcResponse;
      ended = true;
    });
    // RunReport may still be waiting when this returns. Hooks that capture a test's locals by
    // reference are called later, from a tick or a menu choice, so those locals must live until
    // the run has ended.
    ui().run();
  }
  rt::Window* progress() { return ui().find(kProgress); }
  rt::Window* preview() { return ui().find(kPreview); }
  // Needs an open progress window, since the pointer is not checked. Percentages shown by the run
  // are padded to three places, as in " 52% Completed".
  std::string pct() { return progress()->control("?PROGRESS:PCTTEXT").text; }
  void tick() {
    ASSERT_NE(progress(), nullptr) << "the run is over";
    ui().fireTimer(*progress());
  }
  // Ticks until the progress window closes; the number of ticks it took.
  int runOut() {
    int n = 0;
    // A message box stops the loop too, because it waits for an answer that ticks do not give. The
    // caller must then answer it before the run can go on.
    while (progress() && !ui().hasMessage()) {
      tick();
      ++n;
    }
    return n;
  }

  // The location numbers on the pages the preview shows, page by page.
  std::vector<std::vector<std::string>> previewed() {
    std::vector<std::vector<std::string>> out;
    // ADD_FAILURE marks the test as failed without leaving the function, so an empty result is
    // returned in place of following a null queue.
    if (!PreviewQueue) {
      ADD_FAILURE() << "no preview is open";
      return out;
    }
    // Queue records are numbered from 1.
    for (int i = 1; i <= PreviewQueue->records(); ++i) {
      print::Page p;
      std::string why;
      EXPECT_TRUE(print::loadPage(PreviewQueue->at(i)->view(), p, &why)) << why;
      std::vector<std::string> rows;
      for (const print::TextRun& t : p.texts) {
        // Keeps the first detail column only. The header caption at x 1000, y 500 fails the height
        // test, and a second column at offset 2000 lands on x 3000 and fails the other. A page
        // without such text still yields an empty entry, so page positions stay true.
        if (t.box.x == 1000 && t.box.y >= 1000) rows.push_back(t.text);
      }
      out.push_back(rows);
    }
    return out;
  }
  std::vector<std::string> allPreviewed() {
    std::vector<std::string> rows;
    for (const auto& page : previewed()) rows.insert(rows.end(), page.begin(), page.end());
    return rows;
  }

  // Call this after add(). Closing the file drops the table opened through the real storage, so
  // that the run opens it again through the wrapper. The limit counts records handed out over all
  // scans, not scans; inserts pass through uncounted.
  void useFailingStorage(int failAfter) {
    if (QVLOCS.isOpen()) QVLOCS.close();
    failing = std::make_unique<FailingStorage>(*data::dataStorage(), "QVLOCS", failAfter);
    QVLOCS.attach(failing.get());
  }
};

TEST_F(ReportRunTest, TheProgressWindowShowsTheReportsTitleTextAndStartingPercentage) {
  add(3);
  config.progress = ProgressKind::Fixed;
  // The percentage is rows read over this estimate, not over the three records present: 1 of 50
  // gives 2%.
  config.estimate = 50;
  start();
  rt::Window* w = progress();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "Generating Report");
  EXPECT_EQ(w->desc().at.w, 142);
  EXPECT_EQ(w->desc().at.h, 59);
  EXPECT_EQ(w->timer(), 1);
  EXPECT_EQ(w->control("?PROGRESS:USERSTRING").text, "Listing...");
  EXPECT_EQ(pct(), "  2% Completed") << "the first row was read when the window opened";
  EXPECT_EQ(w->control("?PROGRESS:THERMOMETER").progress, 2);
  EXPECT_EQ(w->control("?PROGRESS:CANCEL").text, "Cancel");
}

// The row is read when the window opens, so 1 of 1 shows 100% before anything is printed. The
// window still needs one tick, which prints the row and meets the end of the file.
TEST_F(ReportRunTest, OneQualifyingRowPrintsOneDetailAndCompletesAfterTheFirstTick) {
  add(1);
  start();
  EXPECT_EQ(pct(), "100% Completed");
  tick();
  EXPECT_EQ(progress(), nullptr) << "complete after the first tick";
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(previewed(), (std::vector<std::vector<std::string>>{{"L001"}}));
  ui().chooseMenu("?PREVIEWCANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
}

// 200 rows against an estimate of 50: 100% once the 50th row is read, and from then on the
// window is never refreshed again for the percentage.
TEST_F(ReportRunTest, AFixedEstimateOf50Over200RowsShows100AfterThe50thRowAndStaysThere) {
  add(200);
  config.progress = ProgressKind::Fixed;
  config.estimate = 50;
  // Must exist before start() to catch the window's first state. Its destructor hands the run-time
  // back to the headless front-end.
  ProgressWatcher watch(s.runtime(), ui());
  start();
  EXPECT_EQ(pct(), "  2% Completed");  // row 1
  tick();
  EXPECT_EQ(pct(), " 52% Completed");  // rows 2 to 26
  tick();
  // 51 of 50 would be 102%; the display is held at 100.
  EXPECT_EQ(pct(), "100% Completed");  // rows 27 to 51: the 50th among them
  size_t states = watch.states.size();
  // These ticks read rows 52 to 176, all past the estimate but short of row 200, so the window is
  // still open at each check.
  for (int t = 3; t <= 7; ++t) {
    int before = watch.notifications;
    tick();
    EXPECT_EQ(pct(), "100% Completed");
    EXPECT_LE(watch.notifications - before, 1) << "tick " << t << ": only the idle redraw";
  }
  EXPECT_EQ(watch.states.size(), states);
  runOut();
  // Every whole percentage shown once, in order, and nothing past 100.
  std::vector<int> shown;
  // stoi skips the leading blanks and stops at the percent sign, so "  2% Completed" becomes 2.
  for (const auto& st : watch.states) shown.push_back(std::stoi(st.text));
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // Sorted order alone would allow repeats. No two equal neighbours as well means that the values
  // strictly rise.
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end())
      << ::testing::PrintToString(shown);
  EXPECT_EQ(shown.back(), 100);
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(allPreviewed().size(), 200u) << "the estimate does not stop the run";
  EXPECT_EQ(PreviewQueue->records(), 20);
}

// Row by row, the estimate is reached exactly at its 50th row, not one row later.
TEST_F(ReportRunTest, AnEstimateOf50Shows100ExactlyAtThe50thRow) {
  add(60);
  config.progress = ProgressKind::Fixed;
  config.estimate = 50;
  config.batch = 1;
  start();  // row 1 is read on opening
  // Row 1 came with the opening, so these 48 ticks of one row each bring the count to 49, and 49
  // of 50 is 98%.
  for (int row = 2; row <= 49; ++row) tick();
  EXPECT_EQ(pct(), " 98% Completed");
  tick();
  EXPECT_EQ(pct(), "100% Completed");
  runOut();
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(allPreviewed().size(), 60u);
}

// The percentage is cut down to a whole number, not rounded: 26 of 400 rows is 6.5 and shows as 6.
// A new value therefore comes with every fourth row.
TEST_F(ReportRunTest, ARecordCountRunRefreshesOnlyWhenTheWholePercentageChanges) {
  add(400);
  ProgressWatcher watch(s.runtime(), ui());
  start();
  int before = watch.notifications;
  tick();  // rows 2 to 26 of 400: 0%, then 1% at row 4, ... 6% at row 24
  EXPECT_EQ(pct(), "  6% Completed");
  // Six new percentages, each a thermometer and a text change, and the idle redraw.
  EXPECT_EQ(watch.notifications - before, 6 * 2 + 1);
}

// Paced by time, a tick prints as many whole batches as its budget allows: a budget that never
// runs out prints the whole report in one tick, with the same progress and the same pages as one
// batch a tick.
TEST_F(ReportRunTest, ATickPrintsWholeBatchesWhileItsBudgetLastsWithTheSameProgressAndPages) {
  add(400);
  struct Outcome {
    int ticks = 0;
    std::vector<ProgressWatcher::State> progress;
    std::vector<std::vector<std::string>> pages;
  };
  // One complete run under a given budget, up to the closing of its preview, so that the next can
  // start over the same records. The budget and the watcher last only for this call.
  auto run = [&](std::chrono::nanoseconds budget) {
    qv::testing::TickBudget pacedBy(budget);
    Outcome o;
    ProgressWatcher watch(s.runtime(), ui());
    start();
    o.ticks = runOut();
    o.progress = watch.states;
    if (preview()) {
      o.pages = previewed();
      ui().chooseMenu("?PREVIEWCANCEL");
    }
    EXPECT_TRUE(ended);
    return o;
  };
  Outcome oneBatch = run(std::chrono::nanoseconds::zero());
  Outcome timed = run(std::chrono::hours(1));
  // The opening reads row 1; the other 399 at 25 a tick need 16 ticks, the last of them a short
  // one that reaches the end.
  EXPECT_EQ(oneBatch.ticks, 16);
  EXPECT_EQ(timed.ticks, 1);
  EXPECT_EQ(timed.progress, oneBatch.progress);
  ASSERT_EQ(timed.pages.size(), 40u);
  EXPECT_EQ(timed.pages, oneBatch.pages);
}

TEST_F(ReportRunTest, CancelDuringAPreviewedReportShowsNoPreviewAndDiscardsItsPages) {
  add(100);
  // The spool is compared with its count before the run, not with zero, so pages held from
  // elsewhere do not disturb the check.
  int before = spooled();
  start();
  tick();
  EXPECT_GT(spooled(), before) << "two pages are done and waiting for the preview";
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(spooled(), before);
  EXPECT_TRUE(printing.service.jobs.empty());
}

// The close box of the progress window before the end is a cancellation too, also before the
// first tick, when a row has been read but nothing printed.
TEST_F(ReportRunTest, ClosingTheProgressWindowBeforeTheEndCancels) {
  for (int ticks : {0, 1}) {
    SCOPED_TRACE(ticks);
    // The records of the first pass stay in the file, so the second pass adds L101 to L160 and
    // does not repeat the codes L001 to L060.
    add(100 * ticks + 1, 100 * ticks + 60);
    start();
    for (int t = 0; t < ticks; ++t) tick();
    // close() is given no window, so the progress window is made the active one first.
    ui().activate(*progress());
    ui().close();
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
    EXPECT_EQ(preview(), nullptr);
  }
}

TEST_F(ReportRunTest, ClosingThePreviewWithoutPrintingLeavesCompletedAndPrintsNothing) {
  add(12);
  for (const char* how : {"cancel", "close box"}) {
    SCOPED_TRACE(how);
    start();
    runOut();
    ASSERT_NE(preview(), nullptr);
    if (std::string(how) == "cancel") {
      ui().chooseMenu("?PREVIEWCANCEL");
    } else {
      ui().close();
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted) << "the report itself completed";
    EXPECT_TRUE(printing.service.jobs.empty());
    EXPECT_FALSE(ui().hasMessage());
  }
}

// The recording service lists no printers unless a test installs one, which sends the pages to a
// PDF. Twelve rows make two pages, ten and two.
TEST_F(ReportRunTest, PrintWithoutAPrinterSavesAPdfInThePrintFolderAndSaysWhere) {
  add(12);
  int before = spooled();
  start();
  runOut();
  ui().chooseMenu("?PREVIEWPRINT");
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  const auto& job = printing.service.jobs[0];
  EXPECT_EQ(job.pages.size(), 2u);
  EXPECT_EQ(job.file.parent_path(), printing.folder());
  EXPECT_TRUE(std::filesystem::exists(job.file));
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Report Saved");
  EXPECT_NE(ui().message().text.find(job.file.string()), std::string::npos) << ui().message().text;
  EXPECT_FALSE(ended) << "the user reads where the file went first";
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  // Printing from the preview gives the run's pages back to the spool, just as cancelling does.
  EXPECT_EQ(spooled(), before);
}

TEST_F(ReportRunTest, PrintWithAPrinterSendsThePagesToItWithoutAMessage) {
  printing.service.installed = {print::PrinterInfo{"Office", "", true, 0}};
  add(12);
  start();
  runOut();
  ui().chooseMenu("?PREVIEWPRINT");
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  // The recording service notes "default" when the settings name no device, and the fixture starts
  // each test with blank printer settings.
  EXPECT_EQ(printing.service.jobs[0].printer, "default");
  EXPECT_EQ(printing.service.jobs[0].name, "TESTLIST");
  EXPECT_EQ(printing.service.jobs[0].pages.size(), 2u);
}

// No box to answer, but the status line says why no page came.
TEST_F(ReportRunTest, NothingToPrintSaysSoOnTheStatusLineAndReturnsCancelled) {
  struct Case {
    const char* what;
    int rows;
    const char* filter;
  } cases[] = {
      {"an empty file", 0, ""},
      {"a filter that matches nothing", 30, "LOC:LOCNO = 'ZZZ'"},
  };
  // The order of the cases matters: the first needs the file empty, and nothing removes the
  // records that the second adds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rows) add(c.rows);
    config.filter = c.filter;
    start();
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(ui().hasMessage());
    EXPECT_EQ(s.runtime().statusNote(), engines::kNothingToPrint);
    EXPECT_EQ(data::useCountOf(QVLOCS), 0);
    // Without this the second pass could succeed on the note left by the first.
    s.runtime().noteStatus({});
  }
}

// Records added during the run make the bytes read pass the file's size as it was measured:
// the percentage stops at 100, and the run goes on to the last record.
TEST_F(ReportRunTest, AByteSizeRunEndsAt100EvenWhenTheBytesReadPassTheFileSize) {
  config.order = "";
  config.progress = ProgressKind::ByteSize;
  config.batch = 5;
  add(10);
  ProgressWatcher watch(s.runtime(), ui());
  start();
  // The file was measured with ten records of equal size, so each row read counts for 10%.
  EXPECT_EQ(pct(), " 10% Completed");
  tick();
  EXPECT_EQ(pct(), " 60% Completed");
  // The run is open and has read six rows. With these ten more it reads twenty rows against a size
  // measured for ten, which would be 200% without the limit.
  add(11, 20);
  runOut();
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(allPreviewed().size(), 20u);
  EXPECT_EQ(watch.last().text, "100% Completed");
  EXPECT_EQ(watch.last().thermometer, 100);
  for (const auto& st : watch.states) EXPECT_LE(st.thermometer, 100);
}

// The storage hands out 30 records and then fails. The message quotes the code 10 and the text
// that FailingTable returns, and the rows read before the failure are all printed.
TEST_F(ReportRunTest, AReadErrorInTheMiddleWarnsAndCompletesWithThePagesSoFar) {
  add(100);
  useFailingStorage(30);
  start();
  runOut();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  EXPECT_EQ(ui().message().text,
            "Error: (10 (disk I/O error)) attempting to access a record from the QVLOCS file.  "
            "Returning to previous window.");
  // The run waits on this answer; only then does the progress window give way to the preview.
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(progress(), nullptr);
  ASSERT_NE(preview(), nullptr) << "a previewed report still goes to the preview";
  std::vector<std::string> rows = allPreviewed();
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows.back(), "L030");
  ui().chooseMenu("?PREVIEWCANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
}

// With a limit of 0 the very first read fails, so the message is up as soon as start() returns and
// no tick is needed. Unlike a failure further on, this one ends as cancelled, since there are no
// pages to show.
TEST_F(ReportRunTest, AReadErrorOnTheFirstRowWarnsAndPrintsNothing) {
  add(10);
  useFailingStorage(0);
  start();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_EQ(s.runtime().statusNote(), "") << "a file that cannot be read is no empty selection";
}

TEST_F(ReportRunTest, FilesAreCountedInForTheRunAndReadAheadIsOnlyOnDuringIt) {
  add(40);
  // add() left the file open. Closing it here makes the opening, and the closing checked at the
  // end, the run's own doing.
  QVLOCS.close();
  // Starts without a value, so a hook that was not called cannot pass for one that saw read-ahead
  // switched off.
  std::optional<bool> scanningAtClose;
  int countAtClose = -1;
  config.beforeClose = [&](ReportRun&) {
    scanningAtClose = QVLOCS.quickScan();
    countAtClose = data::useCountOf(QVLOCS);
  };
  start();
  EXPECT_EQ(data::useCountOf(QVLOCS), 1);
  EXPECT_TRUE(QVLOCS.quickScan());
  runOut();
  ui().chooseMenu("?PREVIEWCANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(scanningAtClose, false) << "QUICKSCAN=off comes before the files are released";
  EXPECT_EQ(countAtClose, 1);
  EXPECT_EQ(data::useCountOf(QVLOCS), 0);
  EXPECT_FALSE(QVLOCS.isOpen());
}

TEST_F(ReportRunTest, ADirectReportPrintsItsPagesWithoutAPreview) {
  config.output = ReportOutput::Direct;
  config.title = "Printing Report";
  add(25);
  start();
  runOut();
  EXPECT_EQ(preview(), nullptr);
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  EXPECT_EQ(printing.service.jobs[0].pages.size(), 3u);
  ASSERT_TRUE(ui().hasMessage()) << "no printer: a PDF, and where it went";
  EXPECT_NE(ui().message().text.find(printing.folder().string()), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
}

// Unlike a cancelled preview, which discards its pages, direct output keeps what was produced, the
// unfinished third page included.
TEST_F(ReportRunTest, ACancelledDirectReportPrintsThePagesItProduced) {
  config.output = ReportOutput::Direct;
  printing.service.installed = {print::PrinterInfo{"Office", "", true, 0}};
  add(100);
  start();
  tick();  // 25 rows: two full pages and five rows on the third
  ui().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  const auto& pages = printing.service.jobs[0].pages;
  ASSERT_EQ(pages.size(), 3u);
  // The tick had read as far as L026, but a row just read is not yet printed, so the last text on
  // the page is L025.
  EXPECT_EQ(pages[2].texts.back().text, "L025");
}

// With a join, a record count measures the primary file: a customer's telephone rows count once.
TEST_F(ReportRunTest, RowsOfAJoinCountTheirPrimaryRecordOnce) {
  ASSERT_EQ(data::openOrCreate(data::CUSTOMER), files::kOk);
  ASSERT_EQ(data::openOrCreate(data::PHONES), files::kOk);
  for (int c = 1; c <= 4; ++c) {
    data::CUSTOMER.clear();
    data::CUS->CUSTNUMBER = "C" + std::to_string(c);
    ASSERT_EQ(data::CUSTOMER.add(), files::kOk);
    // Three telephone rows for each of four customers make twelve joined rows, while the
    // percentage is measured against the four customers.
    for (int p = 1; p <= 3; ++p) {
      data::PHONES.clear();
      data::PHO->CUSTNUMBER = "C" + std::to_string(c);
      data::PHO->PHONE = c * 100 + p;
      ASSERT_EQ(data::PHONES.add(), files::kOk);
    }
  }
  config.primary = &data::CUSTOMER;
  config.order = "CUS:KEYCUSTNUMBER";
  config.joins = {{&data::PHONES, "PHO:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}}};
  config.files = {&data::CUSTOMER, &data::PHONES};
  config.quickScan = {&data::CUSTOMER};
  config.layout.details = {band("detail", 100, {value("PHO:PHONE", "n4", 0, 0)})};
  config.batch = 1;
  start();
  EXPECT_EQ(pct(), " 25% Completed");
  for (int t = 1; t <= 8; ++t) tick();  // rows 2 to 9: the third customer's last
  EXPECT_EQ(pct(), " 75% Completed");
  // Row 10 is the first of the fourth customer, so 100% shows with two rows still to come.
  tick();
  EXPECT_EQ(pct(), "100% Completed");
  runOut();
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(allPreviewed().size(), 12u);
}

// For each row computeRow runs first and printRow after it, so the band prints the freshly
// computed counter. With printRow set, the hook alone decides which bands appear; here "mark"
// follows even rows only.
TEST_F(ReportRunTest, HooksComputeTheRowsVariablesAndChooseItsBands) {
  add(5);
  counter = 99;  // the report's own variables start clear
  // The cell refers to the test's own member, so the run's clearing and the hook's counting act on
  // the same variable that the band prints.
  config.variables = {{"COUNTER", cellOf(counter)}};
  config.layout.details = {
      band("detail", 100, {value("LOC:LOCNO", "s12", 0, 0), value("COUNTER", "n2", 2000, 0)}),
      band("mark", 100, {caption("*", 0, 0)})};
  config.computeRow = [this](ReportRun&) { ++counter; };
  config.printRow = [this](ReportRun& run) {
    run.printDetail("detail");
    if (counter % 2 == 0) run.printDetail("mark");
  };
  start();
  runOut();
  EXPECT_EQ(allPreviewed(),
            (std::vector<std::string>{"L001", "L002", "*", "L003", "L004", "*", "L005"}));
  print::Page first;
  ASSERT_TRUE(print::loadPage(PreviewQueue->at(1)->view(), first));
  std::vector<std::string> counts;
  for (const auto& t : first.texts) {
    // The counter stands at offset 2000 in an area that begins at x 1000. All seven bands fit on
    // the first page, so reading that page is enough.
    if (t.box.x == 3000) counts.push_back(t.text);
  }
  EXPECT_EQ(counts, (std::vector<std::string>{" 1", " 2", " 3", " 4", " 5"}));
}

// A report that reads its own way (the statements): the loop's start and ticks, its own
// percentage, and the end hook seeing the open report.
TEST_F(ReportRunTest, AReportMayReplaceTheReadingLoop) {
  add(3);
  bool hookSawReport = false;
  config.loop.start = [](ReportRun& run) {
    // A replaced loop opens the report itself; returning true then lets the run go on to its
    // ticks.
    run.openReport();
    return true;
  };
  config.loop.tick = [](ReportRun& run) {
    for (int i = 1; i <= 3; ++i) {
      // The band reads the record buffer when printDetail is called, so the three stored records
      // play no part.
      data::LOC->LOCNO = "own " + std::to_string(i);
      run.printDetail();
      run.showPercent(i * 30);
    }
    // True ends the reading, so one tick is the whole report. The display stays at the 90 last
    // given; the run does not raise it to 100.
    return true;
  };
  config.beforeClose = [&](ReportRun& run) { hookSawReport = run.printer() != nullptr; };
  ProgressWatcher watch(s.runtime(), ui());
  start();
  EXPECT_EQ(pct(), "0% Completed") << "no row is read before the first tick";
  tick();
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(allPreviewed(), (std::vector<std::string>{"own 1", "own 2", "own 3"}));
  EXPECT_EQ(watch.last().text, " 90% Completed");
  ui().chooseMenu("?PREVIEWCANCEL");
  EXPECT_TRUE(hookSawReport);
  EXPECT_EQ(response, ResponseCompleted);
}

// A start that returns false ends the run without a tick. The end hook is still called but finds
// no report; the flag begins as true so that a false can only come from the hook.
TEST_F(ReportRunTest, ALoopThatFindsNothingToPrintCancelsTheRun) {
  bool hookSawReport = true;
  config.loop.start = [](ReportRun&) { return false; };
  config.loop.tick = [](ReportRun&) { return true; };
  config.beforeClose = [&](ReportRun& run) { hookSawReport = run.printer() != nullptr; };
  start();
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_FALSE(hookSawReport);
}

TEST_F(ReportRunTest, TheRunDatePrintsAsToday) {
  add(1);
  config.runDate = true;
  // Offset 3000 in a header that begins at x 1000 puts the date at x 4000, where the check below
  // looks for it.
  config.layout.pageHeader->fields.push_back(value("DAT", "d1", 3000, 0));
  start();
  runOut();
  print::Page page;
  ASSERT_TRUE(print::loadPage(PreviewQueue->at(1)->view(), page));
  Date today = Date::today();
  std::string expected = Picture::parse("d1")->format(cellOf(today));
  bool found = false;
  for (const auto& t : page.texts) found = found || (t.box.x == 4000 && t.text == expected);
  EXPECT_TRUE(found) << expected;
}

TEST_F(ReportRunTest, TheFilterSeesTheGlobalsTheReportMakesKnownByName) {
  add(60);
  // Lower case on purpose: the match depends on UPPER being applied to both sides. L050 to L060
  // are 11 rows.
  LOCATION1 = "l050";
  config.globals = {{"Location1", cellOf(LOCATION1)}};
  config.filter = "UPPER(LOC:LOCNO) >= UPPER(Location1)";
  start();
  runOut();
  std::vector<std::string> rows = allPreviewed();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows.front(), "L050");
}

// A filter that does not parse is told to the user in a message box and ends as cancelled, whereas
// the configuration faults tested at the end throw.
TEST_F(ReportRunTest, AFilterThatCannotBeUsedIsReportedAndNothingRuns) {
  add(3);
  config.filter = "LOC:LOCNO = (";
  start();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Report Error");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

// RunReport moves the request from the global into the run's LocalRequest and clears the global.
// The hook looks at both in the middle of the run, when a procedure called from it would see them.
TEST_F(ReportRunTest, TheRequestIsTakenOnEntryAndLaterProceduresStartClean) {
  add(1);
  int32_t seenRequest = -1, seenLocal = -1;
  config.computeRow = [&](ReportRun& run) {
    seenRequest = ProcRequest;
    seenLocal = run.LocalRequest;
  };
  start(RequestChange);
  runOut();
  EXPECT_EQ(seenRequest, RequestNone);
  EXPECT_EQ(seenLocal, RequestChange);
  ui().chooseMenu("?PREVIEWCANCEL");
}

// Runs without the fixture, so no station is set up: each fault must be thrown before files or
// windows are needed.
TEST(ReportConfiguration, FaultsAreFoundBeforeTheRunTouchesAnything) {
  struct Case {
    const char* what;
    std::function<void(ReportConfig&)> spoil;
  } cases[] = {
      {"no primary file", [](ReportConfig& c) { c.primary = nullptr; }},
      {"an order the file lacks", [](ReportConfig& c) { c.order = "LOC:NOSUCH"; }},
      {"a join through a key the file lacks",
       [](ReportConfig& c) {
         c.joins = {{&data::PHONES, "PHO:NOSUCH", {"LOC:LOCNO"}}};
       }},
      {"a join linked to a field of no earlier file",
       [](ReportConfig& c) {
         // The field exists, but CUSTOMER is neither the primary file nor an earlier join, so
         // there would be no current value to link from.
         c.joins = {{&data::PHONES, "PHO:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}}};
       }},
      {"a layout naming nothing",
       [](ReportConfig& c) { c.layout.details[0].fields.push_back(value("X:Y", "s1", 0, 0)); }},
  };
  for (const Case& c : cases) {
    ReportConfig config;
    config.procedure = "BROKEN";
    config.layout.name = "BROKEN$REPORT";
    config.layout.details = {band("detail", 100, {value("LOC:LOCNO", "s12", 0, 0)})};
    config.primary = &QVLOCS;
    c.spoil(config);
    // A value other than RequestNone is needed here, or a request wrongly taken by the failed call
    // would go unnoticed.
    ProcRequest = RequestChange;
    EXPECT_THROW(RunReport(config), std::invalid_argument) << c.what;
    EXPECT_EQ(ProcRequest, RequestChange) << c.what << ": the request is left for a sound run";
  }
  // The request is a global that outlives this test, so it is put back for those that follow.
  ProcRequest = RequestNone;
}

}  // namespace
}  // namespace qv::engines
