#include "platform/values/number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qv {
namespace {

__extension__ using UInt128 = unsigned __int128;

constexpr int kMaxDigits = 38;  // an exact mantissa stays below 10^38

constexpr std::array<UInt128, 39> makePow10() {
  std::array<UInt128, 39> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}
constexpr std::array<UInt128, 39> kPow10 = makePow10();
constexpr UInt128 kLimit = kPow10[kMaxDigits];

UInt128 magnitude(Int128 v) { return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v); }
Int128 withSign(UInt128 mag, bool negative) {
  return negative ? -static_cast<Int128>(mag) : static_cast<Int128>(mag);
}

// |m| / 10^k, rounded half away from zero.
UInt128 roundDivMag(UInt128 m, int k) {
  if (k <= 0) return m;
  if (k > kMaxDigits) return 0;  // m < 10^38 < 10^k / 2
  UInt128 d = kPow10[k];
  UInt128 q = m / d;
  UInt128 r = m % d;
  if (r >= d - r) ++q;
  return q;
}
Int128 roundDiv(Int128 m, int k) { return withSign(roundDivMag(magnitude(m), k), m < 0); }

// m * 10^k when the result stays below 10^38.
bool scaleUp(Int128 m, int k, Int128* out) {
  UInt128 mag = magnitude(m);
  if (k > kMaxDigits) {
    if (mag != 0) return false;
    *out = 0;
    return true;
  }
  if (mag >= kPow10[kMaxDigits - k]) return false;
  *out = withSign(mag * kPow10[k], m < 0);
  return true;
}

// The same value at scale `target`: rounded when the scale drops, widened when it grows.
bool rescale(Int128 m, int scale, int target, Int128* out) {
  if (target >= scale) return scaleUp(m, target - scale, out);
  *out = roundDiv(m, scale - target);
  return true;
}

// Trailing decimal zeros dropped, so that wide products and quotients keep their room.
void strip(Int128& m, int& scale) {
  while (scale > 0 && m % 10 == 0) {
    m /= 10;
    --scale;
  }
}

std::string magnitudeDigits(UInt128 mag) {
  char buf[48];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(mag % 10));
    mag /= 10;
  } while (mag != 0);
  return std::string(p, buf + sizeof buf);
}

// The exact value of a finite double rounded half away from zero to `places`, as a magnitude
// scaled by 10^places; false when it does not stay below 10^38.
bool realToScaledMag(double v, int places, UInt128* out) {
  v = std::fabs(v);
  if (v == 0) {
    *out = 0;
    return true;
  }
  int e = 0;
  double f = std::frexp(v, &e);  // v = f * 2^e, 0.5 <= f < 1
  UInt128 m = static_cast<UInt128>(static_cast<uint64_t>(std::ldexp(f, 53)));
  int e2 = e - 53;  // v = m * 2^e2 exactly
  if (e2 >= 0) {
    if (53 + e2 > 126) return false;
    UInt128 whole = m << e2;
    if (whole >= kPow10[kMaxDigits - places]) return false;
    *out = whole * kPow10[places];
    return true;
  }
  int k = -e2;
  // Below 2^-123 only whether anything is left matters: an exact double with more than 31
  // binary places never sits exactly on a decimal tie at 30 places, so a sticky bit will do.
  if (k > 123) {
    int drop = k - 123;
    bool sticky = drop >= 128 || (m & ((UInt128(1) << drop) - 1)) != 0;
    m = drop >= 128 ? 0 : m >> drop;
    if (sticky) m |= 1;
    k = 123;
  }
  UInt128 mask = (UInt128(1) << k) - 1;
  UInt128 result = m >> k;
  UInt128 frac = m & mask;
  if (result != 0 && result >= kLimit / kPow10[places]) return false;
  for (int i = 0; i < places; ++i) {
    frac *= 10;
    result = result * 10 + (frac >> k);
    frac &= mask;
  }
  if (frac >= (UInt128(1) << (k - 1))) ++result;
  if (result >= kLimit) return false;
  *out = result;
  return true;
}

}  // namespace

