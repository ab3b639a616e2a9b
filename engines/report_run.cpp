#include "engines/report_run.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "data/file_use.h"
#include "data/std_message.h"
#include "engines/report_preview.h"
#include "platform/runtime/binding.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"
#include "platform/values/date_time.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::engines {

namespace {

// Takes nothing: what a layout is checked against before a run.
class NoSink : public PageSink {
 public:
  bool take(const print::Page&, std::string* why) override {
    if (why) *why = "no report is open";
    return false;
  }
};

void addNames(const ReportConfig& config, Text<20>& dat, ReportNames& names) {
  // The report's own names come last, so that they win over a global of the same name.
  for (const ReportValue& g : config.globals) names.add(g.name, g.cell);
  for (const ReportValue& v : config.variables) names.add(v.name, v.cell);
  names.add("DAT", cellOf(dat));
}

void validate(const ReportConfig& config) {
  if (!config.loop.tick && !config.primary) {
    throw std::invalid_argument(config.procedure + " reads no file");
  }
  validateSource(config);
  Text<20> dat;
  ReportNames names;
  addNames(config, dat, names);
  NoSink none;
  ReportPrinter check(config.layout, names, none);
}

}  // namespace

ReportRun::ReportRun(const ReportConfig& config, int32_t& localRequest, int32_t& localResponse)
    : RunCore(config, "Report", localRequest, localResponse), config_(config) {}

ReportRun::~ReportRun() {
  // Whatever way the run ends (a halt unwinds through here too), its pages go with it.
  printer_.reset();
  print::discardPages(PageImages);
  if (jobPages_) print::discardPages(*jobPages_);
}

void ReportRun::start() {
  // The report's own variables start clear.
  for (const ReportValue& v : config_.variables) v.cell.clear();
  addNames(config_, DAT, names_);
  // The globals the filter names.
  for (const ReportValue& g : config_.globals) rt::bindings().bind(g.name, g.cell);
  // The run date.
  if (config_.runDate) DAT = std::to_string(Date::today().number());
  startRun(config_.title);
}

bool ReportRun::opened() {
  bool go = config_.loop.start ? config_.loop.start(*this) : startView();
  if (!go) {
    // Not an error, so no box to answer: the user still learns why no preview or page came.
    if (foundNothing()) rt::Runtime::current().noteStatus(kNothingToPrint);
    LocalResponse = ResponseCancelled;
    closeWindow();
  }
  return go;
}

bool ReportRun::startView() {
  if (!openView()) return false;
  openReport();
  // A row is waiting to be printed: until the loop reaches the end, the run is not complete,
  // however its window is closed.
  LocalResponse = ResponseCancelled;
  return true;
}

void ReportRun::openReport() {
  if (printer_) return;
  if (config_.output == ReportOutput::Preview) {
    sink_ = std::make_unique<QueueSink>(PageImages);
  } else {
    // The print layer prints whole jobs: the job's pages wait in the spool as they fill, and go
    // to the printer when the report closes.
    jobPages_ = std::make_unique<print::PageImageQueue>();
    sink_ = std::make_unique<QueueSink>(*jobPages_);
  }
  printer_ = std::make_unique<ReportPrinter>(config_.layout, names_, *sink_);
}

void ReportRun::printDetail(std::string_view band) {
  openReport();
  printer_->print(band);
}

void ReportRun::tick() {
  if (finished()) return;
  const auto started = std::chrono::steady_clock::now();
  do {
    bool done = config_.loop.tick ? config_.loop.tick(*this) : viewTick();
    if (printer_ && printer_->failed()) {
      reportFailure();
      LocalResponse = ResponseCancelled;
      closeWindow();
      return;
    }
    if (done) return complete();
  } while (timeForAnotherBatch(started));
}

bool ReportRun::viewTick() {
  for (int i = 0; i < BatchSize; ++i) {
    if (config_.computeRow) config_.computeRow(*this);
    if (config_.printRow) {
      config_.printRow(*this);
    } else {
      printDetail();
    }
    if (printer_ && printer_->failed()) return false;
    readNext();
    if (RecordStatus == 1) {
      LocalResponse = ResponseCompleted;
      return true;
    }
    LocalResponse = ResponseCancelled;
  }
  return false;
}

void ReportRun::reportFailure() {
  if (failureShown_) return;
  failureShown_ = true;
  rt::Runtime::current().message(
      "The report stopped: its pages cannot be kept (" + printer_->error() + ").", "Report Error",
      rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
}

void ReportRun::printedOutcome(const print::PrintOutcome& outcome) {
  if (!outcome.ok) {
    rt::Runtime::current().message(outcome.message(), "Printing Error", rt::Icon::Exclamation,
                                   rt::BUTTON_OK, rt::BUTTON_OK);
  } else if (outcome.pdf) {
    // The file is all the user gets: say where it is.
    rt::Runtime::current().message(outcome.message(), "Report Saved", rt::Icon::Asterisk,
                                   rt::BUTTON_OK, rt::BUTTON_OK);
  }
}

void ReportRun::end() {
  endRun();
  bool completed = LocalResponse == ResponseCompleted;
  if (config_.output == ReportOutput::Preview && completed && printer_) {
    printer_->finish();
    if (printer_->failed()) {
      reportFailure();
    } else if (!PageImages.empty() && previewPages(PageImages) == ResponseCompleted) {
      printedOutcome(print::printPages(PageImages, config_.procedure));
    }
  }
  if (config_.beforeClose) config_.beforeClose(*this);
  if (config_.output == ReportOutput::Direct && printer_) {
    // Closing a direct report ends its print job: a completed run closes its groups first, a
    // cancelled one hands over the pages it printed as they stand.
    if (completed) {
      printer_->finish();
    } else {
      printer_->endPage();
    }
    if (printer_->failed()) {
      reportFailure();
    } else if (jobPages_ && !jobPages_->empty()) {
      print::PrinterSettings job = print::currentPrinter();
      if (JobCopies > 0) job.copies = JobCopies;
      printedOutcome(print::printPages(*jobPages_, config_.procedure, job));
    }
  }
  printer_.reset();
  sink_.reset();
  if (jobPages_) print::discardPages(*jobPages_);
  print::discardPages(PageImages);
  closeView();
  dropWindow();
}

void RunReport(const ReportConfig& config) {
  validate(config);
  ProcedureFrame self;
  ReportRun run(config, self.LocalRequest, self.LocalResponse);
  countFilesIn(config, self);
  run.start();
  run.runEvents();
  run.end();
}

}  // namespace qv::engines
