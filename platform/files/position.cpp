#include "platform/files/position.h"

#include <charconv>
#include <cstring>

namespace qv::files {

namespace {

template <typename T>
void appendNumber(T v, std::string& out, int base = 10) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v, base);
  out.append(buf, res.ptr);
}

}  // namespace

// Layout: records separated by '/'; a record is "-" (blank) or "order:id" followed by one
// "|" tag value per key component, tag T (text, with '\', '|' and '/' escaped by '\'), I (integer)
// or R (the bits of a double, in hex, so that a real survives exactly).
void appendPosition(const RecordPosition& p, std::string& out) {
  if (p.blank) {
    out += '-';
    return;
  }
  appendNumber(p.order, out);
  out += ':';
  appendNumber(p.id, out);
  for (const Datum& d : p.key) {
    out += '|';
    if (const auto* i = std::get_if<int64_t>(&d)) {
      out += 'I';
      appendNumber(*i, out);
    } else if (const auto* x = std::get_if<double>(&d)) {
      uint64_t bits;
      std::memcpy(&bits, x, sizeof bits);
      out += 'R';
      appendNumber(bits, out, 16);
    } else {
      out += 'T';
      for (char c : std::get<std::string>(d)) {
        if (c == '\\' || c == '|' || c == '/') out += '\\';
        out += c;
      }
    }
  }
}

std::string encodePosition(std::span<const RecordPosition> records) {
  std::string out;
  for (size_t r = 0; r < records.size(); ++r) {
    if (r) out += '/';
    appendPosition(records[r], out);
  }
  return out;
}

namespace {

template <typename T>
bool number(std::string_view s, T& v, int base = 10) {
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, base);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Splits at unescaped separators; escapes are kept for the text decoder.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(s.substr(start));
  return parts;
}

}  // namespace

std::optional<std::vector<RecordPosition>> decodePosition(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<RecordPosition> out;
  for (std::string_view rec : split(text, '/')) {
    RecordPosition p;
    if (rec == "-") {
      p.blank = true;
      out.push_back(std::move(p));
      continue;
    }
    std::vector<std::string_view> parts = split(rec, '|');
    std::string_view head = parts[0];
    size_t colon = head.find(':');
    if (colon == std::string_view::npos || !number(head.substr(0, colon), p.order) ||
        !number(head.substr(colon + 1), p.id) || p.order < kFileOrder)
      return std::nullopt;
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string_view v = parts[i];
      if (v.empty()) return std::nullopt;
      std::string_view body = v.substr(1);
      if (v[0] == 'I') {
        int64_t n;
        if (!number(body, n)) return std::nullopt;
        p.key.emplace_back(n);
      } else if (v[0] == 'R') {
        uint64_t bits;
        if (!number(body, bits, 16)) return std::nullopt;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        p.key.emplace_back(x);
      } else if (v[0] == 'T') {
        std::string t;
        for (size_t k = 0; k < body.size(); ++k) {
          if (body[k] == '\\' && k + 1 < body.size()) ++k;
          t += body[k];
        }
        p.key.emplace_back(std::move(t));
      } else {
        return std::nullopt;
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace qv::files
