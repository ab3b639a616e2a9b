#include "engines/browse_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "data/file_use.h"
#include "data/std_message.h"
#include "platform/runtime/runtime.h"
#include "shell/globals.h"

namespace qv::engines {

namespace {

size_t slotsFor(const qv::Cell& c) { return (c.storageBytes() + 7) / 8; }

using text::sameName;

const files::Field& fieldOf(const files::DataFile& file, const std::string& name) {
  const files::Field* f = file.field(name);
  if (!f) throw std::invalid_argument(file.label() + " has no field " + name);
  return *f;
}

// How two values of a key component compare in key order: texts without regard to letter case
// and trailing blanks, as the keys themselves order them.
int keyOrder(const qv::Cell& a, const qv::Cell& b) {
  if (a.isText() && b.isText()) return qv::compareKeyText(a.text(), b.text());
  return a.compare(b);
}

void copyValue(const qv::Cell& to, const qv::Cell& from) {
  std::memcpy(to.ptr, from.ptr, from.storageBytes());
}

// Status of the last file operation, kept across the QUICKSCAN option that follows a failed read
// (sending an option is an operation too, and would clear it before the message shows it).
struct KeepLastError {
  files::Status kept = files::lastError();
  ~KeepLastError() { files::setLastError(kept); }
};

}  // namespace

const expr::Source* BrowseList::RangeScope::find(std::string_view n) const {
  if (!name.empty() && sameName(n, name)) return &source;
  return rt::bindings().find(n);
}

BrowseList::BrowseList(const BrowseConfig& config, BrowseOwner owner)
    : LocalRequest(owner.LocalRequest),
      EntryRequest(owner.EntryRequest),
      LocalResponse(owner.LocalResponse),
      ForceRefresh(owner.ForceRefresh),
      config_(config),
      file_(config.file ? *config.file : throw std::invalid_argument("a browse list needs a file")),
      view_(file_) {
  if (config_.orders.empty()) throw std::invalid_argument("a browse list needs a sort order");
  std::vector<std::string> own;
  std::vector<std::vector<std::string>> joined(config_.joins.size());
  for (const std::string& name : config_.columns) {
    qv::Cell cell;
    if (const files::Field* f = file_.field(name)) {
      cell = f->cell;
      own.push_back(name);
    }
    for (size_t j = 0; j < config_.joins.size() && !cell.ptr; ++j) {
      if (!config_.joins[j].file)
        throw std::invalid_argument("a join of the " + file_.label() + " list names no file");
      if (const files::Field* f = config_.joins[j].file->field(name)) {
        cell = f->cell;
        joined[j].push_back(name);
      }
    }
    for (const BrowseComputed& c : config_.computed) {
      if (!cell.ptr && sameName(c.name, name)) cell = c.value;
    }
    if (!cell.ptr) throw std::invalid_argument(file_.label() + " has no field " + name);
    columns_.push_back(Column{cell, slots_});
    slots_ += slotsFor(cell);
  }
  view_.project(own);
  for (size_t j = 0; j < config_.joins.size(); ++j) {
    const BrowseJoin& join = config_.joins[j];
    std::vector<qv::Cell> links;
    for (const std::string& l : join.links) links.push_back(fieldOf(file_, l).cell);
    view_.join(*join.file, join.file->key(join.key), links, joined[j]);
  }
  for (const BrowseSortOrder& o : config_.orders) {
    const files::Key& key = file_.key(o.key);  // throws for a key the file does not have
    keys_.push_back(&key);
    locators_.push_back(o.locator.empty() ? qv::Cell{} : fieldOf(file_, o.locator).cell);
  }
  if (config_.range) {
    const BrowseRange& r = *config_.range;
    rangeField_ = fieldOf(file_, r.rangeField).cell;
    std::vector<qv::Cell> fields{r.parent};
    for (const std::string& n : r.alsoReset) fields.push_back(fieldOf(file_, n).cell);
    size_t total = 0;
    for (const qv::Cell& c : fields) total += slotsFor(c);
    rangeStore_.assign(total, 0);
    size_t at = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      qv::Cell copy = fields[i];
      copy.readOnly = false;
      copy.ptr = rangeStore_.data() + at;
      at += slotsFor(fields[i]);
      copy.clear();
      if (i == 0) {
        RangeValue = copy;
      } else {
        resetCopies_.emplace_back(fields[i], copy);
      }
    }
    scope_.name = r.variable;
    scope_.source.point(RangeValue);
  }
}

