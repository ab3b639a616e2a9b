#pragma once

#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui_qt/metrics.h"

// A list control as the run-time defines it: it shows exactly the page the procedure filled
// (no rows of its own beyond it) and reports every key, click, wheel notch and thumb drag to the
// model, which decides what they mean. Its scroll thumb stands where the model puts it.

namespace qv::ui {

class ListView : public QWidget {
 public:
  struct Column {
    int width = 0;  // pixels
    Qt::Alignment align = Qt::AlignLeft;
    Qt::Alignment headerAlign = Qt::AlignLeft;
    bool rightBorder = false;
    bool resizable = false;  // its right border can be dragged
    QString header;
  };

  explicit ListView(QWidget* parent);

  void setMetrics(const DialogUnits& du);
  void setColumns(std::vector<Column> columns);
  void setRows(std::vector<std::vector<QString>> rows);
  void setSelected(int row);  // 1-based; 0 for none
  void setThumb(int position, bool shown);

  int rowCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<std::vector<QString>>& rows() const { return rows_; }
  const std::vector<Column>& columns() const { return columns_; }
  int selected() const { return selected_; }
  int thumb() const { return thumb_; }
  bool thumbShown() const { return scroll_->isVisible(); }
  QScrollBar* scrollBar() const { return scroll_; }
  ListGeometry geometry() const;
  int rowAt(
      QPoint p) const;  // 1-based row under p (beyond the page when below it); 0 on the header
  QRect rowRect(int row) const;  // where row (1-based) is drawn

  // What the user does.
  std::function<void(int key, const std::string& ch)> onKey;
  std::function<void(int row, int button)> onClick;
  std::function<void(int row)> onDoubleClick;
  std::function<void(int notches)> onWheel;  // positive: down
  std::function<void(int position)> onDragThumb;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void placeScrollBar();
  void scrollAction(int action);
  bool hasHeader() const;
  int columnLeft(size_t i) const;
  // The resizable column whose right border is under p (on the header, or on any row of a list
  // without one), or -1.
  int borderAt(QPoint p) const;

  DialogUnits du_;
  std::vector<Column> columns_;
  std::vector<std::vector<QString>> rows_;
  int selected_ = 0;
  int thumb_ = 0;
  int wheelRemainder_ = 0;
  int resizing_ = -1;  // the column whose border is being dragged
  QScrollBar* scroll_;
};

}  // namespace qv::ui
