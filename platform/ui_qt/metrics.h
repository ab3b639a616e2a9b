#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <string>

#include "platform/runtime/window_desc.h"

// Window descriptions measure in dialog units, which follow the window's font: a horizontal
// unit is a quarter of the font's average character width, a vertical unit an eighth of its
// height. The same description therefore lays out alike whatever font and screen it meets.

namespace qv::ui {

// The family that stands in for a font the descriptions name: "MS Sans Serif" (and "" for the
// default) becomes Liberation Sans, or the desktop's sans serif font where that is missing.
QString fontFamily(const std::string& family);
QFont windowFont(const std::string& family, int pointSize);

struct DialogUnits {
  double perX = 1.5;  // pixels per horizontal dialog unit
  double perY = 1.625;
  int lineHeight = 13;  // pixels of one line of text in the font

  int x(int du) const;
  int y(int du) const;
  QRect rect(const rt::Rect& r) const;
  // Back from pixels, for positions the user points at.
  int toX(int px) const;
  int toY(int px) const;
};
// Measured once per family and size; later calls are a lookup.
DialogUnits dialogUnits(const QFont& font);

// How a list of a given height in pixels splits into header and rows.
struct ListGeometry {
  int border = 1;
  int header = 0;  // 0 when no column has a header
  int row = 0;
  int rows = 1;  // whole rows that fit, at least one
};
ListGeometry listGeometry(const DialogUnits& du, int heightPx, bool hasHeader);

}  // namespace qv::ui