BrowseList::~BrowseList() {
  view_.close();
  releaseFiles();
  // A window that outlives its list must not draw from it. (A window closed first is no longer
  // among the run-time's windows, and is not touched.)
  if (window_ && rt::Runtime::exists()) {
    const auto& open = rt::Runtime::current().windows();
    if (std::find(open.begin(), open.end(), window_) != open.end()) {
      window_->setListSource(listFeq_, nullptr);
    }
  }
}

void BrowseList::OpenFile() {
  if (!counted_.empty()) return;
  // The files it joins first, so that they are open when its view opens; its own file last.
  for (const BrowseJoin& j : config_.joins) {
    if (data::useFile(*j.file) == files::kOk) counted_.push_back(j.file);
  }
  if (data::useFile(file_) == files::kOk) counted_.push_back(&file_);
}

void BrowseList::releaseFiles() {
  for (auto it = counted_.rbegin(); it != counted_.rend(); ++it) data::releaseFile(**it);
  counted_.clear();
}

int BrowseList::feqOf(const std::string& name) const {
  return name.empty() ? 0 : window_->feq(name);
}

void BrowseList::attach(rt::Window& w) {
  window_ = &w;
  listFeq_ = w.feq(config_.list);
  if (!listFeq_)
    throw std::invalid_argument("window " + w.desc().name + " has no list " + config_.list);
  sheetFeq_ = feqOf(config_.sheet);
  insertFeq_ = feqOf(config_.insertButton);
  changeFeq_ = feqOf(config_.changeButton);
  deleteFeq_ = feqOf(config_.deleteButton);
  if (config_.selectAndClose) {
    selectFeq_ = feqOf(config_.selectButton);
    closeFeq_ = feqOf(config_.closeButton);
  }
  w.setListSource(listFeq_, this);
  for (int key : config_.alertKeys) w.alert(listFeq_, key);
  update_ = config_.updateProcedure.empty() ? nullptr : rt::findProcedure(config_.updateProcedure);
  if (!update_) {
    // Never a button that pretends: without its form, maintenance is simply not offered.
    for (int f : {insertFeq_, changeFeq_, deleteFeq_}) {
      if (f) w.disable(f);
    }
  }
}

int BrowseList::visibleRowCount() const { return window_->visibleRows(listFeq_); }

qv::Cell BrowseList::cell(int row, int col) const {
  const BrowseEntry* e = PageQueue.at(row);
  if (!e || col < 1 || col > static_cast<int>(columns_.size())) return qv::Cell{};
  const Column& c = columns_[static_cast<size_t>(col - 1)];
  qv::Cell out = c.field;
  out.ptr = const_cast<uint64_t*>(e->values.data() + c.slot);
  out.readOnly = true;
  return out;
}

const BrowseSortOrder& BrowseList::order() const {
  size_t i = SortOrder >= 1 ? static_cast<size_t>(SortOrder - 1) : 0;
  return config_.orders[std::min(i, config_.orders.size() - 1)];
}

const files::Key& BrowseList::orderKey() const {
  size_t i = SortOrder >= 1 ? static_cast<size_t>(SortOrder - 1) : 0;
  return *keys_[std::min(i, keys_.size() - 1)];
}

