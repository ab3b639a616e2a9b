/*
 * Reads, writes, compares and copies one typed value through an untyped pointer, picking the
 * storage type from the kind on each call. Numeric traffic passes through Number: number() lifts
 * the stored bits into one and setNumber() checks the range and writes them back, while setText(),
 * copyFrom() and comparisons across kinds build on those two. Range and fit checks come before the
 * write, so a refused store leaves the old bytes in place.
 */
#include "platform/values/cell.h"

#include <cmath>
#include <cstring>

namespace qv {
namespace {

// The cast is unchecked, so T has to match the storage of the cell's kind: int64_t for a decimal,
// int32_t for a date.
template <class T>
T& as(void* p) {
  return *static_cast<T*>(p);
}

// Returns false so that a caller can report and leave in one statement; a null why simply drops
// the reason.
bool fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// Stores n as a whole number within [lo, hi], rounding half away from zero.
template <class T>
bool storeWhole(void* p, const Number& n, int64_t lo, int64_t hi, const char* what,
                std::string* why) {
  // The range test runs on the rounded value: for a byte, 255.4 becomes 255 and fits, while 255.5
  // becomes 256 and is refused.
  std::optional<int64_t> v = n.toScaled(18, 0);
  if (!v || *v < lo || *v > hi)
    return fail(why, n.toString() + " is out of range for " + what + " (" + std::to_string(lo) +
                         " to " + std::to_string(hi) + ")");
  as<T>(p) = static_cast<T>(*v);
  return true;
}

bool isNaN(const Number& n) { return !n.isExact() && std::isnan(n.toReal()); }

}  // namespace

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Text:
      return "text";
    case Kind::Decimal:
      return "decimal";
    case Kind::Real:
      return "real";
    case Kind::Long:
      return "long";
    case Kind::Date:
      return "date";
    case Kind::Time:
      return "time";
    case Kind::Byte:
      return "byte";
    case Kind::Short:
      return "short";
  }
  return "unknown";
}

// clear() and copyFrom() touch exactly this many bytes, so each size must agree with the type that
// number() and setNumber() use for the kind.
size_t Cell::storageBytes() const {
  switch (kind) {
    case Kind::Text:
      return 4 * static_cast<size_t>(width);
    case Kind::Decimal:
      return sizeof(int64_t);
    case Kind::Real:
      return sizeof(double);
    case Kind::Long:
    case Kind::Date:
    case Kind::Time:
      return sizeof(int32_t);
    case Kind::Short:
      return sizeof(int16_t);
    case Kind::Byte:
      return sizeof(uint8_t);
  }
  return 0;
}

Number Cell::number() const {
  switch (kind) {
    case Kind::Text: {
      std::string_view v = text::trim(text::view(static_cast<const char*>(ptr), storageBytes()));
      return Number::parse(v).value_or(Number());
    }
    case Kind::Decimal:
      // A decimal is kept as an integer scaled by its places: 1250 with two places reads as 12.5.
      return Number::fromScaled(as<int64_t>(ptr), places);
    case Kind::Real:
      return Number::fromReal(as<double>(ptr));
    case Kind::Long:
    case Kind::Date:
    case Kind::Time:
      return Number::fromLong(as<int32_t>(ptr));
    case Kind::Short:
      return Number::fromLong(as<int16_t>(ptr));
    case Kind::Byte:
      return Number::fromLong(as<uint8_t>(ptr));
  }
  return Number();
}

std::string Cell::text() const {
  switch (kind) {
    case Kind::Text:
      return std::string(text::view(static_cast<const char*>(ptr), storageBytes()));
    case Kind::Long:
    case Kind::Date:
    case Kind::Time:
      return std::to_string(as<int32_t>(ptr));
    case Kind::Short:
      return std::to_string(as<int16_t>(ptr));
    case Kind::Byte:
      return std::to_string(as<uint8_t>(ptr));
    case Kind::Decimal:
    case Kind::Real:
      return number().toString();
  }
  return std::string();
}

