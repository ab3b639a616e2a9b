/*
 * Computes the percentage at which a whole image fits an area, giving kLowestZoom for an image
 * without size.
 */
#include <algorithm>
#include <cmath>

#include "preview_library/preview_window.h"

namespace qv::zantrp {

double fittedZoom(double imageW, double imageH, double areaW, double areaH) {
  if (imageW <= 0 || imageH <= 0) return kLowestZoom;
  double z = std::min(areaW / imageW, areaH / imageH) * 100;
  return std::max(std::round(z * 100) / 100, kLowestZoom);
}

}  // namespace qv::zantrp