// The order whose tab is the sheet's selected one; the first order when no tab is selected or
// the browse has no sheet.
int BrowseList::orderOfSelectedTab() const {
  if (!sheetFeq_) return 1;
  int choice = window_->sheetChoice(sheetFeq_);
  int n = 0;
  for (const rt::Control& c : window_->controls()) {
    if (c.desc.kind != rt::ControlKind::Tab || c.parentFeq != sheetFeq_) continue;
    if (++n != choice) continue;
    for (size_t i = 0; i < config_.orders.size(); ++i) {
      if (!config_.orders[i].tab.empty() && sameName(config_.orders[i].tab, c.desc.name)) {
        return static_cast<int>(i) + 1;
      }
    }
  }
  return 1;
}

bool BrowseList::fetch(int row) { return PageQueue.get(row, Entry); }

void BrowseList::queueRow(int pos) {
  BrowseEntry e;
  if (!spareEntries_.empty()) {
    e = std::move(spareEntries_.back());
    spareEntries_.pop_back();
  }
  rowInto(e);
  PageQueue.add(std::move(e), pos);
}

void BrowseList::dropEntry(int row) {
  BrowseEntry e;
  if (PageQueue.take(row, e)) spareEntries_.push_back(std::move(e));
}

void BrowseList::emptyQueue() { PageQueue.takeAll(spareEntries_); }

void BrowseList::postAccepted(int feq) {
  if (feq) window_->post(rt::EVENT_ACCEPTED, feq);
}

void BrowseList::enableChangeDelete(bool on) {
  for (int f : {changeFeq_, deleteFeq_}) {
    if (f) window_->enable(f, on && canUpdate());
  }
}

// ---------------------------------------------------------------------------------------------
// Range

void BrowseList::copyParentToRangeField() {
  if (config_.range) rangeField_.copyFrom(config_.range->parent);
}

// A plain comparison of the stored bytes over the field's width: a parent number that differs
// only in letter case is another range.
bool BrowseList::rangeDiffers() const {
  if (!config_.range) return false;
  const qv::Cell& parent = config_.range->parent;
  if (std::memcmp(parent.ptr, RangeValue.ptr, parent.storageBytes()) != 0) return true;
  for (const auto& [field, copy] : resetCopies_) {
    if (std::memcmp(field.ptr, copy.ptr, field.storageBytes()) != 0) return true;
  }
  return false;
}

void BrowseList::saveRangeValues() {
  if (!config_.range) return;
  copyValue(RangeValue, config_.range->parent);
  for (const auto& [field, copy] : resetCopies_) copyValue(copy, field);
}

// ---------------------------------------------------------------------------------------------
// Refreshing

void BrowseList::RefreshWindow() {
  if (host) {
    host();
    return;
  }
  if (window_->validating()) return;
  SelectSort();
  RefreshThumb();
  window_->display();
  ForceRefresh = 0;
}

void BrowseList::RefreshThumb() {
  if (config_.thumb) window_->setThumb(listFeq_, ThumbPosition);
}

void BrowseList::SelectSort() {
  LastSortOrder = SortOrder;
  RangeChanged = 0;
  SortOrder = static_cast<int8_t>(orderOfSelectedTab());
  if (config_.range && SortOrder == LastSortOrder && rangeDiffers()) RangeChanged = 1;
  if (SortOrder == LastSortOrder && !RangeChanged && !ForceRefresh) {
    if (RowCount > 0 && fetch(CurrentRow)) RowToRecord();
    return;
  }
  saveRangeValues();
  SyncRecord();
  ResetView();
  if (LastSortOrder == 0) {
    if (selectMode()) {
      LocateMode = LocateOnValue;
      LocateRecord();
    } else {
      RefreshMode = RefreshOnTop;
      RefreshPage();
      PostNewSelection();
    }
  } else if (!RangeChanged) {
    // The highlighted record's key values were just re-read by SyncRecord: it stays highlighted
    // in the new order.
    LocateMode = LocateOnValue;
    LocateRecord();
  } else {
    RefreshMode = RefreshOnTop;
    RefreshPage();
    PostNewSelection();
  }
  if (RowCount > 0 && fetch(CurrentRow)) RowToRecord();
}

