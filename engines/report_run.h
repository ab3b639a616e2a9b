#pragma once

// The report engine: the one procedure skeleton behind every printed output. A report procedure
// is a ReportConfig handed to RunReport(), which is the whole procedure:
//
//   void CUSTOMERLIST() { engines::RunReport(customerListReport()); }
//
// A run, as every report does it:
//
//   start    the report's own variables cleared, the filter's globals made known by name, the
//            request taken, the run date set, the files counted in (opened by their first user),
//            the progress total and batch size set, the progress window opened ("0% Completed",
//            the report's title and line of text), "QUICKSCAN=on" to the QUICKSCAN files.
//   opened   the view (primary file in its order, joins, filter) is opened and read up to its
//            first row. No row: the window closes, nothing is printed, the answer is
//            ResponseCancelled. Otherwise the report opens; a previewed report's pages go to its
//            page-image queue, a direct report's to its print job.
//   timer    whole batches of rows while the tick budget lasts (engines/run_core.h; at least
//            one batch a tick): for each row, compute the row's variables, print its detail
//            band(s), read the next row; a loop's own tick is called once per batch. The end of the
//            view (or a read error, after message 35 naming the report's file text) completes the
//            run and closes the window.
//   Cancel   (or the window closed any other way before the end): the run is cancelled.
//   end      "QUICKSCAN=off"; a completed previewed report finishes its last page and goes to
//            REPORTPREVIEW, and is printed only when the preview answers ResponseCompleted; the
//            report closes (a direct report's job is printed with every page it produced, also
//            when cancelled); the page images are deleted; the files are counted out;
//            ProcResponse is the run's answer.
//
// Printing goes to the printer chosen in Print Setup, or, with none (or PDF chosen), to a PDF
// file in the print folder; the user is told where the file went, and why printing failed. A
// direct report's pages wait in the run's spool as each one fills and go to the printer as one
// job when the report closes: the print layer takes whole jobs.
//
// Progress, the view and its read errors as engines/run_core.h describes them.
//
// Hooks, for the reports that need more than a view read into one detail band (all optional):
//
//   computeRow(run)  before each row prints: the report's own variables (ITEMTOTAL, EXTENSIONS)
//                    from the record buffers, lookups of related records. The default does
//                    nothing.
//   printRow(run)    prints the row: any number of detail bands, chosen by name
//                    (run.printDetail("total line")), or none. The default prints the first
//                    detail band once.
//   loop             replaces the reading loop (the statements read CUSTOMER and RECEIVE
//                    themselves): loop.start(run) on window opened, returning false when there
//                    is nothing to print; loop.tick(run) once per batch (as many batches a
//                    tick as the tick budget allows, engines/run_core.h), returning true once
//                    the run is complete. Both use the run's services below (openReport,
//                    printDetail, the progress setters; startView and readNext for a loop that
//                    reads the configured view its own way). The default is the view loop
//                    described above.
//   beforeClose(run) at the end, after the preview step and before the report closes, whatever
//                    the outcome (the statements' copies step); run.printer() is null when the
//                    report never opened.
//
// The run's state members carry the names the report algorithms use.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engines/report_layout.h"
#include "engines/run_core.h"
#include "platform/files/data_file.h"
#include "platform/files/view.h"
#include "platform/print/printer.h"
#include "platform/print/spool.h"
#include "platform/runtime/window.h"
#include "platform/runtime/window_desc.h"
#include "platform/values/cell.h"
#include "platform/values/text.h"

namespace qv::engines {

// What the status line says when a report's selection holds no record.
constexpr const char* kNothingToPrint = "Nothing to print: no record matches this report.";

enum class ReportOutput { Preview, Direct };

using ReportJoin = RunJoin;

// A value known by name: a global that the filter names ("Location1") and a layout may show (a
// page header's range), or one of the report's own variables, which layouts name and which are
// cleared when a run starts. A run never clears a global: it holds the prompt's choice.
struct ReportValue {
  std::string name;
  Cell cell;
};

class ReportRun;

struct ReportLoop {
  std::function<bool(ReportRun&)> start;
  std::function<bool(ReportRun&)> tick;
};

// The view, files, progress and texts of RunSource, and what the report makes of its rows.
struct ReportConfig : RunSource {
  ReportLayout layout;  // the procedure's name also names the print job

  std::vector<ReportValue> globals;
  std::vector<ReportValue> variables;
  bool runDate = false;  // sets DAT, the run date, which layouts name "DAT"

  ReportOutput output = ReportOutput::Preview;
  std::string title = "Generating Report";  // or "Printing Report"

  std::function<void(ReportRun&)> computeRow;
  std::function<void(ReportRun&)> printRow;
  ReportLoop loop;
  std::function<void(ReportRun&)> beforeClose;
};

// The whole report procedure. Throws std::invalid_argument, before anything else happens, for a
// configuration that names no primary file (without its own loop), keys, fields or bands that do
// not exist.
void RunReport(const ReportConfig& config);

class ReportRun : public RunCore {
 public:
  ReportRun(const ReportConfig& config, int32_t& localRequest, int32_t& localResponse);
  ~ReportRun() override;

  const ReportConfig& config() const { return config_; }

  // ---- state (and the run core's) ----
  Text<20> DAT;
  print::PageImageQueue PageImages;  // previewed reports: their finished pages
  // Direct reports: the copies the print job asks of the printer; 0 leaves the printer's own
  // setting (a report that puts its copies into the pages asks for 1).
  int32_t JobCopies = 0;

  // ---- services for hooks and loops (and the run core's: view, readNext, progress) ----
  // The open report; null before openReport().
  ReportPrinter* printer() { return printer_.get(); }
  // A direct report's print job: the pages it has finished, printed when the report closes; null
  // before openReport().
  print::PageImageQueue* jobPages() { return jobPages_.get(); }

  // Opens the configured view, reads its first row and, when there is one, opens the report;
  // false (nothing to print) when the view is empty or cannot be read.
  bool startView();
  // Opens the report: its pages go to PageImages (previewed) or the print job (direct).
  void openReport();
  // Prints a detail band of the layout (the first one when no name is given).
  void printDetail(std::string_view band = {});

  // ---- the procedure's event handling ----
  // The start, once the files are counted in: variables, names, run date, progress, window,
  // read-ahead.
  void start();
  // Window opened: the loop's start. False when the window was closed (nothing to print).
  bool opened() override;
  // A timer tick: the loop's tick; closes the window when the run is complete.
  void tick() override;
  void end();  // the end steps up to closing the report and emptying the queue

 private:
  bool viewTick();
  void reportFailure();
  void printedOutcome(const print::PrintOutcome& outcome);

  const ReportConfig& config_;
  std::unique_ptr<PageSink> sink_;
  std::unique_ptr<print::PageImageQueue> jobPages_;  // direct reports: the print job's pages
  std::unique_ptr<ReportPrinter> printer_;
  ReportNames names_;
  bool failureShown_ = false;  // pages that could not be kept are reported once

  friend void RunReport(const ReportConfig& config);
};

}  // namespace qv::engines
