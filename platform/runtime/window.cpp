/*
 * Runs a window as a queue of events: the front-end's user calls check that input is allowed,
 * update a control and queue what happened, and accept() hands the program one event at a time. An
 * event's default action, such as closing or moving the focus, waits until the next accept() call,
 * so the handler in between can prevent it. Values travel by two routes: formatInto copies a
 * variable to the screen text, and takeScreen cleans that text and stores it back. The dirty flag
 * marks text not yet stored, and after_ with afterTarget_ remembers where the user was going while
 * a left entry is still being handled.
 */
#include "platform/runtime/window.h"

#include <algorithm>
#include <stdexcept>

#include "platform/runtime/value_io.h"

namespace qv::rt {

namespace {
// Dialog units a list row and its header take, until a front-end says how many rows fit.
constexpr int kListRowDu = 10;
constexpr int kListHeaderDu = 10;

// What the user typed into an entry, as it may be kept (text::cleaned).
std::string typedText(const Control& c) {
  return text::cleaned(c.screen, c.desc.kind == ControlKind::Text);
}
}  // namespace

// These kinds hold a value the user can change, so leaveFocus must take it before the focus goes
// on, and the validation pass in accept() visits them.
bool Control::isEntryLike() const {
  switch (desc.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
    case ControlKind::Check:
      return true;
    default:
      return false;
  }
}

bool Control::focusable() const {
  switch (desc.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
    case ControlKind::Check:
    case ControlKind::Button:
    case ControlKind::List:
    case ControlKind::Sheet:
      // Read-only bars the focus from an Entry alone; a read-only Text or Spin can still receive
      // it, and userEdit then refuses the typing.
      return !desc.readOnly || desc.kind != ControlKind::Entry;
    default:
      return false;
  }
}

Window::Window(const WindowDesc& desc) : desc_(desc), title_(desc.title) {
  Runtime& rt = Runtime::current();
  thread_ = rt.currentThread();
  if (!thread_) throw std::logic_error("a window opened outside a thread");
  controls_.reserve(desc_.controls.size());
  int n = 0;
  for (const ControlDesc& d : desc_.controls) {
    Control c;
    // Numbers start at 1 in description order, so control(f) can index with f - 1 and 0 stays free
    // to mean no control.
    c.feq = ++n;
    c.desc = d;
    c.text = d.text;
    c.enabled = !d.disabled;
    c.visible = !d.hidden;
    if (d.kind == ControlKind::List) {
      std::string why;
      // A bad format throws before the window has joined the thread's list. A constructor that
      // throws runs no destructor, so a later throw would leave a dangling pointer in that list.
      if (!d.text.empty() && !ListFormat::parse(d.text, c.format, &why)) {
        throw std::invalid_argument("list " + d.name + ": " + why);
      }
      // A list 85 units high gives (85 - 10) / 10 = 7 rows; one 12 units high gives 0, which is
      // raised to 1.
      c.visibleRows = std::max(1, (d.at.h - kListHeaderDu) / kListRowDu);
    }
    if (d.kind == ControlKind::Progress) c.progress = d.low;
    // With several defaults in the description, the last one wins.
    if (d.isDefault) defaultButton_ = c.feq;
    controls_.push_back(std::move(c));
  }
  // Parents are resolved in a second pass because a control may be described before its parent. A
  // name that is not found gives 0, and the control then counts as having no parent.
  for (Control& c : controls_) {
    if (!c.desc.parent.empty()) c.parentFeq = feq(c.desc.parent);
  }
  timer_ = desc_.timer;
  // A status bar described without zones still gets one, so zone 1 can be written. With neither,
  // the count is 0 and setStatusZone ignores its calls.
  statusZones_.resize(desc_.statusZones.empty() && desc_.statusBar ? 1 : desc_.statusZones.size());
  for (Control& c : controls_) formatInto(c);
  // The window must be open before the first event is queued, since queueEvent drops events for a
  // closed window. The controls are already formatted when the runtime hears of the window.
  open_ = true;
  thread_->windows.push_back(this);
  rt.windowOpened(*this);
  queueEvent(EVENT_OPENWINDOW, 0);
}

Window::~Window() { close(); }

// Calling this again does nothing, so the destructor can follow an explicit close. Clearing open_
// first makes queueEvent refuse new events and lets a waiting accept() end with false. The Runtime
// is told only if one still exists, as a window may outlive it.
void Window::close() {
  if (!open_) return;
  open_ = false;
  validating_ = false;
  queue_.clear();
  std::erase(thread_->windows, this);
  if (Runtime::exists()) Runtime::current().windowClosed(*this);
}

bool Window::isTop() const { return open_ && thread_->top() == this; }

// The first control with the name wins, compared without regard to case; 0 means there is none.
int Window::feq(std::string_view name) const {
  for (const Control& c : controls_) {
    if (text::sameName(c.desc.name, name)) {
      return c.feq;
    }
  }
  return 0;
}

Control& Window::control(int f) {
  if (f < 1 || f > controlCount()) {
    throw std::out_of_range("window " + desc_.name + " has no control " + std::to_string(f));
  }
  return controls_[static_cast<size_t>(f - 1)];
}
const Control& Window::control(int f) const { return const_cast<Window*>(this)->control(f); }
Control& Window::control(std::string_view name) {
  int f = feq(name);
  if (!f) throw std::out_of_range("window " + desc_.name + " has no control " + std::string(name));
  return control(f);
}

void Window::changed() {
  if (open_ && Runtime::exists()) Runtime::current().frontEnd().windowChanged(*this);
}

// A negative key means the event carries none, and accept() then leaves the thread's key code and
// character as they were.
void Window::queueEvent(int event, int f, int key, std::string ch) {
  if (!open_) return;
  queue_.push_back(Pending{event, f, key, std::move(ch)});
}

void Window::post(int event, int f) { queueEvent(event, f); }

// ---------------------------------------------------------------------------------------------
// The event loop

bool Window::accept() {
  if (!open_) return false;
  Runtime& rt = Runtime::current();
  if (rt.currentThread() != thread_) throw std::logic_error("accept() on another thread's window");
  // The handler of the previous event has run by now, so its default action is due. This has to
  // come before the resets below, because finishEvent reads event_, field_, cycle_ and
  // selectCalled_.
  if (event_ != EVENT_NONE) finishEvent();
  event_ = EVENT_NONE;
  field_ = 0;
  cycle_ = false;
  selectCalled_ = false;
  while (open_) {
    // Queued events go ahead of the validation pass, so whatever a handler queues during the pass
    // is delivered before the next field is checked.
    if (!queue_.empty()) {
      Pending p = std::move(queue_.front());
      queue_.pop_front();
      event_ = p.event;
      field_ = p.feq;
      if (p.key >= 0) {
        thread_->keyCode = p.key;
        thread_->keyChar = p.ch;
      }
      // Cleared on delivery, so timerTick and fireTimer may queue the next timer event while this
      // one is being handled.
      if (event_ == EVENT_TIMER) timerPending_ = false;
      return true;
    }
    // Each call validates one field and reports it accepted, edited or not. With entries 2 and 5
    // among six controls, successive passes through here give accepted for 2, accepted for 5, then
    // completed. Disabled fields, hidden ones and those on a tab not in front are passed over.
    if (validating_) {
      int f = validateNext_;
      while (f <= controlCount()) {
        const Control& c = control(f);
        if (c.isEntryLike() && c.enabled && c.visible && onVisibleTab(c)) break;
        ++f;
      }
      if (f > controlCount()) {
        validating_ = false;
        event_ = EVENT_COMPLETED;
        return true;
      }
      validateNext_ = f + 1;
      Control& c = control(f);
      // A refused text ends the whole pass. takeScreen has already shown the notice, and moveFocus
      // queues a selected event that the next turn of the loop returns.
      if (c.dirty && !takeScreen(c)) {
        validating_ = false;
        moveFocus(f);
        continue;
      }
      // The field is being reported now, so a leftover mark must not make leaveFocus report it
      // again.
      c.touched = false;
      event_ = EVENT_ACCEPTED;
      field_ = f;
      return true;
    }
    refreshIdle();
    // Waking is not proof of an event: the window may have been closed or a validation pass
    // started meanwhile, so the loop tests everything again.
    rt.waitUntil([this] { return !open_ || !queue_.empty() || validating_; });
  }
  return false;
}

void Window::finishEvent() {
  int ev = event_;
  int f = field_;
  After after = after_;
  int target = afterTarget_;
  // The remembered move belongs to this one accepted event. It is used up here even when cycle_
  // skips the rest, or it would be carried out after some later entry.
  if (ev == EVENT_ACCEPTED && f && control(f).isEntryLike()) {
    after_ = After::None;
    afterTarget_ = 0;
  }
  // With cycle_ set, none of the default actions below take place: the window stays open, the tab
  // stays as it was and the focus is not moved on.
  if (cycle_) return;
  switch (ev) {
    case EVENT_CLOSEWINDOW:
    case EVENT_CLOSEDOWN:
      close();
      break;
    case EVENT_OPENWINDOW:
      // From here on setVisibleRows reports size changes. The first focusable control gets the
      // focus only if the handler selected nothing and no control has it yet.
      opened_ = true;
      if (!selectCalled_ && !focus_) {
        if (int first = firstFocusable()) select(first);
      }
      break;
    case EVENT_TABCHANGING:
      // The sheet's choice changes only now, after the tab-changing handler has run, so that
      // handler still sees the old tab. The new-selection event that follows sees the new one.
      if (f && control(f).pendingChoice) {
        control(f).choice = control(f).pendingChoice;
        control(f).pendingChoice = 0;
        queueEvent(EVENT_NEWSELECTION, f);
        changed();
      }
      break;
    case EVENT_ACCEPTED:
      // The user left an entry: the focus goes on where the user sent it, unless the handler
      // kept it (select) or stopped the event.
      if (f && control(f).isEntryLike() && !selectCalled_) {
        if (after == After::Focus && target) {
          moveFocus(target);
        } else if (after == After::Press && target) {
          // A pressed button takes the focus without a selected event; its accepted event follows
          // that of the entry the user left.
          focus_ = target;
          queueEvent(EVENT_ACCEPTED, target);
          changed();
        }
      }
      break;
    default:
      break;
  }
}

// Before the thread waits, controls show their variables again, except an entry the user is
// still editing.
void Window::refreshIdle() {
  for (Control& c : controls_) {
    if (!c.dirty) formatInto(c);
  }
  changed();
}

// ---------------------------------------------------------------------------------------------
// Program operations

void Window::select(int f) {
  if (!f) return;
  // Called for its range check alone: a bad number throws before any state has changed.
  control(f);
  // Tells finishEvent that the program placed the focus itself, and drops any move the user had
  // asked for.
  selectCalled_ = true;
  after_ = After::None;
  afterTarget_ = 0;
  moveFocus(f);
}

void Window::press(int f) {
  control(f);
  // An edited entry that has the focus reports accepted first, and the press follows when that
  // event is finished; if its text is refused, the press is dropped.
  leaveFocus(After::Press, f);
}

// Moves the focus at once, without taking the text of the field being left. User input therefore
// goes through leaveFocus, which calls this when nothing is pending.
void Window::moveFocus(int f) {
  Control& c = control(f);
  // Selecting a tab's control brings its tab to the front.
  if (c.parentFeq && control(c.parentFeq).desc.kind == ControlKind::Tab) {
    const Control& tab = control(c.parentFeq);
    if (tab.parentFeq) {
      // A sheet's choice is a tab's position among the tabs of that sheet, not its control number:
      // if tabs 4, 9 and 12 share a sheet, tab 9 is choice 2.
      int n = 0;
      for (const Control& t : controls_) {
        if (t.desc.kind == ControlKind::Tab && t.parentFeq == tab.parentFeq) {
          ++n;
          if (t.feq == tab.feq) control(tab.parentFeq).choice = n;
        }
      }
    }
  }
  focus_ = f;
  queueEvent(EVENT_SELECTED, f);
  changed();
}

// Only arms the pass; accept() walks the fields. Calling it during a pass starts again from the
// first control.
void Window::startValidateAll() {
  validating_ = true;
  validateNext_ = 1;
}

// For the kinds that show text, this overwrites what was typed and clears dirty, so callers that
// must keep an edit skip the control themselves. A control without a variable is left alone and
// keeps the text given by setText.
void Window::formatInto(Control& c) {
  if (!isBound(c.desc.use)) return;
  switch (c.desc.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Display:
    case ControlKind::Spin:
    case ControlKind::Prompt:
      c.screen = formatValue(c.desc.picture, c.desc.use);
      c.dirty = false;
      break;
    case ControlKind::Check:
      // A box whose value is "Y" shows as checked when the variable's text is exactly "Y", and as
      // unchecked for other text.
      c.screen = valueText(c.desc.use) == c.desc.value ? "1" : "0";
      c.dirty = false;
      break;
    case ControlKind::Progress:
      c.progress = static_cast<int>(valueNumber(c.desc.use));
      break;
    default:
      break;
  }
}

// What the user is typing into the field with the focus stays on screen: it is taken when the
// field is left, and a redisplay in between (a list scrolled with the wheel, a timer) must not
// throw it away.
void Window::display() {
  for (Control& c : controls_) {
    if (c.feq == focus_ && c.dirty && c.isEntryLike()) continue;
    formatInto(c);
  }
  changed();
}

// Unlike the full redisplay, this also replaces text still being typed into the control.
void Window::display(int f) {
  formatInto(control(f));
  changed();
}

void Window::enable(int f, bool on) {
  control(f).enabled = on;
  changed();
}

void Window::hide(int f, bool on) {
  control(f).visible = !on;
  // A hidden control cannot keep the focus. It goes to no control, without an event, and
  // statusText is then empty.
  if (on && focus_ == f) focus_ = 0;
  changed();
}

void Window::setText(int f, std::string text) {
  Control& c = control(f);
  c.text = std::move(text);
  // A control with a variable takes its screen text from that variable, so only the stored text
  // changes there.
  if (!isBound(c.desc.use)) c.screen = c.text;
  changed();
}

void Window::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void Window::setMessage(int f, std::string msg) {
  control(f).desc.msg = std::move(msg);
  changed();
}

void Window::setRange(int f, int low, int high) {
  Control& c = control(f);
  c.desc.low = low;
  c.desc.high = high;
  // Keeps the bar inside the new limits; low must not be above high, as std::clamp requires.
  if (c.desc.kind == ControlKind::Progress) c.progress = std::clamp(c.progress, low, high);
  changed();
}

void Window::setStatusZone(int zone, std::string text) {
  // A zone that does not exist is ignored, whereas a wrong control number throws.
  if (zone < 1 || zone > static_cast<int>(statusZones_.size())) return;
  statusZones_[static_cast<size_t>(zone - 1)] = std::move(text);
  changed();
}

std::string Window::statusZone(int zone) const {
  if (zone < 1 || zone > static_cast<int>(statusZones_.size())) return "";
  return statusZones_[static_cast<size_t>(zone - 1)];
}

void Window::alert(int f, int key) {
  auto& a = control(f).alerts;
  if (std::find(a.begin(), a.end(), key) == a.end()) a.push_back(key);
}

// Makes leaveFocus report the entry accepted even if its text did not change.
void Window::touch(int f) { control(f).touched = true; }

void Window::setDefaultButton(int f) {
  defaultButton_ = f;
  changed();
}

void Window::setTimer(int hundredths) {
  timer_ = hundredths;
  // The next tick only notes its time, so a full interval passes before the new timer fires. An
  // interval of 0 switches the timer off.
  lastTick_ = -1;
}

int Window::keyCode() const { return thread_->keyCode; }
std::string Window::keyChar() const { return thread_->keyChar; }
// The character is cleared with the code, so the two cannot come from different keys. Both live on
// the thread and are shared by its windows.
void Window::setKeyCode(int code) {
  thread_->keyCode = code;
  thread_->keyChar.clear();
}

void Window::setListSource(int f, const ListSource* source) {
  control(f).source = source;
  changed();
}
int Window::listSelection(int f) const { return control(f).selected; }
void Window::setListSelection(int f, int row) {
  control(f).selected = row;
  changed();
}
int Window::visibleRows(int f) const { return control(f).visibleRows; }
void Window::setThumb(int f, int pos) {
  control(f).thumb = pos;
  changed();
}
void Window::showVScroll(int f, bool on) {
  control(f).vscrollShown = on;
  changed();
}
int Window::dragPosition(int f) const { return control(f).dragPosition; }
int Window::sheetChoice(int f) const { return control(f).choice; }
void Window::setSheetChoice(int f, int tab) {
  control(f).choice = tab;
  changed();
}
void Window::setProgress(int f, int value) {
  Control& c = control(f);
  c.progress = std::clamp(value, c.desc.low, c.desc.high);
  changed();
}

void Window::setImageZoom(int f, double percent) {
  control(f).zoom = percent > 0 ? percent : 0;
  changed();
}

// ---------------------------------------------------------------------------------------------
// Front-end side

std::string Window::blockedReason() const {
  // An empty answer means that input may come in. The closed test is first, so a closed window
  // answers without asking for the Runtime.
  if (!open_) return "the window is closed";
  Runtime& rt = Runtime::current();
  if (rt.halted()) return "the program has halted";
  if (!isTop()) return "another window of this thread is in front";
  if (thread_->messageBox && !thread_->messageBox->answered()) return "a message box is open";
  if (thread_->popup && !thread_->popup->chosen()) return "a popup menu is open";
  // A box that belongs to no thread is not found through thread_->messageBox, so it is looked up
  // by its window.
  for (MessageBox* m : rt.messageBoxes()) {
    if (m->window == this && !m->thread) return "a message box is open";
  }
  return "";
}

bool Window::canTakeInput() const { return blockedReason().empty(); }

std::string Window::statusText() const {
  if (focus_ < 1 || focus_ > controlCount()) return "";
  return control(focus_).desc.msg;
}

std::string Window::cellText(int f, int row, int col) const {
  const Control& c = control(f);
  // Rows past the end give an empty text, so a front-end can ask for a full page of 10 when the
  // source has 4. The source is tested first because the row check uses it.
  if (!c.source || row < 1 || row > c.source->rows() || col < 1 ||
      col > static_cast<int>(c.format.columns.size())) {
    return "";
  }
  return formatCell(c.format.columns[static_cast<size_t>(col - 1)], c.source->cell(row, col));
}

bool Window::shown(int f) const {
  const Control& c = control(f);
  return c.visible && onVisibleTab(c);
}

void Window::setVisibleRows(int f, int rows) {
  Control& c = control(f);
  if (c.desc.kind != ControlKind::List) return;
  rows = std::max(1, rows);
  // An unchanged count queues nothing, so a front-end may report its layout repeatedly without
  // flooding the program with events.
  if (rows == c.visibleRows) return;
  c.visibleRows = rows;
  // Once the procedure runs its loop it is told, so that it fills or trims the page it shows.
  if (opened_) queueEvent(EVENT_SIZED, f);
}

// Climbs from parent to parent: each must be visible, and each tab on the way must be the one its
// sheet has chosen. The control's own visible flag is not tested, so callers check that as well.
bool Window::onVisibleTab(const Control& c) const {
  int p = c.parentFeq;
  while (p) {
    const Control& parent = control(p);
    if (!parent.visible) return false;
    if (parent.desc.kind == ControlKind::Tab && parent.parentFeq) {
      int n = 0, mine = 0;
      for (const Control& t : controls_) {
        if (t.desc.kind == ControlKind::Tab && t.parentFeq == parent.parentFeq) {
          ++n;
          if (t.feq == parent.feq) mine = n;
        }
      }
      if (control(parent.parentFeq).choice != mine) return false;
    }
    p = parent.parentFeq;
  }
  return true;
}

int Window::firstFocusable() const { return nextFocusable(0, false); }

int Window::nextFocusable(int from, bool backward) const {
  int n = controlCount();
  for (int i = 1; i <= n; ++i) {
    // Wraps round in both directions. With 5 controls, forward from 5 gives (5 + 1 - 1) % 5 + 1 =
    // 1, and backward from 1 gives (1 - 1 - 1 + 10) % 5 + 1 = 5. Adding 2 * n keeps the left side
    // of % from going negative. The last step comes back to the starting control, so a sole
    // candidate finds itself.
    int f = backward ? ((from - i - 1 + 2 * n) % n) + 1 : ((from + i - 1) % n) + 1;
    const Control& c = control(f);
    if (c.focusable() && c.enabled && c.visible && !c.desc.skip && onVisibleTab(c)) return f;
  }
  return 0;
}

// False means the picture refused the text: the user has been told, and the control stays dirty
// with the text still on screen for correction.
bool Window::takeScreen(Control& c) {
  std::string why;
  // Whatever a front-end passes on (keys, a paste, an input method) enters the model here, so
  // no typed value keeps a control or direction-override character or broken UTF-8.
  if (c.desc.kind != ControlKind::Check) c.screen = typedText(c);
  if (isBound(c.desc.use)) {
    if (c.desc.kind == ControlKind::Check) {
      // Checking the box stores its value in the variable; unchecking it stores an empty text.
      std::string v = c.screen == "1" ? c.desc.value : std::string();
      setValueText(c.desc.use, v, &why);
    } else if (!deformatValue(c.desc.picture, c.screen, c.desc.use, &why)) {
      Runtime::current().notice(*this, why, title_);
      return false;
    }
  }
  // Cleared here as well because formatInto returns early for a control without a variable. With
  // one, the call below shows the stored value in the form its picture gives it.
  c.dirty = false;
  formatInto(c);
  return true;
}

// The focus leaves the current control. An entry that was edited or marked touched reports
// accepted first; what the user asked for (a move, a button) follows once that is handled.
// False when the entry's text was refused: the notice is the answer and the focus stays, so the
// caller must not go on with what the user did elsewhere (a click on a list, a check box, a tab).
bool Window::leaveFocus(After after, int target) {
  if (focus_ && control(focus_).isEntryLike()) {
    Control& c = control(focus_);
    // Edited back to what it showed: nothing changed, nothing to report.
    if (c.dirty && !c.touched && typedText(c) == formatValue(c.desc.picture, c.desc.use)) {
      c.dirty = false;
    }
    if (c.dirty || c.touched) {
      if (!takeScreen(c)) return false;
      c.touched = false;
      // Nothing moves yet: the target is kept for finishEvent, which acts once the handler of this
      // accepted event is done. A true result therefore does not mean that the focus has changed.
      after_ = after;
      afterTarget_ = target;
      queueEvent(EVENT_ACCEPTED, c.feq);
      return true;
    }
  }
  if (after == After::Focus && target) {
    if (target != focus_) moveFocus(target);
  } else if (after == After::Press && target) {
    focus_ = target;
    queueEvent(EVENT_ACCEPTED, target);
  }
  return true;
}

bool Window::userEdit(int f, std::string text) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (!c.isEntryLike() || !c.enabled || !c.visible || c.desc.readOnly) return false;
  // Leaving an edited field may only queue its accepted event, with the focus still there. The new
  // text is then refused, and the front-end has to send it again later.
  if (focus_ != f && !userFocus(f)) return false;
  if (focus_ != f) return false;  // the old field's accepted runs first
  c.screen = std::move(text);
  c.dirty = true;
  changed();
  return true;
}

