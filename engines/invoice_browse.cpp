/*
 * Runs one window around two lists that are linked through the header file's record buffer:
 * refreshing the upper list fills it, and the lower list takes its range from it. The files are
 * counted in before either list is attached, because attaching needs them open. Window events are
 * handled first; a control's event is then offered to the upper list, the lower list and finally
 * the starter button.
 */
#include "engines/invoice_browse.h"

#include <algorithm>

#include "data/file_use.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::engines {

void RunInvoiceBrowse(const InvoiceBrowseConfig& config) {
  ProcedureFrame self;
  int32_t ForceRefresh = 0;
  int32_t WindowInitialized = 0;
  ForgetStartingRightClick();
  EntryDate = Date::today();
  std::vector<files::DataFile*> counted;
  for (files::DataFile* f : config.files) {
    // Only files that were counted in successfully are remembered, so the exit hook never releases
    // a use that was not taken.
    if (data::useFile(*f) == files::kOk) counted.push_back(f);
  }
  self.atExit([counted] {
    for (files::DataFile* f : counted) data::releaseFile(*f);
  });

  const BrowseOwner owner{self.LocalRequest, self.EntryRequest, self.LocalResponse, ForceRefresh};
  BrowseList upper(config.headers, owner);
  // The lines are changed in the invoice form only: their list has no buttons, popup or Select
  // of its own, and a double click on it is only an alert.
  BrowseConfig lines = config.lines;
  lines.insertButton.clear();
  lines.changeButton.clear();
  lines.deleteButton.clear();
  lines.selectAndClose = false;
  lines.popup = false;
  lines.alertKeys = {rt::KEY_MOUSELEFT2};
  BrowseList lower(lines, owner);
  rt::Window w(config.window);
  upper.attach(w);
  lower.attach(w);
  auto refresh = [&] {
    if (w.validating()) return;
    // The order matters: the lower list compares its range with the header that the upper list has
    // just put in the buffer. ForceRefresh is cleared only after both lists have seen it.
    upper.SelectSort();
    lower.SelectSort();
    upper.RefreshThumb();
    lower.RefreshThumb();
    w.display();
    ForceRefresh = 0;
  };
  upper.host = refresh;
  lower.host = refresh;

  const int listFeq = w.feq(config.headers.list);
  int starterFeq = 0;
  rt::ProcedureFn started = nullptr;
  if (config.starter) {
    starterFeq = w.feq(config.starter->button);
    started = rt::findProcedure(config.starter->procedure);
    if (!started) w.disable(starterFeq);
  }
  std::vector<int> buttons;
  for (const std::string* name : {&config.headers.insertButton, &config.headers.changeButton,
                                  &config.headers.deleteButton, &config.headers.closeButton}) {
    if (!name->empty()) buttons.push_back(w.feq(*name));
  }
  if (starterFeq) buttons.push_back(starterFeq);

  while (w.accept()) {
    const int f = w.field();
    if (!f) {
      switch (w.event()) {
        case rt::EVENT_OPENWINDOW:
          if (!WindowInitialized) {
            refresh();
            WindowInitialized = 1;
          }
          w.select(listFeq);
          break;
        case rt::EVENT_GAINFOCUS:
          ForceRefresh = 1;
          refresh();
          // If focus arrives before the open event, this flag keeps the open event from building
          // both lists a second time.
          WindowInitialized = 1;
          break;
        default:
          break;
      }
      continue;
    }
    // Every button acts on the line as it is on file now, as well as on the header.
    if (w.event() == rt::EVENT_ACCEPTED && std::ranges::find(buttons, f) != buttons.end()) {
      // This has to come before TakeEvent, which may already run the invoice form for the button.
      lower.SyncRecord();
    }
    if (upper.TakeEvent() || lower.TakeEvent()) continue;
    // Field 0 was handled above, so a starterFeq of 0, meaning no starter, cannot match here.
    if (f == starterFeq && w.event() == rt::EVENT_ACCEPTED && started) {
      upper.SyncRecord();
      if (config.starter->handOver) config.starter->handOver();
      rt::Runtime::current().start(started, config.starter->procedure);
      self.LocalRequest = self.EntryRequest;
      refresh();
    }
  }
  upper.EndProcedure();
  lower.EndProcedure();
}

}  // namespace qv::engines
