#include "platform/files/position.h"

#include <algorithm>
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

// The part of s from `from` up to the next unescaped separator; `from` moves past it (to
// s.size() + 1 after the last part). Escapes are kept for the text decoder.
std::string_view nextPart(std::string_view s, size_t& from, char sep) {
  const size_t start = from;
  size_t i = start;
  for (; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == sep) {
      break;
    }
  }
  i = std::min(i, s.size());
  from = i + 1;
  return s.substr(start, i - start);
}

// One record's text into p, reusing the storage of its key values.
bool decodeRecord(std::string_view rec, RecordPosition& p) {
  p.blank = false;
  if (rec == "-") {
    p.blank = true;
    p.order = kFileOrder;
    p.id = 0;
    p.key.clear();
    return true;
  }
  size_t at = 0;
  std::string_view head = nextPart(rec, at, '|');
  size_t colon = head.find(':');
  if (colon == std::string_view::npos || !number(head.substr(0, colon), p.order) ||
      !number(head.substr(colon + 1), p.id) || p.order < kFileOrder)
    return false;
  size_t n = 0;
  for (; at <= rec.size(); ++n) {
    std::string_view v = nextPart(rec, at, '|');
    if (v.empty()) return false;
    std::string_view body = v.substr(1);
    if (n == p.key.size()) p.key.emplace_back();
    Datum& d = p.key[n];
    if (v[0] == 'I') {
      int64_t x;
      if (!number(body, x)) return false;
      d = x;
    } else if (v[0] == 'R') {
      uint64_t bits;
      if (!number(body, bits, 16)) return false;
      double x;
      std::memcpy(&x, &bits, sizeof x);
      d = x;
    } else if (v[0] == 'T') {
      std::string* t = std::get_if<std::string>(&d);
      if (!t) t = &d.emplace<std::string>();
      t->clear();
      for (size_t k = 0; k < body.size(); ++k) {
        if (body[k] == '\\' && k + 1 < body.size()) ++k;
        *t += body[k];
      }
    } else {
      return false;
    }
  }
  p.key.resize(n);
  return true;
}

}  // namespace

bool decodePositionInto(std::string_view text, std::vector<RecordPosition>& out) {
  if (text.empty()) return false;
  size_t n = 0;
  for (size_t at = 0; at <= text.size(); ++n) {
    std::string_view rec = nextPart(text, at, '/');
    if (n == out.size()) out.emplace_back();
    if (!decodeRecord(rec, out[n])) return false;
  }
  out.resize(n);
  return true;
}

std::optional<std::vector<RecordPosition>> decodePosition(std::string_view text) {
  std::vector<RecordPosition> out;
  if (!decodePositionInto(text, out)) return std::nullopt;
  return out;
}

}  // namespace qv::files
