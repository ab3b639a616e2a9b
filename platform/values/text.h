#pragma once

// Fixed-width text fields. A Text<N> holds up to N characters of UTF-8 in a buffer inside the
// object, so records stay trivially copyable and a record buffer can be saved and compared with
// memcpy/memcmp. The content is always stored canonically: trailing blanks dropped and every
// byte after the content zero. Blank-padded semantics then come for free: two values that differ
// only in trailing blanks are byte-identical.
//
// Widths count characters, never bytes, and truncation never splits a character. A byte that
// is not part of a well-formed UTF-8 sequence is kept as it is and counts as one character, so
// damaged data survives a round trip. A NUL ends the text.

#include <compare>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qv {

namespace text {

// The longest prefix of `s` with at most `maxChars` characters, in bytes; it stops at a NUL.
// `*chars` (when given) receives the number of characters in that prefix.
size_t prefixBytes(std::string_view s, int maxChars, int* chars = nullptr);

// Characters in `s` (as counted by prefixBytes).
int charCount(std::string_view s);

// `s` without trailing blanks.
std::string_view trimRight(std::string_view s);
// `s` without blanks (spaces and tabs) at either end.
std::string_view trim(std::string_view s);

// `s` with its ASCII letters in capitals (other characters, UTF-8 included, as they are).
std::string upperAscii(std::string_view s);
// Whether two names are the same without regard to the case of ASCII letters ("?cus:company"
// and "?CUS:COMPANY").
bool sameName(std::string_view a, std::string_view b);

// What a user typed, fit to keep and to show: valid UTF-8 without control characters (C0, DEL,
// C1) and without the characters that embed, override or isolate the direction of the text
// around them (U+202A-U+202E, U+2066-U+2069). A tab becomes a blank; with `lines` (a multi-line
// field) line breaks stay, a CR LF or a lone CR taken as one LF. Bytes that are not UTF-8
// become U+FFFD, one for each broken sequence.
std::string cleaned(std::string_view s, bool lines = false);

// Stores `s` canonically into a buffer of `capacity` bytes that holds `width` characters:
// cut to `width` characters, trailing blanks removed, the rest zero-filled.
// capacity must be at least 4 * width.
void assign(char* buf, size_t capacity, int width, std::string_view s);

// The stored content of a canonical buffer.
inline std::string_view view(const char* buf, size_t capacity) {
  return std::string_view(buf, strnlen(buf, capacity));
}

// Orders two texts as if both were padded with blanks to the same length, byte by byte (UTF-8
// byte order is code point order). Returns <0, 0 or >0.
int compareBlankPadded(std::string_view a, std::string_view b);

}  // namespace text

// The order of text key components, everywhere keys are ordered (in memory and in the
// database): ASCII letters compare without regard to case and trailing blanks are ignored.
// Returns <0, 0 or >0.
int compareKeyText(std::string_view a, std::string_view b);

template <int N>
class Text {
  static_assert(N >= 1, "a text field holds at least one character");

 public:
  static constexpr int width = N;
  static constexpr size_t capacity = 4 * static_cast<size_t>(N);

  Text() = default;
  Text(std::string_view s) { assign(s); }  // NOLINT: a text field is written from plain text
  Text(const char* s) { assign(s); }       // NOLINT
  template <int M>
  Text(const Text<M>& o) {  // NOLINT
    assign(o.view());
  }

  Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  Text& operator=(const char* s) {
    assign(s);
    return *this;
  }
  template <int M>
  Text& operator=(const Text<M>& o) {
    assign(o.view());
    return *this;
  }

  void assign(std::string_view s) { text::assign(bytes_, capacity, N, s); }
  void clear() { std::memset(bytes_, 0, capacity); }
  bool blank() const { return bytes_[0] == 0; }

  // The value without trailing blanks.
  std::string_view view() const { return text::view(bytes_, capacity); }
  std::string str() const { return std::string(view()); }
  // Exactly N characters: the value padded with blanks.
  std::string padded() const {
    std::string s = str();
    s.append(static_cast<size_t>(N - text::charCount(s)), ' ');
    return s;
  }

  // The raw buffer, for the generic cell and the file driver.
  char* data() { return bytes_; }
  const char* data() const { return bytes_; }

  friend bool operator==(const Text& a, const Text& b) {
    return std::memcmp(a.bytes_, b.bytes_, capacity) == 0;
  }
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) {
    return text::compareBlankPadded(a.view(), b.view()) <=> 0;
  }
  friend bool operator==(const Text& a, std::string_view b) {
    return a.view() == text::trimRight(b);
  }
  friend std::strong_ordering operator<=>(const Text& a, std::string_view b) {
    return text::compareBlankPadded(a.view(), b) <=> 0;
  }
  friend bool operator==(const Text& a, const char* b) { return a == std::string_view(b); }
  friend std::strong_ordering operator<=>(const Text& a, const char* b) {
    return a <=> std::string_view(b);
  }

 private:
  char bytes_[capacity] = {};
};

// Texts of different widths compare by their values.
template <int N, int M>
requires(N != M) bool operator==(const Text<N>& a, const Text<M>& b) {
  return a.view() == b.view();
}
template <int N, int M>
requires(N != M) std::strong_ordering operator<=>(const Text<N>& a, const Text<M>& b) {
  return text::compareBlankPadded(a.view(), b.view()) <=> 0;
}

}  // namespace qv
