#pragma once

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/window.h"
#include "platform/ui_qt/metrics.h"
#include "platform/ui_qt/settings.h"

// One open window of the model, drawn with widgets: its controls at the places its description
// gives in dialog units, its menus and its status line. The view only draws the model and hands
// what the user does to the model's user...() calls through the front-end; it keeps no state
// of its own that the model does not have.

namespace qv::ui {

class QtFrontEnd;

// Turns a caption of the model into a widget's text: the first single "&" marks the mnemonic,
// any later one is shown as it is ("&Print Suppliers & Addresses").
QString mnemonicText(const std::string& text);
// The caption without its mnemonic mark.
QString plainText(const std::string& text);

class WindowView {
 public:
  WindowView(QtFrontEnd& fe, rt::Window& w);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // The model window; nullptr once it has closed (the view then only waits to be destroyed).
  rt::Window* window() const { return window_; }
  // The model window has closed: where it stood is remembered for its next opening.
  void detach();
  bool isFrame() const { return frame_; }

  // Creates the widgets (on the GUI's own stack, never on a thread's).
  void build();
  bool built() const { return built_; }
  // Draws the model's present state; only what differs is touched.
  void sync();
  // Removes the widgets from the screen and deletes them once control is back in the event loop.
  void destroy();

  QWidget* container() const { return container_; }  // what the MDI child or top window holds
  QMdiSubWindow* subWindow() const { return sub_; }
  QWidget* topWindow() const { return top_; }  // a window outside the MDI area
  QWidget* canvas() const { return canvas_; }  // controls sit on it
  QMenuBar* menuBar() const { return menuBar_; }
  QStatusBar* statusBar() const { return status_; }
  const DialogUnits& units() const { return du_; }
  QFont font() const { return font_; }

  QWidget* widget(int feq) const;  // the widget drawing a control (nullptr for menus and tabs)
  QAction* action(int feq) const;  // menus (their menu action) and menu items
  QMenu* menu(int feq) const;
  // The widget that takes the keyboard for a control.
  QWidget* focusTarget(int feq) const;
  // Whether the model's focus has moved to `feq` since the keyboard was last placed, and
  // whether the user clicked into it since the last time this was asked.
  int placedFocus() const { return placedFocus_; }
  bool focusMoved(int feq) {
    bool moved = feq != placedFocus_;
    placedFocus_ = feq;
    return moved;
  }
  bool takeClick(int feq) {
    bool clicked = clicked_ == feq;
    clicked_ = 0;
    return clicked;
  }
  // Where the window stands on screen (its subwindow or its own window).
  QWidget* outer() const;

  // How many rows each list of a window shows at the size its description gives.
  static void measureLists(rt::Window& w);

  // A resizable window: the size its description gives its controls, and the smallest it can
  // take with every control still whole and none over another (stretched controls keep a little
  // of their size, lists a row). Fixed windows have neither.
  QSize designSize() const { return design_; }
  QSize minimumSize() const { return minimum_; }

 private:
  struct ControlView {
    rt::ControlKind kind = rt::ControlKind::Prompt;
    QPointer<QWidget> widget;
    QPointer<QAction> action;
    QPointer<QMenu> menu;
    int tabIndex = -1;   // a tab: its index on its sheet's bar
    int sheet = 0;       // a tab: its sheet
    bool buddy = false;  // a prompt whose mnemonic focuses the control after it
    QRect home;          // where the description puts it, in pixels
  };
  class Filter;

  void buildControl(int feq);
  void buildMenu(int feq, const rt::Control& c);
  void syncControl(int feq);
  void syncStatus();
  void watch(QWidget* w, int feq);
  bool filter(QObject* obj, QEvent* e);
  bool key(int feq, QKeyEvent* e);
  // The controls of this window whose captions mark `letter` as their mnemonic, in window
  // order, and what Alt with that letter does to one of them (`alone`: no other has it).
  std::vector<int> mnemonicControls(QChar letter) const;
  void useMnemonic(int feq, bool alone);
  QRect placeOf(const rt::Control& c, QWidget* w) const;
  // Places the controls of a resizable window for the canvas's present size, and tells the
  // model how many rows its lists now show.
  void layout();
  QSize smallestCanvas() const;
  void restorePlace(const WindowPlace& was);
  void savePlace();

  QtFrontEnd& fe_;
  rt::Window* window_;
  bool frame_ = false;
  bool built_ = false;
  QFont font_;
  DialogUnits du_;
  std::vector<ControlView> controls_;
  std::unique_ptr<Filter> filter_;
  QPointer<QWidget> container_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<QWidget> top_;
  QSize design_, minimum_;
  QRect normal_;         // where the window stood when it was last neither maximised nor minimised
  int placedFocus_ = 0;  // the control the keyboard was last placed on
  int clicked_ = 0;      // the control the user last clicked into
  QPointer<QWidget> canvas_;
  QPointer<QMenuBar> menuBar_;
  QPointer<QStatusBar> status_;
  QPointer<QWidget> toolbar_;  // the frame's toolbar, in the main window
  QPointer<QLabel> message_;   // status zone 1 of a window with a status line
  std::vector<QPointer<QLabel>> zones_;
};

}  // namespace qv::ui
