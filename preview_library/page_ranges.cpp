#include "preview_library/page_ranges.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace qv::zantrp {

namespace {

std::string_view trimEnd(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A page number of the text: digits only, within 1..pages.
std::optional<int32_t> pageOf(std::string_view digits, int32_t pages) {
  if (digits.empty()) return std::nullopt;
  int64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (n < 1 || n > pages) return std::nullopt;
  return static_cast<int32_t>(n);
}

}  // namespace

bool PageSelection::includes(int32_t page) const {
  if (!valid) return false;
  if (all) return true;
  for (const PageRange& r : ranges) {
    if (page >= r.first && page <= r.last) return true;
  }
  return false;
}

PageSelection parsePageRanges(std::string_view text, int32_t pages, std::string_view allWord) {
  PageSelection out;
  std::string_view t = trimEnd(text);
  if (sameWord(t, trimEnd(allWord))) {
    out.valid = out.all = true;
    return out;
  }
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',' && c != '-') return out;
  }
  std::vector<PageRange> ranges;
  size_t from = 0;
  while (from <= t.size()) {
    size_t comma = t.find(',', from);
    std::string_view item = t.substr(from, comma == std::string_view::npos ? t.npos : comma - from);
    size_t dash = item.find('-');
    std::optional<int32_t> first = pageOf(item.substr(0, dash), pages);
    std::optional<int32_t> last =
        dash == std::string_view::npos ? first : pageOf(item.substr(dash + 1), pages);
    if (!first || !last) return out;
    ranges.push_back(PageRange{*first, *last < *first ? *first : *last});
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  out.valid = true;
  out.ranges = std::move(ranges);
  return out;
}

}  // namespace qv::zantrp
