// Companies: the browse of the selling companies for maintenance and for picking one, the
// company form with the priming of a new company and the foot lines every save writes, and what
// the files' rules do with the invoices of a company whose number changes or that is deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/masters_support.h"

using namespace qv;
using namespace qv::masters_test;
using data::COM;
using data::COMPANY;
using data::SALES;
using masters::COMPANYUPDATE;
using masters::VIEWCOMPANY;

namespace {

// Exercises the company browse and form against a company file and a sales file. Tests that begin
// in the browse reach the form through its buttons, while tests of the form alone call it directly
// with a request, after preparing the company record buffer that form and caller share. Results
// are checked in three places: the window, the response left when the procedure ends, and the
// records read back from the files.
constexpr const char* kBrowse = "Company Invoice Formats";
constexpr const char* kForm = "Company Format";

class Companies : public MastersTest {
 protected:
  // The sales file is needed beside the companies because changing or deleting a company also
  // looks at the invoices that name it.
  void SetUp() override { use({&COMPANY, &SALES}); }
  // Without a third argument the invoice foot line is stored empty.
  void company(const char* number, const char* name, const char* invoiceFoot = "") {
    put(COMPANY, {{"COM:CONO", number}, {"COM:CO1", name}, {"COM:INVBOTTOMCOMMENT", invoiceFoot}});
  }
  void sale(const char* number, const char* company) {
    put(SALES, {{"SAL:INVOICENUMBER", number}, {"SAL:CONO", company}});
  }
  Rows companies() {
    // Rows come back in key order with their fields joined by a bar, as in "10|7" for the sales
    // below.
    return onFile(COMPANY, "COM:COMKEY",
                  {"COM:CONO", "COM:CO1", "COM:INVBOTTOMCOMMENT", "COM:STMTBOTTOMCOMMENT"});
  }
  Rows sales() { return onFile(SALES, "SAL:KEYSALESNUMBER", {"SAL:INVOICENUMBER", "SAL:CONO"}); }
};

// ---- the browse ----

TEST_F(Companies, TheBrowseListsNumberAndNameWithASelectButtonOfItsOwnText) {
  // Stored in reverse, so that the listing 1, 2 can only come from the key.
  company("2", "Second Street Traders");
  company("1", "Harbour Supplies");
  start(VIEWCOMPANY);
  rt::Window& w = ui().top();
  EXPECT_EQ(w.title(), kBrowse);
  // A control number of 0 means the window has no such control: this browse has a single order and
  // so no tabs.
  EXPECT_EQ(w.feq("?SHEET1"), 0);
  EXPECT_EQ(w.control("?LIST").desc.text, "10L|M~No~@s1@160C|M~Name~L@s40@");
  EXPECT_EQ(w.control("?LIST").desc.msg, "Browsing Records");
  EXPECT_EQ(page(1), (Rows{"1", "2"}));
  EXPECT_EQ(page(2), (Rows{"Harbour Supplies", "Second Street Traders"}));
  for (auto [button, text] : {std::pair{"?INSERT", "&Insert"}, std::pair{"?CHANGE", "&Change"},
                              std::pair{"?DELETE", "&Delete"}, std::pair{"?SELECT", "&Select"},
                              std::pair{"?CLOSE", "Close"}}) {
    EXPECT_EQ(ui().text(button), text);
  }
  ui().rightClick("?LIST", 1);
  std::vector<std::pair<std::string, bool>> items;
  for (const auto& i : ui().popup().items) {
    // Separators carry no command and are left out of the comparison.
    if (!i.separator) items.emplace_back(i.text, i.enabled);
  }
  // Select is present but disabled, since the browse was started for maintenance and not to pick a
  // company.
  EXPECT_EQ(items,
            (std::vector<std::pair<std::string, bool>>{
                {"&Insert", true}, {"&Change", true}, {"&Delete", true}, {"&Select", false}}));
  ui().choose(0);
  // The locator works on the company number, so 2 moves the highlight to the second row.
  ui().typeChar("?LIST", "2");
  EXPECT_EQ(highlighted(2), "Second Street Traders");
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);
}