Number Number::exact(Int128 m, int scale) {
  if (scale > kMaxScale) {
    m = roundDiv(m, scale - kMaxScale);
    scale = kMaxScale;
  }
  while (magnitude(m) >= kLimit && scale > 0) {
    m = roundDiv(m, 1);
    --scale;
  }
  Number n;
  if (magnitude(m) >= kLimit) return fromReal(static_cast<double>(m));
  n.mant_ = m;
  n.scale_ = static_cast<int16_t>(scale);
  return n;
}

Number Number::fromLong(int64_t v) { return exact(v, 0); }

Number Number::fromScaled(Int128 mantissa, int scale) {
  if (scale < 0 || scale > kMaxScale)
    throw ValueError("a number cannot have " + std::to_string(scale) + " decimal places");
  // The input may use the whole 128 bits; exact() brings it under the bound.
  return exact(mantissa, scale);
}

Number Number::fromReal(double v) {
  Number n;
  n.real_ = true;
  n.real_value_ = v;
  return n;
}

std::optional<Number> Number::parse(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  UInt128 mag = 0;
  int scale = 0;
  int digits = 0;
  bool point = false;
  bool roundUp = false;
  bool pastPlaces = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    if (point && scale == kMaxScale) {
      // Only the first digit past the last place decides the rounding.
      if (!pastPlaces) roundUp = c >= '5';
      pastPlaces = true;
      continue;
    }
    mag = mag * 10 + static_cast<unsigned>(c - '0');
    if (mag >= kLimit) return std::nullopt;
    if (point) ++scale;
  }
  if (digits == 0) return std::nullopt;
  if (roundUp) ++mag;
  return exact(withSign(mag, negative), scale);
}

double Number::toReal() const {
  if (real_) return real_value_;
  UInt128 mag = magnitude(mant_);
  if (mag < (UInt128(1) << 53) && scale_ <= 22) {
    // Both operands are exact doubles, so one division rounds correctly.
    static constexpr double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double d = static_cast<double>(static_cast<uint64_t>(mag)) / kPow10d[scale_];
    return mant_ < 0 ? -d : d;
  }
  std::string s = toString();
  double d = 0;
  std::from_chars(s.data(), s.data() + s.size(), d);
  return d;
}

Number Number::operator+(const Number& o) const {
  if (real_ || o.real_) return fromReal(toReal() + o.toReal());
  for (int s = std::max(scale_, o.scale_); s >= 0; --s) {
    Int128 a = 0;
    Int128 b = 0;
    if (rescale(mant_, scale_, s, &a) && rescale(o.mant_, o.scale_, s, &b)) return exact(a + b, s);
  }
  return fromReal(toReal() + o.toReal());
}

Number Number::operator-(const Number& o) const { return *this + (-o); }

Number Number::operator-() const {
  Number n = *this;
  if (real_)
    n.real_value_ = -real_value_;
  else
    n.mant_ = -mant_;
  return n;
}

Number Number::operator*(const Number& o) const {
  if (real_ || o.real_) return fromReal(toReal() * o.toReal());
  Int128 a = mant_;
  Int128 b = o.mant_;
  int sa = scale_;
  int sb = o.scale_;
  Int128 p = 0;
  if (!__builtin_mul_overflow(a, b, &p)) return exact(p, sa + sb);
  strip(a, sa);
  strip(b, sb);
  // Still too wide: give up places of the finer operand until the product fits.
  while (__builtin_mul_overflow(a, b, &p)) {
    if (sa == 0 && sb == 0) return fromReal(toReal() * o.toReal());
    if (sa >= sb) {
      a = roundDiv(a, 1);
      --sa;
    } else {
      b = roundDiv(b, 1);
      --sb;
    }
  }
  return exact(p, sa + sb);
}

