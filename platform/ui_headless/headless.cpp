/*
 * Turns control names into input on the window in front. An action resolves its name with feq(),
 * makes the matching user...() call and gives the result to must(), which either runs the program
 * until it is idle or throws with the reason. Queries read the window's state and run nothing. No
 * window is cached: top() asks the run-time anew, because a run may open, close or reorder
 * windows.
 */
#include "platform/ui_headless/headless.h"

#include <stdexcept>

#include "platform/runtime/value_io.h"

namespace qv::ui {

// Registered before the first run, so that what the program asks of its front-end while starting
// already reaches this object.
Headless::Headless(rt::Runtime& rt) : rt_(rt) {
  rt_.setFrontEnd(this);
  run();
}

// The run-time holds a plain pointer to this object, so it is cleared here. The run-time must
// outlive the front-end, which keeps a reference to it.
Headless::~Headless() { rt_.setFrontEnd(nullptr); }

void Headless::run() { rt_.runUntilIdle(); }

bool Headless::hasWindow() const { return !rt_.windows().empty(); }

rt::Window& Headless::top() {
  rt::Window* w = rt_.activeWindow();
  // With no active window the last of the list stands in, which relies on windows() listing them
  // in opening order.
  if (!w && !rt_.windows().empty()) w = rt_.windows().back();
  if (!w) throw std::logic_error("no window is open");
  return *w;
}

std::vector<rt::Window*> Headless::windows() const { return rt_.windows(); }

// Compares the current title, which setTitle() may have changed, and the fixed description name.
// If several windows match, the first in the run-time's order wins.
rt::Window* Headless::find(std::string_view key) const {
  for (rt::Window* w : rt_.windows()) {
    if (w->title() == key || w->desc().name == key) return w;
  }
  return nullptr;
}

// Turns the window's "no such control" 0 into an exception, so a misspelt name is told apart from
// input that was refused.
int Headless::feq(std::string_view control) {
  rt::Window& w = top();
  int f = w.feq(control);
  if (!f) {
    throw std::logic_error("window \"" + w.title() + "\" has no control " + std::string(control));
  }
  return f;
}

// The input has already been offered when this is entered; ok is its outcome. A refusal runs
// nothing, so the window is still as it was when its reason is read. An empty reason means the
// window itself is not blocked, which leaves the control as the cause.
void Headless::must(bool ok, std::string_view what, std::string_view control) {
  if (ok) {
    run();
    return;
  }
  rt::Window& w = top();
  std::string why = w.blockedReason();
  if (why.empty()) why = "the control does not take it (disabled, hidden or of another kind)";
  throw std::logic_error(std::string(what) + " " + std::string(control) + " on \"" + w.title() +
                         "\" refused: " + why);
}

std::string Headless::text(std::string_view control) {
  const rt::Control& c = top().control(feq(control));
  switch (c.desc.kind) {
    case rt::ControlKind::Entry:
    case rt::ControlKind::Text:
    case rt::ControlKind::Display:
    case rt::ControlKind::Spin:
      return c.screen;
    case rt::ControlKind::Prompt:
      // A prompt bound to a variable shows the formatted value, an unbound one its caption.
      return rt::isBound(c.desc.use) ? c.screen : c.text;
    case rt::ControlKind::Check:
      return c.screen;
    default:
      return c.text;
  }
}

bool Headless::enabled(std::string_view control) { return top().control(feq(control)).enabled; }
bool Headless::visible(std::string_view control) { return top().control(feq(control)).visible; }

std::string Headless::focusName() {
  rt::Window& w = top();
  return w.focus() ? w.control(w.focus()).desc.name : "";
}

std::string Headless::status() { return top().statusText(); }
std::string Headless::statusZone(int zone) { return top().statusZone(zone); }

// Takes the row count from the source, not from visibleRows, and the texts through cellText(). A
// list without a source gives no rows; 3 rows under 2 columns give three vectors of two strings.
std::vector<std::vector<std::string>> Headless::rows(std::string_view list) {
  rt::Window& w = top();
  int f = feq(list);
  const rt::Control& c = w.control(f);
  std::vector<std::vector<std::string>> out;
  int n = c.source ? c.source->rows() : 0;
  for (int r = 1; r <= n; ++r) {
    std::vector<std::string> row;
    for (int col = 1; col <= static_cast<int>(c.format.columns.size()); ++col) {
      row.push_back(w.cellText(f, r, col));
    }
    out.push_back(std::move(row));
  }
  return out;
}

int Headless::selectedRow(std::string_view list) { return top().listSelection(feq(list)); }

bool Headless::hasMessage() const { return !rt_.messageBoxes().empty(); }

rt::MessageBox& Headless::message() {
  auto boxes = rt_.messageBoxes();
  if (boxes.empty()) throw std::logic_error("no message box is open");
  // If several boxes are open, the first is the one read and answered.
  return *boxes.front();
}

void Headless::answer(int button) {
  rt::MessageBox& m = message();
  if (!m.press(button)) {
    throw std::logic_error("message box \"" + m.caption + "\" has no button " +
                           std::to_string(button));
  }
  run();
}

bool Headless::hasPopup() const { return rt_.pendingPopup() != nullptr; }

rt::Popup& Headless::popup() {
  rt::Popup* p = rt_.pendingPopup();
  if (!p) throw std::logic_error("no popup menu is open");
  return *p;
}

void Headless::choose(int item) {
  popup().choose(item);
  run();
}

void Headless::focus(std::string_view control) {
  must(top().userFocus(feq(control)), "focus", control);
}

void Headless::type(std::string_view control, std::string_view text) {
  int f = feq(control);
  // Focus moves only when it is elsewhere. That move runs the program, so the handlers of the
  // entry being left finish before the new text goes in.
  if (top().focus() != f) focus(control);
  must(top().userEdit(f, std::string(text)), "type into", control);
}

void Headless::press(std::string_view button) {
  must(top().userPress(feq(button)), "press", button);
}

void Headless::key(std::string_view control, int keyCode) {
  must(top().userKey(feq(control), keyCode), "key on", control);
}

void Headless::typeChar(std::string_view control, std::string_view ch) {
  // The key code of a typed character is its code point above the key codes of named keys.
  unsigned cp = 0;
  // Read as unsigned, since a byte above 127 would become negative where char is signed.
  const auto* s = reinterpret_cast<const unsigned char*>(ch.data());
  if (ch.size() == 1) {
    cp = s[0];
  } else if (ch.size() == 2) {
    // Decodes UTF-8 by length alone, so ch must hold exactly one character. The bytes C3 A9 give
    // (3 << 6) | 0x29 = 233, the code point of é. A length outside 1 to 4 leaves cp at 0.
    cp = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  } else if (ch.size() == 3) {
    cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  } else if (ch.size() == 4) {
    cp = ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
  }
  must(top().userKey(feq(control), rt::kCharKeyBase + static_cast<int>(cp), std::string(ch)),
       "type a character on", control);
}

// A refused Tab leaves the focus in place, so the name reported is right whichever argument is
// evaluated first.
void Headless::tab() { must(top().userFocusNext(false), "tab from", focusName()); }

void Headless::click(std::string_view list, int row) {
  must(top().userClickRow(feq(list), row, rt::KEY_MOUSELEFT), "click", list);
}
void Headless::rightClick(std::string_view list, int row) {
  must(top().userClickRow(feq(list), row, rt::KEY_MOUSERIGHT), "right-click", list);
}
void Headless::doubleClick(std::string_view list, int row) {
  must(top().userDoubleClickRow(feq(list), row), "double-click", list);
}
void Headless::wheel(std::string_view list, int notches) {
  must(top().userWheel(feq(list), notches), "wheel", list);
}
void Headless::dragThumb(std::string_view list, int position) {
  must(top().userDragThumb(feq(list), position), "drag the thumb of", list);
}
// setVisibleRows() reports no refusal, so must() is bypassed; the run lets the procedure handle
// the resulting EVENT_SIZED.
void Headless::resizeList(std::string_view list, int rows) {
  top().setVisibleRows(feq(list), rows);
  run();
}
void Headless::chooseTab(std::string_view sheet, int tab) {
  must(top().userChooseTab(feq(sheet), tab), "choose a tab of", sheet);
}
void Headless::check(std::string_view control, bool on) {
  must(top().userCheck(feq(control), on), "check", control);
}
void Headless::spin(std::string_view control, int steps) {
  must(top().userSpin(feq(control), steps), "spin", control);
}
void Headless::clickImage(std::string_view control, int x, int y) {
  must(top().userClickImage(feq(control), x, y), "click", control);
}
void Headless::chooseMenu(std::string_view item) {
  must(top().userChooseMenu(feq(item)), "choose", item);
}

void Headless::shortcut(int keyCode) {
  // With no control to name, the code takes its place: a refusal of 13 reads "key code 13 on ...".
  must(top().userShortcut(keyCode), "key", "code " + std::to_string(keyCode));
}

// Success means the request was taken, not that the window is gone: its procedure may keep it open
// with cycle(). The title is read only on refusal, while the window still exists.
void Headless::close() { must(top().userClose(), "close", top().title()); }

void Headless::activate(rt::Window& w) {
  rt_.activate(w);
  run();
}

void Headless::fireTimer() { fireTimer(top()); }
// Works on a window behind the front one too, and needs no clock to advance.
void Headless::fireTimer(rt::Window& w) {
  if (!w.fireTimer()) throw std::logic_error("window \"" + w.title() + "\" has no timer to fire");
  run();
}

}  // namespace qv::ui