// Picking a company for an invoice or the statements: completed only when a row is selected.
TEST_F(Companies, APickIsCompletedOnlyWhenACompanyIsSelected) {
  company("1", "Harbour Supplies");
  company("2", "Second Street Traders");
  // Two ways of picking and three of leaving; the last also saves a new company first, which must
  // not count as a pick.
  enum How { Select, PopupSelect, Close, CloseBox, InsertThenCloseBox };
  struct Case {
    How how;
    int32_t response;
    const char* chosen;  // COM:CONO afterwards, for a completed pick
  };
  const Case cases[] = {{Select, ResponseCompleted, "2"},
                        {PopupSelect, ResponseCompleted, "2"},
                        {Close, ResponseCancelled, nullptr},
                        {CloseBox, ResponseCancelled, nullptr},
                        {InsertThenCloseBox, ResponseCancelled, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    COMPANY.clear();
    // The browse opens on the company that the caller's buffer names, so row 2 is highlighted
    // without any key and Select returns it at once.
    COM->CONO = "2";
    call(VIEWCOMPANY, RequestSelect);
    EXPECT_TRUE(ui().visible("?SELECT"));
    EXPECT_EQ(highlighted(1), "2");
    switch (c.how) {
      case Select:
        ui().press("?SELECT");
        break;
      case PopupSelect:
        ui().rightClick("?LIST", 2);
        EXPECT_TRUE(ui().popup().items.back().enabled);
        EXPECT_EQ(ui().popup().items.back().text, "&Select");
        // Items count from 1, so 4 is Select, after Insert, Change and Delete.
        ui().choose(4);
        break;
      case Close:
        ui().press("?CLOSE");
        break;
      case CloseBox:
        ui().close();
        break;
      case InsertThenCloseBox:
        ui().press("?INSERT");
        ASSERT_EQ(ui().top().title(), kForm);
        ui().type("?COM:CONO", "3");
        ui().press("?OK");
        ASSERT_EQ(ui().top().title(), kBrowse);
        // Company 3 is on file by now, yet the pick itself is still cancelled.
        ui().close();
        break;
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, c.response);
    // The buffer is checked only after a completed pick; a cancelled one promises nothing about it
    // here.
    if (c.chosen) {
      EXPECT_EQ(COM->CONO, c.chosen);
      // The caller set only the number, so the name shows that the whole record was read.
      EXPECT_EQ(COM->CO1, "Second Street Traders");
    }
  }
}

TEST_F(Companies, TwoCompaniesWithOneNumberAreBothAddedAndListed) {
  company("1", "Harbour Supplies");
  start(VIEWCOMPANY);
  ui().press("?INSERT");
  // The number key accepts duplicates: the save raises no message and both companies stay on file
  // under 1.
  ui().type("?COM:CONO", "1");
  ui().type("?COM:CO1", "Harbour Supplies North");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(page(2), (Rows{"Harbour Supplies", "Harbour Supplies North"}));
  EXPECT_EQ(onFile(COMPANY, "COM:COMKEY", {"COM:CONO"}), (Rows{"1", "1"}));
}

// ---- the form ----

TEST_F(Companies, TheFormShowsItsFieldsInOrderWithTheirPicturesLabelsAndStatusTexts) {
  COMPANY.clear();
  call(COMPANYUPDATE, RequestInsert);
  rt::Window& w = ui().top();
  EXPECT_EQ(w.title(), kForm);
  EXPECT_EQ(w.desc().name, "COMPANYUPDATE$FORMWINDOW");
  struct Expected {
    const char* name;
    const char* picture;
    const char* label;
    const char* msg;
  };
  // The table is in window order, because the names are also compared as a sequence with the
  // controls found.
  const Expected expected[] = {
      {"?COM:CONO", "s1", "Number:", "NUMBER"},
      {"?COM:INVTITLE", "s15", "Invoice Title:", ""},
      {"?COM:STMTTITLE", "s15", "Statement Title:", ""},
      {"?COM:CO1", "s40", "Name:", ""},
      {"?COM:CO2", "s40", "Address:", "ADD1"},
      {"?COM:CO3", "s40", "Address:", "ADD2"},
      {"?COM:CO4", "s40", "Address:", "Add3"},
      {"?COM:CO5", "s40", "City, State & Zip:", "Add3"},
      {"?COM:COL", "s25", "Left Note:", "Column Left"},
      {"?COM:COR", "s25", "Right Note:", "Column Right"},
      {"?COM:INV", "s1", "Use cost for sales price? Y/N", "Price Choice"},
  };
  std::vector<std::string> order, wanted;
  for (const rt::Control& c : w.controls()) {
    // Prompts are controls too, but they are the labels and are checked beside their entries
    // instead.
    if (c.desc.kind != rt::ControlKind::Prompt) order.push_back(c.desc.name);
  }
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    wanted.push_back(e.name);
    const rt::Control& c = w.control(e.name);
    EXPECT_EQ(c.desc.kind, rt::ControlKind::Entry);
    EXPECT_EQ(c.desc.picture, e.picture);
    EXPECT_EQ(c.desc.msg, e.msg);
    // Each label is the control numbered just before its entry, so inserting a control between the
    // two would break this check.
    EXPECT_EQ(w.control(c.feq - 1).text, e.label);
  }
  wanted.push_back("?OK");
  wanted.push_back("?CANCEL");
  EXPECT_EQ(order, wanted);  // no action message on this window
  EXPECT_EQ(ui().text("?OK"), "OK");
  EXPECT_EQ(ui().text("?CANCEL"), "Cancel");
  // The status text appears when the field gets the focus, taken from the message checked above.
  ui().focus("?COM:COR");
  EXPECT_EQ(ui().status(), "Column Right");
}

