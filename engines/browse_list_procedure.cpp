// A stand-alone browse procedure: the entry and exit protocol, the file, the window and the
// event loop around one BrowseList.

#include "engines/browse_list.h"
#include "platform/runtime/runtime.h"
#include "shell/procedure.h"

namespace qv::engines {

void ForgetStartingRightClick() {
  if (rt::Thread* t = rt::Runtime::current().currentThread();
      t && t->keyCode == rt::KEY_MOUSERIGHT) {
    t->keyCode = rt::KEY_NONE;
    t->keyChar.clear();
  }
}

void RunBrowse(const BrowseConfig& config, const rt::WindowDesc& desc) {
  ProcedureFrame self;
  int32_t ForceRefresh = 0;
  int32_t WindowInitialized = 0;

  ForgetStartingRightClick();

  BrowseList list(config, {self.LocalRequest, self.EntryRequest, self.LocalResponse, ForceRefresh});
  list.ThumbPosition = 0;
  list.SortOrder = 0;
  list.OpenFile();

  rt::Window w(desc);
  list.attach(w);
  list.RowCount = 0;
  list.AddToQueue = 1;
  const int listFeq = w.feq(config.list);
  if (int select = config.selectButton.empty() ? 0 : w.feq(config.selectButton)) {
    if (list.selectMode()) {
      w.unhide(select);
      w.enable(select);
      w.setDefaultButton(select);
    } else {
      w.hide(select);
      w.disable(select);
      if (w.defaultButton() == select) w.setDefaultButton(0);
    }
  }

  while (w.accept()) {
    if (w.field() == 0) {
      switch (w.event()) {
        case rt::EVENT_OPENWINDOW:
          if (!WindowInitialized) {
            list.RefreshWindow();
            WindowInitialized = 1;
          }
          w.select(listFeq);
          break;
        case rt::EVENT_GAINFOCUS:
          ForceRefresh = 1;
          list.RefreshWindow();
          WindowInitialized = 1;
          break;
        default:
          break;
      }
      continue;
    }
    list.TakeEvent();
  }
  // In select mode the caller takes the record in the buffer as the user's choice: only a Select
  // of a row whose record is on file answers completed, not the close box after an update form
  // did.
  if (self.EntryRequest == RequestSelect && !list.RecordChosen)
    self.LocalResponse = ResponseCancelled;
  list.EndProcedure();
}

}  // namespace qv::engines
