#pragma once

// A station of the program on the desktop front-end, drawn off screen: a fresh data directory,
// the globals at their initial values, the standard services, a run-time and the Qt front-end.
// Tests act as the user does, with Qt's own key and mouse events on the widgets, and read both
// the widgets and the model.

#include <QPoint>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/data_file.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_qt/qt_front_end.h"
#include "platform/ui_qt/window_view.h"

namespace qv::testing {

class Desk {
 public:
  // What the program remembers between runs goes to `settings`, or to a folder of the desk's
  // own that goes with it: no test reads or changes the user's settings, and a second desk on
  // the same folder is the program started again.
  explicit Desk(const std::filesystem::path& settings = {});
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  rt::Runtime& runtime() { return *rt_; }
  ui::QtFrontEnd& fe() { return *fe_; }

  // Starts a procedure on a new thread, as the frame does, and settles.
  void start(std::function<void()> proc, std::string name = {});
  // Lets queued Qt work happen (deferred deletes, zero timers): the event loop's part.
  void flush();

  rt::Window* find(std::string_view title) const;
  rt::Window& window(std::string_view title) const;  // a test failure when it is not open
  ui::WindowView& view(std::string_view title) const;
  QWidget* widget(std::string_view title, std::string_view control) const;
  template <class W>
  W* widget(std::string_view title, std::string_view control) const {
    return dynamic_cast<W*>(widget(title, control));
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<rt::Runtime> rt_;
  std::unique_ptr<ui::QtFrontEnd> fe_;
};

// Saves a picture of a widget under the build's shots folder for people to look at; returns
// the file written.
std::filesystem::path shot(QWidget* w, const std::string& name);
// The main window with its open message boxes and menus drawn over it where they stand.
std::filesystem::path shotWithDialogs(ui::QtFrontEnd& fe, const std::string& name);

// A window whose procedure logs every event it sees, for tests that drive it from the widgets.
struct Seen {
  int event = 0;
  std::string control;
  int key = 0;
  std::string ch;
  int selected = 0;
};
void runLogged(const rt::WindowDesc& d, std::vector<Seen>& log,
               const std::function<void(rt::Window&)>& handler = {});

// What is wrong with how a window is drawn: captions that do not fit their control, controls
// outside the window, and controls that cover one another (a sheet or box under the controls
// standing on it is no fault). Empty when every control is readable.
std::vector<std::string> layoutFaults(const rt::Window& w, const ui::WindowView& v);

// Records put on file for a window to show: fields by full name, as text.
using Fields = std::vector<std::pair<const char*, const char*>>;
void put(files::DataFile& file, const Fields& fields);
// The record a browse hands to a form: read by a key, watched.
void readForForm(files::DataFile& file, const char* key, const Fields& values);
// What a person would not be able to read in the window in front titled `title`: a caption or
// value cut off, controls drawn over one another or outside the window, list headers and values
// too wide for their columns. Each is a test failure.
void expectReadable(Desk& d, const char* title);
// Starts a procedure, expects its window titled `title` readable in full (expectReadable) and
// leaves a shot of it named `file`. Its frame on the desk, or nullptr with a test failure when
// the window did not open.
QWidget* openReadable(Desk& d, std::function<void()> proc, const char* title, const char* file);
// Closes the window titled `title` as its close box does, and lets the desk settle.
void closeAndSettle(Desk& d, const char* title);

}  // namespace qv::testing