void BrowseList::configureView() {
  view_.setOrder(orderKey());
  // A range on the key's first component is read as that key prefix: no read goes past it.
  const bool rangeLeads = config_.range && !orderKey().components().empty() &&
                          orderKey().components()[0] == file_.fieldIndex(config_.range->rangeField);
  view_.holdKeyPrefix(rangeLeads ? 1 : 0);
  if (config_.range && rangeFilter_.empty()) {
    expr::Error err;
    rangeFilter_ = expr::Expression::parse(config_.range->filter, &err);
    if (!rangeFilter_.valid() || !rangeFilter_.bind(scope_, &err)) {
      throw std::logic_error("the range of the " + config_.fileDescription +
                             " list: " + err.message);
    }
  }
}

// A ranged list starts at the parent's value: the key's first component is the range field.
void BrowseList::ResetView() {
  view_.close();
  copyParentToRangeField();
  configureView();
  view_.open();
  if (config_.range) view_.setAtValue();
}

void BrowseList::LocateRecord() {
  view_.close();
  copyParentToRangeField();
  configureView();
  view_.open();
  view_.setAtValue();
  // The first record at or after the value heads the page, read with the rest of it.
  RefreshMode = RefreshOnPosition;
  RefreshPage();
  PostNewSelection();
  LocateMode = 0;
}

void BrowseList::RefreshPage() {
  rt::Runtime& rt = rt::Runtime::current();
  rt.setWaitCursor(true);
  const bool located = RefreshMode == RefreshOnPosition;
  if (located) {
    // The view stands at a located value: the page reads on from there in one query, and its
    // first row is the one highlighted.
    HighlightedPosition.clear();
    RefreshMode = RefreshOnTop;
  } else if (!PageQueue.empty()) {
    if (!fetch(CurrentRow)) fetch(PageQueue.records());
    HighlightedPosition = Entry.position;
    fetch(1);
    if (view_.reset(Entry.position) != files::kOk) ResetView();
    RefreshMode = RefreshOnCurrent;
  } else {
    HighlightedPosition.clear();
    ResetView();
  }
  emptyQueue();
  RowCount = 0;
  ItemsToFill = visibleRowCount();
  FillDirection = RefreshMode == RefreshOnBottom ? FillBackward : FillForward;
  FillRecords();
  if (located && RowCount > 0) {
    HighlightedPosition = PageQueue.at(1)->position;
  } else if (located && !readFailed_) {
    // Past the last record: the page is the end of the file, its last row highlighted.
    RefreshMode = RefreshOnBottom;
    ResetView();
    ItemsToFill = visibleRowCount();
    FillDirection = FillBackward;
    FillRecords();
  }
  if (!HighlightedPosition.empty() && ItemsToFill > 0 && !readFailed_) {
    // The end of the file came before the page was full: the rest comes from the other side.
    if (RowCount == 0) ResetView();
    FillDirection = RefreshMode == RefreshOnBottom ? FillForward : FillBackward;
    FillRecords();
  }
  if (RowCount > 0) {
    if (!HighlightedPosition.empty()) {
      CurrentRow = RowCount;
      for (int i = 1; i <= RowCount; ++i) {
        if (PageQueue.at(i)->position == HighlightedPosition) {
          CurrentRow = i;
          break;
        }
      }
    } else {
      CurrentRow = RefreshMode == RefreshOnBottom ? RowCount : 1;
    }
    window_->setListSelection(listFeq_, CurrentRow);
    fetch(CurrentRow);
    RowToRecord();
    enableChangeDelete(true);
  } else {
    file_.clear();
    CurrentRow = 0;
    window_->setListSelection(listFeq_, 0);
    enableChangeDelete(false);
  }
  rt.setWaitCursor(false);
  RefreshMode = 0;
}

// ---------------------------------------------------------------------------------------------
// Filling

