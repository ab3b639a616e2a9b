#include "platform/ui_qt/window_view.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/runtime/value_io.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/key_codes.h"
#include "platform/ui_qt/list_view.h"
#include "platform/ui_qt/qt_front_end.h"
#include "platform/ui_qt/settings.h"
#include "platform/values/picture.h"

namespace qv::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Controls sit on it; Tab and Shift+Tab go to the model, which knows the order.
class Canvas : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(bool)> onTab;
  std::function<void()> onResize;
  QSize hint;  // a resizable window's size as its description gives it

  QSize sizeHint() const override { return hint.isValid() ? hint : QWidget::sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (onResize) onResize();
  }
  bool focusNextPrevChild(bool next) override {
    if (!onTab) return QWidget::focusNextPrevChild(next);
    onTab(next);
    return true;
  }
};

// The close box asks the model, which decides whether (and when) the window closes.
class SubWindow : public QMdiSubWindow {
 public:
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (onClose) onClose();
  }
};

class TopWindow : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (onClose) onClose();
  }
};

// An entry with arrows: the text goes to the model like an entry's, the arrows as steps.
class SpinBox : public QAbstractSpinBox {
 public:
  using QAbstractSpinBox::QAbstractSpinBox;
  std::function<void(int)> onStep;
  QLineEdit* edit() const { return lineEdit(); }
  void stepBy(int steps) override {
    if (onStep) onStep(steps);
  }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// A picture. Fitted into the control; or, with a scroll bar, at the control's full width,
// scrolled down; or, at a zoom, at that share of its natural size, with scroll bars each way
// when it is larger than the control. How far it is scrolled is the view's own business: the
// program only says what the image is and its zoom. The wheel scrolls it, and so do the arrow,
// page and Home/End keys once it has been clicked.
class ImageView : public QWidget {
 public:
  ImageView(QWidget* parent, bool scrolling, const DialogUnits& du)
      : QWidget(parent),
        scrolling_(scrolling),
        du_(du),
        vbar_(bar(Qt::Vertical)),
        hbar_(bar(Qt::Horizontal)) {}
  std::function<void(QPoint)> onClick;
  QScrollBar* scrollBar() const { return vbar_; }

  void setImage(const QString& image) {
    if (image == image_) return;
    image_ = image;
    vbar_->setValue(0);
    hbar_->setValue(0);
    arrange();
    update();
  }
  void setZoom(double zoom) {
    if (zoom == zoom_) return;
    // The point of the image under the click that zooms it, or else the one in the middle of
    // what is on view, stays where it is, as far as the new size allows.
    QPointF at = anchor_ ? QPointF(*anchor_) : QRectF(viewport()).center();
    QRectF was = sheet();
    zoom_ = zoom;
    arrange();
    if (!zoomed() || was.isEmpty()) return update();
    QRectF now = sheet();
    QPointF share((at.x() - was.x()) / was.width(), (at.y() - was.y()) / was.height());
    hbar_->setValue(hbar_->value() + static_cast<int>(now.x() + share.x() * now.width() - at.x()));
    vbar_->setValue(vbar_->value() + static_cast<int>(now.y() + share.y() * now.height() - at.y()));
    update();
  }
  bool canScroll() const { return !vbar_->isHidden() || !hbar_->isHidden(); }
  // A click on the image, in pixels of the image as it is drawn from the control's corner.
  QPoint scrolled(QPoint p) const { return p + QPoint(hbar_->value(), vbar_->value()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (zoomed()) {
      p.setClipRect(viewport());
      paintScrollingImage(p, sheet().toRect(), image_, 0);
    } else if (scrolling_ && contentHeight() > 0) {
      paintScrollingImage(p, viewport(), image_, vbar_->isHidden() ? 0 : vbar_->value());
    } else {
      paintImage(p, rect(), image_);
    }
  }
  void resizeEvent(QResizeEvent*) override { arrange(); }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !onClick) return;
    anchor_ = e->position().toPoint();
    onClick(*anchor_);
    anchor_.reset();
    // A click that left the page larger than the control (zoomed in) hands it the keys, to be
    // scrolled; the window takes them back when it no longer scrolls.
    if (canScroll()) setFocus(Qt::OtherFocusReason);
  }
  void wheelEvent(QWheelEvent* e) override {
    QPoint turn = e->angleDelta();
    // A wheel that turns only one way scrolls across when only the horizontal bar is there.
    if (turn.x() == 0 && vbar_->isHidden()) turn = QPoint(turn.y(), 0);
    // Both bars move, whichever moved first.
    const bool across = scrollBy(hbar_, -turn.x() * hbar_->singleStep() / 40);
    const bool down = scrollBy(vbar_, -turn.y() * vbar_->singleStep() / 40);
    const bool moved = across || down;
    if (!moved && !canScroll()) return QWidget::wheelEvent(e);
    e->accept();
  }
  void keyPressEvent(QKeyEvent* e) override {
    QScrollBar* across = hbar_;
    QScrollBar* down = vbar_;
    bool done = true;
    switch (e->key()) {
      case Qt::Key_Up:
        scrollBy(down, -down->singleStep());
        break;
      case Qt::Key_Down:
        scrollBy(down, down->singleStep());
        break;
      case Qt::Key_Left:
        scrollBy(across, -across->singleStep());
        break;
      case Qt::Key_Right:
        scrollBy(across, across->singleStep());
        break;
      case Qt::Key_PageUp:
        scrollBy(down, -down->pageStep());
        break;
      case Qt::Key_PageDown:
        scrollBy(down, down->pageStep());
        break;
      case Qt::Key_Home:
        down->setValue(0);
        across->setValue(0);
        break;
      case Qt::Key_End:
        down->setValue(down->maximum());
        break;
      default:
        done = false;
    }
    if (done && canScroll()) {
      e->accept();
    } else {
      QWidget::keyPressEvent(e);
    }
  }

