// The average unit cost of an item's stock, as the posting and the reports take it: a plain
// figure in every case, also where the division means nothing.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "data/item_cost.h"

namespace qv::data {
namespace {

struct CostCase {
  const char* name;
  double totalCost, onHand;
  double average;
};

class AverageUnitCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(AverageUnitCost, IsTheTotalCostPerUnitOnHandOrZero) {
  const CostCase& c = GetParam();
  EXPECT_DOUBLE_EQ(averageUnitCost(c.totalCost, c.onHand), c.average);
}

constexpr double kHuge = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

INSTANTIATE_TEST_SUITE_P(
    ItemCost, AverageUnitCost,
    ::testing::Values(
        CostCase{"FortyOverEight", 40, 8, 5}, CostCase{"AFractionOfACent", 10, 3, 10.0 / 3},
        // Stock sold past what was on hand still has a cost per unit.
        CostCase{"OversoldStock", -7.5, -3, 2.5}, CostCase{"NothingOnHandWithACostLeft", 40, 0, 0},
        // An item not on file arrives as a blank record.
        CostCase{"NoItemOnFile", 0, 0, 0}, CostCase{"AQuotientPastEveryNumber", kHuge, kTiny, 0},
        CostCase{"ACostThatIsNoNumber", std::numeric_limits<double>::quiet_NaN(), 2, 0}),
    [](const ::testing::TestParamInfo<CostCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qv::data
