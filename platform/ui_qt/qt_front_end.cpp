#include "platform/ui_qt/qt_front_end.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <chrono>

#include "platform/print/printer.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/metrics.h"
#include "platform/ui_qt/print_setup.h"
#include "platform/ui_qt/settings.h"
#include "platform/ui_qt/window_view.h"

namespace qv::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A message's text with a place to break a line after every 40 characters of a run that has no
// blank (a path, an engine's message), so that the box wraps it instead of growing past the
// screen. Shorter texts are left as they are.
QString wrappable(const std::string& s) {
  constexpr int kLongestRun = 40;
  const QString text = qs(s);
  QString out;
  out.reserve(text.size());
  int run = 0;
  for (QChar c : text) {
    out += c;
    run = c.isSpace() ? 0 : run + 1;
    if (run == kLongestRun) {
      out += QChar(0x200B);  // zero-width space: a break opportunity, never drawn
      run = 0;
    }
  }
  return out;
}

class MainWindow : public QMainWindow {
 public:
  std::function<bool()> onClose;  // true: the window may close now

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (!onClose || onClose()) {
      e->accept();
    } else {
      e->ignore();
    }
  }
};

// The program's mark in window captions: a "Q" on a blue ground.
QIcon programIcon() {
  QPixmap pix(32, 32);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(30, 80, 150));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  QFont f("Liberation Sans");
  f.setPixelSize(24);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 32, 31), Qt::AlignCenter, "Q");
  p.end();
  return QIcon(pix);
}

long long nowHundredths() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

QMessageBox::Icon qtIcon(rt::Icon i) {
  switch (i) {
    case rt::Icon::Exclamation:
      return QMessageBox::Warning;
    case rt::Icon::Question:
      return QMessageBox::Question;
    case rt::Icon::Hand:
      return QMessageBox::Critical;
    case rt::Icon::Asterisk:
      return QMessageBox::Information;
    case rt::Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Every button of a message box carries an access key, so that Alt and its letter press it
// whatever the style's own texts offer; Enter and Esc keep pressing the default and the
// dismissing button. No set of buttons shares a letter.
QString buttonText(int bit) {
  switch (bit) {
    case rt::BUTTON_OK:
      return QStringLiteral("&OK");
    case rt::BUTTON_YES:
      return QStringLiteral("&Yes");
    case rt::BUTTON_NO:
      return QStringLiteral("&No");
    case rt::BUTTON_ABORT:
      return QStringLiteral("&Abort");
    case rt::BUTTON_RETRY:
      return QStringLiteral("&Retry");
    case rt::BUTTON_IGNORE:
      return QStringLiteral("&Ignore");
    default:
      return QStringLiteral("&Cancel");
  }
}

QMessageBox::StandardButton qtButton(int bit) {
  switch (bit) {
    case rt::BUTTON_OK:
      return QMessageBox::Ok;
    case rt::BUTTON_YES:
      return QMessageBox::Yes;
    case rt::BUTTON_NO:
      return QMessageBox::No;
    case rt::BUTTON_ABORT:
      return QMessageBox::Abort;
    case rt::BUTTON_RETRY:
      return QMessageBox::Retry;
    case rt::BUTTON_IGNORE:
      return QMessageBox::Ignore;
    default:
      return QMessageBox::Cancel;
  }
}

// The button that Esc and the close box stand for, as MessageBox::dismiss chooses it.
int dismissButton(int buttons) {
  if (buttons & rt::BUTTON_CANCEL) return rt::BUTTON_CANCEL;
  if (buttons & rt::BUTTON_NO) return rt::BUTTON_NO;
  for (int b = 1; b <= rt::BUTTON_CANCEL; b <<= 1) {
    if (buttons & b) return b;
  }
  return rt::BUTTON_OK;
}

bool pending(const std::vector<rt::MessageBox*>& open, const rt::MessageBox* m) {
  return std::find(open.begin(), open.end(), m) != open.end();
}

}  // namespace

QtFrontEnd::QtFrontEnd(rt::Runtime& rt) : rt_(rt) {
  auto* mw = new MainWindow;
  main_.reset(mw);
  mw->setObjectName("qvFrame");
  mw->setWindowTitle("Quorvane");
  mdi_ = new QMdiArea(mw);
  mdi_->setObjectName("qvMdi");
  mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  // Windows partly outside the area are scrolled to, as in the old frame, rather than making
  // the frame grow.
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mw->setCentralWidget(mdi_);
  QApplication::setWindowIcon(programIcon());
  status_ = new QLabel;
  status_->setObjectName("qvStatus");
  status_->setTextFormat(Qt::PlainText);
  mw->statusBar()->addWidget(status_, 1);
  mw->onClose = [this] {
    if (finished_) return true;
    closeFrame();
    return finished_;
  };
  QObject::connect(mdi_, &QMdiArea::subWindowActivated, mdi_, [this](QMdiSubWindow* s) {
    if (syncing_ || !s) return;
    for (auto& [w, v] : views_) {
      if (v->subWindow() == s && v->window()) {
        rt_.activate(*v->window());
        settle();
        return;
      }
    }
  });
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, mw, [this] { tick(); });
  openUrl_ = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
  // Windows open on their threads' stacks: measure the fonts the descriptions use now, once,
  // so that opening a window there only looks the measure up.
  for (const char* family : {"MS Sans Serif", "Liberation Sans"}) {
    for (int size : {8, 9, 10}) dialogUnits(windowFont(family, size));
  }
  // A thread that asks for the printer dialog waits for its answer. The dialog is made on the
  // GUI's own stack, and the answer lets the waiting thread go on.
  print::setPrinterDialogOpener([this](std::function<void(bool)> done) {
    QTimer::singleShot(0, main_.get(), [this, done = std::move(done)] {
      showPrintSetup(QApplication::activeWindow() ? QApplication::activeWindow() : main_.get(),
                     [this, done](bool accepted) {
                       done(accepted);
                       settle();
                     });
    });
  });
  loadPrintChoice();
  rt_.setFrontEnd(this);
}

