#pragma once

// The batch process engine: the one procedure skeleton behind every batch update (posting,
// period processing, resets). A process procedure is a ProcessConfig handed to RunProcess():
//
//   void PROCESSSALES2() { engines::RunProcess(inventoryPosting()); }
//
// A run, as every process does it:
//
//   start    beforeStart (the process's globals), the files counted in, the progress total and
//            batch size set, the progress window opened ("Processing Records", "0% Completed"
//            and the process's line of text), "QUICKSCAN=on" to the QUICKSCAN files.
//   opened   the view is opened and read up to its first row. No row: the window closes and the
//            run ends at once as cancelled, without "Process Completed".
//   timer    one transaction over the run's files, in which whole batches are processed while
//            the tick budget lasts (engines/run_core.h; at least one batch): in a batch, rows are
//            processed (row hook) and the next read while the amount read in the batch (rows for
//            a record count, bytes for a byte size) is below the batch size, so a batch processes
//            at least one row. The end of the view commits the tick, shows "Process Completed"
//            and completes the run.
//   Cancel   (between ticks) ends the run as cancelled; the ticks committed stay posted.
//   end      "QUICKSCAN=off", the files counted out, endWork, ProcResponse the run's answer.
//
// The writes of one tick (all its batches) are committed together, with beforeCommit's record
// once per tick; a tick that fails is rolled back whole, so a run stopped at any moment (Cancel,
// a failure, the program killed) has posted whole ticks only.
// A tick fails when its transaction cannot begin or commit, when the next row cannot be read
// (message 35 with the file text) or when the row hook refuses the row; every file is then as it
// was before the tick, the user is told why, and the run ends as cancelled. A read error thus
// ends a run as cancelled, never as completed: what follows a run counts on a completed one
// having seen every row.
//
// Values: the row hook never lets a value that does not fit its field end the program. It
// stores through trySet (or the checked helpers of its procedure) and, when a value does not
// fit, refuses the row with a text naming the record and the field; the tick is then undone.
//
// Writing a row back through the view (the resets): writeBack() puts the current primary record;
// when that fails, message 31 ("Put", "Process:View") is shown and the run ends as completed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engines/run_core.h"

namespace qv::engines {

class ProcessRun;

// What the row hook makes of a row: done, or refused with the reason shown to the user.
struct RowOutcome {
  bool ok = true;
  std::string why;  // "The receivable of customer C1 (CUS:CURRREC) would pass 9999999.99."
  static RowOutcome done() { return {}; }
  static RowOutcome refused(std::string why) { return {false, std::move(why)}; }
};

struct ProcessConfig : RunSource {
  // Before the files are counted in: the process's globals set. Refused: the user is told why
  // and the run ends as cancelled without opening its window.
  std::function<RowOutcome(ProcessRun&)> beforeStart;
  // The work on the current row; writes go to the run's files inside the tick's transaction.
  std::function<RowOutcome(ProcessRun&)> row;
  // After the last row read (completed) or not: at the end, after the files are counted out.
  std::function<void(ProcessRun&)> endWork;
  // Written in every tick's transaction along with the rows: the run's own record of how far it
  // got (exactly-once posting). Called once per tick, before commit; false fails the tick.
  std::function<RowOutcome(ProcessRun&)> beforeCommit;
  // Files the procedure opens itself (none of the counted data files) that each tick's
  // transaction also spans.
  std::vector<files::DataFile*> alsoWritten;
  // How long a tick waits for other stations' transactions before it fails.
  int waitSeconds = 5;
};

// The whole process procedure. Throws std::invalid_argument, before anything else happens, for
// a configuration without a primary file or a row hook, or with keys or links that do not exist.
void RunProcess(const ProcessConfig& config);

class ProcessRun : public RunCore {
 public:
  ProcessRun(const ProcessConfig& config, int32_t& localRequest, int32_t& localResponse);
  ~ProcessRun() override;

  const ProcessConfig& config() const { return config_; }

  // Writes the current primary record back (message 31 on failure, which ends the run as
  // completed). False when it failed.
  bool writeBack();

  void start();
  bool opened() override;
  void tick() override;
  void end();

 private:
  void failTick(const std::string& why);

  const ProcessConfig& config_;
  bool inTick_ = false;
  bool stop_ = false;  // a failed write back ended the run

  friend void RunProcess(const ProcessConfig& config);
};

}  // namespace qv::engines
