#pragma once

// Decimal<D,P>: an exact decimal field of D digits, P of them after the point, held as a 64-bit
// integer scaled by 10^P. Every store rounds half away from zero to P places; a value that
// needs more than D digits is refused (ValueError, or false from trySet), never wrapped or cut.
// Arithmetic on decimals yields a Number, so a chain of operations is exact and only the final
// store rounds: 29.97 - 2.997 stores 26.97.

#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/values/number.h"

namespace qv {

namespace decimal {
// "12345678.9 does not fit in 9.2 (largest is 9999999.99)": why a value cannot be stored.
std::string misfit(const Number& value, int digits, int places);
// The widest value of a digits.places field: "9999999.99".
std::string largest(int digits, int places);
// A scaled integer as fixed-point text with all its places: (1250, 2) -> "12.50".
std::string fixedText(int64_t raw, int places);
// raw fits `digits` digits.
bool rawFits(int64_t raw, int digits);
}  // namespace decimal

template <int D, int P>
class Decimal;

template <class T>
struct IsDecimal : std::false_type {};
template <int D, int P>
struct IsDecimal<Decimal<D, P>> : std::true_type {};

// Operands that mix with decimals: decimals, Numbers, integers (not bool) and floating point.
template <class T>
concept NumberOperand = IsDecimal<T>::value || std::same_as<T, Number> ||
    (std::is_arithmetic_v<T> && !std::same_as<T, bool>);

template <std::integral I>
requires(!std::same_as<I, bool>) Number toNumber(I v) {
  if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t))
    return Number::fromScaled(static_cast<Int128>(v), 0);
  else
    return Number::fromLong(static_cast<int64_t>(v));
}
template <std::floating_point F>
Number toNumber(F v) {
  return Number::fromReal(static_cast<double>(v));
}
inline const Number& toNumber(const Number& n) { return n; }
template <int D, int P>
Number toNumber(const Decimal<D, P>& d);

template <int D, int P>
class Decimal {
  static_assert(D >= 1 && D <= 18, "a decimal holds 1 to 18 digits");
  static_assert(P >= 0 && P <= D, "a decimal cannot have more places than digits");

 public:
  static constexpr int digits = D;
  static constexpr int places = P;

  Decimal() = default;
  Decimal(const Number& n) { set(n); }  // NOLINT: stores round, as every store does
  template <NumberOperand T>
  requires(!std::same_as<T, Number>) Decimal(const T& v) {  // NOLINT
    set(qv::toNumber(v));
  }
  Decimal(const Decimal&) = default;
  Decimal& operator=(const Decimal&) = default;

  template <NumberOperand T>
  Decimal& operator=(const T& v) {
    set(qv::toNumber(v));
    return *this;
  }

  // The non-throwing store: false (and the value unchanged) when it does not fit.
  bool trySet(const Number& n) noexcept {
    std::optional<int64_t> r = n.toScaled(D, P);
    if (!r) return false;
    raw_ = *r;
    return true;
  }
  void set(const Number& n) {
    if (!trySet(n)) throw ValueError(decimal::misfit(n, D, P));
  }

  static Decimal fromRaw(int64_t raw) {
    if (!decimal::rawFits(raw, D))
      throw ValueError(decimal::misfit(Number::fromScaled(raw, P), D, P));
    Decimal d;
    d.raw_ = raw;
    return d;
  }
  int64_t raw() const { return raw_; }
  // The scaled integer itself, for the generic cell.
  int64_t* data() { return &raw_; }
  const int64_t* data() const { return &raw_; }

  Number toNumber() const { return Number::fromScaled(raw_, P); }
  operator Number() const { return toNumber(); }  // NOLINT: decimals are numbers
  double toReal() const { return toNumber().toReal(); }
  bool isZero() const { return raw_ == 0; }
  // With all its places: "12.50".
  std::string toString() const { return decimal::fixedText(raw_, P); }

  template <NumberOperand T>
  Decimal& operator+=(const T& v) {
    return *this = toNumber() + qv::toNumber(v);
  }
  template <NumberOperand T>
  Decimal& operator-=(const T& v) {
    return *this = toNumber() - qv::toNumber(v);
  }
  template <NumberOperand T>
  Decimal& operator*=(const T& v) {
    return *this = toNumber() * qv::toNumber(v);
  }
  template <NumberOperand T>
  Decimal& operator/=(const T& v) {
    return *this = toNumber() / qv::toNumber(v);
  }
  Number operator-() const { return -toNumber(); }

 private:
  int64_t raw_ = 0;
};

template <int D, int P>
Number toNumber(const Decimal<D, P>& d) {
  return d.toNumber();
}

// A decimal with anything numeric, or a Number with a plain integer or double; two Numbers use
// Number's own operators.
template <class A, class B>
concept DecimalOperands = NumberOperand<A> && NumberOperand<B> &&
    (IsDecimal<A>::value || IsDecimal<B>::value ||
     std::same_as<A, Number> != std::same_as<B, Number>);

template <class A, class B>
requires DecimalOperands<A, B> Number operator+(const A& a, const B& b) {
  return toNumber(a) + toNumber(b);
}
template <class A, class B>
requires DecimalOperands<A, B> Number operator-(const A& a, const B& b) {
  return toNumber(a) - toNumber(b);
}
template <class A, class B>
requires DecimalOperands<A, B> Number operator*(const A& a, const B& b) {
  return toNumber(a) * toNumber(b);
}
template <class A, class B>
requires DecimalOperands<A, B> Number operator/(const A& a, const B& b) {
  return toNumber(a) / toNumber(b);
}
template <class A, class B>
requires DecimalOperands<A, B>
bool operator==(const A& a, const B& b) { return toNumber(a) == toNumber(b); }
template <class A, class B>
requires DecimalOperands<A, B> std::partial_ordering operator<=>(const A& a, const B& b) {
  return toNumber(a) <=> toNumber(b);
}

}  // namespace qv
