// The two posting prompts on the desktop: every line of text and both buttons readable in full,
// none over another or outside its window. A picture of each goes to the shots folder for people
// to look at.
#include <gtest/gtest.h>

#include <functional>

#include "posting/posting.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

TEST(PostingPrompts, BothPromptsAreReadableInFullAtTheirSize) {
  Desk d;
  const struct {
    const char* file;
    const char* title;
    std::function<void()> proc;
  } shots[] = {
      {"posting_sales_prompt", "PROCESS SALES", [] { posting::SALPROCESSPR(); }},
      {"posting_purchases_prompt", "Process Purchases", [] { posting::PURCHASEANS(); }},
  };
  for (const auto& s : shots) {
    ASSERT_NE(openReadable(d, s.proc, s.title, s.file), nullptr);
    closeAndSettle(d, s.title);
    EXPECT_EQ(d.find(s.title), nullptr) << s.title;
  }
}