 private:
  QScrollBar* bar(Qt::Orientation way) {
    auto* b = new QScrollBar(way, this);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    QObject::connect(b, &QScrollBar::valueChanged, this, [this] { update(); });
    return b;
  }
  bool zoomed() const { return zoom_ > 0 && !sheet_.isEmpty(); }
  // Where the image lies on the control now: at the zoom, scrolled, or in the middle of the
  // control where it is smaller; fitted, in the middle at its proportions. Empty when unknown.
  QRectF sheet() const {
    QRectF view = viewport();
    if (zoomed()) {
      double x =
          sheet_.width() < view.width() ? (view.width() - sheet_.width()) / 2 : -hbar_->value();
      double y =
          sheet_.height() < view.height() ? (view.height() - sheet_.height()) / 2 : -vbar_->value();
      return {x, y, double(sheet_.width()), double(sheet_.height())};
    }
    QSizeF inches = imageSize(image_);
    if (inches.isEmpty() || view.isEmpty()) return {};
    QSizeF natural(inches.width() * du_.perX, inches.height() * du_.perY);
    QRectF fitted(QPointF(), natural.scaled(view.size(), Qt::KeepAspectRatio));
    fitted.moveCenter(view.center());
    return fitted;
  }
  static bool scrollBy(QScrollBar* bar, int by) {
    if (bar->isHidden() || by == 0) return false;
    int was = bar->value();
    bar->setValue(was + by);
    return bar->value() != was;
  }
  int barWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }
  QRect viewport() const {
    return rect().adjusted(0, 0, vbar_->isHidden() ? 0 : -barWidth(),
                           hbar_->isHidden() ? 0 : -barWidth());
  }
  int contentHeight() const { return scrollingImageHeight(image_, width() - barWidth()); }
  // The image's size in pixels at the zoom; empty when it has no natural size.
  QSize zoomedSize() const {
    QSizeF inches = imageSize(image_);
    if (zoom_ <= 0 || inches.isEmpty()) return {};
    double units = rt::kImageUnitsPerInch * zoom_ / 100;
    return {static_cast<int>(std::lround(inches.width() * units * du_.perX)),
            static_cast<int>(std::lround(inches.height() * units * du_.perY))};
  }
  void arrange() {
    sheet_ = zoomedSize();
    int bw = barWidth();
    bool across = false, down = false;
    if (zoomed()) {
      across = sheet_.width() > width();
      down = sheet_.height() > height();
      // One bar takes room from the other way, which may then need its own.
      if (across && !down) down = sheet_.height() > height() - bw;
      if (down && !across) across = sheet_.width() > width() - bw;
    } else if (scrolling_) {
      down = contentHeight() > height();
    }
    vbar_->setVisible(down);
    hbar_->setVisible(across);
    QRect view = viewport();
    vbar_->setGeometry(width() - bw, 0, bw, view.height());
    hbar_->setGeometry(0, height() - bw, view.width(), bw);
    int high = zoomed() ? sheet_.height() : contentHeight();
    vbar_->setRange(0, down ? high - view.height() : 0);
    vbar_->setPageStep(view.height());
    vbar_->setSingleStep(std::max(1, view.height() / 20));
    hbar_->setRange(0, across ? sheet_.width() - view.width() : 0);
    hbar_->setPageStep(view.width());
    hbar_->setSingleStep(std::max(1, view.width() / 20));
  }

  const bool scrolling_;
  const DialogUnits du_;
  QString image_;
  double zoom_ = 0;
  QSize sheet_;                   // the image's size at the zoom, in pixels; empty when fitted
  std::optional<QPoint> anchor_;  // where a click that may zoom the image was made
  QScrollBar* const vbar_;
  QScrollBar* const hbar_;
};

// A sheet of tabs: the bar along the top and the panel the tabs' controls stand on (they are
// the window's own controls, shown or hidden as their tab comes to the front).
class SheetView : public QWidget {
 public:
  explicit SheetView(QWidget* parent)
      : QWidget(parent), bar(new QTabBar(this)), panel(new QFrame(this)) {
    bar->setDrawBase(false);
    bar->setExpanding(false);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->lower();
  }
  QTabBar* bar;
  QFrame* panel;

 protected:
  void resizeEvent(QResizeEvent*) override {
    int h = bar->sizeHint().height();
    bar->setGeometry(0, 0, width(), h);
    panel->setGeometry(0, h - 1, width(), height() - h + 1);
  }
};

Qt::Alignment alignment(char a) {
  switch (a) {
    case 'R':
    case 'D':
      return Qt::AlignRight;
    case 'C':
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

bool takesFocus(rt::ControlKind k) {
  switch (k) {
    case rt::ControlKind::Entry:
    case rt::ControlKind::Text:
    case rt::ControlKind::Spin:
    case rt::ControlKind::Check:
    case rt::ControlKind::List:
    case rt::ControlKind::Button:
      return true;
    default:
      return false;
  }
}

bool hasMnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&') {
      if (text[i + 1] != '&' && text[i + 1] != ' ') return true;
      ++i;
    }
  }
  return false;
}

// The letter the first single "&" of a caption marks, as mnemonicText reads it; null if none.
QChar mnemonicOf(const std::string& text) {
  QString in = qs(text);
  for (qsizetype i = 0; i + 1 < in.size(); ++i) {
    if (in[i] != '&') continue;
    if (in[i + 1] == '&') {
      ++i;
      continue;
    }
    if (in[i + 1] == ' ') continue;
    return in[i + 1].toUpper();
  }
  return {};
}

