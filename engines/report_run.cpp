#include "engines/report_run.h"

#include <algorithm>
#include <cctype>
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

constexpr const char* kUserString = "?PROGRESS:USERSTRING";
constexpr const char* kThermometer = "?PROGRESS:THERMOMETER";
constexpr const char* kPctText = "?PROGRESS:PCTTEXT";
constexpr const char* kCancel = "?PROGRESS:CANCEL";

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

// The field a join links through, among the files read before the joined one.
Cell linkCell(const ReportConfig& config, size_t join, const std::string& name) {
  std::vector<files::DataFile*> earlier{config.primary};
  for (size_t j = 0; j < join; ++j) earlier.push_back(config.joins[j].file);
  for (files::DataFile* f : earlier) {
    size_t colon = name.find(':');
    if (colon == std::string::npos || f->prefix().size() != colon) continue;
    if (!text::sameName(f->prefix(), std::string_view(name).substr(0, colon))) continue;
    if (const files::Field* field = f->field(name)) return field->cell;
  }
  throw std::invalid_argument(config.procedure + ": the join of " +
                              config.joins[join].file->label() + " links through " + name +
                              ", which is no field of a file read before it");
}

void validate(const ReportConfig& config) {
  if (!config.loop.tick && !config.primary) {
    throw std::invalid_argument(config.procedure + " reads no file");
  }
  if (config.primary && !config.order.empty()) (void)config.primary->key(config.order);
  for (size_t j = 0; j < config.joins.size(); ++j) {
    const ReportJoin& join = config.joins[j];
    if (!join.file) throw std::invalid_argument(config.procedure + " joins no file");
    (void)join.file->key(join.key);
    for (const std::string& link : join.links) (void)linkCell(config, j, link);
  }
  Text<20> dat;
  ReportNames names;
  addNames(config, dat, names);
  NoSink none;
  ReportPrinter check(config.layout, names, none);
}

std::string percentText(int percent) {
  static const Picture n3 = *Picture::parse("N3");
  Long p = percent;
  return n3.format(cellOf(p)) + "% Completed";
}

}  // namespace

rt::WindowDesc progressWindow(const std::string& procedure) {
  rt::WindowDesc d;
  d.name = procedure + "$PROGRESSWINDOW";
  d.title = "Progress...";
  d.at = {0, 0, 142, 59};
  d.centred = true;
  d.timer = 1;  // every hundredth of a second: as fast as the window system allows
  d.controls.push_back(rt::control(rt::ControlKind::Prompt, kUserString, {0, 3, 141, 10}));
  d.controls.back().align = 'C';
  rt::ControlDesc bar = rt::control(rt::ControlKind::Progress, kThermometer, {15, 15, 111, 12});
  bar.low = 0;
  bar.high = 100;
  d.controls.push_back(bar);
  d.controls.push_back(
      rt::control(rt::ControlKind::Prompt, kPctText, {0, 30, 141, 10}, "0% Completed"));
  d.controls.back().align = 'C';
  d.controls.push_back(rt::control(rt::ControlKind::Button, kCancel, {45, 42, 50, 15}, "Cancel"));
  return d;
}

ReportRun::ReportRun(const ReportConfig& config, int32_t& localRequest, int32_t& localResponse)
    : LocalRequest(localRequest), LocalResponse(localResponse), config_(config) {}

ReportRun::~ReportRun() {
  // Whatever way the run ends (a halt unwinds through here too), its pages go with it.
  printer_.reset();
  print::discardPages(PageImages);
  if (jobPages_) print::discardPages(*jobPages_);
  if (view_) view_->close();
}

void ReportRun::start() {
  // The report's own variables start clear.
  for (const ReportValue& v : config_.variables) v.cell.clear();
  addNames(config_, DAT, names_);
  // The globals the filter names.
  for (const ReportValue& g : config_.globals) rt::bindings().bind(g.name, g.cell);
  // The run date.
  if (config_.runDate) DAT = std::to_string(Date::today().number());
  // Progress.
  switch (config_.progress) {
    case ProgressKind::RecordCount:
      ProgressTotal = config_.primary ? std::max<int64_t>(0, config_.primary->records()) : 0;
      break;
    case ProgressKind::ByteSize:
      ProgressTotal = config_.primary ? std::max<int64_t>(0, config_.primary->bytes()) : 0;
      break;
    case ProgressKind::Fixed:
      ProgressTotal = std::max(0, config_.estimate);
      break;
  }
  BatchSize = std::max(1, config_.batch);
  ProgressCount = 0;
  PercentDone = 0;
  ThermometerValue = 0;
  // The progress window.
  window_ = std::make_unique<rt::Window>(progressWindow(config_.procedure));
  feqPct_ = window_->feq(kPctText);
  feqThermometer_ = window_->feq(kThermometer);
  window_->setProgress(feqThermometer_, 0);
  window_->setText(feqPct_, "0% Completed");
  window_->setTitle(config_.title);
  window_->setText(window_->feq(kUserString), config_.userText);
  // Read-ahead for the pass.
  for (files::DataFile* f : config_.quickScan) f->send("QUICKSCAN=on");
}