Number Number::operator/(const Number& o) const {
  if (o.isZero()) throw ValueError("division by zero");
  if (real_ || o.real_) return fromReal(toReal() / o.toReal());
  Int128 a = mant_;
  Int128 b = o.mant_;
  int sa = scale_;
  int sb = o.scale_;
  strip(a, sa);
  strip(b, sb);
  // Bring both to one scale so that the quotient of the mantissas is the quotient of the values.
  UInt128 ua = magnitude(a);
  UInt128 ub = magnitude(b);
  if (sa > sb) {
    if (ub > ~UInt128(0) / kPow10[sa - sb]) return fromReal(toReal() / o.toReal());
    ub *= kPow10[sa - sb];
  } else if (sb > sa) {
    if (ua > ~UInt128(0) / kPow10[sb - sa]) return fromReal(toReal() / o.toReal());
    ua *= kPow10[sb - sa];
  }
  UInt128 q = ua / ub;
  UInt128 r = ua % ub;
  if (q >= kLimit) return fromReal(toReal() / o.toReal());
  int places = 0;
  const UInt128 maxR = ~UInt128(0) / 10;
  while (places < kMaxScale && r != 0 && r <= maxR && q < kLimit / 10) {
    r *= 10;
    q = q * 10 + r / ub;
    r %= ub;
    ++places;
  }
  if (r != 0 && r >= ub - r) ++q;
  return exact(withSign(q, (a < 0) != (b < 0)), places);
}

std::partial_ordering Number::operator<=>(const Number& o) const {
  if (real_ || o.real_) return toReal() <=> o.toReal();
  int signA = mant_ < 0 ? -1 : (mant_ > 0 ? 1 : 0);
  int signB = o.mant_ < 0 ? -1 : (o.mant_ > 0 ? 1 : 0);
  if (signA != signB) return signA <=> signB;
  Int128 a = mant_;
  Int128 b = o.mant_;
  if (scale_ < o.scale_) {
    if (!scaleUp(a, o.scale_ - scale_, &a))  // |a| now exceeds anything b can hold
      return signA > 0 ? std::partial_ordering::greater : std::partial_ordering::less;
  } else if (o.scale_ < scale_) {
    if (!scaleUp(b, scale_ - o.scale_, &b))
      return signA > 0 ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  return a <=> b;
}

bool Number::isZero() const { return real_ ? real_value_ == 0 : mant_ == 0; }
bool Number::isNegative() const { return real_ ? real_value_ < 0 : mant_ < 0; }

std::optional<Number> Number::rounded(int places) const {
  if (places < 0 || places > kMaxScale) return std::nullopt;
  if (real_) {
    if (!std::isfinite(real_value_)) return std::nullopt;
    UInt128 mag = 0;
    if (!realToScaledMag(real_value_, places, &mag)) return std::nullopt;
    return exact(withSign(mag, real_value_ < 0), places);
  }
  Int128 m = 0;
  if (!rescale(mant_, scale_, places, &m)) return std::nullopt;
  return exact(m, places);
}

std::optional<int64_t> Number::toScaled(int digits, int places) const {
  if (digits < 1 || digits > 18 || places < 0 || places > digits) return std::nullopt;
  std::optional<Number> r = rounded(places);
  if (!r) return std::nullopt;
  Int128 m = r->mant_;
  // rounded() may have kept a smaller scale only when the value has no more places to give.
  if (r->scale_ != places && !scaleUp(m, places - r->scale_, &m)) return std::nullopt;
  if (magnitude(m) >= kPow10[digits]) return std::nullopt;
  return static_cast<int64_t>(m);
}

std::string Number::toString() const {
  if (real_) {
    if (std::isnan(real_value_)) return "nan";
    if (std::isinf(real_value_)) return real_value_ < 0 ? "-inf" : "inf";
    if (real_value_ == 0) return "0";
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, real_value_, std::chars_format::fixed);
    return std::string(buf, res.ptr);
  }
  Int128 m = mant_;
  int scale = scale_;
  strip(m, scale);
  std::string digits = magnitudeDigits(magnitude(m));
  if (scale > 0) {
    if (static_cast<int>(digits.size()) <= scale)
      digits.insert(0, static_cast<size_t>(scale - static_cast<int>(digits.size()) + 1), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
  }
  if (m < 0) digits.insert(0, 1, '-');
  return digits;
}

}  // namespace qv