QtFrontEnd::~QtFrontEnd() {
  print::setPrinterDialogOpener({});
  rt_.setFrontEnd(nullptr);
  timer_.stop();
  if (waitCursor_) QApplication::restoreOverrideCursor();
  views_.clear();
  closing_.clear();
  main_.reset();
}

void QtFrontEnd::run() {
  QApplication::setQuitOnLastWindowClosed(false);
  settle();
  if (finished_) return;
  main_->show();
  looping_ = true;
  QApplication::exec();
  looping_ = false;
}

void QtFrontEnd::settle() {
  if (syncing_) return;
  rt_.runUntilIdle();
  sync();
}

void QtFrontEnd::input(WindowView& v, const std::function<bool(rt::Window&)>& act) {
  if (syncing_ || !v.window()) return;
  rt::Window& w = *v.window();
  // What the user does to a window makes it the active one first, as a click on it does on any
  // desktop: a click on a row of another window's list, and then the keys, act on that window.
  // (The frame's menus and toolbar act for the window in front and leave it active.)
  if (!w.desc().frame && rt_.activeWindow() != &w && w.isTop()) rt_.activate(w);
  // A note of the program's on the status line has been read once the user acts again.
  if (!rt_.statusNote().empty()) rt_.noteStatus({});
  if (!act(w)) bringForward(w);
  settle();
}

void QtFrontEnd::listResized(rt::Window& w, int feq, int rows) {
  resized_.push_back({&w, feq, rows});
  if (!syncing_) takeResizedLists();
}

void QtFrontEnd::takeResizedLists() {
  if (resized_.empty()) return;
  std::vector<Resized> todo;
  todo.swap(resized_);
  for (const Resized& r : todo) {
    // Only windows still open: one may have closed since its list was measured.
    if (views_.count(r.window)) r.window->setVisibleRows(r.feq, r.rows);
  }
  settle();
}

void QtFrontEnd::statusNoted(const std::string&) { changed_ = true; }

void QtFrontEnd::tick() {
  if (syncing_) return;
  rt_.tick(nowHundredths());
  // Most ticks find every timer still waiting for its interval: nothing to redraw then.
  if (rt_.runUntilIdle() || changed_) sync();
}

// ---------------------------------------------------------------------------------------------
// What the run-time reports; it may be on a thread's stack, so nothing is drawn here.

