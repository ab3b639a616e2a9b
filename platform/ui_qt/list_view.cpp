#include "platform/ui_qt/list_view.h"

#include <algorithm>
#include <cstdlib>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include "platform/runtime/events.h"
#include "platform/ui_qt/key_codes.h"

namespace qv::ui {

ListView::ListView(QWidget* parent) : QWidget(parent), scroll_(new QScrollBar(Qt::Vertical, this)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // the resize cursor over a resizable column's border
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The thumb has three places (top, middle, bottom): the model pages the records itself.
  scroll_->setRange(0, 100);
  scroll_->setPageStep(20);
  scroll_->setSingleStep(1);
  scroll_->setFocusPolicy(Qt::NoFocus);
  connect(scroll_, &QAbstractSlider::actionTriggered, this, [this](int a) { scrollAction(a); });
  connect(scroll_, &QAbstractSlider::sliderReleased, this, [this] {
    int pos = scroll_->sliderPosition();
    scroll_->setSliderPosition(thumb_);
    if (onDragThumb) onDragThumb(pos);
  });
}

void ListView::setMetrics(const DialogUnits& du) {
  du_ = du;
  update();
}

void ListView::setColumns(std::vector<Column> columns) {
  columns_ = std::move(columns);
  update();
}

void ListView::setRows(std::vector<std::vector<QString>> rows) {
  if (rows == rows_) return;
  rows_ = std::move(rows);
  update();
}

void ListView::setSelected(int row) {
  if (row == selected_) return;
  selected_ = row;
  update();
}

void ListView::setThumb(int position, bool shown) {
  thumb_ = position;
  if (!scroll_->isSliderDown()) scroll_->setSliderPosition(position);
  if (scroll_->isVisibleTo(this) != shown) {
    scroll_->setVisible(shown);
    update();
  }
}

bool ListView::hasHeader() const {
  for (const Column& c : columns_) {
    if (!c.header.isEmpty()) return true;
  }
  return false;
}

int ListView::columnLeft(size_t i) const {
  int x = geometry().border;
  for (size_t k = 0; k < i && k < columns_.size(); ++k) x += columns_[k].width;
  return x;
}

int ListView::borderAt(QPoint p) const {
  ListGeometry g = geometry();
  if (hasHeader() && (p.y() < g.border || p.y() >= g.border + g.header)) return -1;
  constexpr int grip = 3;  // pixels either side of the border that take hold of it
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!columns_[i].resizable) continue;
    int edge = columnLeft(i) + columns_[i].width;
    if (std::abs(p.x() - edge) <= grip) return static_cast<int>(i);
  }
  return -1;
}

ListGeometry ListView::geometry() const { return listGeometry(du_, height(), hasHeader()); }

int ListView::rowAt(QPoint p) const {
  ListGeometry g = geometry();
  int y = p.y() - g.border - g.header;
  if (y < 0) return 0;
  return y / g.row + 1;
}

QRect ListView::rowRect(int row) const {
  ListGeometry g = geometry();
  int right = scroll_->isVisibleTo(this) ? scroll_->x() : width() - g.border;
  return QRect(g.border, g.border + g.header + (row - 1) * g.row, right - g.border, g.row);
}

void ListView::placeScrollBar() {
  int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  ListGeometry g = geometry();
  scroll_->setGeometry(width() - g.border - w, g.border, w, height() - 2 * g.border);
}

void ListView::resizeEvent(QResizeEvent*) { placeScrollBar(); }

namespace {

// Narrow columns were measured for a font with narrower capitals than the sans serif that stands
// in for it: a text a little too wide is drawn condensed to fit rather than cut off.
// The blanks a picture pads with give way to the column's own alignment.
void drawFitted(QPainter& p, const QRect& cell, Qt::Alignment align, const QString& padded) {
  const QString text = padded.trimmed();
  const int flags = static_cast<int>(align | Qt::AlignVCenter);
  int need = p.fontMetrics().horizontalAdvance(text);
  if (need <= cell.width() || cell.width() <= 0) {
    p.drawText(cell, flags, text);
    return;
  }
  int stretch = cell.width() * 100 / need;
  if (stretch < 70) {
    p.drawText(cell, flags, text);
    return;
  }
  QFont saved = p.font();
  QFont narrow = saved;
  narrow.setStretch(stretch);
  p.setFont(narrow);
  p.drawText(cell, flags, text);
  p.setFont(saved);
}

}  // namespace