bool Window::userFocus(int f) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (!c.focusable() || !c.enabled || !c.visible) return false;
  if (f == focus_) return true;
  // The result is true even if the old field's text was refused or the move is still pending, so a
  // caller that needs the focus must look at focus_, as userEdit does.
  leaveFocus(After::Focus, f);
  return true;
}

bool Window::userFocusNext(bool backward) {
  if (!canTakeInput()) return false;
  int next = nextFocusable(focus_, backward);
  if (!next) return false;
  leaveFocus(After::Focus, next);
  return true;
}

bool Window::userPress(int f) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::Button || !c.enabled || !c.visible) return false;
  leaveFocus(After::Press, f);
  return true;
}

bool Window::userKey(int f, int key, std::string ch) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (!c.enabled || !c.visible) return false;
  // Alert keys come before the usual meaning of Esc, Enter and Tab, so a program can claim those
  // too. A list passes character keys on in the same way.
  if (std::find(c.alerts.begin(), c.alerts.end(), key) != c.alerts.end() ||
      (c.desc.kind == ControlKind::List && isCharKey(key))) {
    // When the old entry's text is refused the key is dropped, yet it counts as handled, since the
    // notice is the answer to it.
    if (focus_ != f && !leaveFocus(After::Focus, f)) return true;
    queueEvent(EVENT_ALERTKEY, f, key, std::move(ch));
    return true;
  }
  if (key == KEY_ESC) return userClose();
  if (key == KEY_ENTER) {
    // Enter prefers a usable default button, even when another button has the focus; after that
    // the button itself, and otherwise it moves to the next control.
    if (defaultButton_ && control(defaultButton_).enabled && control(defaultButton_).visible) {
      leaveFocus(After::Press, defaultButton_);
      return true;
    }
    if (c.desc.kind == ControlKind::Button) {
      leaveFocus(After::Press, f);
      return true;
    }
    return userFocusNext(false);
  }
  if (key == KEY_TAB) return userFocusNext(false);
  if (c.desc.kind == ControlKind::List) {
    if (focus_ != f && !leaveFocus(After::Focus, f)) return true;
    int rows = c.source ? c.source->rows() : 0;
    auto moveTo = [&](int row) {
      c.selected = row;
      queueEvent(EVENT_NEWSELECTION, f, KEY_NONE);
      changed();
    };
    switch (key) {
      case KEY_UP:
        // With desc.imm set, the program supplies the rows page by page, so the selection moves
        // freely inside the page and only its edges ask for a scroll. With 10 rows, Down on row 4
        // selects 5, while Down on row 10 queues a scroll-down event. Without it, the edge does
        // nothing.
        if (c.desc.imm && c.selected <= 1) {
          queueEvent(EVENT_SCROLLUP, f, key);
        } else if (c.selected > 1) {
          moveTo(c.selected - 1);
        }
        return true;
      case KEY_DOWN:
        if (c.desc.imm && c.selected >= rows) {
          queueEvent(EVENT_SCROLLDOWN, f, key);
        } else if (c.selected < rows) {
          moveTo(c.selected + 1);
        }
        return true;
      case KEY_PGUP:
        if (c.desc.imm) {
          queueEvent(EVENT_PAGEUP, f, key);
        } else if (rows) {
          moveTo(1);
        }
        return true;
      case KEY_PGDN:
        if (c.desc.imm) {
          queueEvent(EVENT_PAGEDOWN, f, key);
        } else if (rows) {
          moveTo(rows);
        }
        return true;
      case KEY_HOME:  // in a list, as with Ctrl: there is no text to move in
      case KEY_CTRLHOME:
        if (c.desc.imm) {
          queueEvent(EVENT_SCROLLTOP, f, key);
        } else if (rows) {
          moveTo(1);
        }
        return true;
      case KEY_END:
      case KEY_CTRLEND:
        if (c.desc.imm) {
          queueEvent(EVENT_SCROLLBOTTOM, f, key);
        } else if (rows) {
          moveTo(rows);
        }
        return true;
      default:
        return false;
    }
  }
  return false;
}