int BrowseList::ReadRecord(bool forward) {
  bool jumped = false;
  for (;;) {
    int rc = forward ? view_.next() : view_.previous();
    if (rc != files::kOk || !config_.range || rangeFilter_.test()) return rc;
    // Outside the filter: within the range's key values a record the filter leaves out, before
    // the range (keep going towards it), or past it (the range has ended; reading on would
    // only test every record to the end of the file).
    const int side = keyOrder(rangeField_, RangeValue);
    if (side == 0) continue;
    if (forward ? side > 0 : side < 0) return files::kNoRecord;
    if (jumped || orderKey().components().size() != 1) continue;
    rangeField_.copyFrom(RangeValue);
    view_.setAtValue();
    jumped = true;
  }
}

int BrowseList::fill() {
  const bool forward = FillDirection == FillForward;
  auto read = [&] { return ReadRecord(forward); };
  if (RowCount > 0) {
    // The page goes on from its boundary row, whether or not its record is still in the file
    // (another station may have deleted it): the next record read is its neighbour.
    int rc = view_.resetPast(PageQueue.at(forward ? RowCount : 1)->position);
    if (rc != files::kOk) return rc;
  }
  const int visible = visibleRowCount();
  while (ItemsToFill > 0) {
    int rc = read();
    if (rc == files::kNoRecord) break;  // the page has reached the end or the start of the file
    if (rc != files::kOk) return rc;
    if (AddToQueue == 1) {
      // Never more entries than rows: the entry at the far end makes room first.
      while (RowCount >= visible && RowCount > 0) {
        dropEntry(forward ? 1 : RowCount);
        --RowCount;
      }
      queueRow(forward ? PageQueue.records() + 1 : 1);
      ++RowCount;
    }
    --ItemsToFill;
  }
  return files::kOk;
}

void BrowseList::FillRecords() {
  if (readFailed_) return;
  const bool bracket = config_.quickScan && ItemsToFill > 1;
  if (bracket) file_.send("QUICKSCAN=on");
  // The rows to fill in one query, from the page's boundary row when it goes on from one.
  view_.readAhead(ItemsToFill);
  int rc = fill();
  view_.readAhead(0);
  if (bracket) {
    KeepLastError keep;
    file_.send("QUICKSCAN=off");
  }
  AddToQueue = 1;
  if (rc != files::kOk) readFailed();
}

void BrowseList::readFailed() {
  readFailed_ = true;
  ShowStdMessage(35, config_.fileDescription);
  window_->post(rt::EVENT_CLOSEWINDOW);
}

void BrowseList::RecordToRow() { rowInto(Entry); }

void BrowseList::rowInto(BrowseEntry& e) {
  if (config_.fillRow) config_.fillRow();
  e.values.assign(slots_, 0);
  for (const Column& c : columns_) {
    std::memcpy(e.values.data() + c.slot, c.field.ptr, c.field.storageBytes());
  }
  view_.positionInto(e.position);
}