void QtFrontEnd::windowOpened(rt::Window& w) {
  // The procedure fills its lists as soon as it gets control: tell it now how many rows fit.
  WindowView::measureLists(w);
  views_[&w] = std::make_unique<WindowView>(*this, w);
  changed_ = true;
}

void QtFrontEnd::windowClosed(rt::Window& w) {
  auto it = views_.find(&w);
  if (it == views_.end()) return;
  it->second->detach();
  closing_.push_back(std::move(it->second));
  views_.erase(it);
  changed_ = true;
}

void QtFrontEnd::windowChanged(rt::Window&) { changed_ = true; }
void QtFrontEnd::activeChanged(rt::Window*) { changed_ = true; }
void QtFrontEnd::messageBoxOpened(rt::MessageBox&) { changed_ = true; }
void QtFrontEnd::popupOpened(rt::Popup&) { changed_ = true; }
void QtFrontEnd::cursorChanged(bool) { changed_ = true; }

void QtFrontEnd::halted(const std::string& text) {
  haltPending_ = true;
  haltText_ = text;
  changed_ = true;
}

void QtFrontEnd::standardAction(rt::StdAction a, rt::Window&) {
  actions_.push_back(a);
  changed_ = true;
}

// ---------------------------------------------------------------------------------------------
// Drawing the model

void QtFrontEnd::sync() {
  if (syncing_) return;
  syncing_ = true;
  changed_ = false;
  closing_.clear();  // their widgets leave the screen now and are deleted in the event loop
  syncViews();
  syncActive();
  syncMessageBoxes();
  syncPopups();
  runActions();
  if (rt_.waitCursor() != waitCursor_) {
    waitCursor_ = rt_.waitCursor();
    if (waitCursor_) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }
  syncStatus();
  syncTimer();
  syncing_ = false;
  syncFinish();
  takeResizedLists();
}

void QtFrontEnd::syncViews() {
  // In the order the windows opened, so that a modal window finds the one it stands over.
  for (rt::Window* w : rt_.windows()) {
    auto it = views_.find(w);
    if (it == views_.end()) continue;
    WindowView& v = *it->second;
    if (v.built()) {
      v.sync();
      continue;
    }
    v.build();
    if (v.isFrame() && !main_->isVisible()) {
      const rt::WindowDesc& d = w->desc();
      if (d.at.w > 0 && d.at.h > 0) main_->resize(v.units().x(d.at.w), v.units().y(d.at.h));
      // The size and state the user left the frame in.
      if (QByteArray g = ui::frameGeometry(); !g.isEmpty()) main_->restoreGeometry(g);
      if (QByteArray st = ui::frameState(); !st.isEmpty()) main_->restoreState(st);
    }
  }
  if (!views_.empty() && !main_->isVisible()) main_->show();
}

void QtFrontEnd::syncActive() {
  rt::Window* a = rt_.activeWindow();
  WindowView* v = a ? view(*a) : nullptr;
  if (!v || !v->built()) return;
  if (QMdiSubWindow* s = v->subWindow()) {
    if (mdi_->activeSubWindow() != s) mdi_->setActiveSubWindow(s);
  } else if (QWidget* t = v->topWindow()) {
    t->raise();
  }
  // The keyboard goes where the model has the focus.
  int f = a->focus();
  QWidget* target = f ? v->focusTarget(f) : nullptr;
  if (!target || !target->isVisible() || !target->isEnabled() ||
      target->focusPolicy() == Qt::NoFocus) {
    return;
  }
  if (QApplication::focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
  // A field the focus came to other than by a click (Tab, Enter, a mnemonic, the window
  // opening, the procedure) has its text selected, so that typing replaces it rather than
  // adding to it.
  const int before = v->placedFocus();
  const bool moved = v->focusMoved(f);
  const bool clicked = v->takeClick(f);
  // The field the focus left shows no selection, so that only one field looks ready to type in
  // (it lost the keyboard to a message box, say, with its text still selected).
  if (moved && before && before != f) {
    if (auto* old = qobject_cast<QLineEdit*>(v->focusTarget(before))) old->deselect();
  }
  if (moved && !clicked) {
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
      line->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(target)) {
      spin->selectAll();
    }
  }
}