// Alt with a letter, and nothing else held: a mnemonic.
QChar altLetter(const QKeyEvent& e) {
  if ((e.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return {};
  if (e.key() < Qt::Key_0 || e.key() > Qt::Key_Z) return {};
  return QChar(e.key()).toUpper();
}

// A menu-bar item that acts at once carries a trailing "!" in its caption.
std::string withoutBang(std::string s) {
  if (!s.empty() && s.back() == '!') s.pop_back();
  return s;
}

}  // namespace

QString mnemonicText(const std::string& text) {
  QString in = qs(text), out;
  bool marked = false;
  for (qsizetype i = 0; i < in.size(); ++i) {
    QChar c = in[i];
    if (c != '&') {
      out += c;
      continue;
    }
    if (i + 1 < in.size() && in[i + 1] == '&') {
      out += "&&";
      ++i;
    } else if (!marked && i + 1 < in.size() && in[i + 1] != ' ') {
      out += '&';
      marked = true;
    } else {
      out += "&&";
    }
  }
  return out;
}

QString plainText(const std::string& text) {
  QString in = qs(text), out;
  bool marked = false;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size() && in[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (in[i] == '&' && !marked && i + 1 < in.size() && in[i + 1] != ' ') {
      marked = true;
    } else {
      out += in[i];
    }
  }
  return out;
}

class WindowView::Filter : public QObject {
 public:
  explicit Filter(WindowView& v) : view(v) {}
  WindowView& view;
  bool eventFilter(QObject* obj, QEvent* e) override { return view.filter(obj, e); }
};

WindowView::WindowView(QtFrontEnd& fe, rt::Window& w)
    : fe_(fe), window_(&w), frame_(w.desc().frame), filter_(std::make_unique<Filter>(*this)) {}

WindowView::~WindowView() { destroy(); }

void WindowView::detach() {
  if (built_) savePlace();
  if (built_ && frame_ && fe_.mainWindow()) {
    saveFrame(fe_.mainWindow()->saveGeometry(), fe_.mainWindow()->saveState());
  }
  window_ = nullptr;
}

void WindowView::measureLists(rt::Window& w) {
  const rt::WindowDesc& d = w.desc();
  for (const rt::Control& c : w.controls()) {
    if (c.desc.kind != rt::ControlKind::List) continue;
    QFont f = windowFont(c.desc.font.empty() ? d.font : c.desc.font, d.fontSize);
    DialogUnits du = dialogUnits(f);
    bool header = std::any_of(c.format.columns.begin(), c.format.columns.end(),
                              [](const rt::ListColumn& col) { return !col.header.empty(); });
    w.setVisibleRows(c.feq, listGeometry(du, du.y(c.desc.at.h), header).rows);
  }
}

QWidget* WindowView::widget(int feq) const {
  if (feq < 1 || feq > static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<size_t>(feq - 1)].widget;
}

QAction* WindowView::action(int feq) const {
  if (feq < 1 || feq > static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<size_t>(feq - 1)].action;
}

QMenu* WindowView::menu(int feq) const {
  if (feq < 1 || feq > static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<size_t>(feq - 1)].menu;
}

QWidget* WindowView::focusTarget(int feq) const {
  QWidget* w = widget(feq);
  if (!w) return nullptr;
  if (auto* s = dynamic_cast<SpinBox*>(w)) return s->edit();
  return w;
}

QWidget* WindowView::outer() const {
  if (sub_) return sub_;
  if (top_) return top_;
  return fe_.mainWindow();
}

void WindowView::watch(QWidget* w, int feq) {
  w->setProperty("qvFeq", feq);
  w->installEventFilter(filter_.get());
  for (QWidget* child : w->findChildren<QWidget*>()) {
    child->setProperty("qvFeq", feq);
    child->installEventFilter(filter_.get());
  }
}

QRect WindowView::placeOf(const rt::Control& c, QWidget* w) const {
  QRect r = du_.rect(c.desc.at);
  QSize hint = w->sizeHint();
  if (r.width() <= 0) r.setWidth(hint.width());
  if (r.height() <= 0) r.setHeight(hint.height());
  return r;
}

void WindowView::build() {
  if (built_ || !window_) return;
  rt::Window& w = *window_;
  const rt::WindowDesc& d = w.desc();
  font_ = windowFont(d.font, d.fontSize);
  du_ = dialogUnits(font_);
  controls_.assign(static_cast<size_t>(w.controlCount()), ControlView{});
  for (const rt::Control& c : w.controls())
    controls_[static_cast<size_t>(c.feq - 1)].kind = c.desc.kind;

  QMainWindow* mw = fe_.mainWindow();
  auto* canvas = new Canvas;
  canvas->setFont(font_);
  canvas->onTab = [this](bool next) {
    fe_.input(*this, [next](rt::Window& win) { return win.userFocusNext(!next); });
  };
  canvas_ = canvas;
  bool menus = std::any_of(w.controls().begin(), w.controls().end(), [](const rt::Control& c) {
    return c.desc.kind == rt::ControlKind::Menu || c.desc.kind == rt::ControlKind::MenuItem;
  });

  if (frame_) {
    // The frame is the main window itself: its menus on the menu bar, its buttons on the
    // toolbar, its message on the status line; the MDI area holds everything else.
    mw->setFont(font_);
    menuBar_ = mw->menuBar();
    menuBar_->clear();
    menuBar_->setFont(font_);
    auto* tb = new QToolBar("Toolbar", mw);
    tb->setObjectName("qvToolbar");
    tb->setMovable(false);
    tb->setFloatable(false);
    tb->setFont(font_);
    mw->addToolBar(Qt::TopToolBarArea, tb);
    tb->addWidget(canvas);
    toolbar_ = tb;
    status_ = mw->statusBar();
  } else {
    auto* box = new QWidget;
    box->setFont(font_);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    if (menus) {
      menuBar_ = new QMenuBar(box);
      menuBar_->setFont(font_);
      lay->setMenuBar(menuBar_);
    }
    // A window the user resizes gives every pixel it gains to its controls' canvas.
    lay->addWidget(canvas, d.resizable ? 1 : 0);
    if (d.statusBar) {
      status_ = new QStatusBar(box);
      status_->setSizeGripEnabled(false);
      lay->addWidget(status_);
    }
    container_ = box;
  }

  for (int f = 1; f <= w.controlCount(); ++f) buildControl(f);

  // Frames and sheets lie under the controls drawn on them.
  for (const ControlView& cv : controls_) {
    if (cv.kind == rt::ControlKind::Box && cv.widget) cv.widget->lower();
  }
  for (const ControlView& cv : controls_) {
    if (cv.kind == rt::ControlKind::Sheet && cv.widget) cv.widget->lower();
  }
  // A prompt's mnemonic takes the user to the control that follows it.
  for (int f = 1; f <= w.controlCount(); ++f) {
    ControlView& cv = controls_[static_cast<size_t>(f - 1)];
    if (cv.kind != rt::ControlKind::Prompt || !hasMnemonic(w.control(f).text)) continue;
    for (int g = f + 1; g <= w.controlCount(); ++g) {
      if (!takesFocus(w.control(g).desc.kind) || !widget(g)) continue;
      static_cast<QLabel*>(cv.widget.data())->setBuddy(widget(g));
      cv.buddy = true;
      break;
    }
  }

  // The client area: the size the description gives, or what its controls need.
  QRect bounds;
  for (const ControlView& cv : controls_) {
    if (cv.widget) bounds |= cv.widget->geometry();
  }
  QSize size(du_.x(d.at.w), du_.y(d.at.h));
  if (frame_ || size.width() <= 0 || size.height() <= 0) {
    size = QSize(bounds.right() + 1 + du_.x(2), bounds.bottom() + 1 + du_.y(2));
  }
  if (frame_ || !d.resizable) {
    canvas->setFixedSize(size);
  } else {
    design_ = size;
    minimum_ = smallestCanvas();
    canvas->hint = size;
    canvas->setMinimumSize(minimum_);
    canvas->resize(size);
    canvas->onResize = [this] { layout(); };
  }

  if (!frame_) {
    auto close = [this] { fe_.input(*this, [](rt::Window& win) { return win.userClose(); }); };
    if (d.mdi) {
      auto* s = new SubWindow;
      s->setWidget(container_);
      Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (d.system) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (!d.modal) flags |= Qt::WindowMinimizeButtonHint;
      if (d.resizable) flags |= Qt::WindowMaximizeButtonHint;
      s->setWindowFlags(flags);
      s->setWindowTitle(qs(w.title()));
      s->onClose = close;
      fe_.mdiArea()->addSubWindow(s);
      s->resize(s->sizeHint());
      // A window of fixed size keeps it when the windows are tiled; a resizable one goes no
      // smaller than its controls allow, however it is made smaller.
      if (!d.resizable) {
        s->setFixedSize(s->sizeHint());
      } else {
        s->setMinimumSize(s->minimumSizeHint());
      }
      sub_ = s;
    } else {
      auto* t = new TopWindow(mw, d.modal ? Qt::Dialog : Qt::Window);
      auto* lay = new QVBoxLayout(t);
      lay->setContentsMargins(0, 0, 0, 0);
      lay->addWidget(container_);
      t->setWindowTitle(qs(w.title()));
      t->onClose = close;
      if (!d.system) t->setWindowFlag(Qt::WindowCloseButtonHint, false);
      t->resize(t->sizeHint());
      top_ = t;
    }
    // A modal window stands over the window of its thread that it covers; others go where the
    // description puts them, or where the MDI area finds room.
    QWidget* place = outer();
    const auto& mine = w.thread()->windows;
    const rt::Window* under = nullptr;
    for (size_t i = 1; i < mine.size(); ++i) {
      if (mine[i] == &w) under = mine[i - 1];
    }
    WindowView* below = under ? fe_.view(*under) : nullptr;
    if (d.modal && below && below->outer() && below->outer() != mw) {
      QRect r = place->frameGeometry();
      r.moveCenter(below->outer()->frameGeometry().center());
      place->move(std::max(0, r.left()), std::max(0, r.top()));
    } else if (d.centred) {
      QWidget* space = place->parentWidget() ? place->parentWidget() : mw;
      QRect r = place->frameGeometry();
      if (place->parentWidget()) {
        r.moveCenter(space->rect().center());
      } else {
        r.moveCenter(space->frameGeometry().center());
      }
      place->move(std::max(0, r.left()), std::max(0, r.top()));
    } else if (d.at.x > 0 || d.at.y > 0) {
      place->move(du_.x(d.at.x), du_.y(d.at.y));
    }
  }
  bool maximise = false;
  if (sub_ && !d.modal) {
    WindowPlace was;
    if (windowPlace(d.name, &was)) {
      restorePlace(was);
      maximise = was.maximised && d.resizable;
    }
  }

  if (container_) watch(container_, 0);
  watch(canvas, 0);
  // A window none of whose controls takes the keyboard (the preview) keeps it on its frame:
  // the keys its menu items and buttons carry must work there too.
  if (QWidget* frame = sub_ ? static_cast<QWidget*>(sub_) : top_.data()) {
    frame->setProperty("qvFeq", 0);
    frame->installEventFilter(filter_.get());
  }
  for (int f = 1; f <= w.controlCount(); ++f) {
    if (QWidget* wd = widget(f)) watch(wd, f);
  }
  built_ = true;
  sync();
  if (sub_ && maximise) {
    sub_->showMaximized();
  } else if (sub_) {
    sub_->show();
  }
  if (top_) top_->show();
}

namespace {

// How far each edge of a control moves when its window grows by one pixel: an edge anchored
// to the far side moves with it, one anchored to the near side stays, a control anchored to
// neither keeps its centre at the same share of the width.
struct Follow {
  double lo = 0, hi = 0;
};
Follow follow(int anchor, int nearBit, int farBit) {
  bool near = anchor & nearBit, far = anchor & farBit;
  if (near && far) return {0, 1};
  if (far) return {1, 1};
  if (near) return {0, 0};
  return {0.5, 0.5};
}

QRect anchored(const QRect& home, int anchor, int dx, int dy) {
  Follow h = follow(anchor, rt::ANCHOR_LEFT, rt::ANCHOR_RIGHT);
  Follow v = follow(anchor, rt::ANCHOR_TOP, rt::ANCHOR_BOTTOM);
  int left = home.left() + static_cast<int>(std::lround(h.lo * dx));
  int right = home.left() + home.width() + static_cast<int>(std::lround(h.hi * dx));
  int top = home.top() + static_cast<int>(std::lround(v.lo * dy));
  int bottom = home.top() + home.height() + static_cast<int>(std::lround(v.hi * dy));
  return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

// The most a window may shrink along one axis (a negative growth, or 0) with its controls all
// whole: none pushed past the near edge or over a neighbour that stays, none squeezed below
// `least` pixels (or its own size, when smaller).
struct Span {
  int lo = 0, size = 0;  // along the axis
  int across = 0, acrossSize = 0;
  Follow f;
  bool container = false;  // a sheet or box: the controls on it stand inside, not beside
};
int leastGrowth(const std::vector<Span>& spans, int extent, int least) {
  double bound = -extent;
  auto atLeast = [&](double b) { bound = std::max(bound, b); };
  for (const Span& a : spans) {
    if (double grow = a.f.hi - a.f.lo; grow > 0) atLeast((std::min(a.size, least) - a.size) / grow);
    if (a.f.lo > 0) atLeast(-a.lo / a.f.lo);
    if (a.f.hi < 1) atLeast((a.lo + a.size - extent) / (1 - a.f.hi));
    for (const Span& b : spans) {
      if (&a == &b || a.container || b.container) continue;
      bool beside = a.across < b.across + b.acrossSize && b.across < a.across + a.acrossSize;
      int gap = b.lo - (a.lo + a.size);
      if (!beside || gap < 0) continue;
      if (double closing = b.f.lo - a.f.hi; closing > 0) atLeast(-gap / closing);
    }
  }
  return std::min(0, static_cast<int>(std::ceil(bound)));
}

}  // namespace

QSize WindowView::smallestCanvas() const {
  std::vector<Span> across, down;
  bool scaled = false;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const ControlView& cv = controls_[i];
    if (!cv.widget || !cv.home.isValid()) continue;
    const int a = window_->control(static_cast<int>(i) + 1).desc.anchor;
    if (a & rt::ANCHOR_SCALE) {
      scaled = true;
      continue;
    }
    const bool container = cv.kind == rt::ControlKind::Sheet || cv.kind == rt::ControlKind::Box;
    const QRect& r = cv.home;
    across.push_back({r.left(), r.width(), r.top(), r.height(),
                      follow(a, rt::ANCHOR_LEFT, rt::ANCHOR_RIGHT), container});
    down.push_back({r.top(), r.height(), r.left(), r.width(),
                    follow(a, rt::ANCHOR_TOP, rt::ANCHOR_BOTTOM), container});
  }
  // A list keeps its header and a few rows; anything else stretched keeps a little width.
  const int leastWide = du_.x(40), leastHigh = du_.lineHeight * 4 + 8;
  QSize least(design_.width() + leastGrowth(across, design_.width(), leastWide),
              design_.height() + leastGrowth(down, design_.height(), leastHigh));
  // What only grows in proportion stays readable down to a third of its size.
  if (scaled) least = least.boundedTo(design_ / 3).expandedTo(QSize(1, 1));
  return least;
}

void WindowView::layout() {
  if (!window_ || !canvas_ || !design_.isValid() || design_.isEmpty()) return;
  const QSize now = canvas_->size();
  const int dx = now.width() - design_.width(), dy = now.height() - design_.height();
  // What grows in proportion grows as one: the controls of it on show now (one page, or two
  // facing pages), with the margins the description leaves around them, as large as fits and
  // centred. What is hidden meanwhile takes the same measure until it is shown.
  QRect shown;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const ControlView& cv = controls_[i];
    const int f = static_cast<int>(i) + 1;
    if (cv.widget && cv.home.isValid() && (window_->control(f).desc.anchor & rt::ANCHOR_SCALE) &&
        window_->shown(f)) {
      shown |= cv.home;
    }
  }
  if (shown.isEmpty()) shown = QRect(QPoint(0, 0), design_);
  const int margin =
      std::max(0, std::min({shown.left(), shown.top(), design_.width() - shown.right() - 1,
                            design_.height() - shown.bottom() - 1}));
  const QRectF region = QRectF(shown).adjusted(-margin, -margin, margin, margin);
  const double scale = std::min(now.width() / region.width(), now.height() / region.height());
  const double offX = now.width() / 2.0 - region.center().x() * scale;
  const double offY = now.height() / 2.0 - region.center().y() * scale;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const ControlView& cv = controls_[i];
    if (!cv.widget || !cv.home.isValid()) continue;
    const int f = static_cast<int>(i) + 1;
    const int a = window_->control(f).desc.anchor;
    QRect r;
    if (a & rt::ANCHOR_SCALE) {
      const QRect& h = cv.home;
      r = QRect(static_cast<int>(std::lround(h.left() * scale + offX)),
                static_cast<int>(std::lround(h.top() * scale + offY)),
                static_cast<int>(std::lround(h.width() * scale)),
                static_cast<int>(std::lround(h.height() * scale)));
    } else {
      r = anchored(cv.home, a, dx, dy);
    }
    if (r != cv.widget->geometry()) cv.widget->setGeometry(r);
    if (cv.kind == rt::ControlKind::List) {
      const int rows = static_cast<ListView*>(cv.widget.data())->geometry().rows;
      if (rows != window_->visibleRows(f)) fe_.listResized(*window_, f, rows);
    }
  }
}

