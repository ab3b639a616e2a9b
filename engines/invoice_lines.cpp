#include "engines/invoice_lines.h"

#include <deque>
#include <stdexcept>
#include <utility>

#include "data/keep_record.h"
#include "data/std_message.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"
#include "shell/globals.h"

namespace qv::engines {

InvoiceLines::InvoiceLines(InvoiceLinesConfig config) : config_(std::move(config)) {}

void InvoiceLines::configure(UpdateFormConfig& c) {
  if (!c.list || !c.list->range) {
    throw std::invalid_argument("an invoice form needs its lines in a ranged list");
  }
  if (c.start || c.refreshed || c.ending || c.beforeOk) {
    throw std::invalid_argument(
        "an invoice form's lines take its start, refreshed, ending and "
        "beforeOk hooks");
  }
  BrowseConfig& list = *c.list;
  list.range->parent = cellOf(Filed);
  list.computed.push_back({kLineTotal, cellOf(LineTotal)});
  list.fillRow = [this] { LineTotal = config_.lineTotal().value_or(Decimal<9, 2>{}); };

  c.start = [this](UpdateForm& f) {
    cellOf(Filed).copyFrom(config_.number);
    position_ = f.EntryRequest == RequestInsert ? f.reservedPosition() : f.file().position();
  };
  // Every rebuild of the list totals the invoice: the first fill, and each forced refresh (the
  // window regained, a lookup accepted).
  c.refreshed = [this](UpdateForm& f) {
    if (!totalled_ || f.ForceRefresh) total(f);
  };
  c.ending = [this](UpdateForm& f) { keepHeaderWithLines(f); };
  c.beforeOk = [this](UpdateForm&) { cellOf(EntryDate).copyFrom(config_.date); };
  c.handlers.push_back({config_.dateControl, rt::EVENT_SELECTED, [this](UpdateForm& f) {
                          if (config_.date.number().isZero()) {
                            config_.date.copyFrom(cellOf(EntryDate));
                            f.window().display();
                          }
                        }});
  // After every line action the invoice is totalled again; a completed one has changed the lines
  // on file, whatever becomes of the header.
  for (const std::string* action : {&list.insertButton, &list.changeButton, &list.deleteButton}) {
    if (action->empty()) continue;
    c.handlers.push_back({*action, rt::EVENT_ACCEPTED, [this](UpdateForm& f) {
                            if (f.LocalResponse == ResponseCompleted) linesChanged_ = true;
                            total(f);
                            f.window().display();
                          }});
  }
}

bool InvoiceLines::total(UpdateForm& f) {
  BrowseList& list = *f.list();
  // One failure, one message.
  if (list.readHasFailed()) readFailed_ = true;
  if (readFailed_) return false;
  std::deque<data::KeepRecord> keep;
  for (files::DataFile* file : config_.kept) keep.emplace_back(*file);
  files::DataFile& lines = *list.config().file;
  if (config_.quickScan) lines.send("QUICKSCAN=on");
  rt::Runtime& runtime = rt::Runtime::current();
  runtime.setWaitCursor(true);
  Number sum;
  bool fits = true;
  list.ResetView();
  int rc;
  while ((rc = list.ReadRecord(true)) == files::kOk) {
    const std::optional<Decimal<9, 2>> line = config_.lineTotal();
    if (!line) fits = false;
    sum = sum + line.value_or(Decimal<9, 2>{}).toNumber();
  }
  runtime.setWaitCursor(false);
  if (config_.quickScan) {
    // Sending an option is a file operation too: the failed read's error stays for the message.
    const files::Status failed = files::lastError();
    lines.send("QUICKSCAN=off");
    files::setLastError(failed);
  }
  totalled_ = true;
  if (rc != files::kNoRecord) {
    readFailed_ = true;
    ShowStdMessage(35, config_.linesDescription);
    f.window().post(rt::EVENT_CLOSEWINDOW);
    return false;
  }
  if (!fits || !config_.storeTotal(sum)) {
    // Never a total that is not the lines' sum: the user is told, and the header keeps the total
    // it had, until a line is made smaller.
    runtime.message(config_.tooLarge, config_.tooLargeCaption, rt::Icon::Exclamation, rt::BUTTON_OK,
                    rt::BUTTON_OK);
  }
  return true;
}

void InvoiceLines::keepHeaderWithLines(UpdateForm& f) {
  if (f.written() || !linesChanged_) return;
  const std::string& at = f.EntryRequest == RequestInsert ? f.reservedPosition() : position_;
  if (at.empty()) return;  // a new invoice's header went, with its lines
  files::DataFile& header = f.file();
  data::KeepRecord keep(header);
  if (header.reget(at) != files::kOk) return;  // deleted meanwhile: nothing disagrees
  const files::SaveArea stored = header.save();
  if (!total(f) || header.sameAs(stored)) return;
  if (header.change() != files::kOk) ShowStdMessage(15, config_.headerDescription);
}

}  // namespace qv::engines
