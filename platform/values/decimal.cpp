/*
 * Text and range helpers for decimal fields, taking digits and places at run time; the refusal
 * message gets its bound from the same function that spells the widest value.
 */
#include "platform/values/decimal.h"

#include <cmath>

namespace qv::decimal {

std::string largest(int digits, int places) {
  std::string s(static_cast<size_t>(digits - places), '9');
  if (s.empty()) s = "0";
  if (places > 0) s += "." + std::string(static_cast<size_t>(places), '9');
  return s;
}

std::string misfit(const Number& value, int digits, int places) {
  std::string shape = std::to_string(digits) + "." + std::to_string(places);
  // NaN and infinity have no bound to compare with, so they get their own wording.
  if (!value.isExact() && !std::isfinite(value.toReal()))
    return "\"" + value.toString() + "\" is not a number that a " + shape + " field can hold";
  std::string bound = value.isNegative() ? "smallest is -" + largest(digits, places)
                                         : "largest is " + largest(digits, places);
  return value.toString() + " does not fit in " + shape + " (" + bound + ")";
}

std::string fixedText(int64_t raw, int places) {
  bool negative = raw < 0;
  // Negating as unsigned keeps the lowest int64 defined, whose magnitude no int64 can hold.
  uint64_t mag = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  std::string digits = std::to_string(mag);
  if (places > 0) {
    // Zeros go in until one digit stands before the point: (5, 2) runs "5", "005", "0.05".
    if (static_cast<int>(digits.size()) <= places)
      digits.insert(0, static_cast<size_t>(places + 1 - static_cast<int>(digits.size())), '0');
    digits.insert(digits.size() - static_cast<size_t>(places), 1, '.');
  }
  return negative ? "-" + digits : digits;
}

bool rawFits(int64_t raw, int digits) {
  uint64_t limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  uint64_t mag = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  return mag < limit;
}

}  // namespace qv::decimal
