/*
 * Turns filter text into a postfix program and connects its names to live data. Expression::parse
 * runs a Parser, whose methods, one per precedence level, call the next tighter level and append
 * steps to the Expression's code, constants and names. Names stay as numbered slots until bind()
 * looks each one up in a Scope and stores the Source pointers in the same slot order. An
 * expression with names therefore needs parse, then bind, before evaluation. NameTable is a lookup
 * by name that ignores ASCII case.
 */
#include "platform/expr/expr.h"

#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/expr/lexer.h"

namespace qv::expr {

namespace {

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool isBlankText(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Thrown by Parser::fail to leave the recursion from any depth; Expression::parse catches it and
// adds the position to the message.
struct ParseFailure {
  size_t column;
  std::string what;  // without the position
};

}  // namespace

// Recursive descent that writes the postfix program as it goes. Only parentheses and function
// calls recurse, and they are counted against kMaxDepth; chains of operators and runs of NOT
// or unary minus are loops.
class Parser {
 public:
  // Loads the first token. From then on a parse method starts with tok_ on its first token and
  // leaves it on the first token it did not use.
  Parser(std::string_view text, Expression& out) : lexer_(text), out_(out) { advance(); }

  // A leftover token is an error, so "a b" is rejected instead of being read as "a".
  void parseAll() {
    parseOr();
    if (tok_.kind != Tok::End) fail(tok_.column, "unexpected " + describe(tok_));
  }

 private:
  Lexer lexer_;
  Expression& out_;
  Token tok_;
  int depth_ = 0;
  // The stack height evaluate() will have at this point in the program; its peak becomes
  // maxStack_, which evaluate() reserves.
  size_t stack_ = 0;
  std::map<std::string, uint32_t, std::less<>> nameIndex_;  // upper-cased name -> slot

  [[noreturn]] void fail(size_t column, std::string what) {
    throw ParseFailure{column, std::move(what)};
  }

  void advance() {
    tok_ = lexer_.next();
    if (tok_.kind == Tok::Invalid) fail(tok_.column, tok_.value);
  }

  size_t emit(Expression::Op op, size_t column, uint32_t arg = 0) {
    using Op = Expression::Op;
    // Operands add a value, and binary operators take two and leave one. For "a + b" the height
    // goes 1, 2, 1, so the peak is 2. Unary steps replace the top and change nothing. A new
    // operator needs its effect on the height entered here.
    switch (op) {
      case Op::Constant:
      case Op::Name:
        ++stack_;
        break;
      case Op::Add:
      case Op::Subtract:
      case Op::Multiply:
      case Op::Divide:
      case Op::Equal:
      case Op::NotEqual:
      case Op::Less:
      case Op::Greater:
      case Op::LessEqual:
      case Op::GreaterEqual:
      case Op::JumpIfFalse:  // the right operand starts on an emptier stack
      case Op::JumpIfTrue:
        --stack_;
        break;
      default:
        break;
    }
    if (stack_ > out_.maxStack_) out_.maxStack_ = stack_;
    out_.code_.push_back({op, arg, static_cast<uint32_t>(column)});
    // The index lets parseOr and parseAnd fill in a jump target that is not yet known.
    return out_.code_.size() - 1;
  }

  void expect(Tok kind, const char* what) {
    if (tok_.kind != kind) fail(tok_.column, std::string("expected ") + what);
    advance();
  }

  // Bounds the native recursion, so deeply nested text ends in an error message rather than an
  // exhausted call stack.
  void enter(size_t column) {
    if (++depth_ > Expression::kMaxDepth) {
      fail(column, "nested more than " + std::to_string(Expression::kMaxDepth) + " levels deep");
    }
  }
  void leave() { --depth_; }