void WindowView::restorePlace(const WindowPlace& was) {
  if (!sub_) return;
  QRect r = was.geometry;
  if (!window_->desc().resizable) r.setSize(sub_->size());
  // A place outside the area as it is now (a smaller frame) is brought back into it.
  if (QMdiArea* mdi = fe_.mdiArea()) {
    QRect area = mdi->viewport()->rect();
    if (area.width() > 0 && area.height() > 0) {
      r.setWidth(std::min(r.width(), std::max(area.width(), sub_->minimumWidth())));
      r.setHeight(std::min(r.height(), std::max(area.height(), sub_->minimumHeight())));
      r.moveLeft(std::clamp(r.left(), 0, std::max(0, area.width() - r.width())));
      r.moveTop(std::clamp(r.top(), 0, std::max(0, area.height() - r.height())));
    }
  }
  sub_->setGeometry(r);
}

void WindowView::savePlace() {
  if (!window_ || !sub_ || window_->desc().modal || window_->desc().name.empty()) return;
  WindowPlace now;
  now.maximised = sub_->isMaximized();
  // A maximised or minimised window is remembered with the place it returns to.
  now.geometry = sub_->isMaximized() || sub_->isMinimized() ? normal_ : sub_->geometry();
  if (!now.geometry.isValid()) now.geometry = sub_->geometry();
  saveWindowPlace(window_->desc().name, now);
}

