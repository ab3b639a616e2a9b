// The prompt forms of the inventory reports: what each asks for, the look-ups of a typed location
// or supplier when its field is accepted, Print's range step with the prompt staying open, and
// Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "reports/inv_reports.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/reports/inv_support.h"

using namespace qv;
using namespace qv::inv_test;

namespace {

constexpr const char* kDetail = "DETAIL INVENTORY REPORT";

class InvPrompts : public InvReportsTest {
 protected:
  // The look-up browses belong to the master files; a test program that leaves them out cannot
  // show the look-up, only that nothing else happens.
  bool browsesLinked() {
    return rt::findProcedure("VIEWLOCATIONS") && rt::findProcedure("VIEWSUPPLIERS");
  }
  std::string picture(const char* control) { return ui().top().control(control).desc.picture; }
};

#define REQUIRE_BROWSES()                                                                      \
  if (!browsesLinked())                                                                        \
  GTEST_SKIP() << "VIEWLOCATIONS and VIEWSUPPLIERS are not linked into this test program, so " \
                  "the look-up browse cannot open"

TEST_F(InvPrompts, EachPromptIsStartedByNameWithItsTitleFieldsPicturesAndPrompts) {
  struct Field {
    const char* control;
    const char* picture;
    const char* prompt;
  };
  const std::vector<Field> range = {{"?LOCATION1", "s12", "From Location:"},
                                    {"?LOCATION2", "s12", "To Location:"}};
  std::vector<Field> priced = range;
  priced.push_back({"?PRICEFACT", "n_6.4", "Price Factor to Use:"});
  struct Case {
    const char* procedure;
    const char* title;
    std::vector<Field> fields;
  };
  const Case cases[] = {
      {"INVBYNBRPR", "DETAIL INVENTORY REPORT", range},
      {"INVBYLOCPR", "INVENTORY BY LOCATIONS", range},
      {"REORDERPR", "MINIMUM RE-ORDER REPORT", range},
      {"PRICELISTPR", "INVENTORY PRICE LIST", priced},
      {"INVSALEPR", "DETAILED INVENTORY SALES", range},
      {"INVPURCHPR", "DETAILED PURCHASES", range},
      {"INVBYSUPLPR", "INVENTORY BY SUPPLIER", {{"?SUPPLIER1", "s7", "Supplier:"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    start(c.procedure);
    ASSERT_EQ(ui().top().title(), c.title);
    std::vector<std::string> entries;
    for (const rt::Control& control : ui().top().controls()) {
      if (control.desc.kind == rt::ControlKind::Entry) entries.push_back(control.desc.name);
    }
    ASSERT_EQ(entries.size(), c.fields.size());
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const Field& f = c.fields[i];
      EXPECT_EQ(entries[i], f.control);
      EXPECT_EQ(picture(f.control), f.picture) << f.control;
      EXPECT_EQ(ui().text(std::string(f.control) + ":PROMPT"), f.prompt);
    }
    EXPECT_EQ(ui().focusName(), c.fields.front().control);
    EXPECT_EQ(ui().text("?OK"), "Print");
    EXPECT_EQ(ui().text("?CANCEL"), "Cancel");
    ui().press("?CANCEL");
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
    EXPECT_FALSE(ui().hasWindow());
  }
}

TEST_F(InvPrompts, APromptOpensWithTheValuesLastEnteredInAnyOfThem) {
  location("A");
  location("C");
  start("PRICELISTPR");
  // The factor starts at one, so a price list printed without changing it shows stored prices.
  EXPECT_EQ(ui().text("?PRICEFACT"), "1.0000");
  ui().type("?LOCATION1", "A");
  ui().type("?LOCATION2", "C");
  ui().type("?PRICEFACT", "1.25");
  ui().tab();
  ui().close();
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ui().hasMessage()) << "a prompt has no record to save";

  start("INVSALEPR");
  EXPECT_EQ(ui().text("?LOCATION1"), "A");
  EXPECT_EQ(ui().text("?LOCATION2"), "C");
  ui().press("?CANCEL");
  start("PRICELISTPR");
  EXPECT_EQ(ui().text("?PRICEFACT"), "1.2500");
  EXPECT_EQ(PRICEFACT.toString(), "1.2500");
}

// What accepting a field does, in every way the value can name a record or not.
TEST_F(InvPrompts, AnAcceptedValueThatNamesNoRecordOffersItsBrowseAndAChoiceReplacesIt) {
  REQUIRE_BROWSES();
  location("A1");
  location("B2");
  supplier("S1", "Acme");
  supplier("S2", "Brill");
  struct Case {
    const char* procedure;
    const char* field;
    const char* before;  // the global's value when the prompt opens
    const char* typed;
    const char* browse;      // opened, or nullptr
    bool pick;               // picks the second row, else closes the browse
    const char* afterwards;  // the field then
    const char* focus;       // where the focus is then
  };
  const Case cases[] = {
      {"INVBYNBRPR", "?LOCATION1", "", "ZZ", "Browse Location", true, "B2", "?LOCATION2"},
      {"INVBYNBRPR", "?LOCATION1", "", "ZZ", "Browse Location", false, "ZZ", "?LOCATION1"},
      {"INVBYLOCPR", "?LOCATION2", "", "Q", "Browse Location", true, "B2", "?OK"},
      {"REORDERPR", "?LOCATION1", "", "b2", nullptr, false, "b2", "?LOCATION2"},
      // Blank is a range end like any other: taken without a look-up.
      {"INVSALEPR", "?LOCATION1", "A1", "", nullptr, false, "", "?LOCATION2"},
      {"PRICELISTPR", "?LOCATION2", "A1", "", nullptr, false, "", "?PRICEFACT"},
      {"INVBYSUPLPR", "?SUPPLIER1", "", "S9", "Browse Suppliers", true, "S2", "?OK"},
      {"INVBYSUPLPR", "?SUPPLIER1", "", "S9", "Browse Suppliers", false, "S9", "?SUPPLIER1"},
      {"INVBYSUPLPR", "?SUPPLIER1", "", "s1", nullptr, false, "s1", "?OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.procedure) + " " + c.field + "=" + c.typed);
    LOCATION1 = c.before;
    LOCATION2 = c.before;
    SUPPLIER1 = c.before;
    start(c.procedure);
    const std::string title = ui().top().title();
    ui().type(c.field, c.typed);
    ui().tab();
    if (c.browse) {
      ASSERT_EQ(ui().top().title(), c.browse);
      EXPECT_TRUE(ui().visible("?SELECT")) << "the browse is in select mode";
      if (c.pick) {
        ui().doubleClick("?LIST", 2);
      } else {
        ui().press("?CLOSE");
      }
    }
    ASSERT_EQ(ui().top().title(), title);
    EXPECT_FALSE(ui().hasMessage());
    EXPECT_EQ(ui().text(c.field), c.afterwards);
    EXPECT_EQ(ui().focusName(), c.focus);
    ui().press("?CANCEL");
    ASSERT_TRUE(ended);
  }
}

TEST_F(InvPrompts, AValueMovedIntoOnlyByTheFocusIsNotLookedUp) {
  REQUIRE_BROWSES();
  LOCATION1 = "ZZ";
  start("INVBYNBRPR");
  ui().tab();
  ui().tab();
  EXPECT_EQ(ui().top().title(), kDetail);
  EXPECT_EQ(ui().text("?LOCATION1"), "ZZ");
}

// Typing a location that exists nowhere and pressing Print at once: the look-up comes first, and
// a cancelled one keeps the user on the field instead of printing.
TEST_F(InvPrompts, ACancelledLookUpStopsThePrintThatLeftTheField) {
  REQUIRE_BROWSES();
  location("A1");
  item("I1", "A1");
  start("INVBYNBRPR");
  ui().type("?LOCATION1", "ZZ");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Browse Location");
  ui().press("?CLOSE");
  EXPECT_EQ(ui().top().title(), kDetail);
  EXPECT_EQ(ui().focusName(), "?LOCATION1");
  EXPECT_EQ(ui().find("Printing Report"), nullptr);
  EXPECT_TRUE(printed().empty());

  ui().type("?LOCATION1", "ZY");  // another location that does not exist
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Browse Location");
  ui().doubleClick("?LIST", 1);
  finishReport();
  EXPECT_EQ(LOCATION1, "A1");
  EXPECT_EQ(LOCATION2, "A1") << "the range step ran after the choice";
  EXPECT_EQ(printed().size(), 1u);
}

TEST_F(InvPrompts, WithoutTheBrowsesAValueThatNamesNoRecordStaysAndKeepsTheFocus) {
  if (browsesLinked()) GTEST_SKIP() << "the browses are linked: the look-up test covers this";
  start("INVBYNBRPR");
  ui().type("?LOCATION1", "ZZ");
  ui().tab();
  EXPECT_EQ(ui().top().title(), kDetail);
  EXPECT_EQ(ui().text("?LOCATION1"), "ZZ");
  EXPECT_EQ(ui().focusName(), "?LOCATION1");
  EXPECT_FALSE(ui().hasMessage());
}

// Print puts the range in order, comparing as the reports' filter does (capitals), so the range
// handed over never reads as empty; then the prompt shows the range the report used.
TEST_F(InvPrompts, PrintPutsTheRangeInOrderWithoutRegardToCase) {
  struct Case {
    const char* from;
    const char* to;
    const char* toAfter;
  };
  // "a" sorts after "B" byte by byte, but before it as the filter compares.
  const Case cases[] = {
      {"B", "A", "B"},  // reversed
      {"B", "", "B"},   // the end left blank
      {"A", "C", "C"},  // in order
      {"", "", ""},     // both blank: the blank location alone
      {"a", "B", "B"},  // in order without regard to case
      {"B", "a", "B"},  // reversed without regard to case
      {"b", "B", "B"},  // one location: nothing to change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    LOCATION1 = c.from;
    LOCATION2 = c.to;
    start("INVBYLOCPR");
    ui().press("?OK");
    finishReport();
    EXPECT_EQ(ui().top().title(), "INVENTORY BY LOCATIONS") << "the prompt stays open";
    EXPECT_EQ(ui().text("?LOCATION1"), c.from);
    EXPECT_EQ(ui().text("?LOCATION2"), c.toAfter);
    EXPECT_EQ(LOCATION2, c.toAfter);
    ui().press("?CANCEL");
    ASSERT_TRUE(ended);
  }
}

TEST_F(InvPrompts, TheSupplierPromptHasNoRangeStep) {
  LOCATION1 = "B";
  LOCATION2 = "A";
  supplier("S1", "Acme");
  item("I1", "A", {{"INV:VNDNO", "S1"}});
  start("INVBYSUPLPR");
  ui().type("?SUPPLIER1", "S1");
  ui().tab();
  print();
  EXPECT_EQ(printed().size(), 1u);
  EXPECT_EQ(LOCATION2, "A");
  EXPECT_EQ(SUPPLIER1, "S1");
}

// Nothing to print: no message, no pages, the prompt is open as before. Cancel then closes it
// with ResponseCancelled; the close box closes it without a question.
TEST_F(InvPrompts, APrintWithNothingToListLeavesThePromptOpenAndCancelClosesIt) {
  location("A");
  start("INVBYNBRPR");
  ui().type("?LOCATION1", "A");
  ui().tab();
  print();
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(ui().top().title(), kDetail);
  EXPECT_FALSE(ended);
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);

  start("INVBYNBRPR");
  ui().close();
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

TEST_F(InvPrompts, ClosingThePromptAfterAPrintedReportAnswersCompleted) {
  item("I1", "A");
  LOCATION1 = "A";
  start("INVBYNBRPR");
  print();
  EXPECT_EQ(printed().size(), 1u);
  // The prompt takes the answer of the report it called, as a form takes a called procedure's.
  ui().close();
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
}

}  // namespace

// The frame's "Inv &Rpts" items open the prompts, never a report straight away.
TEST_F(InvPrompts, EachInventoryReportItemOfTheFrameOpensItsPrompt) {
  const std::pair<const char*, const char*> items[] = {
      {"?INVREPORTSREORDERREPORT", "MINIMUM RE-ORDER REPORT"},
      {"?INVREPORTSPRICELIST", "INVENTORY PRICE LIST"},
      {"?INVREPORTSINVENTORYSALES", "DETAILED INVENTORY SALES"},
      {"?INVREPORTSINVENTORYPURCHASES", "DETAILED PURCHASES"},
      {"?INVREPORTSINVENTORYBYLOCATIONS", "INVENTORY BY LOCATIONS"},
      {"?INVREPORTSINVENTORYBYNUMBER", "DETAIL INVENTORY REPORT"},
      {"?INVREPORTSINVENTORYBYSUPPLIER", "INVENTORY BY SUPPLIER"},
  };
  item("I1", "A");
  s.runtime().start(MAIN, "MAIN");
  ui().run();
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  for (const auto& [control, title] : items) {
    SCOPED_TRACE(control);
    ui().activate(*frame);
    ui().chooseMenu(control);
    ASSERT_EQ(ui().top().title(), title);
    EXPECT_EQ(ui().find("Progress..."), nullptr);
    EXPECT_TRUE(printed().empty());
    ui().press("?CANCEL");
    EXPECT_EQ(ui().find(title), nullptr);
  }
}
