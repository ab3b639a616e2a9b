#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"

// The scripted front-end: a test acts as a user on the run-time's windows and sees everything
// they show. Every action runs the threads until all of them wait again, so the next line of a
// test sees the program's answer. An action the window cannot take now (a message box is open,
// the control is disabled or hidden) fails the test with the reason, through a std::logic_error.

namespace qv::ui {

class Headless : public rt::FrontEnd {
 public:
  explicit Headless(rt::Runtime& rt);
  ~Headless() override;

  rt::Runtime& runtime() { return rt_; }
  void run();  // runs until every thread waits

  // ---- what the user sees ----
  // The window in front: the active window, or the newest if none is active.
  rt::Window& top();
  bool hasWindow() const;
  std::vector<rt::Window*> windows() const;
  rt::Window* find(std::string_view titleOrName) const;  // nullptr when not open
  std::string text(std::string_view control);            // what the control shows
  bool enabled(std::string_view control);
  bool visible(std::string_view control);
  std::string focusName();           // ?NAME of the control with the focus
  std::string status();              // the status line
  std::string statusZone(int zone);  // a zone of the status line, from 1
  std::vector<std::vector<std::string>> rows(std::string_view list);  // formatted page
  int selectedRow(std::string_view list);

  bool hasMessage() const;
  rt::MessageBox& message();  // the open message box, else a test failure
  void answer(int button);    // presses a button of the open message box
  bool hasPopup() const;
  rt::Popup& popup();
  void choose(int item);  // picks an item of the open popup (0: click away)

  // Standard actions the run-time asked the front-end to carry out (print setup, tile, help...).
  const std::vector<rt::StdAction>& standardActions() const { return actions_; }
  void standardAction(rt::StdAction a, rt::Window&) override { actions_.push_back(a); }

  using rt::FrontEnd::halted;  // the notification; this one is the question
  bool halted() const { return rt_.halted(); }
  const std::string& haltText() const { return rt_.haltText(); }

  // ---- what the user does, on the window in front ----
  void focus(std::string_view control);                        // click into / Tab to a control
  void type(std::string_view control, std::string_view text);  // focus it and replace its text
  void press(std::string_view button);
  void key(std::string_view control, int keyCode);               // Enter, arrows, Insert, Delete...
  void typeChar(std::string_view control, std::string_view ch);  // a key that types a character
  void tab();                                                    // the Tab key
  void click(std::string_view list, int row);
  void rightClick(std::string_view list, int row);
  void doubleClick(std::string_view list, int row);
  void wheel(std::string_view list, int notches);
  void dragThumb(std::string_view list, int position);
  // The user resizes the window in front so that the list shows `rows` rows.
  void resizeList(std::string_view list, int rows);
  void chooseTab(std::string_view sheet, int tab);
  void check(std::string_view control, bool on);
  void spin(std::string_view control, int steps);
  void clickImage(std::string_view control, int x, int y);
  void chooseMenu(std::string_view item);  // a menu item of the window in front
  void shortcut(int keyCode);              // a key a menu item or button carries
  void close();                            // the close box of the window in front
  void activate(rt::Window& w);
  void fireTimer();  // the front window's timer, at once
  void fireTimer(rt::Window& w);

 private:
  void must(bool ok, std::string_view what, std::string_view control);
  int feq(std::string_view control);

  rt::Runtime& rt_;
  std::vector<rt::StdAction> actions_;
};

}  // namespace qv::ui