void WindowView::buildMenu(int f, const rt::Control& c) {
  ControlView& cv = controls_[static_cast<size_t>(f - 1)];
  if (!menuBar_) return;
  QMenu* parent = nullptr;
  if (!c.desc.parent.empty()) {
    int p = window_->feq(c.desc.parent);
    if (p && p < f) parent = controls_[static_cast<size_t>(p - 1)].menu;
  }
  if (c.desc.kind == rt::ControlKind::Menu) {
    QMenu* m =
        parent ? parent->addMenu(mnemonicText(c.text)) : menuBar_->addMenu(mnemonicText(c.text));
    m->setFont(font_);
    m->setObjectName(qs(c.desc.name));
    cv.menu = m;
    cv.action = m->menuAction();
    return;
  }
  if (c.text == "-") {
    cv.action = parent ? parent->addSeparator() : menuBar_->addSeparator();
    return;
  }
  QString text = mnemonicText(parent ? c.text : withoutBang(c.text));
  QAction* a = parent ? parent->addAction(text) : menuBar_->addAction(text);
  a->setObjectName(qs(c.desc.name));
  QObject::connect(a, &QAction::triggered, a, [this, f] {
    fe_.input(*this, [f](rt::Window& w) { return w.userChooseMenu(f); });
  });
  cv.action = a;
}

