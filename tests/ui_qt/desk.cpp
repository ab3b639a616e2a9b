#include "tests/ui_qt/desk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <random>
#include <stdexcept>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "shell/globals.h"

namespace qv::testing {

Desk::Desk() {
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("quorvane-desk-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  initGlobals();
  data::resetFileUseCounts();
  data::clearAllRecords();
  if (!data::connectDataDirectory(dir_).ok()) throw std::runtime_error("no test data directory");
  data::InstallStandardServices();
  rt_ = std::make_unique<rt::Runtime>();
  fe_ = std::make_unique<ui::QtFrontEnd>(*rt_);
}

Desk::~Desk() {
  fe_.reset();
  rt_.reset();  // threads still waiting unwind and release their files
  flush();
  data::disconnectDataDirectory();
  data::resetFileUseCounts();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void Desk::start(std::function<void()> proc, std::string name) {
  rt_->start(std::move(proc), std::move(name));
  fe_->settle();
}

void Desk::flush() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

rt::Window* Desk::find(std::string_view title) const {
  for (rt::Window* w : rt_->windows()) {
    if (w->title() == title) return w;
  }
  return nullptr;
}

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
  if (!f) throw std::logic_error("no control " + std::string(name));
  return fe_->widget(w, f);
}

std::filesystem::path shot(QWidget* w, const std::string& name) {
  std::filesystem::path dir = QV_SHOTS_DIR;
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / (name + ".png");
  w->grab().save(QString::fromStdString(file.string()));
  return file;
}

std::filesystem::path shotWithDialogs(ui::QtFrontEnd& fe, const std::string& name) {
  QWidget* main = fe.mainWindow();
  QPixmap pix = main->grab();
  QPainter p(&pix);
  // Off screen no window manager draws captions: a dialog gets a plain one here.
  auto drawOver = [&](QWidget* top) {
    if (!top || !top->isVisible()) return;
    QRect at(main->mapFromGlobal(top->geometry().topLeft()), top->geometry().size());
    if (!qobject_cast<QMenu*>(top)) {
      int h = top->fontMetrics().height() + 6;
      QRect caption(at.left() - 1, at.top() - h, at.width() + 2, h);
      p.fillRect(caption.adjusted(0, 0, 0, at.height() + 1), QColor(40, 70, 130));
      p.setPen(Qt::white);
      p.drawText(caption.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 top->windowTitle());
    }
    p.drawPixmap(at.topLeft(), top->grab());
  };
  for (QMessageBox* b : fe.messageBoxes()) drawOver(b);
  for (QWidget* top : QApplication::topLevelWidgets()) {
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

void runLogged(const rt::WindowDesc& d, std::vector<Seen>& log,
               const std::function<void(rt::Window&)>& handler) {
  rt::Window w(d);
  while (w.accept()) {
    Seen s;
    s.event = w.event();
    s.control = w.field() ? w.control(w.field()).desc.name : "";
    s.key = w.keyCode();
    s.ch = w.keyChar();
    if (w.field() && w.control(w.field()).desc.kind == rt::ControlKind::List) {
      s.selected = w.listSelection(w.field());
    }
    log.push_back(s);
    if (handler) handler(w);
  }
}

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

}  // namespace qv::testing
