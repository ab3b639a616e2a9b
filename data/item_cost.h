#pragma once

// The average unit cost of an item's stock: its total cost (INV:TOTCOS) over the quantity on
// hand (INV:ONHAND). The posting takes it as the cost of what is sold, the reports show it and
// cost their lines with it.
//
// With nothing on hand the division means nothing: the cost is 0, a plain figure that adds no
// cost where no stock is left to carry one. The same holds for a quotient that is no finite
// number (a record damaged elsewhere). An item that is not on file arrives as a blank record,
// and so costs 0 too.

#include <cmath>

namespace qv::data {

inline double averageUnitCost(double totalCost, double onHand) {
  if (onHand == 0) return 0;
  const double average = totalCost / onHand;
  return std::isfinite(average) ? average : 0;
}

}  // namespace qv::data
