#pragma once

// BrowseList: the one engine behind every list of records in the program. It shows the records
// of one data file in the order of one key, a page at a time, in a list control of a window, and
// never holds more than that page in memory: PageQueue has at most as many entries as the list
// shows rows, whatever the size of the file. Records reach the list through a read-only view
// (projected fields, key order; a range is tested by the engine itself, see BrowseRange); the
// highlighted record reaches the procedures the list calls through the file's one record buffer
// and ProcRequest/ProcResponse.
//
// Two ways to use it:
//
// 1. A stand-alone browse procedure (VIEWCUSTOMERS, VIEWLOCATIONS, ...) is a configuration and a
//    window description handed to RunBrowse(), which is the whole procedure: entry protocol,
//    file use, window, event loop, EndProcedure.
//
// 2. A list embedded in another procedure's window (the telephone list of a customer form, the
//    two lists of the sales browse). The owner constructs the list with its own request state,
//    opens the window, and then:
//
//      BrowseList phones(cfg, {self.LocalRequest, self.EntryRequest, self.LocalResponse,
//                              ForceRefresh});
//      rt::Window w(desc);
//      phones.attach(w);                 // list source, alerted keys, buttons, view
//      phones.host = [&] { FormRefreshWindow(); };   // the window's own RefreshWindow
//      while (w.accept()) {
//        if (phones.TakeEvent()) { ...what the owner does after any list event...; continue; }
//        ...the owner's own events; on gain focus: ForceRefresh = 1; FormRefreshWindow();
//        ...OK and Cancel: phones.SyncRecord() first
//      }
//
//    where FormRefreshWindow() does nothing during the validate-all pass, otherwise calls
//    phones.SelectSort() (and RefreshThumb() for a list with a thumb), redisplays the window and
//    clears ForceRefresh. The list calls `host` wherever the engine's algorithms say
//    "RefreshWindow" (after a new selection, after every update form, on the sheet's events), so
//    the window is refreshed as one. TakeEvent() handles every event of the list's own controls:
//    the list (new selection, scrolling, alert keys, thumb drag), its sheet, and the accepted
//    events of its Insert, Change and Delete buttons (SyncRecord, then ButtonInsert,
//    ButtonChange, ButtonDelete). A list in a form has no Select or Close button of its own
//    (cfg.selectAndClose off), and a small one no thumb either (cfg.thumb and cfg.thumbDrag off),
//    while two lists in one browse window each keep theirs; a read error posts close window to the
//    owner's window, whose close handling then runs. The owner counts itself in the list's file
//    before attach() (the list never opens or closes it), and reads every record the list can show
//    (an invoice's lines, for its total) with ResetView(), then ReadRecord(true) until it
//    returns 33.
//
// The state members and operations carry the names the browse algorithms use, so that each one
// reads like its description; all of them are public so that owners (and tests) can reach the
// same state the algorithms do.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/data_file.h"
#include "platform/files/view.h"
#include "platform/runtime/binding.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/window.h"
#include "platform/values/cell.h"
#include "shell/globals.h"

