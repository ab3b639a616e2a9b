/*
 * Runs the postfix program of a parsed expression on a stack of values, each either text or a
 * number. Operands push, operators replace their operands with a result, and the AND/OR jumps skip
 * a right side that cannot change the answer. Operand types are reconciled as each step runs:
 * arithmetic reads text as a number, while a comparison falls back to text when the text is not
 * numeric. A step that fails yields 0 and the run goes on, with the first failure reported.
 * Parsing and binding must come first, or the result is 0.
 */
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/expr/expr.h"

namespace qv::expr {

namespace {

using Op = Expression::Op;

// Fields are blank-padded with spaces; only spaces are padding.
std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trimBoth(std::string_view s) {
  s = trimRight(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Blank text gives nullopt rather than 0, so compare() can tell "no number" from zero, while
// asNumber() turns both blank and unreadable text into 0.
std::optional<qv::Number> readNumber(std::string_view text) {
  const std::string_view t = trimBoth(text);
  if (t.empty()) return std::nullopt;
  return qv::Number::parse(t);
}

qv::Number asNumber(const Value& v) {
  if (!v.isText) return v.number;
  return readNumber(v.text).value_or(qv::Number());
}

std::string asText(const Value& v) { return v.isText ? v.text : v.number.toString(); }

// Trailing spaces do not count, so "AB" equals "AB  ". When the shared prefix is equal, the
// shorter text sorts first: "AB" before "ABC".
std::partial_ordering compareTexts(std::string_view a, std::string_view b) {
  a = trimRight(a);
  b = trimRight(b);
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  // memcmp orders by unsigned byte, which for UTF-8 is code point order.
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? std::partial_ordering::less : std::partial_ordering::greater;
  return a.size() <=> b.size();
}

Value flag(bool b) { return Value::ofLong(b ? 1 : 0); }

// An unordered result satisfies only NotEqual.
bool holds(std::partial_ordering o, Op op) {
  switch (op) {
    case Op::Equal:
      return o == 0;
    case Op::NotEqual:
      return !(o == 0);
    case Op::Less:
      return o < 0;
    case Op::Greater:
      return o > 0;
    case Op::LessEqual:
      return o <= 0;
    case Op::GreaterEqual:
      return o >= 0;
    default:
      return false;
  }
}

// Only ASCII letters change; the bytes of multi-byte UTF-8 characters pass through untouched,
// whatever the locale.
std::string mapAscii(std::string s, bool upper) {
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// Text is true when it holds anything but spaces, so the text "0" is true while the number 0 is
// false.
bool truthy(const Value& v) {
  if (v.isText) return !trimRight(v.text).empty();
  return !v.number.isZero();
}

// In a mixed pair, text that reads as a number compares numerically ("10" is greater than 9);
// otherwise the number is written out and both compare as text. The original left and right sides
// are kept, so less and greater do not swap.
std::partial_ordering compare(const Value& a, const Value& b) {
  if (a.isText && b.isText) return compareTexts(a.text, b.text);
  if (!a.isText && !b.isText) return a.number <=> b.number;
  const Value& text = a.isText ? a : b;
  const Value& number = a.isText ? b : a;
  if (const auto n = readNumber(text.text)) {
    return a.isText ? (*n <=> number.number) : (number.number <=> *n);
  }
  const std::string written = number.number.toString();
  return a.isText ? compareTexts(text.text, written) : compareTexts(written, text.text);
}

Value Expression::evaluate(Error* err) const {
  if (err) *err = {};
  if (!valid_ || !bound_) return Value::ofLong(0);
  // A blank expression has no code and counts as true, so an empty filter lets everything through.
  if (code_.empty()) return Value::ofLong(1);

  bool faulted = false;
  auto fault = [&](const Step& s, const std::string& what) {
    if (err && !faulted) *err = {s.column, what + " at column " + std::to_string(s.column)};
    faulted = true;
  };

  std::vector<Value> st;
  st.reserve(maxStack_);
  size_t pc = 0;
  while (pc < code_.size()) {
    // pc already points past the step here, so a jump can simply overwrite it with its absolute
    // target.
    const Step& s = code_[pc++];
    // Whatever a source or the arithmetic throws stays here: that one step yields 0.
    try {
      switch (s.op) {
        // The slot is pushed before its value is made, so that a failure has a slot to zero.
        case Op::Constant:
          st.push_back(Value::ofLong(0));
          st.back() = constants_[s.arg];
          break;
        case Op::Name:
          st.push_back(Value::ofLong(0));
          st.back() = sources_[s.arg]->read();
          break;
        case Op::Negate: {
          const qv::Number n = asNumber(st.back());
          st.back() = Value::ofNumber(-n);
          break;
        }
        case Op::Not:
          st.back() = flag(!truthy(st.back()));
          break;
        case Op::Truth:
          st.back() = flag(truthy(st.back()));
          break;
        case Op::Upper:
        case Op::Lower:
          st.back() = Value::ofText(mapAscii(asText(st.back()), s.op == Op::Upper));
          break;
        case Op::Clip:
          st.back() = Value::ofText(std::string(trimRight(asText(st.back()))));
          break;
        case Op::JumpIfFalse:
        case Op::JumpIfTrue: {
          // A taken jump leaves 0 or 1 as the result of the whole AND/OR. Otherwise the left value
          // is dropped and the right operand is computed in its place.
          const bool t = truthy(st.back());
          if (t == (s.op == Op::JumpIfTrue)) {
            st.back() = flag(t);
            pc = s.arg;
          } else {
            st.pop_back();
          }
          break;
        }
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Equal:
        case Op::NotEqual:
        case Op::Less:
        case Op::Greater:
        case Op::LessEqual:
        case Op::GreaterEqual: {
          // The right operand is on top. Once it is popped, the left slot receives the result, and
          // a throw from here on still leaves exactly one slot to zero.
          Value b = std::move(st.back());
          st.pop_back();
          Value& a = st.back();
          // Plus joins only two texts; with one number present it adds, so 'ab' + 1 gives 1.
          if (s.op == Op::Add && a.isText && b.isText) {
            a.text += b.text;
          } else if (s.op != Op::Add && s.op != Op::Subtract && s.op != Op::Multiply &&
                     s.op != Op::Divide) {
            a = flag(holds(compare(a, b), s.op));
          } else {
            const qv::Number x = asNumber(a);
            const qv::Number y = asNumber(b);
            // Both operands are copied out before the slot is reset; a division by zero then
            // leaves this 0 in place.
            a = Value::ofLong(0);
            if (s.op == Op::Add) {
              a.number = x + y;
            } else if (s.op == Op::Subtract) {
              a.number = x - y;
            } else if (s.op == Op::Multiply) {
              a.number = x * y;
            } else if (y.isZero()) {
              fault(s, "division by zero");
            } else {
              a.number = x / y;
            }
          }
          break;
        }
      }
    } catch (const std::exception& x) {
      fault(s, x.what());
      st.back() = Value::ofLong(0);
    } catch (...) {
      fault(s, "the value could not be computed");
      st.back() = Value::ofLong(0);
    }
  }
  return st.empty() ? Value::ofLong(0) : std::move(st.back());
}

// No error is collected here: a failed step just counts as 0 in the steps that follow.
bool Expression::test() const { return truthy(evaluate()); }

}  // namespace qv::expr