TEST_F(Companies, ANewCompanyIsPrimedAndEverySaveWritesTheFootLines) {
  COMPANY.clear();
  COM->STMTTITLE = "From the caller";  // the browse clears the buffer; the form keeps it
  call(COMPANYUPDATE, RequestInsert);
  // Priming sets the invoice title and the price choice, but leaves a statement title that the
  // caller supplied.
  EXPECT_EQ(ui().text("?COM:INVTITLE"), "INVOICE");
  EXPECT_EQ(ui().text("?COM:STMTTITLE"), "From the caller");
  EXPECT_EQ(ui().text("?COM:INV"), "N");
  ui().close();  // the primed record counts as unchanged
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  // Closing the untouched form must leave no record behind.
  EXPECT_EQ(companies(), Rows{});

  // The second round starts from a cleared buffer, so the title from the caller cannot linger.
  COMPANY.clear();
  call(COMPANYUPDATE, RequestInsert);
  EXPECT_EQ(ui().text("?COM:STMTTITLE"), "");
  ui().type("?COM:CONO", "1");
  ui().type("?COM:CO1", "Harbour Supplies");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  // Reads the record back from the file, so the comparison is with what was stored and not with
  // what the form left in the buffer.
  readWatched(COMPANY, "COM:COMKEY", {{"COM:CONO", "1"}});
  const auto stored = fieldsOf(COMPANY);
  // Comparing the full map also catches a field that was filled unexpectedly. Both foot lines and
  // the N in COM:ANSWER are stored although the form has no entry for them.
  EXPECT_EQ(stored,
            (std::map<std::string, std::string>{{"COM:CONO", "1"},
                                                {"COM:INVTITLE", "INVOICE"},
                                                {"COM:STMTTITLE", ""},
                                                {"COM:CO1", "Harbour Supplies"},
                                                {"COM:CO2", ""},
                                                {"COM:CO3", ""},
                                                {"COM:CO4", ""},
                                                {"COM:CO5", ""},
                                                {"COM:COL", ""},
                                                {"COM:COR", ""},
                                                {"COM:INV", "N"},
                                                {"COM:INVBOTTOMCOMMENT", "Quorvane Invoice"},
                                                {"COM:STMTBOTTOMCOMMENT", "Quorvane Statement"},
                                                {"COM:ANSWER", "N"},
                                                {"COM:ANS", ""}}));
}

