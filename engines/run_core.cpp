/*
 * Takes a run from its configuration to its close: startRun sets the progress total and builds the
 * window, openView assembles the view and reads the first row, and runEvents passes window events
 * to the engine's opened, tick and cancel. Rows come through readNext, which sets the response and
 * RecordStatus and feeds addProgress; a changed percentage reaches the window through showPercent.
 * startRun must therefore precede openView, whose first row may already move the bar. The source
 * is held by reference and has to outlive the run.
 */
#include "engines/run_core.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "data/file_use.h"
#include "data/std_message.h"
#include "platform/runtime/binding.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::engines {

namespace {

constexpr const char* kUserString = "?PROGRESS:USERSTRING";
constexpr const char* kThermometer = "?PROGRESS:THERMOMETER";
constexpr const char* kPctText = "?PROGRESS:PCTTEXT";
constexpr const char* kCancel = "?PROGRESS:CANCEL";

// The field a join links through, among the files read before the joined one.
Cell linkCell(const RunSource& source, size_t join, const std::string& name) {
  // Only joins below `join` are candidates, so a link never depends on a buffer filled later than
  // its own file's lookup.
  std::vector<files::DataFile*> earlier{source.primary};
  for (size_t j = 0; j < join; ++j) earlier.push_back(source.joins[j].file);
  for (files::DataFile* f : earlier) {
    if (!f) continue;
    size_t colon = name.find(':');
    // The prefix has to match in full: for "ABC:Field" the colon is at 3, so only a file with a
    // three-character prefix reaches the comparison. A name without a colon matches no file and
    // ends in the throw.
    if (colon == std::string::npos || f->prefix().size() != colon) continue;
    if (!text::sameName(f->prefix(), std::string_view(name).substr(0, colon))) continue;
    if (const files::Field* field = f->field(name)) return field->cell;
  }
  throw std::invalid_argument(source.procedure + ": the join of " +
                              source.joins[join].file->label() + " links through " + name +
                              ", which is no field of a file read before it");
}

std::chrono::nanoseconds& budgetSetting() {
  static std::chrono::nanoseconds budget = kTickBudget;
  return budget;
}

std::string percentText(int percent) {
  static const Picture n3 = *Picture::parse("N3");
  Long p = percent;
  return n3.format(cellOf(p)) + "% Completed";
}

}  // namespace

std::chrono::nanoseconds setTickBudget(std::chrono::nanoseconds budget) {
  // A negative budget is stored as zero.
  return std::exchange(budgetSetting(), std::max(budget, std::chrono::nanoseconds::zero()));
}

std::chrono::nanoseconds tickBudget() { return budgetSetting(); }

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

// The lookups are made only for the exceptions they raise. openView repeats them, so a wrong name
// surfaces here before a window or view exists.
void validateSource(const RunSource& source) {
  if (source.primary && !source.order.empty()) (void)source.primary->key(source.order);
  for (size_t j = 0; j < source.joins.size(); ++j) {
    const RunJoin& join = source.joins[j];
    // Tested first because the next line, and linkCell's error text, dereference the joined file.
    if (!join.file) throw std::invalid_argument(source.procedure + " joins no file");
    (void)join.file->key(join.key);
    for (const std::string& link : join.links) (void)linkCell(source, j, link);
  }
}

void countFilesIn(const RunSource& source, ProcedureFrame& self) {
  for (files::DataFile* f : source.files) {
    // The release is registered only after a successful count-in, which keeps the two paired. The
    // pointer is captured by value because the lambda outlives the loop.
    if (data::useFile(*f) == files::kOk) self.atExit([f] { data::releaseFile(*f); });
  }
}

RunCore::RunCore(const RunSource& source, std::string kind, int32_t& localRequest,
                 int32_t& localResponse)
    : LocalRequest(localRequest),
      LocalResponse(localResponse),
      source_(source),
      kind_(std::move(kind)) {}

// view_ is null when the run never got as far as openView.
RunCore::~RunCore() {
  if (view_) view_->close();
}

void RunCore::startRun(const std::string& title) {
  switch (source_.progress) {
    case ProgressKind::RecordCount:
      ProgressTotal = source_.primary ? std::max<int64_t>(0, source_.primary->records()) : 0;
      break;
    case ProgressKind::ByteSize:
      ProgressTotal = source_.primary ? std::max<int64_t>(0, source_.primary->bytes()) : 0;
      break;
    case ProgressKind::Fixed:
      ProgressTotal = std::max(0, source_.estimate);
      break;
  }
  BatchSize = std::max(1, source_.batch);
  // Copied once, so a later setTickBudget leaves this run's pacing alone.
  budget_ = tickBudget();
  ProgressCount = 0;
  AmountThisTick = 0;
  PercentDone = 0;
  ThermometerValue = 0;
  window_ = std::make_unique<rt::Window>(progressWindow(source_.procedure));
  feqPct_ = window_->feq(kPctText);
  feqThermometer_ = window_->feq(kThermometer);
  // Written directly, since showPercent skips a value equal to ThermometerValue, which is already
  // 0.
  window_->setProgress(feqThermometer_, 0);
  window_->setText(feqPct_, "0% Completed");
  window_->setTitle(title);
  window_->setText(window_->feq(kUserString), source_.userText);
  // Read-ahead for the pass.
  for (files::DataFile* f : source_.quickScan) f->send("QUICKSCAN=on");
}

