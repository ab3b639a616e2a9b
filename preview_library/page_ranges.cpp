/*
 * Turns the pages-to-print text into a PageSelection and tells whether a page belongs to one.
 * parsePageRanges tries the word for all pages, then refuses foreign characters, then splits at
 * commas and checks each number with pageOf. A refusal returns the selection still invalid and
 * without ranges, even if earlier items were good.
 */
#include "preview_library/page_ranges.h"

#include <charconv>
#include <optional>

#include "platform/values/text.h"

namespace qv::zantrp {

namespace {

// A page number of the text: digits only, within 1..pages.
std::optional<int32_t> pageOf(std::string_view digits, int32_t pages) {
  if (digits.empty()) return std::nullopt;
  int64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Parsing must use up the whole text: "3-5-7" splits at its first dash, and "5-7" is refused
  // here because parsing stops at the second.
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

PageSelection parsePageRanges(std::string_view typed, int32_t pages, std::string_view allWord) {
  PageSelection out;
  std::string_view t = text::trimRight(typed);
  if (text::sameName(t, text::trimRight(allWord))) {
    out.valid = out.all = true;
    return out;
  }
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',' && c != '-') return out;
  }
  std::vector<PageRange> ranges;
  size_t from = 0;
  // The end itself is included so that "1," yields an empty last item, which pageOf refuses; an
  // empty text fails the same way.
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
