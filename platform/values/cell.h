#pragma once

// Cell: a typed, non-owning reference to one value (a record field or a program variable).
// Window controls, the expression binder, pictures and the file driver all reach values through
// cells, so that one piece of code serves every kind and width. A cell is four words and is
// passed by value; it must not outlive the value it refers to.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/date_time.h"
#include "platform/values/decimal.h"
#include "platform/values/number.h"
#include "platform/values/text.h"

namespace qv {

using Real = double;
using Long = int32_t;
using Short = int16_t;
using Byte = uint8_t;

enum class Kind : uint8_t { Text, Decimal, Real, Long, Date, Time, Byte, Short };

// "text", "decimal", ...: for messages and diagnostics.
const char* kindName(Kind k);

struct Cell {
  Kind kind = Kind::Long;
  bool readOnly = false;
  int16_t width = 0;   // characters for text, digits for decimal, 0 otherwise
  int16_t places = 0;  // decimal places of a decimal, 0 otherwise
  void* ptr = nullptr;

  // The value as a number: text is parsed (blanks around allowed); a text that is not a number
  // gives 0.
  Number number() const;
  // Text: the value without trailing blanks. Numbers: their plain text ("12.5", "-3", a date
  // or time as its number).
  std::string text() const;
  // Stores a number: rounded half away from zero to the cell's places (whole numbers for the
  // integer kinds, dates and times). False, with the reason in *why and the value unchanged,
  // when it does not fit or the cell is read-only.
  bool setNumber(const Number& n, std::string* why = nullptr) const;
  // Text kinds take the text cut to their width; numeric kinds read it as a number (blanks
  // around allowed, blank meaning 0).
  bool setText(std::string_view s, std::string* why = nullptr) const;
  // Blank text, zero number, no date, no time.
  void clear() const;
  // Text against text compares as blank-padded text; anything else compares as numbers (a NaN
  // sorts first). Returns -1, 0 or 1.
  int compare(const Cell& other) const;
  // Takes the other cell's value, converting between kinds as setNumber and setText do.
  bool copyFrom(const Cell& other, std::string* why = nullptr) const;

  bool isText() const { return kind == Kind::Text; }
  // Bytes of the stored representation (a Text holds 4 bytes per character).
  size_t storageBytes() const;
};

template <int N>
Cell cellOf(Text<N>& t) {
  return Cell{Kind::Text, false, static_cast<int16_t>(N), 0, t.data()};
}
template <int D, int P>
Cell cellOf(Decimal<D, P>& d) {
  return Cell{Kind::Decimal, false, static_cast<int16_t>(D), static_cast<int16_t>(P), d.data()};
}
inline Cell cellOf(Real& v) { return Cell{Kind::Real, false, 0, 0, &v}; }
inline Cell cellOf(Long& v) { return Cell{Kind::Long, false, 0, 0, &v}; }
inline Cell cellOf(Short& v) { return Cell{Kind::Short, false, 0, 0, &v}; }
inline Cell cellOf(Byte& v) { return Cell{Kind::Byte, false, 0, 0, &v}; }
inline Cell cellOf(Date& v) { return Cell{Kind::Date, false, 0, 0, &v.day}; }
inline Cell cellOf(Time& v) { return Cell{Kind::Time, false, 0, 0, &v.value}; }

// Read-only cells over constant values: every store through them fails.
template <class T>
Cell cellOf(const T& v) {
  Cell c = cellOf(const_cast<T&>(v));
  c.readOnly = true;
  return c;
}

}  // namespace qv
