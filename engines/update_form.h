#pragma once

// UpdateForm: the one engine behind every form that adds, changes or deletes a record. A form
// edits one record of its primary file directly in that file's record buffer, which the caller
// (a browse, or a list embedded in another form) has filled, and answers through ProcResponse:
//
//   ProcRequest at entry   record buffer at entry               the form
//   RequestInsert          cleared (a ranged list put its       primes it, shows the window, adds
//                          range value into the range field)    the record on OK
//   RequestChange          the record, re-read watched          shows the window, writes on OK
//   RequestDelete          the record, re-read watched          confirms and deletes; no window
//
// Writing a changed record and deleting one go through the primary file's referential routines
// (data/referential.h), which keep the files that refer to it consistent and notice a record that
// another station changed meanwhile.
//
// A form procedure is its configuration handed to RunForm():
//
//   void UPDATELOCATIONS() { engines::RunForm(LocationsForm()); }
//   QV_PROCEDURE(UPDATELOCATIONS);
//
// The state members and operations carry the names the form algorithms use, and all of them are
// public so that the hooks of a configuration (and tests) reach the same state the algorithms do.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/browse_list.h"
#include "platform/files/data_file.h"
#include "platform/runtime/window.h"
#include "platform/runtime/window_desc.h"
#include "platform/values/cell.h"
#include "platform/values/text.h"
#include "shell/procedure.h"

namespace qv::engines {

class UpdateForm;
using FormHook = std::function<void(UpdateForm&)>;

// A field whose value must name a record of another file (the lookup file).
struct FormLookup {
  enum class When {
    // On entering the field (selected): the lookup browse is offered when the value names no
    // record; a cancelled browse leaves the field as it was and nothing stops the user.
    OnSelected,
    // On accepting the field (also in the validate-all pass): a value that still names no record
    // after the lookup browse is refused with message 11.
    OnAccepted,
  };
  When when = When::OnSelected;
  std::string control;              // "?INV:LOC"
  qv::Cell field;                   // the form's field: INV:LOC
  files::DataFile* file = nullptr;  // the lookup file: QVLOCS
  std::string key;                  // read by this key: "LOC:LOCNDX"
  std::string keyField;             // the lookup file's field the form field names: "LOC:LOCNO"
  std::string browse;               // procedure that picks a record: "VIEWLOCATIONS"
  // OnAccepted only: message 11 names the field and the file as written ("SAL:CustNumber",
  // "Customer"), and `after` runs once the record is there, before it is read again
  // (SAL:INVOICENOTE := CUS:COMPANY).
  std::string fieldName;
  std::string fileDescription;
  FormHook after;
  // OnAccepted only. Off: the validate-all pass neither looks the record up nor offers the
  // browse (a line form's item is looked up as the user leaves the field); the final check
  // still refuses a value that names no record.
  bool pickInPass = true;
};

// Automatic numbering of a new record: the highest number on file plus 1, reserved by adding the
// record at once. The form then writes its record over the reserved one on OK, and removes the
// reserved one when the insert ends without completing, each through the referential routines
// (data/referential.h): records filed under the reserved number meanwhile (the lines of a new
// invoice) move with it to a number the user typed, and go with it.
struct FormAutoNumber {
  std::string key;              // a unique key of one numeric component: "SAL:KEYSALESNUMBER"
  std::string fileDescription;  // named by message 35 when the highest number cannot be read
};

// A handler of one control's events, run after the engine's own handling of the event.
struct FormFieldHandler {
  std::string control;  // "?CUS:DAY30"
  int event = 0;        // rt::EVENT_ACCEPTED, rt::EVENT_SELECTED, ...; 0: every event
  FormHook run;
};

struct UpdateFormConfig {
  // The window: entries and displays bound to the record buffer and globals, the OK and Cancel
  // buttons, and ?ACTIONMESSAGE, which the engine binds to ActionMessage.
  rt::WindowDesc window;
  files::DataFile* file = nullptr;  // the primary file
  // Every file the form uses, in the order they are counted in (and out again); the primary file
  // is counted last when the list leaves it out.
  std::vector<files::DataFile*> files;
  // The unique key named, as written, by the duplicate-key message ("LOC:LOCNDX"); empty for a
  // file whose records may repeat.
  std::string duplicateKey;
  std::string okButton = "?OK";
  std::string cancelButton = "?CANCEL";
  std::string actionMessage = "?ACTIONMESSAGE";
  // Where the focus goes when the window opens and after a refused write; empty: the first entry
  // of the window.
  std::string firstField;

