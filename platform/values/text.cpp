#include "platform/values/text.h"

#include <algorithm>

namespace qv::text {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the character that starts at s[i]: a well-formed sequence whole, anything else one
// byte on its own.
size_t charBytes(std::string_view s, size_t i) {
  auto lead = static_cast<unsigned char>(s[i]);
  size_t n = 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4;
  if (n == 1 || i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if (!isContinuation(static_cast<unsigned char>(s[i + k]))) return 1;
  return n;
}

}  // namespace

size_t prefixBytes(std::string_view s, int maxChars, int* chars) {
  size_t i = 0;
  int count = 0;
  while (i < s.size() && count < maxChars && s[i] != '\0') {
    i += charBytes(s, i);
    ++count;
  }
  if (chars) *chars = count;
  return i;
}

int charCount(std::string_view s) {
  int count = 0;
  prefixBytes(s, static_cast<int>(std::min<size_t>(s.size(), 0x7fffffff)), &count);
  return count;
}

std::string_view trimRight(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

void assign(char* buf, size_t capacity, int width, std::string_view s) {
  std::string_view kept = trimRight(s.substr(0, prefixBytes(s, width)));
  // Copy before zeroing: the source may be this very buffer.
  std::memmove(buf, kept.data(), kept.size());
  std::memset(buf + kept.size(), 0, capacity - kept.size());
}

int compareBlankPadded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // The shorter one goes on as blanks.
  std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  int sign = a.size() > n ? 1 : -1;
  for (char c : rest) {
    auto uc = static_cast<unsigned char>(c);
    if (uc != ' ') return uc > ' ' ? sign : -sign;
  }
  return 0;
}

}  // namespace qv::text

namespace qv {

namespace text {

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace text

int compareKeyText(std::string_view a, std::string_view b) {
  // Letters fold to lower case, as the database's index collation does, so that the punctuation
  // between the two alphabets ("[", "_", ...) sorts the same in memory and on disk.
  auto fold = [](char c) {
    auto uc = static_cast<unsigned char>(c);
    return uc >= 'A' && uc <= 'Z' ? static_cast<unsigned char>(uc - 'A' + 'a') : uc;
  };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = fold(a[i]);
    unsigned char cb = fold(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  int sign = a.size() > n ? 1 : -1;
  for (char c : rest) {
    auto uc = static_cast<unsigned char>(c);
    if (uc != ' ') return uc > ' ' ? sign : -sign;
  }
  return 0;
}

}  // namespace qv
