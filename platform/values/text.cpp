#include "platform/values/text.h"

#include <algorithm>
#include <string>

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

// The length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when there is
// none, with *bad set to the bytes of the broken sequence (its lead and the continuation bytes
// that fit it, at least one), which count as one character gone wrong.
size_t decode(std::string_view s, size_t i, char32_t& cp, size_t* bad) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char lead = b(0);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  size_t n = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the range of the second byte; later ones are always 80..BF
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  }
  size_t k = 1;
  if (n > 0) {
    for (; k < n && i + k < s.size(); ++k) {
      unsigned char c = b(k);
      if (k == 1 ? (c < low || c > high) : !isContinuation(c)) break;
    }
  }
  if (n == 0 || k < n) {
    *bad = k;
    return 0;
  }
  cp = n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
  for (k = 1; k < n; ++k) cp = (cp << 6) | (b(k) & 0x3F);
  return n;
}

// Characters that have no place in a value typed into a field. Control characters would reach
// whatever shows or prints the value (a terminal, a PDF, the database tool of an outside
// program) and end a line or start an escape there. The direction embeddings, overrides and
// isolates reorder the characters that follow them: in a list, a value ending in U+202E shows
// the next column backwards, and a name or an amount can be made to read as another.
bool unwanted(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string cleaned(std::string_view s, bool lines) {
  // Most values are plain printable ASCII: nothing to look at character by character.
  if (std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    return std::string(s);
  }
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    size_t bad = 0;
    size_t n = decode(s, i, cp, &bad);
    if (n == 0) {
      // Broken bytes are replaced rather than dropped: the user sees that something in what
      // was pasted did not come through, and the characters around it do not run together.
      out += "\xEF\xBF\xBD";  // U+FFFD
      i += bad;
      continue;
    }
    if (lines && (cp == '\n' || cp == '\r')) {
      out += '\n';
      if (cp == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++n;  // CR LF is one break
    } else if (cp == '\t') {
      out += ' ';
    } else if (!unwanted(cp)) {
      out.append(s, i, n);
    }
    i += n;
  }
  return out;
}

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
