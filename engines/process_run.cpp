/*
 * Runs a batch update over a view in timed ticks, each inside one file transaction. RunProcess()
 * checks the configuration, counts the files in and drives the run. opened() must leave the first
 * row current, because tick() hands the current row to the row hook before it reads the next one.
 * inTick_ tells failTick() and the destructor whether there is a transaction to roll back, and
 * stop_ carries a failed write back from the hook to the tick.
 */
#include "engines/process_run.h"

#include <chrono>
#include <stdexcept>

#include "data/file_use.h"
#include "data/std_message.h"
#include "platform/files/error.h"
#include "platform/files/transaction.h"
#include "platform/runtime/runtime.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::engines {

namespace {

// Both callers build this text as the argument of failTick(), so the status is read straight after
// the call that failed.
std::string lastErrorText() {
  const files::Status& s = files::lastError();
  std::string t(files::errorText(s.code));
  if (!s.driverMessage.empty()) t += ": " + s.driverMessage;
  return t;
}

// Both are used later without a test: tick() calls the row hook and writeBack() goes through
// primary.
void validate(const ProcessConfig& config) {
  if (!config.primary) throw std::invalid_argument(config.procedure + " reads no file");
  if (!config.row) throw std::invalid_argument(config.procedure + " does nothing with its rows");
  validateSource(config);
}

}  // namespace

// config_ is a reference, so the configuration has to outlive the run.
ProcessRun::ProcessRun(const ProcessConfig& config, int32_t& localRequest, int32_t& localResponse)
    : RunCore(config, "Process", localRequest, localResponse), config_(config) {}

ProcessRun::~ProcessRun() {
  // A tick that unwinds (a programming error) leaves the files as they were before it.
  if (inTick_) (void)files::rollbackTransaction();
}

void ProcessRun::start() { startRun("Processing Records"); }

bool ProcessRun::opened() {
  if (openView()) return true;
  LocalResponse = ResponseCancelled;
  closeWindow();
  return false;
}

// stop_ undoes nothing by itself: if the hook then returns done(), the tick commits what was
// written before the failure; if it refuses the row, the tick is rolled back.
bool ProcessRun::writeBack() {
  if (config_.primary->change() == files::kOk) return true;
  ShowStdMessage(31, "Put", "Process:View");
  stop_ = true;
  return false;
}

void ProcessRun::failTick(const std::string& why) {
  // Not set after a failed begin or commit. The rollback comes before the message, so the tick's
  // transaction does not stay open while the user reads.
  if (inTick_) {
    (void)files::rollbackTransaction();
    inTick_ = false;
  }
  if (!why.empty()) {
    rt::Runtime::current().message(
        "The process stopped: " + why + " Nothing of its last batch of records was written.",
        "Process Error", rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
  }
  LocalResponse = ResponseCancelled;
  closeWindow();
}

void ProcessRun::tick() {
  if (finished() || stop_) return;
  AmountThisTick = 0;
  std::vector<files::DataFile*> written = config_.files;
  written.insert(written.end(), config_.alsoWritten.begin(), config_.alsoWritten.end());
  if (files::beginTransaction(written, config_.waitSeconds) != files::kOk) {
    failTick("its files cannot be taken for writing (" + lastErrorText() + ").");
    return;
  }
  inTick_ = true;
  const auto started = std::chrono::steady_clock::now();
  bool atEnd = false;
  do {
    AmountThisTick = 0;
    while (AmountThisTick < BatchSize) {
      // With a batch of 100 rows, the hundredth read ends the batch with a row that is current but
      // not processed; the next batch, or the next tick, starts with it.
      RowOutcome r = config_.row(*this);
      if (!r.ok) return failTick(r.why);
      if (stop_) break;
      if (!readNext()) {
        // A read error says so itself (message 35).
        if (readFailed()) return failTick("");
        atEnd = true;
        break;
      }
      LocalResponse = ResponseCancelled;  // rows are left: the run is not finished
    }
  } while (!atEnd && !stop_ && timeForAnotherBatch(started));
  if (config_.beforeCommit) {
    RowOutcome r = config_.beforeCommit(*this);
    if (!r.ok) return failTick(r.why);
  }
  // Cleared first, so that no rollback follows once the commit has been tried.
  inTick_ = false;
  if (files::commitTransaction() != files::kOk) {
    failTick("its last batch of records could not be written (" + lastErrorText() + ").");
    return;
  }
  if (atEnd || stop_) {
    showProgressText("Process Completed");
    complete();
  }
}

void ProcessRun::end() {
  endRun();
  closeView();
}

void RunProcess(const ProcessConfig& config) {
  // Comes before the frame and the run exist, so a faulty configuration throws with nothing to
  // undo.
  validate(config);
  ProcedureFrame self;
  ProcessRun run(config, self.LocalRequest, self.LocalResponse);
  if (config.beforeStart) {
    RowOutcome r = config.beforeStart(run);
    if (!r.ok) {
      rt::Runtime::current().message("The process cannot start: " + r.why, "Process Error",
                                     rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
      return;
    }
  }
  // Counted out before the end work, which may need the files closed (a purge opens them
  // exclusively); on an unwind, when the frame ends.
  std::vector<files::DataFile*> used;
  bool released = false;
  auto release = [&] {
    if (released) return;
    released = true;
    for (auto it = used.rbegin(); it != used.rend(); ++it) data::releaseFile(**it);
  };
  self.atExit(release);
  for (files::DataFile* f : config.files) {
    // A file that cannot be used ends the program inside the open routine.
    if (data::useFile(*f) == files::kOk) used.push_back(f);
  }
  run.start();
  run.runEvents();
  run.end();
  release();
  if (config.endWork) config.endWork(run);
  run.dropWindow();
}

}  // namespace qv::engines