void QtFrontEnd::syncMessageBoxes() {
  std::vector<rt::MessageBox*> open = rt_.messageBoxes();
  // Boxes answered elsewhere, or gone with their window, leave the screen.
  for (BoxView& b : boxes_) {
    if (b.done || pending(open, b.box)) continue;
    b.done = true;
    if (b.widget) {
      b.widget->hide();
      b.widget->deleteLater();
    }
  }
  std::erase_if(boxes_, [](const BoxView& b) { return b.done; });
  for (rt::MessageBox* m : open) {
    bool shown =
        std::any_of(boxes_.begin(), boxes_.end(), [m](const BoxView& b) { return b.box == m; });
    if (shown) continue;
    auto* mb = new QMessageBox(main_.get());
    mb->setObjectName("qvMessage");
    mb->setWindowModality(Qt::NonModal);
    mb->setAttribute(Qt::WA_DeleteOnClose);
    mb->setIcon(qtIcon(m->icon));
    mb->setWindowTitle(m->caption.empty() ? QString("Quorvane") : qs(m->caption));
    mb->setTextFormat(Qt::PlainText);
    mb->setText(wrappable(m->text));
    if (WindowView* v = m->window ? view(*m->window) : nullptr) mb->setFont(v->font());
    int escape = dismissButton(m->buttons);
    for (int bit = 1; bit <= rt::BUTTON_CANCEL; bit <<= 1) {
      if (!(m->buttons & bit)) continue;
      QPushButton* b = mb->addButton(qtButton(bit));
      b->setText(buttonText(bit));
      b->setProperty("qvButton", bit);
      if (bit == m->defaultButton) mb->setDefaultButton(b);
      if (bit == escape) mb->setEscapeButton(b);
    }
    int id = nextId_++;
    QObject::connect(mb, &QMessageBox::buttonClicked, mb, [this, id](QAbstractButton* b) {
      answerBox(id, b->property("qvButton").toInt());
    });
    // Closed without a button (the close box): as Esc.
    QObject::connect(mb, &QDialog::finished, mb, [this, id](int) { answerBox(id, 0); });
    boxes_.push_back(BoxView{id, m, mb, false});
    placeOver(mb, m->window);
    mb->show();
    mb->raise();
  }
}

void QtFrontEnd::answerBox(int id, int button) {
  auto it =
      std::find_if(boxes_.begin(), boxes_.end(), [id](const BoxView& b) { return b.id == id; });
  if (it == boxes_.end() || it->done) return;
  it->done = true;
  rt::MessageBox* m = it->box;
  if (it->widget) it->widget->hide();
  if (pending(rt_.messageBoxes(), m)) {
    if (button) {
      m->press(button);
    } else {
      m->dismiss();
    }
  }
  settle();
}

void QtFrontEnd::syncPopups() {
  auto waiting = [this](const rt::Popup* p) {
    for (const auto& t : rt_.threads()) {
      if (t->popup == p && !p->chosen()) return true;
    }
    return false;
  };
  for (PopupView& p : popups_) {
    if (p.done || waiting(p.popup)) continue;
    p.done = true;
    if (p.menu) {
      p.menu->hide();
      p.menu->deleteLater();
    }
  }
  std::erase_if(popups_, [](const PopupView& p) { return p.done; });
  for (const auto& t : rt_.threads()) {
    rt::Popup* p = t->popup;
    if (!p || p->chosen()) continue;
    bool shown = std::any_of(popups_.begin(), popups_.end(),
                             [p](const PopupView& v) { return !v.done && v.popup == p; });
    if (shown) continue;
    auto* menu = new QMenu(main_.get());
    menu->setObjectName("qvPopup");
    if (WindowView* v = p->window ? view(*p->window) : nullptr) menu->setFont(v->font());
    int id = nextId_++;
    for (const rt::Popup::Item& item : p->items) {
      if (item.separator) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(mnemonicText(item.text));
      a->setEnabled(item.enabled);
      int n = item.number;
      QObject::connect(a, &QAction::triggered, menu, [this, id, n] { choosePopup(id, n); });
    }
    // Clicked away: nothing chosen. The menu hides before it reports a chosen item, so the
    // answer waits until that has had its turn.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this, id] {
      QTimer::singleShot(0, main_.get(), [this, id] { choosePopup(id, 0); });
    });
    popups_.push_back(PopupView{id, p, menu, false});
    menu->popup(QCursor::pos());
  }
}

