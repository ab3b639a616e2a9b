// The prompts of the period resets on the desktop: every text, answer and button readable in
// full, no control over another or outside its window. A picture of each goes to the shots
// folder for people to look at.
#include <gtest/gtest.h>

#include <string>

#include "posting/period_end.h"
#include "shell/globals.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

TEST(PeriodWindows, EveryResetPromptIsReadableInFullAtItsSize) {
  Desk d;
  MUSTANS2 = "Y";
  struct Shot {
    const char* file;
    const char* title;
    void (*proc)();
  };
  const Shot shots[] = {
      {"posting_custresetpr", "Customer Resets", posting::CUSTRESETPR},
      {"posting_suplresetpr", "Reset Suppliers", posting::SUPLRESETPR},
      {"posting_invresetpr", "RESET INVENTORY", posting::INVRESETPR},
  };
  for (const Shot& s : shots) {
    ASSERT_NE(openReadable(d, s.proc, s.title, s.file), nullptr);
    closeAndSettle(d, s.title);
    EXPECT_EQ(d.find(s.title), nullptr) << s.title;
  }
}