namespace qv::engines {

// One sort order: a key of the browsed file, the tab that selects it and the locator field that
// a typed character goes into.
struct BrowseSortOrder {
  std::string key;      // "CUS:KEYCOMPANY"
  std::string tab;      // "?TAB2"; empty for the single order of a browse without a sheet
  std::string locator;  // "CUS:COMPANY"; empty: typed characters do nothing
  // A typed character blanks the components of the key after the locator's, so that the list
  // moves to the first record at or after the character whatever those components held.
  bool clearLaterComponents = true;
};

// A range: the list shows only the records that belong to its parent record. The range field
// is the first component of the list's key, so a range's records stand together in key order;
// the filter holds for records of the range only (it names RangeValue under `variable`). The
// engine tests the filter on every record it reads and stops where the range ends, instead of
// handing the filter to the view, which would test every record to the end of the file before
// reporting that there are no more: a page of a small range costs the same in a file of a
// million records.
struct BrowseRange {
  qv::Cell parent;         // the parent field, in another file's record buffer (CUS:CUSTNUMBER)
  std::string rangeField;  // the browsed file's field holding the parent's value (PHO:CUSTNUMBER)
  std::string variable;    // name under which RangeValue is known to the filter
  std::string filter;      // "UPPER(PHO:CustNumber) = UPPER(BRW4::Sort1:Reset:CUS:CustNumber)"
  // Fields of the browsed file whose value, as it stood at the last rebuild, is kept beside
  // RangeValue: a change of any of them counts as a changed range too.
  std::vector<std::string> alsoReset;
};

// A file read beside the browsed one, row by row: its record whose key leads with the values of
// `links` (fields of the browsed file), or a blank one when there is none.
struct BrowseJoin {
  files::DataFile* file = nullptr;
  std::string key;                 // "INV:INVNDX"
  std::vector<std::string> links;  // "DTS:NUM"
};

// A column that no file holds, worked out from the row's fields as the row is filled (the total
// of an invoice line). `value` is the variable that `BrowseConfig::fillRow` sets.
struct BrowseComputed {
  std::string name;  // how `columns` names it
  qv::Cell value;
};

struct BrowseConfig {
  files::DataFile* file = nullptr;
  std::string fileDescription;  // named by the read-error message: "Customer"
  std::string list = "?LIST";
  // The fields read, in column order: of the browsed file, of a joined file, or computed. The
  // list shows as many as its format has columns; the rest travel with the row (RowToRecord).
  std::vector<std::string> columns;
  std::vector<BrowseJoin> joins;
  std::vector<BrowseComputed> computed;
  // Sets the computed columns from the record buffers, for each row read.
  std::function<void()> fillRow;
  std::string sheet;  // "?SHEET1"; empty when there are no tabs
  std::vector<BrowseSortOrder> orders;
  std::optional<BrowseRange> range;
  // The form started for insert, change and delete, found by name when the list is attached.
  // Without one (not part of the program yet, or none configured) the Insert, Change and Delete
  // buttons and popup items stay disabled.
  std::string updateProcedure;
  // Controls; an empty name means the window has no such control.
  std::string insertButton = "?INSERT";
  std::string changeButton = "?CHANGE";
  std::string deleteButton = "?DELETE";
  std::string selectButton = "?SELECT";  // stand-alone browses only
  std::string closeButton = "?CLOSE";    // stand-alone browses only
  // The Select and Close buttons are the list's own (a stand-alone browse); a list in a form
  // leaves closing to the form.
  bool selectAndClose = true;
  // The list keeps its scroll thumb (at top, middle or bottom of the page it shows)...
  bool thumb = true;
  // ...and a drag of the thumb to either end scrolls there.
  bool thumbDrag = true;
  // Popup menu on the right mouse button; the Select item takes the Select button's text.
  bool popup = true;
  std::string popupInsert = "&Insert";
  std::string popupChange = "&Change";
  std::string popupDelete = "&Delete";
  // Keys reported as alert key on the list.
  std::vector<int> alertKeys = {rt::KEY_INSERT, rt::KEY_DELETE, rt::KEY_CTRLENTER,
                                rt::KEY_MOUSELEFT2};
  // Reads of more than one record are bracketed by "QUICKSCAN=on" and "QUICKSCAN=off".
  bool quickScan = false;
};

// What a list shares with the procedure that owns it.
struct BrowseOwner {
  int32_t& LocalRequest;
  int32_t& EntryRequest;
  int32_t& LocalResponse;
  int32_t& ForceRefresh;
};

// One PageQueue entry: the list columns, each in the stored form of the record field it copies,
// and the view position of the record the row shows.
struct BrowseEntry {
  std::vector<uint64_t> values;  // 8-byte slots, so that every kind sits aligned
  std::string position;
};

class BrowseList : public rt::ListSource {
 public:
  enum : int8_t { LocateOnValue = 2 };
  enum : int8_t {
    RefreshOnPosition = 1,
    RefreshOnQueue = 2,
    RefreshOnTop = 3,
    RefreshOnBottom = 4,
    RefreshOnCurrent = 5
  };
  enum : int8_t { FillBackward = 1, FillForward = 2 };