  // "a OR b" becomes 0: Name a, 1: JumpIfTrue to 4, 2: Name b, 3: Truth. Truth turns b into 0 or
  // 1, and the jump lands after it because a taken jump has already stored its flag. In "a OR b OR
  // c" the first jump lands on the second, which is then taken as well.
  void parseOr() {
    parseAnd();
    while (tok_.kind == Tok::Or) {
      const size_t at = tok_.column;
      advance();
      const size_t jump = emit(Expression::Op::JumpIfTrue, at);
      parseAnd();
      emit(Expression::Op::Truth, at);
      out_.code_[jump].arg = static_cast<uint32_t>(out_.code_.size());
    }
  }

  void parseAnd() {
    parseNot();
    while (tok_.kind == Tok::And) {
      const size_t at = tok_.column;
      advance();
      const size_t jump = emit(Expression::Op::JumpIfFalse, at);
      parseNot();
      emit(Expression::Op::Truth, at);
      out_.code_[jump].arg = static_cast<uint32_t>(out_.code_.size());
    }
  }

  // NOT binds looser than a comparison, so "NOT a = b" negates the whole comparison. The steps are
  // emitted from the innermost NOT outwards, each keeping its own column.
  void parseNot() {
    std::vector<size_t> nots;
    while (tok_.kind == Tok::Not) {
      nots.push_back(tok_.column);
      advance();
    }
    parseComparison();
    for (auto it = nots.rbegin(); it != nots.rend(); ++it) emit(Expression::Op::Not, *it);
  }

  // Comparisons chain from the left: "3 > 2 > 1" compares the 1 from "3 > 2" with 1 and gives 0.
  void parseComparison() {
    using Op = Expression::Op;
    parseSum();
    while (true) {
      Op op;
      switch (tok_.kind) {
        case Tok::Equal:
          op = Op::Equal;
          break;
        case Tok::NotEqual:
          op = Op::NotEqual;
          break;
        case Tok::Less:
          op = Op::Less;
          break;
        case Tok::Greater:
          op = Op::Greater;
          break;
        case Tok::LessEqual:
          op = Op::LessEqual;
          break;
        case Tok::GreaterEqual:
          op = Op::GreaterEqual;
          break;
        default:
          return;
      }
      const size_t at = tok_.column;
      advance();
      parseSum();
      emit(op, at);
    }
  }

  // Emitting the operator right after its right operand makes the chain group from the left: 10 -
  // 4 - 3 is 3.
  void parseSum() {
    parseProduct();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      const auto op = tok_.kind == Tok::Plus ? Expression::Op::Add : Expression::Op::Subtract;
      const size_t at = tok_.column;
      advance();
      parseProduct();
      emit(op, at);
    }
  }

  void parseProduct() {
    parseUnary();
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash) {
      const auto op = tok_.kind == Tok::Star ? Expression::Op::Multiply : Expression::Op::Divide;
      const size_t at = tok_.column;
      advance();
      parseUnary();
      emit(op, at);
    }
  }

  // A unary plus emits nothing, so it does not turn text into a number as a minus does.
  void parseUnary() {
    std::vector<size_t> minus;
    while (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      if (tok_.kind == Tok::Minus) minus.push_back(tok_.column);
      advance();
    }
    parsePrimary();
    for (auto it = minus.rbegin(); it != minus.rend(); ++it) emit(Expression::Op::Negate, *it);
  }

  void parsePrimary() {
    using Op = Expression::Op;
    const size_t at = tok_.column;
    switch (tok_.kind) {
      case Tok::Number: {
        const auto n = qv::Number::parse(tok_.lexeme);
        if (!n) fail(at, "the number " + std::string(tok_.lexeme) + " has too many digits");
        emit(Op::Constant, at, constant(Value::ofNumber(*n)));
        advance();
        return;
      }
      case Tok::Text:
        emit(Op::Constant, at, constant(Value::ofText(std::move(tok_.value))));
        advance();
        return;
      case Tok::Name: {
        // The word is used after advance() has replaced tok_, so it has to view the source text
        // and not the token.
        const std::string_view word = tok_.lexeme;
        advance();
        // Only a following parenthesis makes a word a function, so a field may also be called
        // UPPER.
        if (tok_.kind == Tok::LParen) {
          parseCall(word, at);
        } else {
          emit(Op::Name, at, name(word, at));
        }
        return;
      }
      case Tok::LParen:
        enter(at);
        advance();
        parseOr();
        expect(Tok::RParen, "')'");
        leave();
        return;
      default:
        fail(at, "expected a value");
    }
  }

