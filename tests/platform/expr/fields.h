#pragma once

// Sources that read a live variable, the way record fields are bound: the expression is bound
// once and sees whatever the variable holds at each evaluation.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/expr/expr.h"

namespace qv::expr::testing {

// A text field of fixed width, blank-padded like a record field.
struct TextField : Source {
  TextField(std::string* v, size_t width) : value(v), width(width) {}
  Value read() const override {
    std::string s = value->substr(0, width);
    s.resize(width, ' ');
    return Value::ofText(std::move(s));
  }
  std::string* value;
  size_t width;
};

struct RealField : Source {
  explicit RealField(double* v) : value(v) {}
  Value read() const override { return Value::ofNumber(qv::Number::fromReal(*value)); }
  double* value;
};

struct LongField : Source {
  explicit LongField(int32_t* v) : value(v) {}
  Value read() const override { return Value::ofLong(*value); }
  int32_t* value;
};

// A decimal field held as a scaled integer (cents for a decimal with 2 places).
struct DecimalField : Source {
  DecimalField(int64_t* v, int places) : value(v), places(places) {}
  Value read() const override { return Value::ofNumber(qv::Number::fromScaled(*value, places)); }
  int64_t* value;
  int places;
};

struct FailingField : Source {
  Value read() const override { throw std::runtime_error("record not readable"); }
};

}  // namespace qv::expr::testing