  // Throws std::invalid_argument for a configuration that names no file, no order, or fields and
  // keys the file does not have.
  BrowseList(const BrowseConfig& config, BrowseOwner owner);
  ~BrowseList() override;
  BrowseList(const BrowseList&) = delete;
  BrowseList& operator=(const BrowseList&) = delete;

  // Takes the list's window, once it is open: feeds the list control from PageQueue, alerts the
  // keys, finds the update procedure (disabling the buttons without one). The data file must be
  // open (the owner counted itself in, or OpenFile() did).
  void attach(rt::Window& window);
  rt::Window& window() const { return *window_; }
  const BrowseConfig& config() const { return config_; }
  // The list's view. It carries no filter: a ranged list's range is ReadRecord()'s to test.
  files::View& view() { return view_; }
  bool canUpdate() const { return update_ != nullptr; }
  bool selectMode() const { return LocalRequest == RequestSelect; }
  // A read of the list failed since the last event of a control: message 35 has been shown and
  // the window told to close, so an owner reading the same records says nothing more.
  bool readHasFailed() const { return readFailed_; }
  int visibleRowCount() const;

  // The window's RefreshWindow, called by the engine where its algorithms refresh the window.
  // Unset: RefreshWindow() refreshes a window that holds only this list.
  std::function<void()> host;

  // Every event of the list's own controls; false when the event belongs to someone else.
  bool TakeEvent();

  // ---- state ----
  int32_t& LocalRequest;
  int32_t& EntryRequest;
  int32_t& LocalResponse;
  int32_t& ForceRefresh;

  rt::Queue<BrowseEntry> PageQueue;
  BrowseEntry Entry;  // the entry last fetched from PageQueue or built by RecordToRow()
  // Entries out of PageQueue, kept with their storage so that building a row allocates nothing.
  std::vector<BrowseEntry> spareEntries_;
  int32_t RowCount = 0;
  int32_t CurrentRow = 0;
  int8_t SortOrder = 0;
  int8_t LastSortOrder = 0;
  int8_t RangeChanged = 0;
  int8_t LocateMode = 0;
  int8_t RefreshMode = 0;
  int8_t FillDirection = FillForward;
  int32_t ItemsToFill = 0;
  int8_t AddToQueue = 1;
  std::string HighlightedPosition;
  int32_t ScrollEvent = 0;
  int8_t ThumbPosition = 0;
  int8_t NewSelectionPending = 0;
  std::string PopupText;
  bool RecordChosen = false;  // Select took a row whose record was re-read from the file
  qv::Cell RangeValue;        // ranged lists: the parent field as the list was last built for it

  // ---- operations ----
  void RefreshWindow();
  void SelectSort();
  void ResetView();
  void LocateRecord();
  void RefreshPage();
  void FillRecords();
  void ScrollOne();
  void ScrollPage();
  void ScrollEnd();
  void ScrollDrag();
  // The list now shows another number of rows (its window was resized): the page is trimmed
  // or completed to that many, reading only the records it lacks from its boundary entries,
  // and the highlighted record stays on it.
  void ResizePage();
  void HandleNewSelection();
  void HandleAlertKey();
  // Re-reads the highlighted row's record; false when there is no row or its record is gone.
  bool SyncRecord();
  void ButtonInsert();
  void ButtonChange();
  void ButtonDelete();
  void CallUpdate();
  void PostNewSelection();
  void RecordToRow();
  void RowToRecord();
  // Stand-alone browses: the view, the file's use count and the window are released.
  void EndProcedure();

