#pragma once

// The exact intermediate of all arithmetic on values, and the common currency between value
// kinds: a decimal field read into an expression, a total summed over a report, a text typed
// into a numeric entry all travel as a Number.
//
// A Number is either exact (a 128-bit mantissa over a power of ten, at most 30 places) or real
// (a double). Exact stays exact while both operands are exact; anything that touches a real is
// real. An exact result whose magnitude would pass 10^38 cannot be held exactly: it drops
// places (rounded half away from zero) and, with none left to drop, becomes real. Business
// figures never come near that bound; it only keeps nonsense input from wrapping.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

__extension__ using Int128 = __int128;

// A value that cannot be stored or computed: too wide for its field, division by zero, a
// malformed scale. The text is meant to be shown to the user as it is.
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Number {
 public:
  static constexpr int kMaxScale = 30;

  Number() = default;  // exact 0
  static Number fromLong(int64_t v);
  // mantissa / 10^scale. A scale outside 0..30 throws ValueError.
  static Number fromScaled(Int128 mantissa, int scale);
  static Number fromReal(double v);
  // Plain decimal text: optional sign, digits with at most one point ("12", "-3.25", ".5",
  // "+7", "5."). No blanks, no exponent, no grouping. More than 30 places are rounded half away
  // from zero; more than 38 significant digits are refused.
  static std::optional<Number> parse(std::string_view text);

  bool isExact() const { return !real_; }
  double toReal() const;
  // For an exact number: the mantissa and scale as stored (not normalised).
  Int128 mantissa() const { return mant_; }
  int scale() const { return scale_; }

  Number operator+(const Number& o) const;
  Number operator-(const Number& o) const;
  Number operator*(const Number& o) const;
  // Exact division is carried to 30 places and rounded there. Division by zero throws
  // ValueError.
  Number operator/(const Number& o) const;
  Number operator-() const;
  Number& operator+=(const Number& o) { return *this = *this + o; }
  Number& operator-=(const Number& o) { return *this = *this - o; }
  Number& operator*=(const Number& o) { return *this = *this * o; }
  Number& operator/=(const Number& o) { return *this = *this / o; }

  // Exact against exact compares exactly; a real compares as a double (a NaN is unordered).
  std::partial_ordering operator<=>(const Number& o) const;
  bool operator==(const Number& o) const { return (*this <=> o) == 0; }

  bool isZero() const;
  bool isNegative() const;

  // Rounds half away from zero to `places` and returns the result scaled by 10^places; nullopt
  // when it needs more than `digits` digits in all (digits - places before the point), or is not
  // a finite number. A real is taken at its exact binary value, then rounded. digits <= 18.
  std::optional<int64_t> toScaled(int digits, int places) const;
  // Rounded half away from zero to `places` (0..30), staying exact; a real is converted exactly
  // first. nullopt for a real that is not finite or too large to hold exactly.
  std::optional<Number> rounded(int places) const;

  // Exact: "-12.3" (no trailing zeros, "0" for zero, a leading "0" before the point).
  // Real: the shortest text that reads back to the same double, without exponent.
  std::string toString() const;

 private:
  Int128 mant_ = 0;
  double real_value_ = 0;
  int16_t scale_ = 0;
  bool real_ = false;

  static Number exact(Int128 m, int scale);  // fits the bound, or drops places, or turns real
};

}  // namespace qv