bool Window::userClickRow(int f, int row, int button) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::List || !c.enabled || !c.visible) return false;
  clickRow(c, row, button);
  return true;
}

bool Window::clickRow(Control& c, int row, int button) {
  if (focus_ != c.feq && !leaveFocus(After::Focus, c.feq)) return false;
  int rows = c.source ? c.source->rows() : 0;
  // A click below the last row keeps the old selection but still queues the event.
  if (row >= 1 && row <= rows) c.selected = row;
  queueEvent(EVENT_NEWSELECTION, c.feq, button);
  changed();
  return true;
}

bool Window::userDoubleClickRow(int f, int row) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::List || !c.enabled || !c.visible) return false;
  // If the click was refused because of an entry's text, the double click must not act on the row
  // either.
  if (!clickRow(c, row, KEY_MOUSELEFT)) return true;
  if (std::find(c.alerts.begin(), c.alerts.end(), KEY_MOUSELEFT2) != c.alerts.end()) {
    queueEvent(EVENT_ALERTKEY, f, KEY_MOUSELEFT2);
  } else {
    queueEvent(EVENT_ACCEPTED, f, KEY_MOUSELEFT2);
  }
  return true;
}

bool Window::userWheel(int f, int notches) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::List || !c.enabled || !c.visible) return false;
  if (!c.desc.imm) {
    int rows = c.source ? c.source->rows() : 0;
    if (rows) {
      // Positive notches go down: from row 2, -3 notches give -1, which is held at row 1. The
      // focus does not move, so an entry being typed in stays as it is.
      c.selected = std::clamp(c.selected + notches, 1, rows);
      queueEvent(EVENT_NEWSELECTION, f, KEY_NONE);
      changed();
    }
    return true;
  }
  for (int i = 0; i < std::abs(notches); ++i) {
    queueEvent(notches > 0 ? EVENT_SCROLLDOWN : EVENT_SCROLLUP, f);
  }
  return true;
}

