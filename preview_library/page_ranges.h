#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The pages-to-print text of the preview window: the word that means all pages (compared without
// regard to case and trailing blanks), or page ranges such as "1-2,5,7,12-15": items separated by
// commas, each a page or two pages joined by "-", no blanks anywhere. A range that ends before it
// starts ends at its start ("3-1" is page 3). Every page named must lie in 1..pages.
//
// Pages are counted in 32 bits whatever the length of the document: a document of 300 or of
// 70 000 pages takes ranges like any other.

namespace qv::zantrp {

struct PageRange {
  int32_t first = 0, last = 0;
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

struct PageSelection {
  bool valid = false;
  bool all = false;               // the word for all pages
  std::vector<PageRange> ranges;  // in the order written; empty for all pages

  bool includes(int32_t page) const;
};

PageSelection parsePageRanges(std::string_view typed, int32_t pages, std::string_view allWord);

}  // namespace qv::zantrp
