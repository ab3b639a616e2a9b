#pragma once

// Tokens of a filter text. Internal to the expression library.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::expr {

enum class Tok {
  End,
  Number,
  Text,
  Name,
  LParen,
  RParen,
  Comma,
  Plus,
  Minus,
  Star,
  Slash,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  And,
  Or,
  Not,
  Invalid,  // a character or an unterminated text that no token can start with; see message
};

struct Token {
  Tok kind = Tok::End;
  size_t offset = 0;        // byte offset of the first character in the source text
  size_t column = 1;        // 1-based, in characters (UTF-8 sequences)
  std::string_view lexeme;  // the token as written
  std::string value;        // Text: the contents with doubled quotes undone; Invalid: why
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}
  Token next();

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t counted_ = 0;  // columns are counted incrementally: offsets only grow
  size_t column_ = 1;
};

// How a token reads after "unexpected ": "')'", "name 'INV:LOC'", "word NOT".
std::string describe(const Token& t);

}  // namespace qv::expr
