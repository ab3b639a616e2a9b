// The pages-to-print text: the word for all pages, page ranges, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview_library/page_ranges.h"

using qv::zantrp::PageSelection;
using qv::zantrp::parsePageRanges;

namespace {

// A refused text leaves `all` and `selected` unused, so those rows hold false and an empty list.
struct RangeCase {
  const char* name;
  const char* text;
  int pages;
  bool valid;
  bool all;
  std::vector<int> selected;  // the pages printed, when valid and not all
};

// Asks about each page in turn, so the answer is ascending and free of duplicates however the text
// was written: "2-4,3-5" gives 2, 3, 4, 5.
std::vector<int> pagesOf(const PageSelection& s, int pages) {
  std::vector<int> out;
  for (int p = 1; p <= pages; ++p) {
    if (s.includes(p)) out.push_back(p);
  }
  return out;
}

class PageRangeText : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PageRangeText, SelectsThePagesOrIsRefused) {
  const RangeCase& c = GetParam();
  PageSelection s = parsePageRanges(c.text, c.pages, "All");
  // Fatal on a mismatch, since the checks below mean something only when the text was judged as
  // expected.
  ASSERT_EQ(s.valid, c.valid) << '"' << c.text << '"';
  if (!c.valid) {
    // An invalid selection must hold no page, so that a caller who asks it anyway prints nothing.
    EXPECT_FALSE(s.includes(1));
    return;
  }
  EXPECT_EQ(s.all, c.all);
  if (!c.all) {
    EXPECT_EQ(pagesOf(s, c.pages), c.selected);
  }
}

// One bad item refuses the whole text: "1-2,x" does not select 1 and 2. A range past the end is
// refused and not cut short, so "14-16" of 15 pages fails, while the backward "3-1" gives page 3
// alone. Blanks are accepted at the end of the text but not after a comma. The twenty nines exceed
// even 64 bits and must be refused, not wrapped to a small page number.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageRangeText,
    ::testing::Values(
        RangeCase{
            "RangesAndSinglePages", "1-2,5,7,12-15", 15, true, false, {1, 2, 5, 7, 12, 13, 14, 15}},
        RangeCase{"BackwardRangeEndsAtItsStart", "3-1", 15, true, false, {3}},
        RangeCase{"PageZero", "0", 15, false, false, {}},
        RangeCase{"PagePastTheEnd", "16", 15, false, false, {}},
        RangeCase{"RangePastTheEnd", "14-16", 15, false, false, {}},
        RangeCase{"BlankAfterComma", "1, 2", 15, false, false, {}},
        RangeCase{"AllInLowerCase", "all", 15, true, true, {}},
        RangeCase{"AllInUpperCase", "ALL", 15, true, true, {}},
        RangeCase{"AllWithTrailingBlanks", "All     ", 15, true, true, {}},
        RangeCase{"TrailingBlanksAfterRanges", "2-3   ", 15, true, false, {2, 3}},
        RangeCase{"Empty", "", 15, false, false, {}},
        RangeCase{"EmptyItem", "1,,2", 15, false, false, {}},
        RangeCase{"TrailingComma", "1,", 15, false, false, {}},
        RangeCase{"OpenRange", "5-", 15, false, false, {}},
        RangeCase{"RangeWithoutStart", "-5", 15, false, false, {}},
        RangeCase{"TwoDashes", "1-2-3", 15, false, false, {}},
        RangeCase{"Letter", "1-2,x", 15, false, false, {}},
        RangeCase{"OverlappingRanges", "2-4,3-5", 15, true, false, {2, 3, 4, 5}},
        // An 8-bit page counter wrapped at 256: page 256 was page 0 and 300 was 44.
        RangeCase{"PageTwoHundredFiftySix", "256", 300, true, false, {256}},
        RangeCase{"RangeAcrossTwoHundredFiftySix",
                  "250-260",
                  300,
                  true,
                  false,
                  {250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260}},
        RangeCase{"PageOfALongDocument", "70000", 70000, true, false, {70000}},
        RangeCase{"NumberTooLargeForAnyCounter", "99999999999999999999", 300, false, false, {}}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

// The word passed in replaces "All" and does not add to it: with "Tout" given, "All" is read as a
// page number and refused. Case is ignored for the given word too.
TEST(PageRangeText, TheWordForAllPagesIsTheSettingsFilesOwn) {
  EXPECT_TRUE(parsePageRanges("tout", 5, "Tout").all);
  EXPECT_FALSE(parsePageRanges("All", 5, "Tout").valid);
}

}  // namespace
