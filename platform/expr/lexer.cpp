/*
 * Cuts a filter text into tokens from left to right, one for each call of next(), and words tokens
 * for error messages through describe(). A call skips blanks, brings the column count up to the
 * token's start, and then picks the kind from the first character and at times the second. Lexemes
 * are views into the text given to the lexer, so that text must outlive its tokens. Errors come
 * back as Invalid tokens with the reason in their value, and once the text is used up next() keeps
 * returning End.
 */
#include "platform/expr/lexer.h"

namespace qv::expr {

namespace {

// ASCII letters only, so an accented letter outside a quoted text ends up as an Invalid token.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == ':'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// b must be given in upper case, because only a is folded: "and" matches "AND", but a small letter
// in b would never match.
bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (x != b[i]) return false;
  }
  return true;
}

// A message must stay readable whatever byte the user typed.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

Token Lexer::next() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
  Token t;
  t.offset = pos_;
  // Counts the bytes passed since the last call, leaving out UTF-8 continuation bytes (10xxxxxx).
  // After a two-byte character and a blank, '=' stands at byte offset 3 and gets column 3, not 4.
  for (; counted_ < pos_; ++counted_) {
    if ((static_cast<unsigned char>(text_[counted_]) & 0xC0) != 0x80) ++column_;
  }
  t.column = column_;
  if (pos_ >= text_.size()) {
    t.kind = Tok::End;
    return t;
  }
  const size_t start = pos_;
  const char c = text_[pos_];
  auto single = [&](Tok k, size_t len = 1) {
    t.kind = k;
    pos_ += len;
    t.lexeme = text_.substr(start, len);
    return t;
  };
  const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';

  if (isLetter(c)) {
    while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
    t.lexeme = text_.substr(start, pos_ - start);
    if (sameWord(t.lexeme, "AND")) {
      t.kind = Tok::And;
    } else if (sameWord(t.lexeme, "OR")) {
      t.kind = Tok::Or;
    } else if (sameWord(t.lexeme, "NOT")) {
      t.kind = Tok::Not;
    } else {
      t.kind = Tok::Name;
    }
    return t;
  }
  // A leading point needs a digit after it, but a point may end the number: ".5" and "12." are one
  // token each, while "1.2.3" gives "1.2" and then ".3".
  if (isDigit(c) || (c == '.' && isDigit(n))) {
    while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    t.kind = Tok::Number;
    t.lexeme = text_.substr(start, pos_ - start);
    return t;
  }
  if (c == '\'' || c == '"') {
    ++pos_;
    while (true) {
      // pos_ is at the end of the text here, so the call after this Invalid token returns End.
      if (pos_ >= text_.size()) {
        t.kind = Tok::Invalid;
        t.lexeme = text_.substr(start);
        t.value = "text not closed by " + std::string(1, c);
        return t;
      }
      if (text_[pos_] == c) {
        // 'it''s' therefore yields the value it's, while the lexeme keeps the quotes as written.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == c) {
          t.value += c;
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      t.value += text_[pos_++];
    }
    t.kind = Tok::Text;
    t.lexeme = text_.substr(start, pos_ - start);
    return t;
  }
  switch (c) {
    case '(':
      return single(Tok::LParen);
    case ')':
      return single(Tok::RParen);
    case ',':
      return single(Tok::Comma);
    case '+':
      return single(Tok::Plus);
    case '-':
      return single(Tok::Minus);
    case '*':
      return single(Tok::Star);
    case '/':
      return single(Tok::Slash);
    case '=':
      return single(Tok::Equal);
    case '<':
      if (n == '>') return single(Tok::NotEqual, 2);
      if (n == '=') return single(Tok::LessEqual, 2);
      return single(Tok::Less);
    case '>':
      if (n == '=') return single(Tok::GreaterEqual, 2);
      return single(Tok::Greater);
    default:
      break;
  }
  // One whole character, even when it takes several bytes, so the message shows it intact.
  size_t len = 1;
  while (pos_ + len < text_.size() &&
         (static_cast<unsigned char>(text_[pos_ + len]) & 0xC0) == 0x80 && len < 4) {
    ++len;
  }
  t.kind = Tok::Invalid;
  t.lexeme = text_.substr(start, len);
  t.value = "unexpected character '" + printable(t.lexeme) + "'";
  pos_ += len;
  return t;
}

std::string describe(const Token& t) {
  switch (t.kind) {
    case Tok::End:
      return "end of the text";
    case Tok::Name:
      return "name '" + std::string(t.lexeme) + "'";
    case Tok::Number:
      return "number " + std::string(t.lexeme);
    case Tok::Text:
      return "text " + printable(t.lexeme);
    case Tok::And:
    case Tok::Or:
    case Tok::Not:
      return "word " + std::string(t.lexeme);
    default:
      return "'" + printable(t.lexeme) + "'";
  }
}

}  // namespace qv::expr
