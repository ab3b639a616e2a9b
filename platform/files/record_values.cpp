/*
 * Converts field values between cells over a record buffer and the datums that storage keeps.
 * Texts travel as strings, reals as doubles and all other kinds as 64-bit integers, a decimal as
 * its scaled integer. Reading a cell widens the value; writing one back checks the range again,
 * since the datum may hold more than the field. toDatumFor goes further and converts to another
 * column's type and scale.
 */
#include "platform/files/record_values.h"

#include <cmath>
#include <cstring>

namespace qv::files {

ColumnType columnTypeOf(qv::Kind kind) {
  switch (kind) {
    case qv::Kind::Text:
      return ColumnType::Text;
    case qv::Kind::Decimal:
      return ColumnType::Decimal;
    case qv::Kind::Real:
      return ColumnType::Real;
    case qv::Kind::Date:
      return ColumnType::Date;
    case qv::Kind::Long:
    case qv::Kind::Time:
    case qv::Kind::Byte:
    case qv::Kind::Short:
      return ColumnType::Long;
  }
  return ColumnType::Long;
}

Datum toDatum(const qv::Cell& c) {
  switch (c.kind) {
    // A text buffer has four bytes for each character of width, so a field of width 30 spans 120
    // bytes.
    case qv::Kind::Text:
      // Text cells are canonical: the stored bytes are the value without trailing blanks.
      return std::string(qv::text::view(static_cast<const char*>(c.ptr), 4 * size_t(c.width)));
    case qv::Kind::Decimal:
      return *static_cast<const int64_t*>(c.ptr);
    case qv::Kind::Real:
      return *static_cast<const double*>(c.ptr);
    case qv::Kind::Long:
    case qv::Kind::Date:
    case qv::Kind::Time:
      return int64_t{*static_cast<const int32_t*>(c.ptr)};
    case qv::Kind::Short:
      return int64_t{*static_cast<const int16_t*>(c.ptr)};
    case qv::Kind::Byte:
      return int64_t{*static_cast<const uint8_t*>(c.ptr)};
  }
  return int64_t{0};
}

void toDatum(const qv::Cell& c, Datum& into) {
  if (c.kind != qv::Kind::Text) {
    into = toDatum(c);
    return;
  }
  std::string_view v = qv::text::view(static_cast<const char*>(c.ptr), 4 * size_t(c.width));
  // Assigning to the string already there lets a datum used for many records keep its allocation;
  // emplace is needed only when it holds a number.
  if (auto* s = std::get_if<std::string>(&into)) {
    s->assign(v);
  } else {
    into.emplace<std::string>(v);
  }
}

namespace {

// Reals lose their fraction toward zero (-2.7 gives -2), and infinities, NaN and text that is no
// number give 0. An integer passes unchanged, so a decimal arrives still scaled.
int64_t asInteger(const Datum& d) {
  if (const auto* i = std::get_if<int64_t>(&d)) return *i;
  if (const auto* r = std::get_if<double>(&d)) return std::isfinite(*r) ? int64_t(*r) : 0;
  auto n = qv::Number::parse(qv::text::trim(std::get<std::string>(d)));
  if (!n) return 0;
  auto v = n->toScaled(18, 0);
  return v ? *v : 0;
}

// The range is tested in 64 bits before narrowing: 300 for a uint8_t stores 0 and returns false,
// where a bare cast would store 44.
template <typename T>
bool storeInteger(void* p, int64_t v) {
  if (v < int64_t(std::numeric_limits<T>::min()) || v > int64_t(std::numeric_limits<T>::max())) {
    *static_cast<T*>(p) = 0;
    return false;
  }
  *static_cast<T*>(p) = static_cast<T>(v);
  return true;
}

}  // namespace

bool fromDatum(const qv::Cell& c, const Datum& d) {
  switch (c.kind) {
    case qv::Kind::Text: {
      const std::string* s = std::get_if<std::string>(&d);
      if (s) {
        qv::text::assign(static_cast<char*>(c.ptr), 4 * size_t(c.width), c.width, *s);
      } else {
        c.clear();
        c.setNumber(std::holds_alternative<double>(d) ? qv::Number::fromReal(std::get<double>(d))
                                                      : qv::Number::fromLong(std::get<int64_t>(d)));
      }
      return true;
    }
    case qv::Kind::Decimal: {
      // The integer is already scaled: with two places, 1234 stands for 12.34, and the width
      // limits its digits as a whole.
      int64_t raw = asInteger(d);
      if (!qv::decimal::rawFits(raw, c.width)) {
        *static_cast<int64_t*>(c.ptr) = 0;
        return false;
      }
      *static_cast<int64_t*>(c.ptr) = raw;
      return true;
    }
    case qv::Kind::Real: {
      double v = 0;
      if (const auto* r = std::get_if<double>(&d))
        v = *r;
      else if (const auto* i = std::get_if<int64_t>(&d))
        v = double(*i);
      *static_cast<double*>(c.ptr) = v;
      return true;
    }
    case qv::Kind::Long:
    case qv::Kind::Date:
    case qv::Kind::Time:
      return storeInteger<int32_t>(c.ptr, asInteger(d));
    case qv::Kind::Short:
      return storeInteger<int16_t>(c.ptr, asInteger(d));
    case qv::Kind::Byte:
      return storeInteger<uint8_t>(c.ptr, asInteger(d));
  }
  return false;
}

Datum toDatumFor(const qv::Cell& c, const ColumnDef& to) {
  ColumnType from = columnTypeOf(c.kind);
  // Decimals with different places must not be compared raw. A cell holding 12.50 as 1250 has to
  // become 12500 for a column with three places, so it takes the route through Number below.
  if (from == to.type && (from != ColumnType::Decimal || c.places == to.places)) return toDatum(c);
  if (to.type == ColumnType::Text) return c.text();
  qv::Number n = c.number();
  switch (to.type) {
    case ColumnType::Real:
      return n.toReal();
    case ColumnType::Decimal: {
      auto v = n.toScaled(18, to.places);
      return v ? *v : int64_t{0};
    }
    default: {
      auto v = n.toScaled(18, 0);
      return v ? *v : int64_t{0};
    }
  }
}

}  // namespace qv::files