bool Window::userDragThumb(int f, int pos) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::List || !c.enabled || !c.visible) return false;
  c.dragPosition = std::clamp(pos, 0, 100);
  queueEvent(EVENT_SCROLLDRAG, f);
  return true;
}

bool Window::userChooseTab(int sheet, int tab) {
  if (!canTakeInput()) return false;
  Control& c = control(sheet);
  if (c.desc.kind != ControlKind::Sheet || !c.enabled || !c.visible) return false;
  int tabs = 0;
  for (const Control& t : controls_) {
    if (t.desc.kind == ControlKind::Tab && t.parentFeq == sheet) ++tabs;
  }
  if (tab < 1 || tab > tabs || tab == c.choice) return false;
  // After::None moves the focus nowhere, but an edited entry is still taken and its accepted event
  // queued ahead of the tab change. If its text is refused, the tab stays.
  if (!leaveFocus(After::None, 0)) return true;
  c.pendingChoice = tab;
  queueEvent(EVENT_TABCHANGING, sheet);
  return true;
}

bool Window::userCheck(int f, bool on) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::Check || !c.enabled || !c.visible) return false;
  if (focus_ != f && !leaveFocus(After::Focus, f)) return true;
  // A check box does not wait for the focus to leave: its value is stored and accepted queued at
  // once, behind the accepted event of an entry just left.
  c.screen = on ? "1" : "0";
  c.dirty = true;
  if (!takeScreen(c)) return true;
  queueEvent(EVENT_ACCEPTED, f);
  return true;
}