void WindowView::buildControl(int f) {
  rt::Window& w = *window_;
  const rt::Control& c = w.control(f);
  ControlView& cv = controls_[static_cast<size_t>(f - 1)];
  QWidget* canvas = canvas_;
  auto on = [this](std::function<bool(rt::Window&)> act) {
    return [this, act = std::move(act)] { fe_.input(*this, act); };
  };
  QWidget* made = nullptr;
  switch (c.desc.kind) {
    case rt::ControlKind::Menu:
    case rt::ControlKind::MenuItem:
      buildMenu(f, c);
      return;
    case rt::ControlKind::Tab: {
      int sheet = c.parentFeq;
      auto* sv = sheet ? dynamic_cast<SheetView*>(widget(sheet)) : nullptr;
      if (!sv) return;
      cv.sheet = sheet;
      cv.tabIndex = sv->bar->addTab(mnemonicText(c.text));
      return;
    }
    case rt::ControlKind::Prompt:
    case rt::ControlKind::Display: {
      auto* l = new QLabel(canvas);
      l->setTextFormat(Qt::PlainText);
      Qt::Alignment h = c.desc.align == 'C'   ? Qt::AlignHCenter
                        : c.desc.align == 'R' ? Qt::AlignRight
                                              : Qt::AlignLeft;
      l->setAlignment(h | Qt::AlignVCenter);
      made = l;
      break;
    }
    case rt::ControlKind::Entry: {
      auto* e = new QLineEdit(canvas);
      // A read-only entry shows its value but is never where the keyboard goes.
      if (c.desc.readOnly) e->setFocusPolicy(Qt::NoFocus);
      // A text takes no more characters than its field holds: more would be cut off unseen.
      if (std::optional<Picture> p = Picture::parse(c.desc.picture);
          p && p->type() == Picture::Type::Text && p->width() > 0) {
        e->setMaxLength(p->width());
      }
      QObject::connect(e, &QLineEdit::textEdited, e, [this, f](const QString& text) {
        fe_.input(*this,
                  [f, t = text.toStdString()](rt::Window& win) { return win.userEdit(f, t); });
      });
      made = e;
      break;
    }
    case rt::ControlKind::Text: {
      auto* t = new QPlainTextEdit(canvas);
      t->setTabChangesFocus(true);
      t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      QObject::connect(t, &QPlainTextEdit::textChanged, t, [this, f, t] {
        if (fe_.syncing()) return;
        fe_.input(*this, [f, text = t->toPlainText().toStdString()](rt::Window& win) {
          return win.userEdit(f, text);
        });
      });
      made = t;
      break;
    }
    case rt::ControlKind::Button: {
      auto* b = new QPushButton(canvas);
      b->setAutoDefault(false);
      // Toolbar buttons start something; the keyboard stays where the user works.
      if (c.desc.toolbar) b->setFocusPolicy(Qt::NoFocus);
      QObject::connect(b, &QPushButton::clicked, b,
                       on([f](rt::Window& win) { return win.userPress(f); }));
      made = b;
      break;
    }
    case rt::ControlKind::Check: {
      auto* b = new QCheckBox(canvas);
      QObject::connect(b, &QCheckBox::clicked, b, [this, f](bool checked) {
        fe_.input(*this, [f, checked](rt::Window& win) { return win.userCheck(f, checked); });
      });
      made = b;
      break;
    }
    case rt::ControlKind::Spin: {
      auto* s = new SpinBox(canvas);
      s->onStep = [this, f](int steps) {
        fe_.input(*this, [f, steps](rt::Window& win) { return win.userSpin(f, steps); });
      };
      QObject::connect(s->edit(), &QLineEdit::textEdited, s, [this, f](const QString& text) {
        fe_.input(*this,
                  [f, t = text.toStdString()](rt::Window& win) { return win.userEdit(f, t); });
      });
      made = s;
      break;
    }
    case rt::ControlKind::Progress: {
      auto* p = new QProgressBar(canvas);
      p->setTextVisible(false);
      made = p;
      break;
    }
    case rt::ControlKind::Image: {
      auto* im = new ImageView(canvas, c.desc.vscroll, du_);
      // Click regions are in dialog units from the image's top left corner, as its size is.
      im->onClick = [this, f, im](QPoint clicked) {
        QPoint p = im->scrolled(clicked);
        // The image may stand larger or smaller than its description (a resized window): the
        // click is told in the units of its described size.
        const rt::Rect at = window_ ? window_->control(f).desc.at : rt::Rect{};
        const QRect home = controls_[static_cast<size_t>(f - 1)].home;
        int x = du_.toX(p.x()), y = du_.toY(p.y());
        if (home.isValid() && im->size() != home.size() && im->width() > 0 && im->height() > 0) {
          x = p.x() * at.w / im->width();
          y = p.y() * at.h / im->height();
        }
        fe_.input(*this, [f, x, y](rt::Window& win) { return win.userClickImage(f, x, y); });
      };
      made = im;
      break;
    }
    case rt::ControlKind::Box: {
      auto* g = new QGroupBox(canvas);
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      made = g;
      break;
    }
    case rt::ControlKind::Line: {
      auto* l = new QFrame(canvas);
      l->setFrameShape(c.desc.at.w >= c.desc.at.h ? QFrame::HLine : QFrame::VLine);
      l->setFrameShadow(QFrame::Sunken);
      made = l;
      break;
    }
    case rt::ControlKind::Sheet: {
      auto* sv = new SheetView(canvas);
      QObject::connect(sv->bar, &QTabBar::currentChanged, sv, [this, f](int index) {
        if (fe_.syncing() || !window_ || index + 1 == window_->sheetChoice(f)) return;
        fe_.input(*this, [f, index](rt::Window& win) { return win.userChooseTab(f, index + 1); });
      });
      made = sv;
      break;
    }
    case rt::ControlKind::List: {
      auto* l = new ListView(canvas);
      QFont lf = c.desc.font.empty() ? font_ : windowFont(c.desc.font, w.desc().fontSize);
      l->setFont(lf);
      DialogUnits ldu = dialogUnits(lf);
      l->setMetrics(ldu);
      std::vector<ListView::Column> cols;
      for (const rt::ListColumn& col : c.format.columns) {
        ListView::Column lc;
        lc.width = ldu.x(col.width);
        lc.align = alignment(col.align);
        lc.headerAlign = col.headerAlign ? alignment(col.headerAlign) : lc.align;
        lc.rightBorder = col.rightBorder;
        lc.resizable = col.resizable;
        lc.header = qs(col.header);
        cols.push_back(lc);
      }
      l->setColumns(std::move(cols));
      l->onKey = [this, f](int key, const std::string& ch) {
        fe_.input(*this, [f, key, ch](rt::Window& win) { return win.userKey(f, key, ch); });
      };
      l->onClick = [this, f](int row, int button) {
        fe_.input(*this,
                  [f, row, button](rt::Window& win) { return win.userClickRow(f, row, button); });
      };
      l->onDoubleClick = [this, f](int row) {
        fe_.input(*this, [f, row](rt::Window& win) { return win.userDoubleClickRow(f, row); });
      };
      l->onWheel = [this, f](int notches) {
        fe_.input(*this, [f, notches](rt::Window& win) { return win.userWheel(f, notches); });
      };
      l->onDragThumb = [this, f](int pos) {
        fe_.input(*this, [f, pos](rt::Window& win) { return win.userDragThumb(f, pos); });
      };
      made = l;
      break;
    }
  }
  if (!made) return;
  made->setObjectName(qs(c.desc.name));
  if (!c.desc.font.empty() && c.desc.kind != rt::ControlKind::List) {
    made->setFont(windowFont(c.desc.font, w.desc().fontSize));
  }
  cv.widget = made;
  syncControl(f);  // the texts first, so that a control without a size gets what they need
  made->setGeometry(placeOf(c, made));
  cv.home = made->geometry();
}

void WindowView::sync() {
  if (!window_ || !built_) return;
  rt::Window& w = *window_;
  QString title = qs(w.title());
  if (QWidget* o = outer(); o && o->windowTitle() != title) o->setWindowTitle(title);
  for (int f = 1; f <= w.controlCount(); ++f) syncControl(f);
  // Controls shown or hidden may change what the others make room for.
  if (design_.isValid()) layout();
  syncStatus();
}

void WindowView::syncStatus() {
  if (!status_ || frame_) return;
  rt::Window& w = *window_;
  const std::vector<int>& widths = w.desc().statusZones;
  size_t count = std::max<size_t>(1, widths.size());
  if (zones_.empty()) {
    for (size_t i = 0; i < count; ++i) {
      auto* l = new QLabel(status_);
      l->setTextFormat(Qt::PlainText);
      int du = i < widths.size() ? widths[i] : -1;
      if (du > 0) {
        l->setFixedWidth(du_.x(du));
        status_->addWidget(l);
      } else {
        status_->addWidget(l, 1);
      }
      zones_.emplace_back(l);
    }
    message_ = zones_.front();
  }
  if (message_) message_->setText(qs(w.statusText()));
  for (size_t i = 1; i < zones_.size(); ++i) {
    if (zones_[i]) zones_[i]->setText(qs(w.statusZone(static_cast<int>(i) + 1)));
  }
}

