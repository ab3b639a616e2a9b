/*
 * Picks the font for a window and derives from it the pixel sizes that dialogs and lists are laid
 * out by. dialogUnits() measures the font, the DialogUnits methods convert with its factors, and
 * listGeometry() builds row and header heights on its line height.
 */
#include "platform/ui_qt/metrics.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace qv::ui {

QString fontFamily(const std::string& family) {
  QString f = QString::fromStdString(family).trimmed();
  if (f.isEmpty() || f.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
      f.compare("Helv", Qt::CaseInsensitive) == 0 || f.compare("Arial", Qt::CaseInsensitive) == 0) {
    f = "Liberation Sans";
  }
  if (!QFontDatabase::hasFamily(f)) {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }
  return f;
}

QFont windowFont(const std::string& family, int pointSize) {
  QFont font(fontFamily(family));
  font.setPointSize(pointSize > 0 ? pointSize : 8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Rounds to the nearest pixel: 7 units at 1.5 pixels each make 10.5, which becomes 11.
int DialogUnits::x(int du) const { return static_cast<int>(std::lround(du * perX)); }
int DialogUnits::y(int du) const { return static_cast<int>(std::lround(du * perY)); }
QRect DialogUnits::rect(const rt::Rect& r) const { return QRect(x(r.x), y(r.y), x(r.w), y(r.h)); }
// Rounds down, so pixels that lie within one unit give that unit: at 1.5 pixels per unit, pixels 3
// and 4 both give 2.
int DialogUnits::toX(int px) const { return static_cast<int>(std::floor(px / perX)); }
int DialogUnits::toY(int px) const { return static_cast<int>(std::floor(px / perY)); }

DialogUnits dialogUnits(const QFont& font) {
  // Windows took the average over the alphabet for its dialog base unit; so do we, so that
  // descriptions made for that measure keep their proportions.
  static std::map<std::pair<QString, double>, DialogUnits> cache;
  auto key = std::make_pair(font.family(), font.pointSizeF());
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QFontMetricsF m(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  double average = m.horizontalAdvance(letters) / letters.size();
  double height = std::ceil(m.height());
  DialogUnits du;
  du.perX = average / 4.0;
  du.perY = height / 8.0;
  du.lineHeight = static_cast<int>(height);
  cache.emplace(key, du);
  return du;
}

ListGeometry listGeometry(const DialogUnits& du, int heightPx, bool hasHeader) {
  ListGeometry g;
  g.row = du.lineHeight + 2;
  g.header = hasHeader ? du.lineHeight + 4 : 0;
  // With a line height of 13, a header and 100 pixels, (100 - 2 - 17) / 15 gives 5 rows; a part
  // row is not counted.
  g.rows = std::max(1, (heightPx - 2 * g.border - g.header) / g.row);
  return g;
}

}  // namespace qv::ui