bool Window::userSpin(int f, int steps) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::Spin || !c.enabled || !c.visible) return false;
  if (focus_ != f && !leaveFocus(After::Focus, f)) return true;
  // Typed text is stored first so that the arrows count from it: 7 typed with a step of 5 becomes
  // 12, whatever the variable held before.
  if (c.dirty && !takeScreen(c)) return true;
  long long v =
      static_cast<long long>(valueNumber(c.desc.use)) + static_cast<long long>(steps) * c.desc.step;
  // A value of 95 with one step of 10 and a high of 100 gives 105, held at 100. The sum is done in
  // long long so that a large step count does not overflow int.
  v = std::clamp<long long>(v, c.desc.low, c.desc.high);
  std::string why;
  if (!setValueText(c.desc.use, std::to_string(v), &why)) {
    Runtime::current().notice(*this, why, title_);
    return true;
  }
  formatInto(c);
  // The arrow's key code tells the procedure that the value came from the arrows, not typed.
  queueEvent(EVENT_ACCEPTED, f, steps > 0 ? KEY_UP : KEY_DOWN);
  changed();
  return true;
}

bool Window::userClickImage(int f, int x, int y) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  if (c.desc.kind != ControlKind::Image || !c.enabled || !c.visible) return false;
  c.clickX = x;
  c.clickY = y;
  c.clickedRegion = 0;
  for (const ClickRegion& r : c.regions) {
    // The right and bottom edges lie outside: x = 10 with w = 5 covers 10 to 14. Where regions
    // overlap the first one wins, and 0 remains when none is hit.
    if (x >= r.at.x && x < r.at.x + r.at.w && y >= r.at.y && y < r.at.y + r.at.h) {
      c.clickedRegion = r.id;
      break;
    }
  }
  queueEvent(EVENT_ACCEPTED, f, KEY_MOUSELEFT);
  return true;
}