void ListView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  ListGeometry g = geometry();
  int right = scroll_->isVisibleTo(this) ? scroll_->x() : width() - g.border;
  p.fillRect(rect(), pal.base());
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setClipRect(QRect(g.border, g.border, right - g.border, height() - 2 * g.border));

  const int pad = 1;  // between a column's text and its borders
  // The last column takes the rest of the list, as far as the scroll bar.
  auto columnWidth = [&](size_t i) {
    int w = columns_[i].width;
    if (i + 1 == columns_.size()) w = std::max(w, right - columnLeft(i));
    return w;
  };
  if (g.header) {
    QRect hr(g.border, g.border, right - g.border, g.header);
    p.fillRect(hr, pal.button());
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(hr.bottomLeft(), hr.bottomRight());
    p.setPen(pal.color(QPalette::ButtonText));
    for (size_t i = 0; i < columns_.size(); ++i) {
      QRect cell(columnLeft(i) + pad, hr.top(), columnWidth(i) - 2 * pad, hr.height());
      drawFitted(p, cell, columns_[i].headerAlign, columns_[i].header);
    }
  }
  for (int r = 1; r <= rowCount(); ++r) {
    QRect rr = rowRect(r);
    bool current = r == selected_;
    if (current) {
      p.fillRect(
          rr, pal.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    }
    p.setPen(pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                       current ? QPalette::HighlightedText : QPalette::Text));
    const auto& cells = rows_[static_cast<size_t>(r - 1)];
    for (size_t i = 0; i < columns_.size() && i < cells.size(); ++i) {
      QRect cell(columnLeft(i) + pad, rr.top(), columnWidth(i) - 2 * pad, rr.height());
      drawFitted(p, cell, columns_[i].align, cells[i]);
    }
    if (current && hasFocus()) {
      QStyleOptionFocusRect o;
      o.initFrom(this);
      o.rect = rr;
      o.backgroundColor = pal.color(QPalette::Highlight);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
  }
  p.setPen(pal.color(QPalette::Midlight));
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (!columns_[i].rightBorder) continue;
    int x = columnLeft(i) + columnWidth(i) - 1;
    p.drawLine(x, g.border, x, height() - g.border);
  }
}

void ListView::keyPressEvent(QKeyEvent* e) {
  std::string ch;
  int key = runtimeKey(*e, &ch);
  if (!key || key == rt::KEY_TAB) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (onKey) onKey(key, ch);
}

void ListView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    resizing_ = borderAt(e->position().toPoint());
    if (resizing_ >= 0) return;  // a border taken hold of is no click on a row
  }
  int row = rowAt(e->position().toPoint());
  if (row < 1) return;
  if (e->button() == Qt::LeftButton && onClick) onClick(row, rt::KEY_MOUSELEFT);
  if (e->button() == Qt::RightButton && onClick) onClick(row, rt::KEY_MOUSERIGHT);
}

void ListView::mouseMoveEvent(QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  if (resizing_ >= 0) {
    // Never narrower than the grip, so the border can always be taken hold of again.
    size_t i = static_cast<size_t>(resizing_);
    columns_[i].width = std::max(6, p.x() - columnLeft(i));
    update();
    return;
  }
  if (borderAt(p) >= 0)
    setCursor(Qt::SplitHCursor);
  else
    unsetCursor();
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) resizing_ = -1;
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (borderAt(e->position().toPoint()) >= 0) return;
  int row = rowAt(e->position().toPoint());
  if (row < 1) return;
  if (e->button() == Qt::LeftButton && onDoubleClick) onDoubleClick(row);
}

void ListView::wheelEvent(QWheelEvent* e) {
  // One notch is 120 eighths of a degree; fine-grained wheels add up to whole notches.
  wheelRemainder_ += e->angleDelta().y();
  int notches = -(wheelRemainder_ / 120);
  wheelRemainder_ %= 120;
  if (notches && onWheel) onWheel(notches);
  e->accept();
}

void ListView::scrollAction(int action) {
  // A drag in progress: the thumb follows the mouse until it is let go (sliderReleased).
  if (action == QAbstractSlider::SliderMove) return;
  // Otherwise the slider would move itself; the model answers with where the thumb is to stand.
  scroll_->setSliderPosition(thumb_);
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      if (onWheel) onWheel(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      if (onWheel) onWheel(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      if (onKey) onKey(rt::KEY_PGDN, {});
      break;
    case QAbstractSlider::SliderPageStepSub:
      if (onKey) onKey(rt::KEY_PGUP, {});
      break;
    case QAbstractSlider::SliderToMinimum:
      if (onKey) onKey(rt::KEY_CTRLHOME, {});
      break;
    case QAbstractSlider::SliderToMaximum:
      if (onKey) onKey(rt::KEY_CTRLEND, {});
      break;
    default:
      break;
  }
}

void ListView::focusInEvent(QFocusEvent* e) {
  update();
  QWidget::focusInEvent(e);
}

void ListView::focusOutEvent(QFocusEvent* e) {
  update();
  QWidget::focusOutEvent(e);
}

}  // namespace qv::ui
