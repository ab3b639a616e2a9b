#pragma once

// Filter expressions: a view's or a report's filter text is parsed once, its names are bound
// once to the record fields and globals they mean, and it is then evaluated for every record
// read. Evaluation reads each name afresh through its Source, so it always sees the current
// contents of the record buffer.
//
// Grammar, loosest binding first (keywords, function names and names ignore case):
//
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := { NOT } comparison
//   comparison := sum { ( = | <> | < | > | <= | >= ) sum }
//   sum        := product { ( + | - ) product }
//   product    := unary { ( * | / ) unary }
//   unary      := { - | + } primary
//   primary    := number | text | name | function '(' or ')' | '(' or ')'
//
//   number     := digits [ '.' [ digits ] ] | '.' digits          exact decimal
//   text       := '...' | "..."         the quote doubled inside stands for itself
//   name       := letter { letter | digit | '_' | ':' }           "INV:LOC", "BRW4::Sort1:..."
//   function   := UPPER | LOWER | CLIP   (a function name not followed by '(' is a plain name)
//
// Rules of evaluation (the ones a filter author relies on):
//
// - Comparisons, NOT, AND and OR yield the number 1 or 0. AND and OR stop early.
// - A value is true when it is a non-zero number or a text that is not blank.
// - Text against text: trailing blanks are ignored ("AB" = "AB  "), otherwise byte by byte
//   (UTF-8 byte order, which is code point order). Case counts; UPPER or LOWER make it not.
// - Number against number: exact while both are exact (0.10 + 0.20 = 0.30 holds); a real
//   compares as a double, and a NaN is unordered (only <> is true).
// - Text against number: the text, without its leading and trailing blanks, is read as a
//   number; when it reads as one the two are compared as numbers, otherwise the number is
//   written as text (Number::toString) and the two are compared as texts. A blank text does
//   not read as a number.
// - '+' on two texts joins them as they are (blanks kept). Any other arithmetic reads a text
//   operand as a number the same way, and a text that is not a number counts as 0.
// - Division by zero yields 0; evaluate(Error*) reports it. Nothing is ever thrown out of
//   evaluate() or test().
// - UPPER and LOWER change the ASCII letters only; CLIP removes trailing blanks. Given a number
//   they work on its text.
//
// Nesting (parentheses, function calls) deeper than kMaxDepth is refused at parse time, so
// neither parsing nor evaluation can exhaust the stack; long flat chains ("a + b + c + ...")
// are not limited, because evaluation runs over a flat program rather than by recursion.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/values/number.h"

namespace qv::expr {

struct Value {
  bool isText = false;
  std::string text;   // when isText
  qv::Number number;  // when !isText

  static Value ofText(std::string t) {
    Value v;
    v.isText = true;
    v.text = std::move(t);
    return v;
  }
  static Value ofNumber(qv::Number n) {
    Value v;
    v.number = n;
    return v;
  }
  static Value ofLong(int64_t n) { return ofNumber(qv::Number::fromLong(n)); }
};

// Truthiness as a filter sees it: a non-zero number or a non-blank text.
bool truthy(const Value& v);

// The comparison that =, <>, <, >, <= and >= use (rules above). Unordered only when a NaN is
// involved.
std::partial_ordering compare(const Value& a, const Value& b);

// A name made known to the evaluator: reads the current value each time (a record field or a
// global). It must outlive every Expression bound to it.
class Source {
 public:
  virtual ~Source() = default;
  virtual Value read() const = 0;
};

// Resolves a name (matched without regard to case) to its source; nullptr when unknown.
class Scope {
 public:
  virtual ~Scope() = default;
  virtual const Source* find(std::string_view name) const = 0;
};

// A Source that holds its value: globals owned by whoever binds them, and test tables.
class Cell : public Source {
 public:
  Cell() = default;
  explicit Cell(Value v) : value_(std::move(v)) {}
  void set(Value v) { value_ = std::move(v); }
  const Value& get() const { return value_; }
  Value read() const override { return value_; }

 private:
  Value value_;
};

// A Scope made of name -> source entries. Adding a name again replaces its source.
class NameTable : public Scope {
 public:
  void add(std::string_view name, const Source* source);
  void remove(std::string_view name);
  const Source* find(std::string_view name) const override;

 private:
  std::map<std::string, const Source*, std::less<>> names_;  // keys in upper case
};

// What went wrong, where: position is the 1-based column (in characters) of the text at fault;
// message is complete and meant for the user ("expected ')' at column 14").
struct Error {
  size_t position = 0;
  std::string message;
};

class Expression {
 public:
  static constexpr int kMaxDepth = 100;

  // The empty expression: always true.
  Expression() = default;

  // A blank text gives the empty expression. A malformed text gives an invalid expression
  // (valid() false, test() false) and fills *err when err is given.
  static Expression parse(std::string_view text, Error* err);

  // Resolves every name once. Fails on the first unknown name, with its position; names are
  // then left unbound. Binding again (to another scope) replaces the earlier binding.
  bool bind(const Scope& scope, Error* err);

  // Per record. An invalid or unbound expression yields 0. A fault while evaluating (division
  // by zero, a source that throws) gives 0 for the part at fault and evaluation goes on; *err
  // then holds the first fault, and is cleared when there was none.
  Value evaluate(Error* err = nullptr) const;
  bool test() const;

  bool empty() const { return valid_ && code_.empty(); }
  bool valid() const { return valid_; }
  bool bound() const { return valid_ && bound_; }
  const std::string& text() const { return text_; }
  // The names the expression reads, in order of first use, as written.
  const std::vector<std::string>& names() const { return names_; }

  // One step of the flat program: the parse tree in postfix order, with the two jumps that let
  // AND and OR stop early.
  enum class Op : uint8_t {
    Constant,  // push constants_[arg]
    Name,      // push the value of names_[arg]
    Negate,    // unary minus
    Not,       // 1 when false, 0 when true
    Add,
    Subtract,
    Multiply,
    Divide,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Upper,
    Lower,
    Clip,
    JumpIfFalse,  // top false: replace it by 0 and go to arg; else pop it
    JumpIfTrue,   // top true: replace it by 1 and go to arg; else pop it
    Truth,        // replace the top by 1 or 0
  };
  struct Step {
    Op op;
    uint32_t arg = 0;
    uint32_t column = 0;  // where the operator or operand stands in the text
  };

 private:
  friend class Parser;

  std::string text_;
  std::vector<Step> code_;
  std::vector<Value> constants_;
  std::vector<std::string> names_;
  std::vector<uint32_t> nameColumns_;
  std::vector<const Source*> sources_;  // parallel to names_ once bound
  Error parseError_;                    // kept for bind() on an invalid expression
  size_t maxStack_ = 0;
  bool valid_ = true;
  bool bound_ = true;  // nothing to bind in the empty expression
};

}  // namespace qv::expr