bool Window::userChooseMenu(int f) {
  if (!canTakeInput()) return false;
  Control& c = control(f);
  // An item whose text is "-" cannot be chosen, whatever its action.
  if (c.desc.kind != ControlKind::MenuItem || !c.enabled || !c.visible || c.text == "-") {
    return false;
  }
  switch (c.desc.action) {
    case StdAction::None:
      queueEvent(EVENT_ACCEPTED, f, KEY_NONE);
      return true;
    case StdAction::Close:
      return userClose();
    default:
      Runtime::current().frontEnd().standardAction(c.desc.action, *this);
      return true;
  }
}

bool Window::userShortcut(int key) {
  if (!canTakeInput() || key == KEY_NONE) return false;
  for (const Control& c : controls_) {
    // Controls that cannot be used are passed over, so two may share a key and the first usable
    // menu item or button in control order gets it.
    if (c.desc.key != key || !c.enabled || !c.visible) continue;
    if (c.desc.kind == ControlKind::MenuItem) return userChooseMenu(c.feq);
    if (c.desc.kind == ControlKind::Button) return userPress(c.feq);
  }
  return false;
}

bool Window::userClose() {
  if (!canTakeInput()) return false;
  if (desc_.frame) {
    Runtime::current().closeDown(*this);
    return true;
  }
  // The window is still open after this; finishEvent closes it once the program has handled the
  // event, unless cycle_ is set.
  queueEvent(EVENT_CLOSEWINDOW, 0);
  return true;
}

void Window::timerTick(long long now) {
  if (!timer_ || !open_) return;
  if (lastTick_ < 0) {
    lastTick_ = now;
    return;
  }
  // With an interval of 100, a first tick at 5000 only sets the start, 5099 does nothing and 5100
  // queues the event. While other events wait, lastTick_ stays put, so the timer fires at the
  // first tick with an empty queue, and missed intervals do not pile up.
  if (now - lastTick_ >= timer_ && !timerPending_ && queue_.empty()) {
    lastTick_ = now;
    timerPending_ = true;
    queueEvent(EVENT_TIMER, 0);
  }
}

// Skips the interval and the empty-queue test but still refuses a second waiting timer event.
// lastTick_ is untouched, so the regular rhythm goes on.
bool Window::fireTimer() {
  if (!timer_ || !open_ || timerPending_) return false;
  timerPending_ = true;
  queueEvent(EVENT_TIMER, 0);
  return true;
}

}  // namespace qv::rt