  // Priming assignments of a new record (CUS:AREC := "Y").
  FormHook prime;
  // Runs once the record is ready for editing (after priming), just before the window opens:
  // values the form's handlers rely on from its first event on (MCUSTNO := CUS:CUSTNUMBER, which
  // an embedded list's first new selection copies back). Not run for a delete.
  FormHook start;
  std::optional<FormAutoNumber> autoNumber;
  // Assignments made when OK is pressed, before the validate-all pass (PHO:CUSTNUMBER := MCUSTNO).
  FormHook beforeOk;
  // Runs first in RefreshWindow, outside the validate-all pass (a form that shows the records its
  // fields name reads them here).
  FormHook refresh;
  // Runs in RefreshWindow after the embedded list's SelectSort, before the redisplay (an invoice
  // form totals its lines when the list was rebuilt).
  FormHook refreshed;
  // Runs once the window's event loop has ended, before the files are released: what the form
  // must leave consistent on file whichever way it closed.
  FormHook ending;
  // The window has become the active one again, before it is refreshed for that.
  FormHook regained;
  std::vector<FormLookup> lookups;
  std::vector<FormFieldHandler> handlers;

  // A list embedded in the form (the telephone list of a customer); its file must be among
  // `files`. It shares the form's request state; its events are the list's first, then the
  // handlers of their controls run.
  std::optional<BrowseConfig> list;

  // The primary file's referential routines.
  void (*saveLinkKeys)(files::DataFile&) = nullptr;  // null: data::SaveLinkKeys
  int (*linkedUpdate)(files::DataFile&) = nullptr;   // null: data::LinkedUpdate
  int (*linkedDelete)(files::DataFile&) = nullptr;   // null: data::LinkedDelete
};

class UpdateForm {
 public:
  // The procedure's entry: takes the request and clears ProcRequest and ProcResponse. Throws
  // std::invalid_argument for a configuration that names no file, or keys and fields that the
  // files do not have.
  explicit UpdateForm(const UpdateFormConfig& config);
  ~UpdateForm();
  UpdateForm(const UpdateForm&) = delete;
  UpdateForm& operator=(const UpdateForm&) = delete;

  // The rest of the procedure: files, snapshot, priming or delete, the window and its event loop,
  // EndProcedure.
  void Run();

  // ---- state ----
 private:
  ProcedureFrame frame_;  // before the references into it

 public:
  int32_t& LocalRequest;
  int32_t& EntryRequest;
  int32_t& LocalResponse;
  int32_t ForceRefresh = 0;
  int32_t WindowInitialized = 0;
  int32_t WindowOpened = 0;
  files::SaveArea SavedRecord;
  Text<40> ActionMessage;
  int16_t CycleFlag = 0;

  // ---- operations ----
  void PrimeRecord();
  void DeleteRecord();
  void RefreshWindow();
  void WriteRecord();
  // Closes without a question once the form has written its record, or when a procedure it
  // called answered completed and nothing is left unsaved; edits not yet saved are asked about
  // (message 33) whatever a called procedure answered.
  void CheckClose();
  void EndProcedure();
  // The record buffer differs from SavedRecord, or a field holds typed text not yet taken in.
  bool RecordChanged() const;
  // The event the window's accept() returned.
  void TakeEvent();
  // Calls a procedure of the program with a request (a lookup browse); its answer becomes
  // LocalResponse. A procedure that is not part of the program answers ResponseCancelled.
  int32_t CallProcedure(std::string_view name, int32_t request);

  // ---- for hooks ----
  const UpdateFormConfig& config() const { return config_; }
  files::DataFile& file() const { return file_; }
  bool hasWindow() const { return window_ != nullptr; }
  rt::Window& window() const;
  BrowseList* list() const { return list_.get(); }
  int event() const;
  int field() const;
  // The control of the current event is `name`.
  bool isControl(std::string_view name) const;
  // The focus to the first field (the configured one, else the first entry of the window).
  void SelectFirstField();
  // The position of the record reserved by automatic numbering ("" when none is held).
  const std::string& reservedPosition() const { return reserved_; }
  // The form's own write (OK) succeeded.
  bool written() const { return written_; }

 private:
  void OpenFiles();
  void OpenWindow();
  void ReserveNumber();
  void TakeOk();
  void TakeCancel();
  void TakeLookup(const FormLookup& lookup);
  void RunHandlers(int feq, int event);
  int ReplaceReserved();
  void RemoveReserved();
  int feqOf(const std::string& name) const;

  const UpdateFormConfig& config_;
  files::DataFile& file_;
  const files::Key* duplicateKey_ = nullptr;
  const files::Key* numberKey_ = nullptr;
  qv::Cell numberField_;
  std::vector<files::DataFile*> counted_;
  std::unique_ptr<BrowseList> list_;
  std::unique_ptr<rt::Window> window_;
  int okFeq_ = 0, cancelFeq_ = 0, firstFeq_ = 0;
  bool closeAtOpen_ = false;   // priming gave up before the window existed
  bool closeUnasked_ = false;  // the user declined to retry a write: close without the question
  bool written_ = false;       // the form's own write succeeded
  std::string reserved_;
  bool ended_ = false;
};

// A form procedure: start, priming or delete, window, event loop and EndProcedure.
void RunForm(const UpdateFormConfig& config);

}  // namespace qv::engines