void WindowView::syncControl(int f) {
  rt::Window& w = *window_;
  const rt::Control& c = w.control(f);
  ControlView& cv = controls_[static_cast<size_t>(f - 1)];
  switch (c.desc.kind) {
    case rt::ControlKind::Menu:
    case rt::ControlKind::MenuItem: {
      QAction* a = cv.action;
      if (!a || a->isSeparator()) return;
      bool top = cv.kind == rt::ControlKind::MenuItem && c.desc.parent.empty();
      QString text = mnemonicText(top ? withoutBang(c.text) : c.text);
      if (a->text() != text) a->setText(text);
      a->setEnabled(c.enabled);
      a->setVisible(c.visible);
      if (a->statusTip() != qs(c.desc.msg)) {
        // A message on show for the item (the mouse is over it) follows its new text.
        QStatusBar* bar = fe_.mainWindow()->statusBar();
        if (bar && !a->statusTip().isEmpty() && bar->currentMessage() == a->statusTip())
          bar->showMessage(qs(c.desc.msg));
        a->setStatusTip(qs(c.desc.msg));
      }
      return;
    }
    case rt::ControlKind::Tab: {
      auto* sv = cv.sheet ? dynamic_cast<SheetView*>(widget(cv.sheet)) : nullptr;
      if (!sv || cv.tabIndex < 0) return;
      QString text = mnemonicText(c.text);
      if (sv->bar->tabText(cv.tabIndex) != text) sv->bar->setTabText(cv.tabIndex, text);
      sv->bar->setTabEnabled(cv.tabIndex, c.enabled);
      sv->bar->setTabVisible(cv.tabIndex, c.visible);
      return;
    }
    default:
      break;
  }
  QWidget* wd = cv.widget;
  if (!wd) return;
  bool shown = w.shown(f);
  if (wd->isHidden() == shown) wd->setVisible(shown);
  wd->setEnabled(c.enabled);
  QString screen = qs(c.screen);
  switch (c.desc.kind) {
    case rt::ControlKind::Prompt: {
      auto* l = static_cast<QLabel*>(wd);
      QString text = rt::isBound(c.desc.use) ? screen
                     : cv.buddy              ? mnemonicText(c.text)
                                             : plainText(c.text);
      if (l->text() != text) l->setText(text);
      break;
    }
    case rt::ControlKind::Display: {
      auto* l = static_cast<QLabel*>(wd);
      QString text = rt::isBound(c.desc.use) ? screen : plainText(c.text);
      if (l->text() != text) l->setText(text);
      break;
    }
    case rt::ControlKind::Entry: {
      auto* e = static_cast<QLineEdit*>(wd);
      if (e->text() != screen) e->setText(screen);
      e->setReadOnly(c.desc.readOnly);
      break;
    }
    case rt::ControlKind::Text: {
      auto* t = static_cast<QPlainTextEdit*>(wd);
      if (t->toPlainText() != screen) t->setPlainText(screen);
      t->setReadOnly(c.desc.readOnly);
      break;
    }
    case rt::ControlKind::Button: {
      auto* b = static_cast<QPushButton*>(wd);
      QString text = mnemonicText(c.text);
      if (b->text() != text) b->setText(text);
      b->setDefault(w.defaultButton() == f);
      break;
    }
    case rt::ControlKind::Check: {
      auto* b = static_cast<QCheckBox*>(wd);
      QString text = mnemonicText(c.text);
      if (b->text() != text) b->setText(text);
      b->setChecked(c.screen == "1");
      break;
    }
    case rt::ControlKind::Spin: {
      auto* s = static_cast<SpinBox*>(wd);
      if (s->edit()->text() != screen) s->edit()->setText(screen);
      break;
    }
    case rt::ControlKind::Progress: {
      auto* p = static_cast<QProgressBar*>(wd);
      if (p->minimum() != c.desc.low || p->maximum() != c.desc.high) {
        p->setRange(c.desc.low, std::max(c.desc.low, c.desc.high));
      }
      p->setValue(c.progress);
      break;
    }
    case rt::ControlKind::Image: {
      auto* im = static_cast<ImageView*>(wd);
      im->setImage(qs(c.image));
      im->setZoom(c.zoom);
      if (im->hasFocus() && !im->canScroll() && window_) {
        if (QWidget* back = focusTarget(window_->focus())) back->setFocus(Qt::OtherFocusReason);
      }
      break;
    }
    case rt::ControlKind::Box: {
      auto* g = static_cast<QGroupBox*>(wd);
      QString text = plainText(c.text);
      if (g->title() != text) g->setTitle(text);
      break;
    }
    case rt::ControlKind::Sheet: {
      auto* sv = static_cast<SheetView*>(wd);
      int index = c.choice - 1;
      if (index >= 0 && index < sv->bar->count() && sv->bar->currentIndex() != index) {
        QSignalBlocker quiet(sv->bar);
        sv->bar->setCurrentIndex(index);
      }
      break;
    }
    case rt::ControlKind::List: {
      auto* l = static_cast<ListView*>(wd);
      std::vector<std::vector<QString>> rows;
      int n = c.source ? c.source->rows() : 0;
      int cols = static_cast<int>(c.format.columns.size());
      rows.reserve(static_cast<size_t>(n));
      for (int r = 1; r <= n; ++r) {
        std::vector<QString> row;
        row.reserve(static_cast<size_t>(cols));
        for (int col = 1; col <= cols; ++col) row.push_back(qs(w.cellText(f, r, col)));
        rows.push_back(std::move(row));
      }
      l->setRows(std::move(rows));
      l->setSelected(c.selected);
      l->setThumb(c.thumb, c.desc.vscroll && c.vscrollShown);
      break;
    }
    default:
      break;
  }
}

