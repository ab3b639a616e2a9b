#pragma once

// Invoice lines and their amounts as a user checks them by hand: the entry forms total a line
// and the reports print it, and both must come to these figures, to the cent.

#include <string>

#include <gtest/gtest.h>

namespace qv::line_amounts_test {

struct PurchaseLineCase {
  const char* name;
  const char *quantity, *unitCost;  // as typed
  const char* total;
};

inline const PurchaseLineCase kPurchaseLines[] = {
    {"TwoAt1250", "2", "1.25", "2.50"},
    // As reals 3 x 1.255 is a hair under 3.765; typed it is 3.765, which rounds up.
    {"AHalfCentRoundsUpAsTyped", "3", "1.255", "3.77"},
    {"ThreeAt0333", "3", "0.333", "1.00"},
    {"AHalfQuantity", "0.5", "0.99", "0.50"},
};

struct SaleLineCase {
  const char* name;
  const char *quantity, *price, *deduct;  // as typed
  const char* net;
};

inline const SaleLineCase kSaleLines[] = {
    // The discount 5.997 is 6.00: the net is 59.97 - 6.00.
    {"TenPerCentOff", "3", "19.99", "0.1", "53.97"},
    // 0.5 x 0.99 is 0.495 as typed, which rounds up.
    {"AHalfQuantity", "0.5", "0.99", "0", "0.50"},
    // The discount of 10.05 at a half is 5.025, which is 5.03: the net is 5.02, not 5.03.
    {"AHalfCentDiscountRoundsOnItsOwn", "1", "10.05", "0.5", "5.02"},
    {"AReturnIsNegative", "-3", "19.99", "0.1", "-53.97"},
};

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace qv::line_amounts_test