bool Cell::setNumber(const Number& n, std::string* why) const {
  if (readOnly) return fail(why, "this value cannot be changed");
  switch (kind) {
    case Kind::Text: {
      std::string s = n.toString();
      // Cutting digits would leave a different number, so a text that is too narrow refuses here,
      // whereas setText() cuts.
      if (text::charCount(s) > width)
        return fail(why, s + " does not fit in " + std::to_string(width) + " characters");
      text::assign(static_cast<char*>(ptr), storageBytes(), width, s);
      return true;
    }
    case Kind::Decimal: {
      // With width 5 and places 2, 12.34 is stored as 1234, but 1234.5 would need the six digits
      // 123450 and is refused.
      std::optional<int64_t> r = n.toScaled(width, places);
      if (!r) return fail(why, decimal::misfit(n, width, places));
      as<int64_t>(ptr) = *r;
      return true;
    }
    case Kind::Real:
      as<double>(ptr) = n.toReal();
      return true;
    case Kind::Long:
      return storeWhole<int32_t>(ptr, n, INT32_MIN, INT32_MAX, "a whole number", why);
    case Kind::Short:
      return storeWhole<int16_t>(ptr, n, INT16_MIN, INT16_MAX, "a small whole number", why);
    case Kind::Byte:
      return storeWhole<uint8_t>(ptr, n, 0, 255, "a byte", why);
    case Kind::Date:
      // Zero is let through because it stands for no date; the time below follows the same rule.
      return storeWhole<int32_t>(ptr, n, 0, Date::lastNumber(), "a date", why);
    case Kind::Time:
      return storeWhole<int32_t>(ptr, n, 0, Time::kLast, "a time", why);
  }
  return fail(why, "unknown kind of value");
}

bool Cell::setText(std::string_view s, std::string* why) const {
  if (readOnly) return fail(why, "this value cannot be changed");
  if (kind == Kind::Text) {
    text::assign(static_cast<char*>(ptr), storageBytes(), width, s);
    return true;
  }
  std::string_view t = text::trim(s);
  // A blank goes through setNumber() as zero, which empties a date or time.
  if (t.empty()) return setNumber(Number(), why);
  std::optional<Number> n = Number::parse(t);
  if (!n) return fail(why, "\"" + std::string(t) + "\" is not a number");
  return setNumber(*n, why);
}

void Cell::clear() const {
  if (readOnly) return;
  std::memset(ptr, 0, storageBytes());
}

int Cell::compare(const Cell& o) const {
  if (kind == Kind::Text && o.kind == Kind::Text) {
    int c = text::compareBlankPadded(text::view(static_cast<const char*>(ptr), storageBytes()),
                                     text::view(static_cast<const char*>(o.ptr), o.storageBytes()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Raw integers are comparable only at equal scale: 125 with one place and 1250 with two are both
  // 12.5, so differing places go through Number below.
  if (kind == o.kind && kind == Kind::Decimal && places == o.places) {
    int64_t a = as<int64_t>(ptr);
    int64_t b = as<int64_t>(o.ptr);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  if (kind == o.kind && (kind == Kind::Long || kind == Kind::Date || kind == Kind::Time)) {
    int32_t a = as<int32_t>(ptr);
    int32_t b = as<int32_t>(o.ptr);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  Number a = number();
  Number b = o.number();
  std::partial_ordering c = a <=> b;
  // A NaN has no order against anything, which would upset a sort, so it is made equal to another
  // NaN and less than every other number.
  if (c == std::partial_ordering::unordered) {
    bool an = isNaN(a);
    bool bn = isNaN(b);
    return an && bn ? 0 : (an ? -1 : 1);
  }
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Cell::copyFrom(const Cell& o, std::string* why) const {
  if (readOnly) return fail(why, "this value cannot be changed");
  // An identical shape needs no conversion or range check, so the bytes are copied as they stand.
  // A long copied into a date differs in kind and is therefore still checked by setNumber().
  if (kind == o.kind && width == o.width && places == o.places) {
    if (ptr != o.ptr) std::memcpy(ptr, o.ptr, storageBytes());
    return true;
  }
  // Text goes as text, so that a text never turns into a number it does not spell.
  if (o.kind == Kind::Text) return setText(o.text(), why);
  return setNumber(o.number(), why);
}

}  // namespace qv
