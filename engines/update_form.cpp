#include "engines/update_form.h"

#include <stdexcept>

#include "data/file_use.h"
#include "data/referential.h"
#include "data/std_message.h"
#include "platform/files/error.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/value_io.h"
#include "shell/globals.h"

namespace qv::engines {

namespace {

using text::sameName;

qv::Cell fieldOf(const files::DataFile& file, const std::string& name) {
  const files::Field* f = file.field(name);
  if (!f) throw std::invalid_argument(file.name() + " has no field " + name);
  return f->cell;
}

// The wait cursor for the duration of a write, also when a halt unwinds through it.
class WaitCursor {
 public:
  WaitCursor() { rt::Runtime::current().setWaitCursor(true); }
  ~WaitCursor() {
    if (rt::Runtime::exists()) rt::Runtime::current().setWaitCursor(false);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

files::DataFile& primaryOf(const UpdateFormConfig& config) {
  if (!config.file) throw std::invalid_argument("a form needs a primary file");
  return *config.file;
}

}  // namespace

UpdateForm::UpdateForm(const UpdateFormConfig& config)
    : LocalRequest(frame_.LocalRequest),
      EntryRequest(frame_.EntryRequest),
      LocalResponse(frame_.LocalResponse),
      config_(config),
      file_(primaryOf(config)) {
  // The frame took the request and cleared ProcRequest and ProcResponse; a right click that
  // started the form must not reach the first list the form shows.
  ForceRefresh = 0;
  if (rt::Runtime::exists()) {
    if (rt::Thread* t = rt::Runtime::current().currentThread()) {
      if (t->keyCode == rt::KEY_MOUSERIGHT) {
        t->keyCode = rt::KEY_NONE;
        t->keyChar.clear();
      }
    }
  }
  if (!config_.duplicateKey.empty()) duplicateKey_ = &file_.key(config_.duplicateKey);
  if (config_.autoNumber) {
    numberKey_ = &file_.key(config_.autoNumber->key);
    if (!numberKey_->unique() || numberKey_->components().size() != 1) {
      throw std::invalid_argument(config_.autoNumber->key +
                                  " cannot number records: it must be unique, of one field");
    }
    numberField_ = file_.fields()[size_t(numberKey_->components().front())].cell;
    if (numberField_.isText()) {
      throw std::invalid_argument(config_.autoNumber->key + " does not hold a number");
    }
  }
  for (const FormLookup& l : config_.lookups) {
    if (!l.file) throw std::invalid_argument("lookup " + l.control + " names no file");
    l.file->key(l.key);
    fieldOf(*l.file, l.keyField);
  }
}

UpdateForm::~UpdateForm() { EndProcedure(); }

rt::Window& UpdateForm::window() const {
  if (!window_) throw std::logic_error("the form's window is not open");
  return *window_;
}

int UpdateForm::event() const { return window_ ? window_->event() : rt::EVENT_NONE; }
int UpdateForm::field() const { return window_ ? window_->field() : 0; }

bool UpdateForm::isControl(std::string_view name) const {
  int f = field();
  return f && sameName(window_->control(f).desc.name, name);
}

int UpdateForm::feqOf(const std::string& name) const {
  return name.empty() || !window_ ? 0 : window_->feq(name);
}

// ---------------------------------------------------------------------------------------------
// Start

void UpdateForm::Run() {
  OpenFiles();
  (config_.saveLinkKeys ? config_.saveLinkKeys : data::SaveLinkKeys)(file_);
  SavedRecord = file_.save();
  if (config_.list)
    list_ = std::make_unique<BrowseList>(
        *config_.list, BrowseOwner{LocalRequest, EntryRequest, LocalResponse, ForceRefresh});
  if (EntryRequest == RequestInsert) PrimeRecord();
  if (EntryRequest == RequestDelete) {
    DeleteRecord();
    EndProcedure();
    return;
  }
  if (config_.start) config_.start(*this);
  OpenWindow();
  while (window_->accept()) TakeEvent();
  if (config_.ending) config_.ending(*this);
  EndProcedure();
}

void UpdateForm::OpenFiles() {
  std::vector<files::DataFile*> order = config_.files;
  bool hasPrimary = false;
  for (files::DataFile* f : order) hasPrimary = hasPrimary || f == &file_;
  if (!hasPrimary) order.push_back(&file_);
  for (files::DataFile* f : order) {
    // A file that cannot be used ends the program inside the open routine.
    if (data::useFile(*f) == files::kOk) counted_.push_back(f);
  }
}

void UpdateForm::OpenWindow() {
  rt::WindowDesc desc = config_.window;
  for (rt::ControlDesc& c : desc.controls) {
    if (!config_.actionMessage.empty() && sameName(c.name, config_.actionMessage)) {
      c.use = cellOf(ActionMessage);
    }
  }
  if (EntryRequest == RequestInsert) {
    ActionMessage = "Record will be Added";
  } else if (EntryRequest == RequestChange) {
    ActionMessage = "Record will be Changed";
  }
  window_ = std::make_unique<rt::Window>(desc);
  WindowOpened = 1;
  okFeq_ = feqOf(config_.okButton);
  cancelFeq_ = feqOf(config_.cancelButton);
  firstFeq_ = feqOf(config_.firstField);
  if (!firstFeq_) {
    for (const rt::Control& c : window_->controls()) {
      if (c.desc.kind == rt::ControlKind::Entry || c.desc.kind == rt::ControlKind::Text ||
          c.desc.kind == rt::ControlKind::Spin || c.desc.kind == rt::ControlKind::Check) {
        firstFeq_ = c.feq;
        break;
      }
    }
  }
  if (list_) {
    list_->attach(*window_);
    list_->host = [this] { RefreshWindow(); };
  }
  window_->display();
  if (closeAtOpen_) window_->post(rt::EVENT_CLOSEWINDOW);
}

void UpdateForm::SelectFirstField() {
  if (window_ && firstFeq_) window_->select(firstFeq_);
}

// ---------------------------------------------------------------------------------------------
// Priming and automatic numbering

void UpdateForm::PrimeRecord() {
  file_.restore(SavedRecord);
  if (config_.prime) config_.prime(*this);
  SavedRecord = file_.save();
  if (numberKey_) ReserveNumber();
}

void UpdateForm::ReserveNumber() {
  int failures = 0;
  for (;;) {
    // The highest number on file: the last record of the number key.
    int64_t next = 1;
    file_.set(*numberKey_);
    int rc = file_.previous();
    if (rc == files::kOk) {
      next = static_cast<int64_t>(numberField_.number().toReal()) + 1;
    } else if (rc != files::kNoRecord) {
      ShowStdMessage(35, config_.autoNumber->fileDescription);
      closeAtOpen_ = true;
      return;
    }
    file_.restore(SavedRecord);
    bool added = numberField_.setNumber(Number::fromLong(next));
    SavedRecord = file_.save();
    if (added && file_.add() == files::kOk) {
      reserved_ = file_.position();
      return;
    }
    if (++failures < 3) continue;
    if (ShowStdMessage(25) == rt::BUTTON_RETRY) {
      failures = 0;
      continue;
    }
    LocalResponse = ResponseCancelled;
    closeAtOpen_ = true;
    return;
  }
}

// The form's record goes over the one numbering reserved, wherever the buffer's current record
// pointer has been since.
int UpdateForm::ReplaceReserved() { return data::ReplaceReserved(file_, reserved_); }

void UpdateForm::RemoveReserved() {
  if (reserved_.empty()) return;
  // Not removed (the files are locked by another station): the record stays as the header of an
  // empty invoice, which the user can delete; nothing else is lost.
  if (data::DiscardReserved(file_, reserved_) == files::kOk) reserved_.clear();
}

// ---------------------------------------------------------------------------------------------
// Delete

void UpdateForm::DeleteRecord() {
  if (ShowStdMessage(32) != rt::BUTTON_OK) {
    LocalResponse = ResponseCancelled;
    return;
  }
  for (;;) {
    LocalResponse = ResponseCancelled;
    int rc;
    {
      WaitCursor busy;
      rc = (config_.linkedDelete ? config_.linkedDelete : data::LinkedDelete)(file_);
    }
    if (rc == 0) {
      LocalResponse = ResponseCompleted;
      return;
    }
    if (ShowStdMessage(18) != rt::BUTTON_YES) return;
  }
}

// ---------------------------------------------------------------------------------------------
// The event loop

void UpdateForm::TakeEvent() {
  rt::Window& w = *window_;
  CycleFlag = 0;
  const int ev = w.event();
  const int f = w.field();
  if (list_ && list_->TakeEvent()) {
    RunHandlers(f, ev);
  } else if (!f) {
    switch (ev) {
      case rt::EVENT_CLOSEWINDOW:
      case rt::EVENT_CLOSEDOWN:
        CheckClose();
        break;
      case rt::EVENT_OPENWINDOW:
        if (!WindowInitialized) {
          RefreshWindow();
          WindowInitialized = 1;
        }
        SelectFirstField();
        break;
      case rt::EVENT_GAINFOCUS:
        if (config_.regained) config_.regained(*this);
        ForceRefresh = 1;
        RefreshWindow();
        WindowInitialized = 1;
        break;
      case rt::EVENT_COMPLETED:
        WriteRecord();
        break;
      default:
        break;
    }
  } else {
    if (ev == rt::EVENT_ACCEPTED && f == okFeq_) {
      TakeOk();
    } else if (ev == rt::EVENT_ACCEPTED && f == cancelFeq_) {
      TakeCancel();
    }
    for (const FormLookup& l : config_.lookups) {
      if (!sameName(w.control(f).desc.name, l.control)) continue;
      if ((l.when == FormLookup::When::OnSelected && ev == rt::EVENT_SELECTED) ||
          (l.when == FormLookup::When::OnAccepted && ev == rt::EVENT_ACCEPTED)) {
        TakeLookup(l);
      }
    }
    RunHandlers(f, ev);
  }
  if (CycleFlag && window_) window_->cycle();
}

void UpdateForm::RunHandlers(int feq, int ev) {
  if (!feq) return;
  const std::string& name = window_->control(feq).desc.name;
  for (const FormFieldHandler& h : config_.handlers) {
    if ((h.event == 0 || h.event == ev) && sameName(name, h.control) && h.run) h.run(*this);
  }
}

void UpdateForm::TakeOk() {
  if (list_) list_->SyncRecord();
  if (config_.beforeOk) config_.beforeOk(*this);
  if (EntryRequest == RequestInsert || EntryRequest == RequestChange) {
    window_->startValidateAll();
  } else {
    window_->post(rt::EVENT_COMPLETED);
  }
}

void UpdateForm::TakeCancel() {
  if (list_) list_->SyncRecord();
  LocalResponse = ResponseCancelled;
  window_->post(rt::EVENT_CLOSEWINDOW);
}

int32_t UpdateForm::CallProcedure(std::string_view name, int32_t request) {
  LocalRequest = request;
  rt::ProcedureFn proc = rt::findProcedure(name);
  if (!proc) {
    LocalResponse = ResponseCancelled;
    return LocalResponse;
  }
  LocalResponse = ProcedureFrame::call(proc, LocalRequest);
  return LocalResponse;
}

void UpdateForm::TakeLookup(const FormLookup& l) {
  rt::Window& w = *window_;
  const int feq = w.field();
  const files::Key& key = l.file->key(l.key);
  const qv::Cell keyField = fieldOf(*l.file, l.keyField);
  if (l.when == FormLookup::When::OnSelected) {
    w.touch(feq);
    keyField.copyFrom(l.field);
    if (l.file->get(key) != files::kOk) {
      if (CallProcedure(l.browse, RequestSelect) == ResponseCompleted) l.field.copyFrom(keyField);
    }
    LocalRequest = EntryRequest;
    RefreshWindow();
    w.touch(feq);
    return;
  }
  keyField.copyFrom(l.field);
  const bool pick = l.pickInPass || !w.validating();
  if (pick && l.file->get(key) != files::kOk) {
    if (CallProcedure(l.browse, RequestSelect) == ResponseCompleted) {
      l.field.copyFrom(keyField);
    } else {
      // Back to the field. In the validate-all pass the pass stops here too: going on would
      // write a value that names no record.
      LocalRequest = EntryRequest;
      w.select(feq);
      w.stopValidateAll();
      CycleFlag = 1;
      return;
    }
  }
  ForceRefresh = 1;
  LocalRequest = EntryRequest;
  RefreshWindow();
  if (l.after) l.after(*this);
  keyField.copyFrom(l.field);
  if (l.file->get(key) != files::kOk) {
    ShowStdMessage(11, l.fieldName, l.fileDescription);
    w.select(feq);
    w.stopValidateAll();
    CycleFlag = 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Refresh, write, close

void UpdateForm::RefreshWindow() {
  if (!window_ || window_->validating()) return;
  if (config_.refresh) config_.refresh(*this);
  if (list_) list_->SelectSort();
  if (config_.refreshed) config_.refreshed(*this);
  if (list_) list_->RefreshThumb();
  window_->display();
  ForceRefresh = 0;
}

void UpdateForm::WriteRecord() {
  rt::Window& w = *window_;
  if (LocalRequest == RequestInsert) {
    int rc;
    if (reserved_.empty()) {
      // Whatever record the caller last read is not the one being added: the duplicate test
      // below must count it.
      file_.dropCurrent();
      rc = file_.add();
    } else {
      rc = ReplaceReserved();
    }
    if (rc == files::kOk) {
      LocalResponse = ResponseCompleted;
      written_ = true;
      w.post(rt::EVENT_CLOSEWINDOW);
      return;
    }
    if (rc == files::kDuplicateKey) {
      // Only a duplicate of the configured key is explained; in every case nothing is written
      // and the window stays open.
      if (duplicateKey_ && file_.duplicate(*duplicateKey_)) {
        ShowStdMessage(24, config_.duplicateKey);
        SelectFirstField();
        CycleFlag = 1;
      }
      return;
    }
    ShowStdMessage(14);
    SelectFirstField();
    CycleFlag = 1;
    return;
  }
  if (LocalRequest != RequestChange) return;
  for (;;) {
    LocalResponse = ResponseCancelled;
    int rc;
    {
      WaitCursor busy;
      rc = (config_.linkedUpdate ? config_.linkedUpdate : data::LinkedUpdate)(file_);
    }
    if (rc == 0) {
      LocalResponse = ResponseCompleted;
      written_ = true;
      w.post(rt::EVENT_CLOSEWINDOW);
      return;
    }
    switch (ShowStdMessage(16)) {
      case rt::BUTTON_YES:
        continue;
      case rt::BUTTON_NO:
        // The user has declined to save: the close asks nothing more.
        closeUnasked_ = true;
        w.post(rt::EVENT_CLOSEWINDOW);
        return;
      default:
        w.display();
        SelectFirstField();
        CycleFlag = 1;
        return;
    }
  }
}

bool UpdateForm::RecordChanged() const {
  if (!file_.sameAs(SavedRecord)) return true;
  // Text typed into a field that the user has not left yet is a change too.
  if (!window_) return false;
  for (const rt::Control& c : window_->controls()) {
    bool typed = c.desc.kind == rt::ControlKind::Entry || c.desc.kind == rt::ControlKind::Text ||
                 c.desc.kind == rt::ControlKind::Spin;
    if (typed && c.dirty && rt::isBound(c.desc.use) &&
        c.screen != rt::formatValue(c.desc.picture, c.desc.use)) {
      return true;
    }
  }
  return false;
}

void UpdateForm::CheckClose() {
  if (written_) return;
  // A procedure the form called may have answered completed (a lookup browse, the form of an
  // embedded list): that answer stays the form's, but it says nothing about the edits made here,
  // which are never dropped without the question.
  const bool unsaved = (LocalRequest == RequestInsert || LocalRequest == RequestChange) &&
                       !closeUnasked_ && RecordChanged();
  if (LocalResponse == ResponseCompleted && !unsaved) return;
  if (unsaved) {
    switch (ShowStdMessage(33)) {
      case rt::BUTTON_YES:
        // As if OK were pressed: what is typed in the field not yet left is saved too.
        if (okFeq_) window_->press(okFeq_);
        CycleFlag = 1;
        return;
      case rt::BUTTON_CANCEL:
        SelectFirstField();
        CycleFlag = 1;
        return;
      default:
        break;
    }
  }
  // The window closes. A new record that numbering reserved goes again when the insert did not
  // complete; one that a procedure the form called answered for stays as last written.
  if (EntryRequest == RequestInsert && LocalResponse == ResponseCancelled) RemoveReserved();
}

void UpdateForm::EndProcedure() {
  if (ended_) return;
  ended_ = true;
  list_.reset();
  for (files::DataFile* f : counted_) data::releaseFile(*f);
  counted_.clear();
  if (WindowOpened) window_.reset();
  ProcResponse = LocalResponse ? LocalResponse : ResponseCancelled;
}

void RunForm(const UpdateFormConfig& config) {
  UpdateForm form(config);
  form.Run();
}

}  // namespace qv::engines