void QtFrontEnd::choosePopup(int id, int number) {
  auto it =
      std::find_if(popups_.begin(), popups_.end(), [id](const PopupView& p) { return p.id == id; });
  if (it == popups_.end() || it->done) return;
  it->done = true;
  rt::Popup* p = it->popup;
  if (it->menu) {
    it->menu->hide();
    it->menu->deleteLater();
  }
  bool waiting = false;
  for (const auto& t : rt_.threads()) waiting = waiting || (t->popup == p && !p->chosen());
  if (waiting) p->choose(number);
  settle();
}

void QtFrontEnd::runActions() {
  std::vector<rt::StdAction> todo;
  todo.swap(actions_);
  for (rt::StdAction a : todo) {
    switch (a) {
      case rt::StdAction::Tile:
        tile();
        break;
      case rt::StdAction::Cascade:
        cascade();
        break;
      case rt::StdAction::ArrangeIcons:
        arrangeIcons();
        break;
      case rt::StdAction::PrintSetup:
        openPrintSetup(main_.get());
        break;
      case rt::StdAction::HelpIndex:
      case rt::StdAction::HelpSearch:
      case rt::StdAction::HelpOnHelp:
        showHelp(a);
        break;
      default:
        break;
    }
  }
}

void QtFrontEnd::syncStatus() {
  rt::Window* a = rt_.activeWindow();
  QString text = a ? qs(a->statusText()) : QString();
  if (!rt_.statusNote().empty()) text = qs(rt_.statusNote());
  if (status_ && status_->text() != text) status_->setText(text);
}

void QtFrontEnd::syncTimer() {
  bool any = std::any_of(rt_.windows().begin(), rt_.windows().end(),
                         [](const rt::Window* w) { return w->timer() > 0; });
  if (any && !timer_.isActive()) timer_.start();
  if (!any && timer_.isActive()) timer_.stop();
}

void QtFrontEnd::syncFinish() {
  if (finished_) return;
  if (haltPending_) {
    if (haltShown_) return;
    haltShown_ = true;
    // The program ends when the user has read why.
    auto* box = new QMessageBox(QMessageBox::Critical, "Quorvane", wrappable(haltText_),
                                QMessageBox::Ok, main_.get());
    box->setObjectName("qvHalt");
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, main_.get(), [this] {
      finished_ = true;
      main_->hide();
      if (looping_) QCoreApplication::quit();
    });
    haltBox_ = box;
    placeOver(box, nullptr);
    box->show();
    box->raise();
    return;
  }
  if (!rt_.allEnded()) return;
  finished_ = true;
  main_->hide();
  if (looping_) QCoreApplication::quit();
}

void QtFrontEnd::bringForward(rt::Window& w) {
  rt::Thread* t = w.thread();
  if (!t) return;
  for (BoxView& b : boxes_) {
    if (!b.done && b.widget && (b.box->thread == t || b.box->window == &w)) {
      b.widget->raise();
      b.widget->activateWindow();
      return;
    }
  }
  if (t->top() && t->top() != &w) rt_.activate(*t->top());
}

void QtFrontEnd::placeOver(QWidget* dialog, const rt::Window* w) {
  QWidget* anchor = main_.get();
  if (WindowView* v = w ? view(*w) : nullptr; v && v->outer() && v->outer()->isVisible()) {
    anchor = v->outer();
  }
  dialog->adjustSize();
  QRect r = dialog->frameGeometry();
  r.moveCenter(anchor->mapToGlobal(anchor->rect().center()));
  // Kept inside the frame where it fits, so that no part of it is out of sight.
  QRect bounds = main_->frameGeometry();
  if (r.width() <= bounds.width()) {
    r.moveLeft(std::clamp(r.left(), bounds.left(), bounds.right() + 1 - r.width()));
  }
  if (r.height() <= bounds.height()) {
    r.moveTop(std::clamp(r.top(), bounds.top(), bounds.bottom() + 1 - r.height()));
  }
  // And always on the screen, whatever the frame's place.
  if (QScreen* screen = anchor->screen()) {
    QRect avail = screen->availableGeometry();
    r.moveLeft(
        std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - r.width())));
    r.moveTop(
        std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - r.height())));
  }
  dialog->move(r.topLeft());
}