  // Entered with tok_ on the opening parenthesis. The function step is emitted after its argument,
  // so it finds the value on top of the stack.
  void parseCall(std::string_view word, size_t at) {
    using Op = Expression::Op;
    const std::string fn = upperAscii(word);
    Op op;
    if (fn == "UPPER") {
      op = Op::Upper;
    } else if (fn == "LOWER") {
      op = Op::Lower;
    } else if (fn == "CLIP") {
      op = Op::Clip;
    } else {
      fail(at, "unknown function '" + std::string(word) + "'");
    }
    enter(at);
    advance();  // '('
    parseOr();
    expect(Tok::RParen, "')'");
    leave();
    emit(op, at);
  }

  uint32_t constant(Value v) {
    out_.constants_.push_back(std::move(v));
    return static_cast<uint32_t>(out_.constants_.size() - 1);
  }

  // Spellings that differ only in ASCII case share one slot. The first spelling and column are
  // kept, for bind() to report.
  uint32_t name(std::string_view word, size_t at) {
    auto [it, added] =
        nameIndex_.try_emplace(upperAscii(word), static_cast<uint32_t>(out_.names_.size()));
    if (!added) return it->second;
    out_.names_.emplace_back(word);
    out_.nameColumns_.push_back(static_cast<uint32_t>(at));
    return it->second;
  }
};

// Syntax errors are returned, not thrown: the result is then invalid and evaluates to 0. err is
// written only on failure.
Expression Expression::parse(std::string_view text, Error* err) {
  Expression e;
  e.text_ = std::string(text);
  if (isBlankText(text)) return e;
  e.bound_ = false;
  try {
    // The parser reads the expression's own copy of the text.
    Parser p(e.text_, e);
    p.parseAll();
    // With no names there is nothing to bind, so the expression can be evaluated at once.
    if (e.names_.empty()) e.bound_ = true;
    return e;
  } catch (const ParseFailure& f) {
    e.parseError_ = {f.column, f.what + " at column " + std::to_string(f.column)};
  } catch (const std::exception& x) {
    e.parseError_ = {1, std::string("the filter could not be read: ") + x.what()};
  }
  // Steps written before the failure are dropped, leaving no half-built program behind.
  e.valid_ = false;
  e.bound_ = false;
  e.code_.clear();
  e.constants_.clear();
  e.names_.clear();
  e.nameColumns_.clear();
  if (err) *err = e.parseError_;
  return e;
}

// Binding is all or nothing: one unknown name also clears the sources of an earlier successful
// bind. The expression keeps plain pointers, so the sources must outlive its use.
bool Expression::bind(const Scope& scope, Error* err) {
  if (!valid_) {
    if (err) *err = parseError_;
    return false;
  }
  std::vector<const Source*> found;
  found.reserve(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) {
    const Source* s = scope.find(names_[i]);
    if (!s) {
      sources_.clear();
      bound_ = false;
      if (err) {
        *err = {nameColumns_[i],
                "unknown name '" + names_[i] + "' at column " + std::to_string(nameColumns_[i])};
      }
      return false;
    }
    found.push_back(s);
  }
  sources_ = std::move(found);
  bound_ = true;
  return true;
}

// Adding a name again, in any ASCII case, replaces its source.
void NameTable::add(std::string_view name, const Source* source) {
  names_[upperAscii(name)] = source;
}

// Expressions already bound keep their own pointers and are not affected.
void NameTable::remove(std::string_view name) {
  auto it = names_.find(upperAscii(name));
  if (it != names_.end()) names_.erase(it);
}

// A null result is what bind() reports as an unknown name.
const Source* NameTable::find(std::string_view name) const {
  auto it = names_.find(upperAscii(name));
  return it == names_.end() ? nullptr : it->second;
}

}  // namespace qv::expr