// Whatever foot lines the file held, a saved company carries the program's: through OK and
// through Yes to the close box's question alike.
TEST_F(Companies, ASavedCompanyCarriesExactlyTheProgramsFootLines) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    // The rounds share one record: the first finds the file empty and adds it, the second works on
    // what the first saved.
    ASSERT_EQ(COMPANY.records(), closeBox ? 1 : 0);
    if (!closeBox) {
      put(COMPANY, {{"COM:CONO", "1"},
                    {"COM:CO1", "Harbour Supplies"},
                    {"COM:INVBOTTOMCOMMENT", "Thank you for your custom, see you again"},
                    {"COM:STMTBOTTOMCOMMENT", "Old"},
                    {"COM:ANSWER", "Y"}});
    } else {
      // The first round left the right foot lines, so they are spoiled again; otherwise the second
      // round would pass even if its save wrote none.
      readWatched(COMPANY, "COM:COMKEY", {{"COM:CONO", "1"}});
      COM->INVBOTTOMCOMMENT = "x";
      COM->STMTBOTTOMCOMMENT = "";
      ASSERT_EQ(COMPANY.change(), 0);
    }
    readWatched(COMPANY, "COM:COMKEY", {{"COM:CONO", "1"}});
    call(COMPANYUPDATE, RequestChange);
    // Each round types a different address, so there is a real change to save. An unchanged record
    // would let the close box end the form without asking.
    ui().type("?COM:CO2", closeBox ? "2 Quay Street" : "1 Quay Street");
    save(closeBox);
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    readWatched(COMPANY, "COM:COMKEY", {{"COM:CONO", "1"}});
    EXPECT_EQ(COM->INVBOTTOMCOMMENT.str(), "Quorvane Invoice");
    EXPECT_EQ(COM->STMTBOTTOMCOMMENT.str(), "Quorvane Statement");
    EXPECT_EQ(COM->CO2.str(), closeBox ? "2 Quay Street" : "1 Quay Street");
    EXPECT_EQ(COM->ANSWER.str(), "Y");  // only a new company is primed
  }
}

TEST_F(Companies, ACompanyThatInvoicesNameStaysAndItsNewNumberMovesThem) {
  company("1", "Harbour Supplies");
  company("2", "Second Street Traders");
  // Invoices 10 and 12 name company 1 and 11 names company 2, so moving too many or too few would
  // show.
  sale("10", "1");
  sale("11", "2");
  sale("12", "1");
  start(VIEWCOMPANY);
  ui().press("?DELETE");
  // This confirms the delete; only then is the refusal raised. The two answers further down close
  // that message and decline the question after it.
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Referential Integrity Delete Error");
  EXPECT_NE(ui().message().text.find("referenced from the file Sales."), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ui().answer(rt::BUTTON_NO);
  EXPECT_EQ(page(1), (Rows{"1", "2"}));

  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), kForm);
  ui().type("?COM:CONO", "7");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);
  // Company 1 became 7 and now sorts after 2, so the browse must reread its page and not merely
  // redraw the row.
  EXPECT_EQ(page(1), (Rows{"2", "7"}));
  // The change is passed on to the invoices that named 1, while invoice 11 keeps company 2.
  EXPECT_EQ(sales(), (Rows{"10|7", "11|2", "12|7"}));
}

}  // namespace
