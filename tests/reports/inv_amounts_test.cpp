// The reports' computed amounts: a real rounded to two places, the unit cost of stock on hand,
// and what becomes of a figure that is no number or too large to hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reports/inv_reports.h"

using namespace qv;

namespace {

TEST(InvAmounts, TheUnitCostIsTheTotalCostPerUnitOnHandAndZeroWithNothingOnHand) {
  struct Case {
    double totalCost, onHand;
    const char* unitCost;
  };
  const Case cases[] = {
      {30, 4, "7.50"}, {10, 3, "3.33"},    {20, 3, "6.67"},   {2.5, 0, "0.00"},
      {0, 0, "0.00"},  {-7.5, -3, "2.50"}, {12, -4, "-3.00"}, {200000, 0.01, "20000000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.totalCost) + " / " + std::to_string(c.onHand));
    EXPECT_EQ(reports::unitCost(c.totalCost, c.onHand).toString(), c.unitCost);
  }
}

TEST(InvAmounts, AFigureThatIsNoNumberOrTooLargeNeverBecomesAWrongOne) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(reports::amountOf(std::nan("")).toString(), "0.00");
  EXPECT_EQ(reports::amountOf(inf).toString(), "9999999999999999.99");
  EXPECT_EQ(reports::amountOf(-inf).toString(), "-9999999999999999.99");
  EXPECT_EQ(reports::amountOf(1e300).toString(), "9999999999999999.99");
  EXPECT_EQ(reports::unitCost(1e15, 0.01).toString(), "9999999999999999.99");
  EXPECT_EQ(reports::amountOf(123456789.125).toString(), "123456789.13");
}

}  // namespace