void BrowseList::RowToRecord() {
  if (Entry.values.size() != slots_) return;
  for (const Column& c : columns_) {
    std::memcpy(c.field.ptr, Entry.values.data() + c.slot, c.field.storageBytes());
  }
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void BrowseList::TakeScroll(int event) {
  if (RowCount == 0) return;
  ScrollEvent = event;
  switch (event) {
    case rt::EVENT_SCROLLUP:
    case rt::EVENT_SCROLLDOWN:
      ScrollOne();
      break;
    case rt::EVENT_PAGEUP:
    case rt::EVENT_PAGEDOWN:
      ScrollPage();
      break;
    default:
      ScrollEnd();
      break;
  }
  window_->setListSelection(listFeq_, CurrentRow);
  PostNewSelection();
  if (!config_.thumb) return;
  // Not proportional: top, middle or bottom. ItemsToFill is what the last fill left unread.
  ThumbPosition = 50;
  if (RowCount != visibleRowCount()) {
    ThumbPosition = 0;
  } else if (ItemsToFill > 0) {
    ThumbPosition = ScrollEvent == rt::EVENT_SCROLLUP ? 0 : 100;
  }
}

void BrowseList::ScrollOne() {
  if (ScrollEvent == rt::EVENT_SCROLLUP && CurrentRow > 1) {
    --CurrentRow;
  } else if (ScrollEvent == rt::EVENT_SCROLLDOWN && CurrentRow < RowCount) {
    ++CurrentRow;
  } else {
    ItemsToFill = 1;
    FillDirection = ScrollEvent == rt::EVENT_SCROLLUP ? FillBackward : FillForward;
    FillRecords();
  }
}

void BrowseList::ScrollPage() {
  ItemsToFill = visibleRowCount();
  FillDirection = ScrollEvent == rt::EVENT_PAGEUP ? FillBackward : FillForward;
  FillRecords();
  if (ItemsToFill > 0) {
    if (ScrollEvent == rt::EVENT_PAGEUP) {
      CurrentRow = std::max(1, CurrentRow - ItemsToFill);
    } else {
      CurrentRow = std::min(RowCount, CurrentRow + ItemsToFill);
    }
  }
}

void BrowseList::ScrollEnd() {
  emptyQueue();
  RowCount = 0;
  ResetView();
  ItemsToFill = visibleRowCount();
  if (ScrollEvent == rt::EVENT_SCROLLTOP) {
    FillDirection = FillForward;
    FillRecords();
    CurrentRow = RowCount > 0 ? 1 : 0;
  } else {
    FillDirection = FillBackward;
    FillRecords();
    CurrentRow = RowCount;
  }
}

void BrowseList::ResizePage() {
  // Before the first fill the page is built at whatever size the list has by then.
  if (SortOrder == 0) return;
  const int visible = visibleRowCount();
  if (RowCount == visible) return;
  if (RowCount == 0) {
    RefreshMode = RefreshOnTop;
    RefreshPage();
  } else if (RowCount > visible) {
    // Rows above the highlight go first, so that it stays in view; then rows below it.
    while (RowCount > visible && CurrentRow > visible) {
      PageQueue.remove(1);
      --RowCount;
      --CurrentRow;
    }
    while (RowCount > visible) {
      PageQueue.remove(RowCount);
      --RowCount;
    }
  } else {
    ItemsToFill = visible - RowCount;
    FillDirection = FillForward;
    FillRecords();
    if (ItemsToFill > 0 && !readFailed_) {
      // The end of the file came first: the rest of the rows come from before the page.
      const int before = RowCount;
      FillDirection = FillBackward;
      FillRecords();
      CurrentRow += RowCount - before;
    }
  }
  if (RowCount > 0) {
    CurrentRow = std::clamp(CurrentRow, 1, RowCount);
    window_->setListSelection(listFeq_, CurrentRow);
    if (fetch(CurrentRow)) RowToRecord();
  }
  if (config_.thumb && RowCount != visible) ThumbPosition = 0;
  PostNewSelection();
  RefreshWindow();
}

void BrowseList::ScrollDrag() {
  int p = window_->dragPosition(listFeq_);
  if (p <= 1) {
    window_->post(rt::EVENT_SCROLLTOP, listFeq_);
  } else if (p == 100) {
    window_->post(rt::EVENT_SCROLLBOTTOM, listFeq_);
  }
}

// ---------------------------------------------------------------------------------------------
// Selection, keys and popup

void BrowseList::PostNewSelection() {
  if (NewSelectionPending) return;
  NewSelectionPending = 1;
  window_->post(rt::EVENT_NEWSELECTION, listFeq_);
}

void BrowseList::HandleNewSelection() {
  NewSelectionPending = 0;
  if (window_->keyCode() == rt::KEY_MOUSERIGHT) {
    if (!config_.popup) return;
    const bool records = RowCount > 0;
    const std::string off = canUpdate() ? "" : "~";
    const std::string offIfEmpty = records ? off : "~";
    std::string items = off + config_.popupInsert + "|" + offIfEmpty + config_.popupChange + "|" +
                        offIfEmpty + config_.popupDelete;
    PopupText.clear();
    if (selectFeq_) {
      const std::string& selectText = window_->control(selectFeq_).text;
      PopupText = (records && selectMode() ? "" : "~") + selectText;
      PopupText = items + "|-|" + PopupText;
    } else {
      PopupText = items;
    }
    int choice = rt::Runtime::current().popup(PopupText);
    // Choosing from the menu (or clicking it away) is the user's latest input: the right button
    // is no longer the key in force, so the new selections that follow are plain ones.
    window_->setKeyCode(rt::KEY_NONE);
    switch (choice) {
      case 1:
        postAccepted(insertFeq_);
        break;
      case 2:
        postAccepted(changeFeq_);
        break;
      case 3:
        postAccepted(deleteFeq_);
        break;
      case 4:
        postAccepted(selectFeq_);
        break;
      default:
        break;
    }
    return;
  }
  if (RowCount == 0) return;
  CurrentRow = std::clamp(window_->listSelection(listFeq_), 1, RowCount);
  if (window_->listSelection(listFeq_) != CurrentRow)
    window_->setListSelection(listFeq_, CurrentRow);
  fetch(CurrentRow);
  RowToRecord();
  const bool full = RowCount == visibleRowCount();
  if (window_->control(listFeq_).vscrollShown != full) window_->showVScroll(listFeq_, full);
  RefreshWindow();
}

void BrowseList::HandleAlertKey() {
  const int key = window_->keyCode();
  if (RowCount == 0) {
    if (key == rt::KEY_INSERT && canUpdate()) postAccepted(insertFeq_);
    PostNewSelection();
    return;
  }
  switch (key) {
    case rt::KEY_MOUSELEFT2:
      if (selectMode()) {
        postAccepted(selectFeq_);
      } else {
        if (canUpdate()) postAccepted(changeFeq_);
        if (fetch(CurrentRow)) RowToRecord();
        PostNewSelection();
      }
      return;
    case rt::KEY_INSERT:
      if (canUpdate()) postAccepted(insertFeq_);
      PostNewSelection();
      return;
    case rt::KEY_DELETE:
      if (canUpdate()) postAccepted(deleteFeq_);
      PostNewSelection();
      return;
    case rt::KEY_CTRLENTER:
      if (canUpdate()) postAccepted(changeFeq_);
      PostNewSelection();
      return;
    default:
      break;
  }
  const std::string ch = window_->keyChar();
  if (!rt::isCharKey(key) || ch.empty()) return;
  // Step locator: each key locates afresh on its one character; there is no search string.
  const size_t i = static_cast<size_t>(std::max<int>(SortOrder, 1) - 1);
  const qv::Cell locator = locators_[std::min(i, locators_.size() - 1)];
  if (!locator.ptr) return;
  locator.clear();
  locator.setText(ch);  // a number field takes the character's value, or stays 0
  if (order().clearLaterComponents) {
    bool after = false;
    for (int c : orderKey().components()) {
      const qv::Cell& f = file_.fields()[static_cast<size_t>(c)].cell;
      if (after) f.clear();
      if (f.ptr == locator.ptr) after = true;
    }
  }
  LocateMode = LocateOnValue;
  LocateRecord();
}

bool BrowseList::SyncRecord() {
  if (RowCount <= 0) return false;
  CurrentRow = std::clamp(window_->listSelection(listFeq_), 1, RowCount);
  if (!fetch(CurrentRow)) return false;
  // The update form's write then notices a change another station made meanwhile.
  view_.watch();
  if (view_.reget(Entry.position) != files::kOk) {
    // Gone meanwhile (deleted by another station): no record is current, so that a form's write
    // or delete fails instead of hitting whichever record was read last; the buffer keeps the
    // row's values, which a refresh then locates on.
    file_.dropCurrent();
    RowToRecord();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Buttons

void BrowseList::CallUpdate() {
  view_.close();  // closed for the whole time the form runs
  ProcRequest = LocalRequest;
  update_();
  LocalResponse = ProcResponse;
  ResetView();
}

void BrowseList::ButtonInsert() {
  if (!canUpdate()) return;
  file_.dropCurrent();
  file_.clear();
  if (config_.range) rangeField_.copyFrom(RangeValue);
  RunUpdate(RequestInsert);
}

void BrowseList::ButtonChange() {
  if (!canUpdate()) return;
  RunUpdate(RequestChange);
}

void BrowseList::ButtonDelete() {
  if (!canUpdate()) return;
  RunUpdate(RequestDelete);
}

// The update form with a request, then the page again: an inserted or changed record is found
// by the key values the form left in the buffer and highlighted; a deleted one leaves the page;
// anything cancelled rebuilds the page around the same rows.
void BrowseList::RunUpdate(int32_t request) {
  LocalRequest = request;
  CallUpdate();
  const bool completed = ProcResponse == ResponseCompleted;
  if (completed && request != RequestDelete) {
    LocateMode = LocateOnValue;
    LocateRecord();
  } else {
    if (completed && PageQueue.remove(CurrentRow)) --RowCount;
    RefreshMode = RefreshOnQueue;
    RefreshPage();
  }
  PostNewSelection();
  window_->select(listFeq_);
  LocalRequest = EntryRequest;
  RefreshWindow();
}

// ---------------------------------------------------------------------------------------------
// Events

bool BrowseList::TakeEvent() {
  const int f = window_->field();
  const int ev = window_->event();
  // After a failed read the window is closing: the refreshes of the window's own events on the
  // way (gain focus as a called form closes) read nothing more, while an event of a control,
  // the user acting again, reads afresh.
  if (!f) return false;
  readFailed_ = false;
  if (f == sheetFeq_) {
    switch (ev) {
      case rt::EVENT_ACCEPTED:
      case rt::EVENT_NEWSELECTION:
      case rt::EVENT_TABCHANGING:
      case rt::EVENT_SELECTED:
        RefreshWindow();
        break;
      default:
        break;
    }
    return true;
  }
  if (f == listFeq_) {
    switch (ev) {
      case rt::EVENT_NEWSELECTION:
        HandleNewSelection();
        break;
      case rt::EVENT_SCROLLUP:
      case rt::EVENT_SCROLLDOWN:
      case rt::EVENT_PAGEUP:
      case rt::EVENT_PAGEDOWN:
      case rt::EVENT_SCROLLTOP:
      case rt::EVENT_SCROLLBOTTOM:
        TakeScroll(ev);
        break;
      case rt::EVENT_ALERTKEY:
        HandleAlertKey();
        break;
      case rt::EVENT_SCROLLDRAG:
        if (config_.thumbDrag) ScrollDrag();
        break;
      case rt::EVENT_SIZED:
        ResizePage();
        break;
      default:
        break;
    }
    return true;
  }
  if (ev != rt::EVENT_ACCEPTED) return false;
  if (f == insertFeq_ || f == changeFeq_ || f == deleteFeq_) {
    // Posted by a key or the popup as well as pressed: without the form nothing is done.
    if (!canUpdate()) return true;
    SyncRecord();
    if (f == insertFeq_) {
      ButtonInsert();
    } else if (f == changeFeq_) {
      ButtonChange();
    } else {
      ButtonDelete();
    }
    return true;
  }
  if (f == selectFeq_) {
    const bool reread = SyncRecord();
    if (RowCount > 0 && !reread) {
      // The record is gone from the file (another station deleted it): nothing is handed back
      // for it; the page is rebuilt without it and the user chooses again.
      RefreshMode = RefreshOnQueue;
      RefreshPage();
      PostNewSelection();
      return true;
    }
    RecordChosen = reread;
    LocalResponse = ResponseCompleted;
    window_->post(rt::EVENT_CLOSEWINDOW);
    return true;
  }
  if (f == closeFeq_) {
    SyncRecord();
    LocalResponse = ResponseCancelled;
    window_->post(rt::EVENT_CLOSEWINDOW);
    return true;
  }
  return false;
}

void BrowseList::EndProcedure() {
  view_.close();
  releaseFiles();
  if (window_) window_->close();
  PageQueue.free();
  spareEntries_ = {};
  Entry = BrowseEntry{};
  HighlightedPosition.clear();
}

}  // namespace qv::engines