bool WindowView::filter(QObject* obj, QEvent* e) {
  if (!window_ || !built_) return false;
  int f = obj->property("qvFeq").toInt();
  if (obj == sub_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize) &&
      !sub_->isMaximized() && !sub_->isMinimized()) {
    normal_ = sub_->geometry();
  }
  switch (e->type()) {
    case QEvent::ShortcutOverride: {
      // Alt with a letter of this window's own captions goes to that control, before the
      // frame's menu bar (whose letters are often the same) can take it.
      QChar letter = altLetter(*static_cast<QKeyEvent*>(e));
      if (!letter.isNull() && !mnemonicControls(letter).empty()) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress:
      return key(f, static_cast<QKeyEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      // The window's own frame (its title bar) is watched for keys only: a blocked window can
      // still be moved out of the way.
      if (obj == sub_ || obj == top_) return false;
      // A window covered by its thread's modal window, or waiting for a message box, takes no
      // input; the user is shown what it waits for instead.
      if (!window_->blockedReason().empty()) {
        fe_.input(*this, [](rt::Window&) { return false; });
        return true;
      }
      return false;
    case QEvent::FocusIn: {
      auto reason = static_cast<QFocusEvent*>(e)->reason();
      if (f && !fe_.syncing() &&
          (reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)) {
        if (reason == Qt::MouseFocusReason) clicked_ = f;
        fe_.input(*this, [f](rt::Window& win) { return win.userFocus(f); });
      }
      return false;
    }
    default:
      return false;
  }
}

std::vector<int> WindowView::mnemonicControls(QChar letter) const {
  std::vector<int> found;
  if (frame_ || !window_) return found;
  const rt::Window& w = *window_;
  for (int f = 1; f <= w.controlCount(); ++f) {
    const rt::Control& c = w.control(f);
    switch (c.desc.kind) {
      case rt::ControlKind::Prompt:
      case rt::ControlKind::Button:
      case rt::ControlKind::Check:
      case rt::ControlKind::Tab:
        break;
      case rt::ControlKind::MenuItem:  // an item of the window's own menu bar that acts at once
        if (!c.desc.parent.empty()) continue;
        break;
      default:
        continue;
    }
    if (c.enabled && w.shown(f) && mnemonicOf(c.text) == letter) found.push_back(f);
  }
  return found;
}

void WindowView::useMnemonic(int f, bool alone) {
  const rt::Window& w = *window_;
  const rt::Control& c = w.control(f);
  // A letter that several controls share moves the focus among them; only a letter of one
  // control alone presses or ticks it.
  if (!alone && (c.desc.kind == rt::ControlKind::Button || c.desc.kind == rt::ControlKind::Check)) {
    fe_.input(*this, [f](rt::Window& win) { return win.userFocus(f); });
    return;
  }
  switch (c.desc.kind) {
    case rt::ControlKind::Prompt:
      // The prompt's field: the first control after it that takes the focus.
      for (int g = f + 1; g <= w.controlCount(); ++g) {
        if (!takesFocus(w.control(g).desc.kind) || !widget(g)) continue;
        fe_.input(*this, [g](rt::Window& win) { return win.userFocus(g); });
        return;
      }
      return;
    case rt::ControlKind::Button:
      fe_.input(*this, [f](rt::Window& win) { return win.userPress(f); });
      return;
    case rt::ControlKind::MenuItem:
      fe_.input(*this, [f](rt::Window& win) { return win.userChooseMenu(f); });
      return;
    case rt::ControlKind::Check: {
      bool on = c.screen != "1";
      fe_.input(*this, [f, on](rt::Window& win) { return win.userCheck(f, on); });
      return;
    }
    case rt::ControlKind::Tab: {
      int n = 0;
      for (int g = 1; g <= f; ++g) {
        const rt::Control& t = w.control(g);
        if (t.desc.kind == rt::ControlKind::Tab && t.parentFeq == c.parentFeq) ++n;
      }
      int sheet = c.parentFeq;
      fe_.input(*this, [sheet, n](rt::Window& win) { return win.userChooseTab(sheet, n); });
      return;
    }
    default:
      return;
  }
}

bool WindowView::key(int f, QKeyEvent* e) {
  rt::Window& w = *window_;
  if (QChar letter = altLetter(*e); !letter.isNull()) {
    if (std::vector<int> all = mnemonicControls(letter); !all.empty()) {
      if (!w.blockedReason().empty()) {
        fe_.input(*this, [](rt::Window&) { return false; });
      } else {
        // The next control with the letter after the one with the focus, round the window; an
        // item of the window's menu bar, which takes no focus, is always the first.
        int target = all.front();
        if (w.control(target).desc.kind != rt::ControlKind::MenuItem) {
          auto next = std::find_if(all.begin(), all.end(), [&](int g) { return g > w.focus(); });
          if (next != all.end()) target = *next;
        }
        useMnemonic(target, all.size() == 1);
      }
    }
    // A letter no caption marks (and no menu took) does nothing; typed into the field with the
    // focus, it would replace its value unseen.
    return true;
  }
  std::string ch;
  int code = runtimeKey(*e, &ch);
  if (!code || code == rt::KEY_TAB) return false;
  if (!w.blockedReason().empty()) {
    fe_.input(*this, [](rt::Window&) { return false; });
    return true;
  }
  // A key that a menu item or button carries works wherever the focus is in the window.
  for (const rt::Control& c : w.controls()) {
    if (c.desc.key == code && c.enabled && c.visible) {
      fe_.input(*this, [code](rt::Window& win) { return win.userShortcut(code); });
      return true;
    }
  }
  if (!f) {
    if (code != rt::KEY_ESC) return false;
    fe_.input(*this, [](rt::Window& win) { return win.userClose(); });
    return true;
  }
  const rt::Control& c = w.control(f);
  if (c.desc.kind == rt::ControlKind::List) return false;  // the list reports its own keys
  bool alerted = std::find(c.alerts.begin(), c.alerts.end(), code) != c.alerts.end();
  bool enter = code == rt::KEY_ENTER && c.desc.kind != rt::ControlKind::Text;
  if (!alerted && !enter && code != rt::KEY_ESC) return false;
  fe_.input(*this, [f, code, ch](rt::Window& win) { return win.userKey(f, code, ch); });
  return true;
}

void WindowView::destroy() {
  // A message of this window's menu items left on the status line goes with the window.
  if (QStatusBar* bar = fe_.mainWindow() ? fe_.mainWindow()->statusBar() : nullptr) {
    for (const ControlView& cv : controls_) {
      if (cv.action && !cv.action->statusTip().isEmpty() &&
          bar->currentMessage() == cv.action->statusTip()) {
        bar->clearMessage();
        break;
      }
    }
  }
  if (frame_) {
    if (menuBar_) menuBar_->clear();
    if (toolbar_) {
      toolbar_->hide();
      toolbar_->deleteLater();
    }
    for (auto& z : zones_) {
      if (z) z->deleteLater();
    }
  } else if (sub_) {
    sub_->hide();
    if (QMdiArea* mdi = fe_.mdiArea()) mdi->removeSubWindow(sub_);
    sub_->deleteLater();
  } else if (top_) {
    top_->hide();
    top_->deleteLater();
  } else if (container_) {
    container_->deleteLater();
  }
  zones_.clear();
  sub_ = nullptr;
  top_ = nullptr;
  toolbar_ = nullptr;
  container_ = nullptr;
  canvas_ = nullptr;
  built_ = false;
}

}  // namespace qv::ui
