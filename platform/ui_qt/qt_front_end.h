#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"

// The desktop front-end: draws the run-time's windows with Qt widgets inside one main window
// (the application frame, with the procedures' windows as MDI children) and turns what the user
// does into the model's user...() calls. After every one of them it lets the threads run until
// they wait again and then redraws what changed.
//
// There is exactly one event loop, QApplication::exec() in run(). Nothing here blocks: message
// boxes, popup menus and dialogs are shown and answered later through their signals, so that a
// window waiting for its message box never holds up the windows of other threads.
//
// The run-time calls the FrontEnd notifications from inside its threads, on their small stacks;
// they only note what happened, and the widgets are made and changed afterwards, on the GUI's
// own stack.

namespace qv::ui {

class WindowView;

class QtFrontEnd : public rt::FrontEnd {
 public:
  explicit QtFrontEnd(rt::Runtime& rt);
  ~QtFrontEnd() override;
  QtFrontEnd(const QtFrontEnd&) = delete;
  QtFrontEnd& operator=(const QtFrontEnd&) = delete;

  // Runs the program's threads and the event loop until every thread has ended, or the program
  // halted and the user has read why.
  void run();
  // Lets the threads go on until they all wait, then redraws. Every input ends with it.
  void settle();
  bool finished() const { return finished_; }

  // ---- what is on screen (for the program's own use and for tests) ----
  QMainWindow* mainWindow() const { return main_.get(); }
  QMdiArea* mdiArea() const { return mdi_; }
  WindowView* view(const rt::Window& w) const;
  QWidget* widget(const rt::Window& w, int feq) const;
  std::vector<QMessageBox*> messageBoxes() const;  // open message boxes, oldest first
  QMenu* popupMenu() const;                        // the open popup menu, if any
  QMessageBox* haltBox() const { return haltBox_; }
  QString statusText() const;  // what the frame's status line shows

  // The help: HTML pages in a folder beside the program; the three help items open one each.
  static QString helpFolder();
  static QString helpPage(rt::StdAction a);  // "contents.html"...; "" for other actions
  // How a page is shown; the desktop's browser unless replaced (tests record the address).
  void setUrlOpener(std::function<bool(const QUrl&)> opener);

  // The timer's work: timers of waiting windows whose interval has passed fire, then the
  // threads run. The front-end's own QTimer calls it while any window has a timer.
  void tick();

  // ---- rt::FrontEnd ----
  void windowOpened(rt::Window& w) override;
  void windowClosed(rt::Window& w) override;
  void windowChanged(rt::Window& w) override;
  void activeChanged(rt::Window* w) override;
  void messageBoxOpened(rt::MessageBox& box) override;
  void popupOpened(rt::Popup& popup) override;
  void cursorChanged(bool wait) override;
  void halted(const std::string& text) override;
  void standardAction(rt::StdAction a, rt::Window& w) override;
  void statusNoted(const std::string& text) override;

  // ---- for the window views ----
  // Hands one user action to the model and settles. An action the window refuses (it is
  // covered by a modal window or waits for a message box) brings what blocks it to the front.
  void input(WindowView& v, const std::function<bool(rt::Window&)>& act);
  bool syncing() const { return syncing_; }
  // A list of a resized window now shows `rows` rows: the model is told, at once or, while the
  // screen is being redrawn, right after.
  void listResized(rt::Window& w, int feq, int rows);
  void closeFrame();  // the frame's close box

 private:
  struct BoxView {
    int id = 0;
    rt::MessageBox* box = nullptr;
    QPointer<QMessageBox> widget;
    bool done = false;
  };
  struct PopupView {
    int id = 0;
    rt::Popup* popup = nullptr;
    QPointer<QMenu> menu;
    bool done = false;
  };

  void sync();
  void syncViews();
  void syncActive();
  void syncMessageBoxes();
  void syncPopups();
  void syncStatus();
  void syncTimer();
  void syncFinish();
  void runActions();
  void answerBox(int id, int button);
  void choosePopup(int id, int number);
  void bringForward(rt::Window& w);
  void placeOver(QWidget* dialog, const rt::Window* w);
  void showHelp(rt::StdAction a);
  void arrangeIcons();
  void showNote(const QString& title, const QString& text);
  void tile();
  void cascade();
  void takeResizedLists();
  struct Resized {
    rt::Window* window;
    int feq, rows;
  };
  std::vector<Resized> resized_;

  rt::Runtime& rt_;
  std::unique_ptr<QMainWindow> main_;
  QMdiArea* mdi_ = nullptr;
  std::map<const rt::Window*, std::unique_ptr<WindowView>> views_;
  std::vector<std::unique_ptr<WindowView>> closing_;
  std::vector<BoxView> boxes_;
  std::vector<PopupView> popups_;
  std::vector<rt::StdAction> actions_;
  int nextId_ = 1;
  bool syncing_ = false;
  bool changed_ = true;  // the model reported something since the last redraw
  bool finished_ = false;
  bool looping_ = false;
  bool waitCursor_ = false;
  bool haltPending_ = false;
  std::string haltText_;
  QPointer<QMessageBox> haltBox_;
  bool haltShown_ = false;
  QPointer<QLabel> status_;
  QTimer timer_;
  std::function<bool(const QUrl&)> openUrl_;
};

}  // namespace qv::ui
