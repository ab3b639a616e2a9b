#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/list_format.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window_desc.h"
#include "platform/values/cell.h"

namespace qv::rt {

// What a list control shows: the procedure's page, one entry per visible row.
class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual int rows() const = 0;
  // The value of column col (1-based) in row row (1-based), formatted by the column's picture.
  virtual Cell cell(int row, int col) const = 0;
};

// An image at 100 per cent takes its natural size on screen: a page its paper's size, this many
// dialog units to the inch each way (a letter page 544 by 704), a picture its own size at the
// resolution it was made for.
constexpr int kImageUnitsPerInch = 64;

// A region of an image control that reports a click.
struct ClickRegion {
  Rect at;
  int id = 0;
};

// One control of an open window, numbered from 1 in description order.
struct Control {
  int feq = 0;
  ControlDesc desc;
  int parentFeq = 0;     // the sheet of a tab, the tab of a control on one
  std::string text;      // caption (prompt, button, tab, check)
  std::string screen;    // what an entry, display or spin shows
  bool dirty = false;    // the user edited `screen` since the last display
  bool touched = false;  // reports accepted on leaving even if unchanged
  bool enabled = true;
  bool visible = true;
  std::vector<int> alerts;  // key codes reported as alert key
  // lists
  ListFormat format;
  const ListSource* source = nullptr;
  int selected = 0;      // highlighted row, 1-based
  int visibleRows = 0;   // rows the control can show at its size
  int thumb = 0;         // 0, 50 or 100
  int dragPosition = 0;  // where the user dragged the thumb
  bool vscrollShown = true;
  // sheets
  int choice = 1;  // selected tab, 1-based among the sheet's tabs
  int pendingChoice = 0;
  // progress
  int progress = 0;
  // images
  std::string image;
  // How large the image is drawn, in per cent of its natural size (kImageUnitsPerInch); 0 fits
  // it whole into the control. A zoomed image larger than its control scrolls.
  double zoom = 0;
  std::vector<ClickRegion> regions;
  int clickedRegion = 0;
  int clickX = 0, clickY = 0;

  bool isEntryLike() const;  // takes typed input and reports accepted on leaving
  bool focusable() const;
};

// An open window: built from its description, holding one event queue that the program's events
// and the user's share. The procedure that opened it runs its loop with accept(); a front-end
// reads it and feeds user input through the user...() calls.
class Window {
 public:
  explicit Window(const WindowDesc& desc);  // opens it on the calling thread
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // ---- the procedure's side ----
  // Next event of this window; false once the window has closed.
  bool accept();
  int event() const { return event_; }
  int field() const { return field_; }
  // Suppress the default action of the event being handled (a close then does not close).
  void cycle() { cycle_ = true; }
  bool cycling() const { return cycle_; }
  void close();
  bool isOpen() const { return open_; }

  int feq(std::string_view name) const;  // 0 when there is no such control
  Control& control(int feq);
  Control& control(std::string_view name);
  const Control& control(int feq) const;
  int controlCount() const { return static_cast<int>(controls_.size()); }

  void post(int event, int feq = 0);
  void select(int feq);
  // Presses a button as the user would: an entry still being edited is taken and accepted
  // first, so its handler runs before the button's.
  void press(int feq);
  void startValidateAll();
  void stopValidateAll() { validating_ = false; }
  bool validating() const { return validating_; }
  void display();  // every control from its variable
  void display(int feq);
  void enable(int feq, bool on = true);
  void disable(int feq) { enable(feq, false); }
  void hide(int feq, bool on = true);
  void unhide(int feq) { hide(feq, false); }
  void setText(int feq, std::string text);
  void setTitle(std::string title);
  const std::string& title() const { return title_; }
  // The status-line message of a control (what ControlDesc::msg started as).
  void setMessage(int feq, std::string msg);
  // The range of a spin (what its arrows stay within) or a progress bar.
  void setRange(int feq, int low, int high);
  // Texts of the status line's zones, numbered from 1 as WindowDesc::statusZones lists them;
  // a zone the window does not have is ignored and reads as "".
  void setStatusZone(int zone, std::string text);
  std::string statusZone(int zone) const;
  void alert(int feq, int key);
  void touch(int feq);
  void setDefaultButton(int feq);
  int defaultButton() const { return defaultButton_; }
  void setTimer(int hundredths);
  int timer() const { return timer_; }
  int keyCode() const;
  std::string keyChar() const;
  void setKeyCode(int code);