void QtFrontEnd::closeFrame() {
  for (rt::Window* w : rt_.windows()) {
    if (!w->desc().frame) continue;
    if (WindowView* v = view(*w)) input(*v, [](rt::Window& win) { return win.userClose(); });
    return;
  }
  settle();
}

namespace {

// The windows Tile and Cascade arrange: those on show and not minimised, in the order they
// opened. A maximised one gives its place back first.
std::vector<QMdiSubWindow*> arrangeable(QMdiArea* mdi) {
  std::vector<QMdiSubWindow*> out;
  for (QMdiSubWindow* s : mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (s->isHidden() || s->isMinimized()) continue;
    if (s->isMaximized()) s->showNormal();
    out.push_back(s);
  }
  return out;
}

// The smallest a window can be made, and the largest (a window of fixed size has one size).
QSize leastSize(const QMdiSubWindow* s) {
  return s->minimumSizeHint().expandedTo(s->minimumSize()).boundedTo(s->maximumSize());
}

}  // namespace

void QtFrontEnd::tile() {
  const QRect area = mdi_->viewport()->rect();
  std::vector<QMdiSubWindow*> subs = arrangeable(mdi_);
  const int n = static_cast<int>(subs.size());
  if (n == 0 || area.isEmpty()) return;
  // Every grid from one column to one row: each window takes its tile, or its least size when
  // that is larger (a window that cannot shrink further), the windows flowing along rows. The
  // grid that fits the area, or overruns it least, wins; of equals, the squarest.
  std::vector<QRect> best;
  long long bestOverrun = -1;
  int bestSquareness = 0;
  for (int cols = 1; cols <= n; ++cols) {
    const int rows = (n + cols - 1) / cols;
    const QSize cell(area.width() / cols, area.height() / rows);
    std::vector<QRect> places;
    int x = 0, y = 0, rowHeight = 0;
    long long overrun = 0;
    for (QMdiSubWindow* s : subs) {
      QSize size = cell.expandedTo(leastSize(s)).boundedTo(s->maximumSize());
      if (x > 0 && x + size.width() > area.width()) {
        x = 0;
        y += rowHeight;
        rowHeight = 0;
      }
      places.emplace_back(QPoint(x, y), size);
      overrun += std::max(0, x + size.width() - area.width());
      x += size.width();
      rowHeight = std::max(rowHeight, size.height());
    }
    overrun += std::max(0, y + rowHeight - area.height());
    const int squareness = -std::abs(cols - rows);
    if (bestOverrun < 0 || overrun < bestOverrun ||
        (overrun == bestOverrun && squareness > bestSquareness)) {
      best = std::move(places);
      bestOverrun = overrun;
      bestSquareness = squareness;
    }
  }
  // Where the windows cannot all fit, the places are drawn together along the axis that
  // overruns, in proportion, so that every window is inside the area, whole where it can be,
  // and the later ones overlap the earlier ones below their title bars.
  int maxLeft = 0, maxTop = 0, maxWidth = 0, maxHeight = 0;
  for (const QRect& r : best) {
    maxLeft = std::max(maxLeft, r.left());
    maxTop = std::max(maxTop, r.top());
    maxWidth = std::max(maxWidth, r.width());
    maxHeight = std::max(maxHeight, r.height());
  }
  auto squeeze = [](int at, int last, int room) {
    if (last <= 0 || last <= room) return at;
    return static_cast<int>(static_cast<long long>(at) * std::max(0, room) / last);
  };
  for (int i = 0; i < n; ++i) {
    QRect r = best[static_cast<size_t>(i)];
    r.moveLeft(squeeze(r.left(), maxLeft, area.width() - maxWidth));
    r.moveTop(squeeze(r.top(), maxTop, area.height() - maxHeight));
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, area.width() - r.width())));
    r.moveTop(std::clamp(r.top(), 0, std::max(0, area.height() - r.height())));
    subs[static_cast<size_t>(i)]->setGeometry(r);
    if (bestOverrun > 0) subs[static_cast<size_t>(i)]->raise();
  }
}