// Needs a source with a primary file.
bool RunCore::openView() {
  view_ = std::make_unique<files::View>(*source_.primary);
  if (source_.order.empty()) {
    view_->setFileOrder();
  } else {
    view_->setOrder(source_.primary->key(source_.order));
  }
  for (size_t j = 0; j < source_.joins.size(); ++j) {
    const RunJoin& join = source_.joins[j];
    std::vector<Cell> links;
    for (const std::string& l : join.links) links.push_back(linkCell(source_, j, l));
    view_->join(*join.file, join.file->key(join.key), std::move(links));
  }
  if (!source_.filter.empty()) {
    std::string why;
    if (!view_->setFilter(source_.filter, rt::bindings(), &why)) {
      std::string lower = kind_;
      // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
      // char may hold.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      rt::Runtime::current().message(
          "The " + lower + "'s selection \"" + source_.filter + "\" cannot be used: " + why + ".",
          kind_ + " Error", rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
      // Neither readFailed_ nor foundNothing_ is set here, so a refused filter is not taken for an
      // empty view.
      return false;
    }
  }
  if (view_->open() != files::kOk) {
    // Set by hand because readNext, which otherwise maintains the flag, is not reached.
    readFailed_ = true;
    ShowStdMessage(35, source_.fileText);
    return false;
  }
  view_->set();
  const bool read = readNext();
  foundNothing_ = !read && !readFailed_;
  return read;
}

bool RunCore::readNext() {
  int rc = view_->next();
  readFailed_ = rc != files::kOk && rc != files::kNoRecord;
  if (rc != files::kOk) {
    if (readFailed_) ShowStdMessage(35, source_.fileText);
    // The ordinary end of the view leaves the response cancelled too; complete() is what turns it
    // into completed.
    LocalResponse = ResponseCancelled;
    RecordStatus = 1;
    return false;
  }
  LocalResponse = ResponseCompleted;
  RecordStatus = 0;
  if (source_.progress == ProgressKind::Fixed) {
    addProgress(1);
    return true;
  }
  // A record count or a byte size measures the primary file: the rows that a join makes of one
  // primary record count once, so that the bar reaches its end with the file, not before.
  if (!source_.joins.empty()) {
    int64_t id = source_.primary->currentPosition().id;
    // Primary ids 7, 7, 8 add progress for the first and third rows only; the second is still a
    // row read, hence true.
    if (id == lastPrimary_) return true;
    lastPrimary_ = id;
  }
  addProgress(source_.progress == ProgressKind::ByteSize ? source_.primary->lastRecordBytes() : 1);
  return true;
}

void RunCore::addProgress(int64_t amount) {
  ProgressCount += amount;
  AmountThisTick += amount;
  // Past 100 only the display stops; both counters above go on.
  if (PercentDone >= 100) return;
  // Multiplying first keeps the fraction: 1 of 3 gives 100 / 3 = 33, where dividing first would
  // give 0. 250 of 200 gives 125, clamped to 100 below.
  int64_t pct = ProgressTotal > 0 ? ProgressCount * 100 / ProgressTotal : 100;
  showPercent(static_cast<int>(std::clamp<int64_t>(pct, 0, 100)));
}

void RunCore::showPercent(int percent) {
  // Clamped before narrowing, as 300 would wrap to 44 in eight bits.
  PercentDone = static_cast<uint8_t>(std::clamp(percent, 0, 100));
  if (PercentDone == ThermometerValue) return;
  ThermometerValue = PercentDone;
  window_->setProgress(feqThermometer_, ThermometerValue);
  window_->setText(feqPct_, percentText(ThermometerValue));
}

// The text lasts until showPercent next sees a changed percentage and overwrites it.
void RunCore::showProgressText(const std::string& text) { window_->setText(feqPct_, text); }

bool RunCore::timeForAnotherBatch(std::chrono::steady_clock::time_point started) const {
  // A zero budget refuses before the clock is read, so a tick ends after its first batch.
  if (budget_ <= std::chrono::nanoseconds::zero() || finished_ || !window_->isOpen()) return false;
  return std::chrono::steady_clock::now() - started < budget_;
}

void RunCore::complete() {
  LocalResponse = ResponseCompleted;
  // Set before the window closes, because runEvents turns the response into cancelled on a close
  // event while this is false.
  finished_ = true;
  window_->close();
}

// Unlike complete() and cancel(), leaves LocalResponse and finished_ as they are.
void RunCore::closeWindow() { window_->close(); }

void RunCore::cancel() {
  LocalResponse = ResponseCancelled;
  window_->close();
}

void RunCore::endRun() {
  for (files::DataFile* f : source_.quickScan) f->send("QUICKSCAN=off");
}

void RunCore::runEvents() {
  // The reference is used until the loop ends, so opened, tick and cancel may close the window but
  // must not drop it.
  rt::Window& w = *window_;
  int cancelButton = w.feq(kCancel);
  while (w.accept()) {
    switch (w.event()) {
      case rt::EVENT_OPENWINDOW:
        // The result is ignored: the loop goes on until the window closes, whatever opened()
        // returns.
        opened();
        break;
      case rt::EVENT_TIMER:
        tick();
        break;
      case rt::EVENT_ACCEPTED:
        if (w.field() == cancelButton) cancel();
        break;
      case rt::EVENT_CLOSEWINDOW:
      case rt::EVENT_CLOSEDOWN:
        // Closed before the end by any other means: the run counts as cancelled.
        if (!finished_) LocalResponse = ResponseCancelled;
        break;
      default:
        break;
    }
  }
}

}  // namespace qv::engines
