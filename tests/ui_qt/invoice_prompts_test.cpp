// The two invoice printing prompts on the desktop, the single one with the widest number its
// field takes: every text and button readable in full, none over another or outside its window.
// A picture of each goes to the shots folder for people to look at.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <functional>

#include "reports/invoices.h"
#include "shell/globals.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

TEST(InvoicePrompts, BothPromptsAreReadableInFullAtTheirSize) {
  Desk d;
  InvoiceNumber = 99999999;
  const struct {
    const char* file;
    const char* title;
    std::function<void()> proc;
  } shots[] = {
      {"reports_single_invoice", "Single Invoice", [] { reports::SINGLEINVOICE(); }},
      {"reports_all_invoices", "INVOICE PRINTING", [] { reports::ALLINVPR(); }},
  };
  for (const auto& s : shots) {
    ASSERT_NE(openReadable(d, s.proc, s.title, s.file), nullptr);
    closeAndSettle(d, s.title);
    EXPECT_EQ(d.find(s.title), nullptr) << s.title;
  }
}