bool ReportRun::opened() {
  bool go = config_.loop.start ? config_.loop.start(*this) : startView();
  if (!go) {
    LocalResponse = ResponseCancelled;
    window_->close();
  }
  return go;
}

bool ReportRun::startView() {
  view_ = std::make_unique<files::View>(*config_.primary);
  if (config_.order.empty()) {
    view_->setFileOrder();
  } else {
    view_->setOrder(config_.primary->key(config_.order));
  }
  for (size_t j = 0; j < config_.joins.size(); ++j) {
    const ReportJoin& join = config_.joins[j];
    std::vector<Cell> links;
    for (const std::string& l : join.links) links.push_back(linkCell(config_, j, l));
    view_->join(*join.file, join.file->key(join.key), std::move(links));
  }
  if (!config_.filter.empty()) {
    std::string why;
    if (!view_->setFilter(config_.filter, rt::bindings(), &why)) {
      rt::Runtime::current().message(
          "The report's selection \"" + config_.filter + "\" cannot be used: " + why + ".",
          "Report Error", rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
      return false;
    }
  }
  if (view_->open() != files::kOk) {
    ShowStdMessage(35, config_.fileText);
    return false;
  }
  view_->set();
  if (!readNext()) return false;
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

bool ReportRun::readNext() {
  int rc = view_->next();
  if (rc != files::kOk) {
    if (rc != files::kNoRecord) ShowStdMessage(35, config_.fileText);
    LocalResponse = ResponseCancelled;
    RecordStatus = 1;
    return false;
  }
  LocalResponse = ResponseCompleted;
  RecordStatus = 0;
  if (config_.progress == ProgressKind::Fixed) {
    addProgress(1);
    return true;
  }
  // A record count or a byte size measures the primary file: the rows that a join makes of one
  // primary record count once, so that the bar reaches its end with the file, not before.
  if (!config_.joins.empty()) {
    int64_t id = config_.primary->currentPosition().id;
    if (id == lastPrimary_) return true;
    lastPrimary_ = id;
  }
  addProgress(config_.progress == ProgressKind::ByteSize ? config_.primary->lastRecordBytes() : 1);
  return true;
}

void ReportRun::addProgress(int64_t amount) {
  ProgressCount += amount;
  if (PercentDone >= 100) return;
  int64_t pct = ProgressTotal > 0 ? ProgressCount * 100 / ProgressTotal : 100;
  showPercent(static_cast<int>(std::clamp<int64_t>(pct, 0, 100)));
}

void ReportRun::showPercent(int percent) {
  PercentDone = static_cast<uint8_t>(std::clamp(percent, 0, 100));
  if (PercentDone == ThermometerValue) return;
  ThermometerValue = PercentDone;
  window_->setProgress(feqThermometer_, ThermometerValue);
  window_->setText(feqPct_, percentText(ThermometerValue));
}

void ReportRun::tick() {
  if (finished_) return;
  bool complete = config_.loop.tick ? config_.loop.tick(*this) : viewTick();
  if (printer_ && printer_->failed()) {
    reportFailure();
    LocalResponse = ResponseCancelled;
    window_->close();
    return;
  }
  if (complete) {
    LocalResponse = ResponseCompleted;
    finished_ = true;
    window_->close();
  }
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

void ReportRun::cancel() {
  LocalResponse = ResponseCancelled;
  window_->close();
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
  for (files::DataFile* f : config_.quickScan) f->send("QUICKSCAN=off");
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
      printedOutcome(print::printPages(*jobPages_, config_.procedure));
    }
  }
  printer_.reset();
  sink_.reset();
  if (jobPages_) print::discardPages(*jobPages_);
  print::discardPages(PageImages);
  if (view_) view_->close();
  window_.reset();
}

void RunReport(const ReportConfig& config) {
  validate(config);
  ProcedureFrame self;
  ReportRun run(config, self.LocalRequest, self.LocalResponse);
  for (files::DataFile* f : config.files) {
    // A file that cannot be used ends the program inside the open routine.
    if (data::useFile(*f) == files::kOk) self.atExit([f] { data::releaseFile(*f); });
  }
  run.start();
  rt::Window& w = *run.window_;
  int cancel = w.feq(kCancel);
  while (w.accept()) {
    switch (w.event()) {
      case rt::EVENT_OPENWINDOW:
        run.opened();
        break;
      case rt::EVENT_TIMER:
        run.tick();
        break;
      case rt::EVENT_ACCEPTED:
        if (w.field() == cancel) run.cancel();
        break;
      case rt::EVENT_CLOSEWINDOW:
      case rt::EVENT_CLOSEDOWN:
        // Closed before the end by any other means: the run counts as cancelled.
        if (!run.finished_) run.LocalResponse = ResponseCancelled;
        break;
      default:
        break;
    }
  }
  run.end();
}

}  // namespace qv::engines
