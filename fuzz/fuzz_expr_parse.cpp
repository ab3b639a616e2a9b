// Any text typed as a filter is parsed, bound and evaluated without a crash, a hang or an
// exception, and a refusal always says where.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/expr/expr.h"

namespace {

using qv::Number;
using qv::expr::Cell;
using qv::expr::Error;
using qv::expr::Expression;
using qv::expr::NameTable;
using qv::expr::Scope;
using qv::expr::Source;
using qv::expr::Value;

// A source whose read always fails. Nothing in the fuzz entry point catches exceptions, so
// evaluation has to absorb this one itself or the run ends.
struct Throwing : Source {
  Value read() const override { throw qv::ValueError("unreadable"); }
};

// The table is given the addresses of fields in this same object, so the object must stay in place
// while the table is in use.
struct Names {
  Cell loc{Value::ofText("B           ")};
  Cell from{Value::ofText("a           ")};
  Cell to{Value::ofText("c           ")};
  Cell blank{Value::ofText("       ")};
  Cell accent{Value::ofText("\xC3\xA9t\xC3\xA9")};
  Cell onHand{Value::ofNumber(Number::fromReal(4))};
  Cell nan{Value::ofNumber(Number::fromReal(std::numeric_limits<double>::quiet_NaN()))};
  Cell huge{Value::ofNumber(Number::fromReal(1e308))};
  Cell tax{Value::ofNumber(Number::fromScaled(10, 2))};
  Cell fine{Value::ofNumber(Number::fromScaled(1, Number::kMaxScale))};
  // The cast comes first so that the product is computed in 128 bits; in 64 bits it would
  // overflow.
  Cell wide{Value::ofNumber(Number::fromScaled(
      static_cast<qv::Int128>(99999999999999999) * 1000000000000000000 + 999999999999999999, 0))};
  Cell invoice{Value::ofLong(12)};
  // The lowest 32-bit value has no positive counterpart in 32 bits, which tests negation.
  Cell negative{Value::ofLong(std::numeric_limits<int32_t>::min())};
  Throwing broken;
  NameTable table;

  Names() {
    table.add("INV:LOC", &loc);
    table.add("Location1", &from);
    table.add("Location2", &to);
    table.add("PHO:CustNumber", &blank);
    table.add("E", &accent);
    table.add("INV:ONHAND", &onHand);
    table.add("INV:MIN", &nan);
    table.add("BIG", &huge);
    table.add("CUS:PdTax1", &tax);
    table.add("TINY", &fine);
    table.add("WIDE", &wide);
    table.add("DTS:InvoiceNumber", &invoice);
    table.add("BRW3::Sort1:Reset:SAL:InvoiceNumber", &negative);
    table.add("REC:BROKEN", &broken);
  }
};

// Resolves every name, so that texts naming unknown fields still reach evaluation.
struct Anything : Scope {
  explicit Anything(const Names& n) : n(n) {}
  const Source* find(std::string_view name) const override {
    const Source* all[] = {&n.loc,  &n.blank, &n.accent,  &n.nan,      &n.huge,  &n.tax,
                           &n.fine, &n.wide,  &n.invoice, &n.negative, &n.broken};
    // The name's length picks the source, so a given name resolves the same way each time:
    // "REC:BROKEN" has 10 characters and gets entry 10 of 11, the throwing one.
    return all[name.size() % (sizeof all / sizeof all[0])];
  }
  const Names& n;
};

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): the five bytes of
// "\xC3\xA9t\xC3\xA9" count as 3.
size_t characters(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first call and reused for later inputs; the second object refers to the first, so
  // this order matters.
  static const Names names;
  static const Anything anything(names);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Error err;
  Expression e = Expression::parse(text, &err);
  if (!e.valid()) {
    // Positions count characters from 1, and one past the end is allowed: empty text can only be
    // refused at position 1.
    if (err.message.empty() || err.position < 1 || err.position > characters(text) + 1) {
      __builtin_trap();
    }
    if (e.test() || e.bind(names.table, nullptr)) __builtin_trap();
    return 0;
  }
  if (!e.bind(names.table, &err)) {
    if (err.message.empty() || err.position < 1) __builtin_trap();
    // The same expression is bound again after its refusal, and must succeed because this scope
    // never returns null.
    if (!e.bind(anything, &err)) __builtin_trap();
  }
  const Value first = e.evaluate(&err);
  const Value second = e.evaluate();
  // Evaluation reads the same sources twice and must agree with itself.
  if (first.isText != second.isText) __builtin_trap();
  // NaN is unequal to itself, so without this exemption a repeated NaN result would count as a
  // disagreement.
  const bool nan = !first.isText && !(first.number == first.number);
  if (first.isText ? first.text != second.text : !nan && !(first.number == second.number)) {
    __builtin_trap();
  }
  if (e.test() != qv::expr::truthy(first)) __builtin_trap();
  return 0;
}