void QtFrontEnd::cascade() {
  const QRect area = mdi_->viewport()->rect();
  std::vector<QMdiSubWindow*> subs = arrangeable(mdi_);
  if (subs.empty() || area.isEmpty()) return;
  // One title bar down and across from the last: every window's title stays in view, and
  // none reaches past the area (a resizable one is made smaller, down to its least size; once
  // the steps run out of room they start again at the top).
  const int step = std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 18);
  int x = 0, y = 0;
  for (QMdiSubWindow* s : subs) {
    auto sizeAt = [&](int px, int py) {
      QSize room(area.width() - px, area.height() - py);
      return s->size().boundedTo(room).expandedTo(leastSize(s)).boundedTo(s->maximumSize());
    };
    QSize size = sizeAt(x, y);
    if ((x || y) && (x + size.width() > area.width() || y + size.height() > area.height())) {
      x = y = 0;
      size = sizeAt(0, 0);
    }
    s->setGeometry(QRect(QPoint(x, y), size));
    s->raise();
    x += step;
    y += step;
  }
}

void QtFrontEnd::arrangeIcons() {
  // Minimised windows in rows along the bottom of the area, left to right.
  QRect area = mdi_->viewport()->rect();
  int x = 0, bottom = area.bottom() + 1;
  for (QMdiSubWindow* s : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (!s->isMinimized() || s->isHidden()) continue;
    QSize size = s->size();
    if (x > 0 && x + size.width() > area.width()) {
      x = 0;
      bottom -= size.height();
    }
    s->move(x, bottom - size.height());
    x += size.width();
  }
}

QString QtFrontEnd::helpFolder() {
  QDir app(QCoreApplication::applicationDirPath());
  for (const QString& candidate : {app.filePath("help"), app.filePath("../share/quorvane/help")}) {
    if (QFileInfo::exists(candidate + "/contents.html")) return QDir(candidate).canonicalPath();
  }
  return app.filePath("help");
}

QString QtFrontEnd::helpPage(rt::StdAction a) {
  switch (a) {
    case rt::StdAction::HelpIndex:
      return "contents.html";
    case rt::StdAction::HelpSearch:
      return "index.html";
    case rt::StdAction::HelpOnHelp:
      return "using_help.html";
    default:
      return {};
  }
}

void QtFrontEnd::setUrlOpener(std::function<bool(const QUrl&)> opener) {
  openUrl_ = std::move(opener);
}

void QtFrontEnd::showHelp(rt::StdAction a) {
  QString file = helpFolder() + "/" + helpPage(a);
  if (!QFileInfo::exists(file)) {
    showNote("Help", "The help pages are not installed: " + QDir::toNativeSeparators(file) +
                         " is missing.");
    return;
  }
  if (!openUrl_ || !openUrl_(QUrl::fromLocalFile(file))) {
    showNote("Help", "No web browser is set up to show the help. The help is in " +
                         QDir::toNativeSeparators(file) + ".");
  }
}

void QtFrontEnd::showNote(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, main_.get());
  box->setObjectName("qvNote");
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  placeOver(box, nullptr);
  box->show();
}

// ---------------------------------------------------------------------------------------------
// What is on screen

WindowView* QtFrontEnd::view(const rt::Window& w) const {
  auto it = views_.find(&w);
  return it == views_.end() ? nullptr : it->second.get();
}

QWidget* QtFrontEnd::widget(const rt::Window& w, int feq) const {
  WindowView* v = view(w);
  return v ? v->widget(feq) : nullptr;
}

std::vector<QMessageBox*> QtFrontEnd::messageBoxes() const {
  std::vector<QMessageBox*> out;
  for (const BoxView& b : boxes_) {
    if (!b.done && b.widget) out.push_back(b.widget);
  }
  return out;
}

QMenu* QtFrontEnd::popupMenu() const {
  for (auto it = popups_.rbegin(); it != popups_.rend(); ++it) {
    if (!it->done && it->menu) return it->menu;
  }
  return nullptr;
}

QString QtFrontEnd::statusText() const { return status_ ? status_->text() : QString(); }

}  // namespace qv::ui
