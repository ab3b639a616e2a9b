/*
 * Runs the program's procedures on the real Qt front-end and lets a test look at what they draw. A
 * Desk joins a temporary data directory, a run-time and the front-end; a test starts a procedure,
 * then reaches windows by title and widgets by control name. The free functions around it log
 * events, fill data files, save pictures and check that a window can be read. The data connection
 * and the settings folder are set through global calls, so they are put in place before the
 * front-end is built.
 */
#include "tests/ui_qt/desk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <random>
#include <stdexcept>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "platform/ui_qt/list_view.h"
#include "platform/ui_qt/settings.h"
#include "shell/globals.h"

namespace qv::testing {

// Without a settings folder the desk uses one inside its own directory, which disappears with it.
// A folder passed in stays after the desk is gone, so a second desk can start from the settings of
// the first.
Desk::Desk(const std::filesystem::path& settings) {
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("quorvane-desk-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  initGlobals();
  data::resetFileUseCounts();
  data::clearAllRecords();
  if (!data::connectDataDirectory(dir_).ok()) throw std::runtime_error("no test data directory");
  data::InstallStandardServices();
  ui::useSettingsFolder(
      QString::fromStdString((settings.empty() ? dir_ / "settings" : settings).string()));
  rt_ = std::make_unique<rt::Runtime>();
  fe_ = std::make_unique<ui::QtFrontEnd>(*rt_);
}

Desk::~Desk() {
  // The front-end refers to the run-time and goes first. The files are released when the run-time
  // goes, which has to happen before the directory is disconnected and removed.
  fe_.reset();
  rt_.reset();  // threads still waiting unwind and release their files
  flush();
  data::disconnectDataDirectory();
  data::resetFileUseCounts();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// Returns after the front-end has settled, so a test can look for the new window straight away.
void Desk::start(std::function<void()> proc, std::string name) {
  rt_->start(std::move(proc), std::move(name));
  fe_->settle();
}

// Deferred deletions are sent explicitly because processEvents() leaves them waiting. Handling
// events can post more events or deletions, so the pair is repeated a few times.
void Desk::flush() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// The title must match exactly. If two windows share it, the first in the run-time's list is
// returned.
rt::Window* Desk::find(std::string_view title) const {
  for (rt::Window* w : rt_->windows()) {
    if (w->title() == title) return w;
  }
  return nullptr;
}

// For tests that expect the window to be there: a missing one throws with its title, while find()
// returns null for tests that ask whether it is open.
rt::Window& Desk::window(std::string_view title) const {
  rt::Window* w = find(title);
  if (!w) throw std::logic_error("no window \"" + std::string(title) + "\" is open");
  return *w;
}

ui::WindowView& Desk::view(std::string_view title) const {
  ui::WindowView* v = fe_->view(window(title));
  if (!v) throw std::logic_error("window \"" + std::string(title) + "\" is not drawn");
  return *v;
}

QWidget* Desk::widget(std::string_view title, std::string_view name) const {
  rt::Window& w = window(title);
  int f = w.feq(name);
  // A control number of 0 means that the window has no control of that name.
  if (!f) throw std::logic_error("no control " + std::string(name));
  return fe_->widget(w, f);
}

// Starts a procedure, checks that its window can be read and saves a picture of it. Returns the
// window's frame, or null after recording a test failure, so the caller must check before using
// it. The file argument names both the started procedure and the picture.
QWidget* openReadable(Desk& d, std::function<void()> proc, const char* title, const char* file) {
  d.start(std::move(proc), file);
  d.flush();
  if (!d.find(title)) {
    ADD_FAILURE() << title << " did not open";
    return nullptr;
  }
  expectReadable(d, title);
  QWidget* sub = d.view(title).subWindow();
  if (!sub) {
    ADD_FAILURE() << title << " has no frame on the desk";
    return nullptr;
  }
  shot(sub, file);
  return sub;
}

void closeAndSettle(Desk& d, const char* title) {
  // Posts the request as an event, so the procedure handles it in its own loop and may still
  // refuse it.
  d.window(title).post(rt::EVENT_CLOSEWINDOW);
  d.fe().settle();
  d.flush();
}

// Draws the widget into a picture, which works without a screen. A picture of the same name is
// overwritten.
std::filesystem::path shot(QWidget* w, const std::string& name) {
  std::filesystem::path dir = QV_SHOTS_DIR;
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / (name + ".png");
  w->grab().save(QString::fromStdString(file.string()));
  return file;
}

// Grabbing the main window leaves out message boxes and menus, which are top-level windows of
// their own. They are grabbed one by one and painted over the picture at their place on the desk.
std::filesystem::path shotWithDialogs(ui::QtFrontEnd& fe, const std::string& name) {
  QWidget* main = fe.mainWindow();
  QPixmap pix = main->grab();
  QPainter p(&pix);
  // Off screen no window manager draws captions: a dialog gets a plain one here.
  auto drawOver = [&](QWidget* top) {
    if (!top || !top->isVisible()) return;
    // A top-level window's geometry is in screen coordinates, so its corner is mapped into the
    // main window's.
    QRect at(main->mapFromGlobal(top->geometry().topLeft()), top->geometry().size());
    if (!qobject_cast<QMenu*>(top)) {
      int h = top->fontMetrics().height() + 6;
      QRect caption(at.left() - 1, at.top() - h, at.width() + 2, h);
      // Fills the caption strip and the area behind the dialog, one pixel wider on each side. With
      // a font 17 pixels high the strip is 23 high. The dialog drawn on top leaves a thin border
      // showing.
      p.fillRect(caption.adjusted(0, 0, 0, at.height() + 1), QColor(40, 70, 130));
      p.setPen(Qt::white);
      p.drawText(caption.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 top->windowTitle());
    }
    p.drawPixmap(at.topLeft(), top->grab());
  };
  for (QMessageBox* b : fe.messageBoxes()) drawOver(b);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Boxes named "qvMessage" are left out here because the loop above draws the front-end's own.
    if (qobject_cast<QMenu*>(top) ||
        (qobject_cast<QMessageBox*>(top) && top->objectName() != "qvMessage")) {
      drawOver(top);
    }
  }
  p.end();
  std::filesystem::path dir = QV_SHOTS_DIR;
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / (name + ".png");
  pix.save(QString::fromStdString(file.string()));
  return file;
}

// The event loop of a test procedure. An event is logged before the handler sees it, so one that
// the handler refuses is still in the log. Returns when accept() ends the window.
void runLogged(const rt::WindowDesc& d, std::vector<Seen>& log,
               const std::function<void(rt::Window&)>& handler) {
  rt::Window w(d);
  while (w.accept()) {
    Seen s;
    s.event = w.event();
    s.control = w.field() ? w.control(w.field()).desc.name : "";
    s.key = w.keyCode();
    s.ch = w.keyChar();
    // Only a list has a selection to ask for; for other controls the field keeps its initial
    // value.
    if (w.field() && w.control(w.field()).desc.kind == rt::ControlKind::List) {
      s.selected = w.listSelection(w.field());
    }
    log.push_back(s);
    if (handler) handler(w);
  }
}

// Describes what is wrong with the shown controls as text, so that a test can compare the result
// with an empty list and print the faults. Each overlapping pair is reported once, by the later
// control of the two.
std::vector<std::string> layoutFaults(const rt::Window& w, const ui::WindowView& v) {
  std::vector<std::string> faults;
  std::vector<std::pair<std::string, QRect>> placed;
  for (const rt::Control& c : w.controls()) {
    QWidget* wd = v.widget(c.feq);
    if (!wd || !w.shown(c.feq)) continue;
    std::string name = c.desc.name.empty() ? "control " + std::to_string(c.feq) : c.desc.name;
    if (!v.canvas()->rect().contains(wd->geometry()))
      faults.push_back(name + " lies outside the window");
    QString text;
    // Width needed beside the caption: the indicator and its gap for a check box, 4 pixels for a
    // button, nothing for a label.
    int extra = 0;
    if (auto* l = qobject_cast<QLabel*>(wd)) {
      text = l->text();
    } else if (auto* cb = qobject_cast<QCheckBox*>(wd)) {
      text = cb->text();
      extra = wd->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
              wd->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    } else if (auto* b = qobject_cast<QPushButton*>(wd)) {
      text = b->text();
      extra = 4;
    }
    if (!text.isEmpty()) {
      QFontMetrics m = wd->fontMetrics();
      int need = m.horizontalAdvance(ui::plainText(text.toStdString())) + extra;
      if (need > wd->width()) {
        faults.push_back(name + " \"" + text.toStdString() + "\" needs " + std::to_string(need) +
                         " pixels, has " + std::to_string(wd->width()));
      }
      if (m.height() > wd->height()) {
        faults.push_back(name + " \"" + text.toStdString() + "\" is cut off at the bottom");
      }
    }
    switch (c.desc.kind) {
      case rt::ControlKind::Sheet:
      case rt::ControlKind::Box:
        // Continues the loop over the controls, not the switch. Sheets and boxes surround other
        // controls, so they are neither compared nor remembered for the overlap test.
        continue;
      default:
        break;
    }
    for (const auto& [other, r] : placed) {
      if (r.intersects(wd->geometry())) faults.push_back(name + " overlaps " + other);
    }
    placed.emplace_back(name, wd->geometry());
  }
  return faults;
}

void put(files::DataFile& file, const Fields& fields) {
  ASSERT_EQ(data::useFile(file), 0);
  // Clears what an earlier record left, so fields not named by the caller do not carry old values
  // into the new one.
  file.clear();
  for (const auto& [name, value] : fields) {
    ASSERT_NE(file.field(name), nullptr) << name;
    ASSERT_TRUE(file.field(name)->cell.setText(value)) << name;
  }
  ASSERT_EQ(file.add(), 0) << file.name();
  data::releaseFile(file);
}

// The record a browse hands to a form: read by a key, watched.
void readForForm(files::DataFile& file, const char* key, const Fields& values) {
  ASSERT_EQ(data::useFile(file), 0);
  // Key parts that the caller does not name are cleared instead of keeping values from the last
  // record.
  file.clear();
  for (const auto& [name, value] : values) file.field(name)->cell.setText(value);
  file.watch();
  ASSERT_EQ(file.get(file.key(key)), 0);
  data::releaseFile(file);
}

namespace {
std::string plain(const QString& s) { return ui::plainText(s.toStdString()).toStdString(); }

}  // namespace

// What a person would not be able to read: a caption or value cut off, controls drawn over one
// another or outside the window, list headers and values too wide for their columns.
void expectReadable(Desk& d, const char* title) {
  SCOPED_TRACE(title);
  rt::Window& w = d.window(title);
  ui::WindowView& v = d.view(title);
  QWidget* canvas = v.canvas();
  struct Placed {
    std::string name;
    QRect at;
  };
  std::vector<Placed> placed;
  for (const rt::Control& c : w.controls()) {
    QWidget* wd = v.widget(c.feq);
    if (!wd || !wd->isVisible()) continue;
    SCOPED_TRACE(c.desc.name);
    // Positions are mapped to the canvas so that controls with different parents can be compared
    // with one another.
    const QRect at(wd->mapTo(canvas, QPoint(0, 0)), wd->size());
    EXPECT_TRUE(canvas->rect().contains(at)) << "outside the window";
    const QFontMetrics fm = wd->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(wd)) {
      EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(plain(l->text()))),
                l->contentsRect().width())
          << "label cut: " << l->text().toStdString();
      EXPECT_GE(l->height(), fm.height());
    } else if (auto* b = qobject_cast<QPushButton*>(wd)) {
      EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(plain(b->text()))) + 8, b->width())
          << "button cut: " << b->text().toStdString();
    } else if (auto* e = qobject_cast<QLineEdit*>(wd)) {
      EXPECT_LE(fm.horizontalAdvance(e->text()) + 6, e->width())
          << "value cut: " << e->text().toStdString();
      EXPECT_GE(e->height(), fm.height() + 2);
    } else if (auto* list = dynamic_cast<ui::ListView*>(wd)) {
      const rt::Control& lc = w.control(c.feq);
      const ui::DialogUnits& du = v.units();
      const size_t columns = lc.format.columns.size();
      int left = 0;
      for (size_t col = 0; col < columns; ++col) {
        // The last column of a list takes what the list leaves it, as the platform's lists
        // always have; the others are as wide as their format says.
        const int declared = du.x(lc.format.columns[col].width);
        // For columns of 40 and 60 pixels in a list 140 wide, the first has 40 - 2 = 38 and the
        // last max(60, 140 - 40) - 2 = 98.
        const int width =
            (col + 1 == columns ? std::max(declared, list->width() - left) : declared) - 2;
        left += declared;
        // Compares the text at 70 percent of its width with the column, in whole numbers: a column
        // with 98 pixels takes a text of up to 140, since 140 * 70 = 98 * 100.
        auto fits = [&](const QString& text) {
          // The list draws a text up to a third too wide condensed, never cut.
          return fm.horizontalAdvance(text.trimmed()) * 70 <= width * 100;
        };
        EXPECT_TRUE(fits(QString::fromStdString(lc.format.columns[col].header)))
            << "header of column " << col + 1;
        for (const auto& row : list->rows()) {
          // A row may hold fewer cells than the format has columns.
          if (col < row.size()) {
            EXPECT_TRUE(fits(row[col])) << "column " << col + 1 << ": " << row[col].toStdString();
          }
        }
      }
      // An empty list counts as a failure, so a test has to put records in the files before it
      // opens a browse.
      EXPECT_GE(list->rowCount(), 1) << "the list shows no rows";
    }
    if (c.desc.kind == rt::ControlKind::Sheet) continue;  // the sheet holds its tab's controls
    for (const Placed& p : placed) {
      EXPECT_FALSE(p.at.intersects(at)) << "over " << p.name;
    }
    placed.push_back({c.desc.name, at});
  }
}

}  // namespace qv::testing