  void setListSource(int feq, const ListSource* source);
  int listSelection(int feq) const;
  void setListSelection(int feq, int row);
  int visibleRows(int feq) const;
  void setThumb(int feq, int pos);
  void showVScroll(int feq, bool on);
  int dragPosition(int feq) const;
  int sheetChoice(int feq) const;
  void setSheetChoice(int feq, int tab);
  void setProgress(int feq, int value);
  // The zoom of an image control (Control::zoom); 0 fits it to the control.
  void setImageZoom(int feq, double percent);

  // ---- the front-end's side ----
  const WindowDesc& desc() const { return desc_; }
  const std::vector<Control>& controls() const { return controls_; }
  Thread* thread() const { return thread_; }
  int focus() const { return focus_; }
  bool isTop() const;
  // Why the user cannot act on this window now ("" when they can).
  std::string blockedReason() const;
  std::string statusText() const;  // the message of the control with the focus
  std::string cellText(int feq, int row, int col) const;
  // Whether a control is on screen: visible itself, every enclosing control visible and its tab
  // the one in front.
  bool shown(int feq) const;
  // How many rows a list shows at its real size, once the front-end has measured it; the
  // procedure fills pages of that many rows from then on (at least one). A change after the
  // window has opened reaches the procedure as EVENT_SIZED on the list.
  void setVisibleRows(int feq, int rows);
  bool hasPendingEvents() const { return !queue_.empty() || validating_; }

  // User input. Each returns false (and does nothing) when the window cannot take it now.
  bool userEdit(int feq, std::string text);             // typing into an entry
  bool userFocus(int feq);                              // Tab, or a click into a control
  bool userFocusNext(bool backward = false);            // the Tab key
  bool userPress(int feq);                              // a button
  bool userKey(int feq, int key, std::string ch = {});  // a key on a control (Enter, arrows...)
  bool userClickRow(int feq, int row, int button = KEY_MOUSELEFT);
  bool userDoubleClickRow(int feq, int row);
  bool userWheel(int feq, int notches);  // positive: down
  bool userDragThumb(int feq, int pos);
  bool userChooseTab(int sheetFeq, int tab);
  bool userCheck(int feq, bool on);
  bool userSpin(int feq, int steps);
  bool userClickImage(int feq, int x, int y);
  bool userChooseMenu(int feq);  // a menu item
  bool userShortcut(int key);    // a key that a menu item or button carries
  bool userClose();              // the close box (or Esc)
  void timerTick(long long nowHundredths);
  bool fireTimer();  // a timer event at once (tests)

 private:
  struct Pending {
    int event;
    int feq;
    int key = -1;  // -1: an event the program posted, which leaves the key code alone
    std::string ch;
  };
  enum class After { None, Focus, Press };

  void queueEvent(int event, int feq, int key = -1, std::string ch = {});
  void finishEvent();
  void refreshIdle();
  void formatInto(Control& c);
  bool takeScreen(Control& c);  // deformat into the variable; false (with a notice) on refusal
  bool leaveFocus(After after, int target);
  // A click on a row of a list, once the focus has left where it was; false when it could not.
  bool clickRow(Control& c, int row, int button);
  void moveFocus(int feq);
  bool canTakeInput() const;
  int firstFocusable() const;
  int nextFocusable(int from, bool backward) const;
  bool onVisibleTab(const Control& c) const;
  void changed();

  WindowDesc desc_;
  std::string title_;
  std::vector<Control> controls_;
  Thread* thread_ = nullptr;
  std::deque<Pending> queue_;
  int event_ = EVENT_NONE;
  int field_ = 0;
  bool cycle_ = false;
  bool open_ = false;
  bool opened_ = false;  // the open-window event has been handled
  bool selectCalled_ = false;
  int focus_ = 0;
  After after_ = After::None;
  int afterTarget_ = 0;
  bool validating_ = false;
  int validateNext_ = 1;
  int defaultButton_ = 0;
  int timer_ = 0;
  long long lastTick_ = -1;
  bool timerPending_ = false;
  std::vector<std::string> statusZones_;
};

}  // namespace qv::rt