  // The next (forward) or previous record of the list into the record buffer: 33 past either
  // end of the file or of the range. After ResetView() the reads start at the first (or last)
  // record; this is how an owner reads every record the list can show (an invoice's lines).
  int ReadRecord(bool forward);

  // Stand-alone browses: counts the browse in as a user of the files it joins, in order, and
  // then of its data file (start step 3).
  void OpenFile();
  // The list's vertical scroll thumb drawn at ThumbPosition (lists with a thumb only).
  void RefreshThumb();
  // Scroll events 3 to 8 of the list: ScrollOne, ScrollPage or ScrollEnd, then the highlight,
  // a new selection and the thumb.
  void TakeScroll(int event);

  // ---- rt::ListSource ----
  int rows() const override { return PageQueue.records(); }
  qv::Cell cell(int row, int col) const override;

 private:
  void RunUpdate(int32_t request);
  struct Column {
    qv::Cell field;   // in the record buffer
    size_t slot = 0;  // first 8-byte slot in BrowseEntry::values
  };
  class RangeScope : public expr::Scope {
   public:
    std::string name;
    rt::CellSource source{qv::Cell{}};
    const expr::Source* find(std::string_view name) const override;
  };

  const BrowseSortOrder& order() const;
  const files::Key& orderKey() const;
  int orderOfSelectedTab() const;
  void configureView();  // the order of SortOrder (and the range's filter), for a closed view
  void copyParentToRangeField();
  bool rangeDiffers() const;
  void saveRangeValues();
  bool fetch(int row);           // PageQueue entry row into Entry
  void rowInto(BrowseEntry& e);  // RecordToRow() into e, reusing its storage
  // The row in the record buffers into PageQueue before pos, built in a spare entry.
  void queueRow(int pos);
  void dropEntry(int row);  // PageQueue entry row out, kept as a spare
  void emptyQueue();
  int fill();  // FillRecords without its brackets and error report
  void readFailed();
  void postAccepted(int feq);
  void enableChangeDelete(bool on);
  int feqOf(const std::string& name) const;

  BrowseConfig config_;
  files::DataFile& file_;
  files::View view_;
  std::vector<Column> columns_;
  size_t slots_ = 0;
  std::vector<const files::Key*> keys_;  // per order
  std::vector<qv::Cell> locators_;       // per order; unbound when the order has none
  rt::ProcedureFn update_ = nullptr;

  // Range: RangeValue and the alsoReset copies live in rangeStore_.
  std::vector<uint64_t> rangeStore_;
  qv::Cell rangeField_;
  std::vector<std::pair<qv::Cell, qv::Cell>> resetCopies_;  // field, saved copy
  RangeScope scope_;
  expr::Expression rangeFilter_;

  rt::Window* window_ = nullptr;
  int listFeq_ = 0, sheetFeq_ = 0;
  int insertFeq_ = 0, changeFeq_ = 0, deleteFeq_ = 0, selectFeq_ = 0, closeFeq_ = 0;
  void releaseFiles();
  std::vector<files::DataFile*> counted_;  // by OpenFile(), in order
  // A read error has been reported and the window told to close: no more reads until the next
  // event of a control, so that one failure shows one message.
  bool readFailed_ = false;
};

// A stand-alone browse procedure: VIEWCUSTOMERS() is RunBrowse(its configuration, its window).
// The window holds the list, the sheet and tabs of the sort orders, and the Select, Insert,
// Change, Delete and Close buttons named in the configuration. Started to pick a record, it
// answers completed only when the user selected a row: its caller takes the record buffer as the
// choice, so the close box answers cancelled even after an update form completed.
void RunBrowse(const BrowseConfig& config, const rt::WindowDesc& window);

// For a browse procedure as it starts: the right button that started it (a popup item of another
// list) is no key of its own lists.
void ForgetStartingRightClick();

}  // namespace qv::engines
