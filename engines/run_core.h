#pragma once

// The run core: what every run over a view shares, the report engine (engines/report_run.h) and
// the batch process engine (engines/process_run.h) alike. It owns the view (primary file in its
// order, joins, filter), the progress window and its arithmetic, the QUICKSCAN list and the
// event loop; the engine built on it says what a run does when its window opens, on a timer
// tick, on Cancel and at the end.
//
// Progress: the percentage is progress count / progress total, truncated to a whole number and
// never past 100; the thermometer and the "N3" "% Completed" text are refreshed only when that
// whole number changes, and no longer once it has reached 100. The progress total is the primary
// file's record count or its size in bytes (each row of a new primary record adds 1, or the size
// of that record: the rows a join makes of one record count once), or a fixed estimate (every
// row adds 1). A total that is zero (an empty file that grew, an estimate of 0) shows 100 as soon
// as a row has been read. What a read adds is also added to AmountThisTick, which the engine
// clears at the start of a tick when its batch is measured in what was read.
//
// Read errors: a failed read other than the end of the view shows message 35 naming the run's
// file text; after any failed read the local response is ResponseCancelled and RecordStatus 1.
//
// Pacing: a batch bounds the work between two chances to cancel, not the work of a tick. A timer
// tick does whole batches, one after the other, until the tick budget has passed (at least one
// batch, however long it takes), then gives the window system its turn: repainting and Cancel
// wait at most one budget and one batch, and a run goes as fast as its reads and writes allow
// instead of one batch per timer interval. What a run writes and shows is the same whatever the
// budget: only how many batches share a tick changes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/data_file.h"
#include "platform/files/view.h"
#include "platform/runtime/window.h"
#include "platform/runtime/window_desc.h"

namespace qv {
class ProcedureFrame;
}

namespace qv::engines {

enum class ProgressKind { RecordCount, ByteSize, Fixed };

// A file joined to the rows of the view: read through `key`, whose leading components equal the
// `links` (fields of the primary file or of a file joined before it, by full name). A row whose
// joined record does not exist comes with that file's record buffer cleared.
struct RunJoin {
  files::DataFile* file = nullptr;
  std::string key;
  std::vector<std::string> links;
};

// What every run configures, whatever it does with its rows.
struct RunSource {
  std::string procedure;  // names the progress window ("<procedure>$PROGRESSWINDOW")

  // The view.
  files::DataFile* primary = nullptr;
  std::string order;  // a key of the primary file; "" reads it in file order
  std::vector<RunJoin> joins;
  std::string filter;  // "" for none; the names it uses are bound before the view opens

  // Files counted in, in this order; the files that receive "QUICKSCAN=on" and "=off".
  std::vector<files::DataFile*> files;
  std::vector<files::DataFile*> quickScan;

  ProgressKind progress = ProgressKind::RecordCount;
  int estimate = 0;  // ProgressKind::Fixed
  int batch = 25;
  std::string userText;  // the progress window's line of text
  std::string fileText;  // what message 35 calls the file ("Customer")
};

// How long a tick goes on starting batches: short enough that the window system stays responsive.
inline constexpr std::chrono::milliseconds kTickBudget{30};

// The budget of every run started from now on; zero makes each tick one batch (the pacing tests
// that step a run batch by batch need). Returns the budget it replaces.
std::chrono::nanoseconds setTickBudget(std::chrono::nanoseconds budget);
std::chrono::nanoseconds tickBudget();

// The progress window every report and batch run shows, named "<procedure>$PROGRESSWINDOW".
rt::WindowDesc progressWindow(const std::string& procedure);

// Throws std::invalid_argument for a source whose keys or join links do not exist (a source
// without a primary file is checked only for its joins).
void validateSource(const RunSource& source);

// Counts the procedure in to each file of the source, in order, and out again when the frame
// ends. A file that cannot be used ends the program inside the open routine.
void countFilesIn(const RunSource& source, ProcedureFrame& self);

class RunCore {
 public:
  // `kind` names the run in its messages: "Report" ("The report's selection ...",
  // "Report Error").
  RunCore(const RunSource& source, std::string kind, int32_t& localRequest, int32_t& localResponse);
  virtual ~RunCore();
  RunCore(const RunCore&) = delete;
  RunCore& operator=(const RunCore&) = delete;

  // ---- state ----
  int32_t& LocalRequest;
  int32_t& LocalResponse;
  // 64 bits: a file's size in bytes passes 32 bits long before its record count does.
  int64_t ProgressTotal = 0;
  int32_t BatchSize = 0;
  int64_t ProgressCount = 0;
  int64_t AmountThisTick = 0;
  uint8_t PercentDone = 0;
  uint8_t ThermometerValue = 0;
  uint8_t RecordStatus = 0;  // 0 in range, 1 out of range

  // ---- services ----
  files::View* view() { return view_.get(); }
  rt::Window& window() { return *window_; }
  // Opens the configured view and reads its first row; false when there is none, the view
  // cannot be opened (message 35) or its filter cannot be used (said in a message).
  bool openView();
  // Reads the next row of the view: RecordStatus 0 and true when a row was read; at the end,
  // or after a read error (reported with message 35), 1 and false.
  bool readNext();
  // The last read failed for another reason than the end of the view.
  bool readFailed() const { return readFailed_; }
  // The view opened and held no record to read (an empty file, a selection that matches none).
  bool foundNothing() const { return foundNothing_; }
  // Adds to the progress count and refreshes the percentage when its whole number changed.
  void addProgress(int64_t amount);
  // Sets the percentage directly (a loop that measures its own progress), 0..100.
  void showPercent(int percent);
  // Replaces the percentage text ("Process Completed").
  void showProgressText(const std::string& text);
  // Whether a tick that started at `started` may begin another batch: the run goes on, its
  // window is open and the budget has not passed.
  bool timeForAnotherBatch(std::chrono::steady_clock::time_point started) const;
  // The run reached its end: completed, and the window closes.
  void complete();
  bool finished() const { return finished_; }

 protected:
  // Progress total, batch size, the window with its title and text, "QUICKSCAN=on".
  void startRun(const std::string& title);
  // "QUICKSCAN=off", the view closed.
  void endRun();
  // The event loop, until the window closes.
  void runEvents();
  void closeWindow();
  void closeView() {
    if (view_) view_->close();
  }
  void dropWindow() { window_.reset(); }

  virtual bool opened() = 0;
  virtual void tick() = 0;
  virtual void cancel();

  const RunSource& source_;

 private:
  std::string kind_;
  std::unique_ptr<files::View> view_;
  std::unique_ptr<rt::Window> window_;
  int feqPct_ = 0, feqThermometer_ = 0;
  bool finished_ = false;  // the run reached its end: complete
  bool readFailed_ = false;
  bool foundNothing_ = false;
  int64_t lastPrimary_ = 0;  // the primary record of the row last read (views with joins)
  std::chrono::nanoseconds budget_{};
};

}  // namespace qv::engines
