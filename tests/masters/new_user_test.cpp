// A new user's first session, through the frame and the windows only: a company, two locations,
// a supplier with a telephone number, two items and two customers with telephone numbers; a
// customer's new number that its telephone numbers follow; the deletes the files' rules allow
// and the one they refuse. Then every stored record is read back field by field.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/masters_support.h"

using namespace qv;
using namespace qv::masters_test;
using Record = std::map<std::string, std::string>;

namespace {

// Both tests drive the program through this fixture. A test starts MAIN, looks up the frame and
// keeps it in `frame`; fromFrame then opens a browse, and the other helpers act on the window now
// in front. stored works apart from the windows: it reads a file directly, so it shows what was
// really saved and not what a form displays.
class NewUser : public MastersTest {
 protected:
  // Null until a test has looked it up. fromFrame dereferences it unchecked, so the lookup and its
  // ASSERT_NE have to come first.
  rt::Window* frame = nullptr;

  // A menu item or toolbar button of the frame, the frame brought to the front first.
  void fromFrame(const char* control) {
    // Neither chooseMenu nor press is told which window to use, so the frame must be active before
    // a command is given by name.
    ui().activate(*frame);
    // The control's own descriptor decides how it is worked, so callers pass a menu item or a
    // button by name alike; whatever is not a menu item is pressed.
    if (frame->control(control).desc.kind == rt::ControlKind::MenuItem) {
      ui().chooseMenu(control);
    } else {
      ui().press(control);
    }
  }
  // ASSERT_EQ returns from this helper only: a wrong title marks the test as failed, but the
  // caller's next step still runs.
  void expectTop(const char* title) { ASSERT_EQ(ui().top().title(), title); }
  // Fields are typed one by one in the order listed, so a list can stop just before a field that
  // opens a look-up when it gets the focus.
  void typeAll(std::initializer_list<std::pair<const char*, const char*>> fields) {
    for (const auto& [control, text] : fields) ui().type(control, text);
  }
  // Every record of a file in the order of a key, each with all its fields.
  std::vector<Record> stored(files::DataFile& file, const char* key) {
    // Stays empty when the file has no records, so a comparison with an expected list then fails
    // on length.
    std::vector<Record> out;
    // The program has ended and closed its files by the time the tests call this, so the helper
    // takes its own use of the file; 0 means it succeeded.
    EXPECT_EQ(data::useFile(file), 0);
    // Setting the key starts the reading at its first record. The loop then takes records in key
    // order until next returns something other than 0, which is why BOLT-10 is expected before
    // NUT-10.
    file.set(file.key(key));
    while (file.next() == 0) out.push_back(fieldsOf(file));
    // Pairs with useFile above, so reading a file back leaves no use of it behind.
    data::releaseFile(file);
    return out;
  }
};

// Every way the frame offers into the master files opens its browse in a window of its own.
TEST_F(NewUser, FindsEveryMasterFileOnTheFramesMenuAndToolbar) {
  start(MAIN);
  frame = ui().find("Quorvane");
  ASSERT_NE(frame, nullptr);
  // Inventory, customers and suppliers are each listed twice, once by a ?VIEW control and once by
  // a button, so the eight commands open five different browses.
  const std::pair<const char*, const char*> commands[] = {
      {"?VIEWVIEWCOMPANY", "Company Invoice Formats"}, {"?VIEWLOCATIONS", "Browse Location"},
      {"?VIEWINVENTORY", "Browse Inventory"},          {"?VIEWVIEWCUSTOMERS", "Browse Customers"},
      {"?VIEWSUPPLIERS", "Browse Suppliers"},          {"?INVENTORYBUTTON", "Browse Inventory"},
      {"?CUSTOMERSBUTTON", "Browse Customers"},        {"?SUPPLIERSBUTTON", "Browse Suppliers"},
  };
  // Nothing is closed between passes, so all eight windows are open together after the loop. The
  // use count checked below depends on that.
  for (auto [control, title] : commands) {
    SCOPED_TRACE(control);
    EXPECT_TRUE(frame->control(control).enabled);
    // Counted before the command because earlier browses are still open; only the rise by one
    // shows that this command opened a window of its own.
    const size_t open = ui().windows().size();
    fromFrame(control);
    EXPECT_EQ(ui().top().title(), title);
    EXPECT_EQ(ui().windows().size(), open + 1);
    EXPECT_FALSE(ui().visible("?SELECT"));  // maintenance: nothing to pick
  }
  // Started twice, a browse counts itself in twice; closing both closes its file.
  EXPECT_EQ(data::useCountOf(data::QVINV), 2);
  // The frame is left with all eight browses still open, so the checks that follow show that exit
  // ends their threads too and takes the inventory file's count from 2 to 0.
  fromFrame("?EXIT");
  EXPECT_TRUE(s.runtime().allEnded());
  EXPECT_EQ(data::useCountOf(data::QVINV), 0);
  EXPECT_FALSE(data::QVINV.isOpen());
}

// The sections build on each other and their order matters: locations and the supplier must exist
// before the items pick them, and the deletes rely on the rows left by the steps before. The final
// comparisons describe the files after all of it, so a changed value or an added step usually
// needs a change there as well.
TEST_F(NewUser, SetsUpTheMasterFilesThroughTheWindowsAndFindsEveryFieldStored) {
  start(MAIN);
  frame = ui().find("Quorvane");
  ASSERT_NE(frame, nullptr);

  // ---- the company ----
  fromFrame("?VIEWVIEWCOMPANY");
  expectTop("Company Invoice Formats");
  ui().press("?INSERT");
  expectTop("Company Format");
  // Values the form fills in on insert. The title is left as it is and INV is typed over with Y,
  // so the read-back covers both a kept default and a replaced one.
  EXPECT_EQ(ui().text("?COM:INVTITLE"), "INVOICE");
  EXPECT_EQ(ui().text("?COM:INV"), "N");
  typeAll({{"?COM:CONO", "1"},
           {"?COM:STMTTITLE", "STATEMENT"},
           {"?COM:CO1", "Harbour Supplies Ltd"},
           {"?COM:CO2", "1 Quay Street"},
           {"?COM:CO3", "Unit 4"},
           {"?COM:CO4", "Dock Road"},
           {"?COM:CO5", "Portsmouth PO1 3AB"},
           {"?COM:COL", "Terms: 30 days net"},
           {"?COM:COR", "VAT 123 4567 89"},
           {"?COM:INV", "Y"}});
  ui().press("?OK");
  expectTop("Company Invoice Formats");
  // The argument of page is a column of the list, here the second, which holds the company's first
  // line.
  EXPECT_EQ(page(2), (Rows{"Harbour Supplies Ltd"}));
  ui().press("?CLOSE");

  // ---- two locations ----
  fromFrame("?VIEWLOCATIONS");
  expectTop("Browse Location");
  // B2 goes in before A1 on purpose of the check below: a list showing A1, B2 must be in key
  // order, not in order of entry.
  for (const char* code : {"B2", "A1"}) {
    ui().press("?INSERT");
    expectTop("Update Location");
    ui().type("?LOC:LOCNO", code);
    ui().press("?OK");
    expectTop("Browse Location");
  }
  EXPECT_EQ(page(1), (Rows{"A1", "B2"}));
  ui().press("?CLOSE");

  // ---- a supplier with a telephone number ----
  fromFrame("?SUPPLIERSBUTTON");
  expectTop("Browse Suppliers");
  ui().press("?INSERT");
  expectTop("Supplier Update");
  typeAll({{"?VEN:VNUM", "S1"},
           {"?VEN:VNAME", "Mill Road Metals"},
           {"?VEN:VADR1", "12 Mill Road"},
           {"?VEN:VADR2", "Sheffield S1 2AB"},
           {"?VEN:VPHON", "1142223333"},
           {"?VEN:VCONTACT", "Dana Smith"},
           {"?VEN:TODATE", "1500.5"}});
  // The telephone number is added while the supplier's own form is still open and not yet
  // confirmed; the new form must already carry S1 as the owner.
  ui().press("?INSERT");
  expectTop("Update Records...");
  EXPECT_EQ(ui().text("?MCUSTNO"), "S1");
  typeAll({{"?VPH:AREA", "114"}, {"?VPH:PHONE", "2224444"}, {"?VPH:DESC", "Sales desk"}});
  ui().press("?OK");
  expectTop("Supplier Update");
  // The list shows the number with a hyphen, while the file keeps the plain digits 2224444.
  EXPECT_EQ(page(3), (Rows{"222-4444"}));
  ui().press("?OK");
  expectTop("Browse Suppliers");
  EXPECT_EQ(page(1), (Rows{"S1"}));
  ui().press("?CLOSE");

  // ---- two items: the location and supplier picked from their browses, or typed ----
  fromFrame("?INVENTORYBUTTON");
  expectTop("Browse Inventory");
  ui().press("?INSERT");
  expectTop("Update Inventory");
  typeAll({{"?INV:NUM", "BOLT-10"},
           {"?INV:DESC", "Bolt, 10 mm"},
           {"?INV:UNIT", "BOX"},
           {"?INV:PRICE", "4.75"}});
  // Moving to the empty location field is enough to open the location browse; no button is
  // pressed.
  ui().focus("?INV:LOC");
  expectTop("Browse Location");
  // Row 2 is B2, as the list is in key order. Picking a row other than the first shows that the
  // clicked row is the one returned.
  ui().doubleClick("?LIST", 2);
  expectTop("Update Inventory");
  EXPECT_EQ(ui().text("?INV:LOC"), "B2");
  typeAll({{"?INV:ONHAND", "20"}, {"?INV:TOTCOS", "50"}, {"?INV:MIN", "5"}});
  ui().focus("?INV:VNDNO");
  expectTop("Browse Suppliers");
  ui().press("?SELECT");
  expectTop("Update Inventory");
  EXPECT_EQ(ui().text("?INV:VNDNO"), "S1");
  // LASCOS is not typed. The expected value is TOTCOS divided by ONHAND, 50 / 20 = 2.5, shown with
  // two decimals and padded on the left.
  EXPECT_EQ(ui().text("?INV:LASCOS"), "      2.50");
  ui().type("?INV:ONORD", "10");
  ui().press("?OK");
  expectTop("Browse Inventory");

  ui().press("?INSERT");
  typeAll({{"?INV:NUM", "NUT-10"}, {"?INV:DESC", "Nut, 10 mm"}, {"?INV:UNIT", "BOX"}});
  ui().focus("?INV:LOC");
  expectTop("Browse Location");
  ui().press("?SELECT");  // the first location, A1
  typeAll({{"?INV:PRICE", "2.1"}, {"?INV:ONHAND", "100"}, {"?INV:TOTCOS", "80"}});
  ui().focus("?INV:VNDNO");
  expectTop("Browse Suppliers");
  // Closing the browse returns to the form without a pick, and the supplier number can then be
  // typed by hand.
  ui().press("?CLOSE");  // not picked: typed instead
  expectTop("Update Inventory");
  typeAll({{"?INV:VNDNO", "S1"}, {"?INV:PDQSAL", "12"}, {"?INV:YRSAL", "240"}});
  ui().press("?OK");
  expectTop("Browse Inventory");
  EXPECT_EQ(page(1), (Rows{"BOLT-10", "NUT-10"}));
  ui().press("?CLOSE");

  // ---- two customers with telephone numbers ----
  fromFrame("?CUSTOMERSBUTTON");
  expectTop("Browse Customers");
  ui().press("?INSERT");
  expectTop("Customer Update");
  EXPECT_EQ(ui().text("?CUS:AREC"), "Y");
  // TAX2 is typed without a leading zero and is read back as 0.05. DAY30 is the only overdue
  // amount given, which matters for CURRREC at the end.
  typeAll({{"?CUS:CUSTNUMBER", "C1"},
           {"?CUS:COMPANY", "Acme Trading"},
           {"?CUS:ADDRESS", "5 Market Square"},
           {"?CUS:ADDRESS2", "Suite 2"},
           {"?CUS:DEDUCT", "0.1"},
           {"?CUS:CITYSTZIP", "Leeds LS1 4AB"},
           {"?CUS:DEDUCTDESC", "Trade"},
           {"?CUS:TAX1", "0.2"},
           {"?CUS:TAX2", ".05"},
           {"?CUS:TAX1DESC", "VAT"},
           {"?CUS:TAX2DESC", "Levy"},
           {"?CUS:PDSALES", "250.5"},
           {"?CUS:DAY30", "100"}});
  // Both numbers share area 113, so the two rows are told apart by number and description.
  for (auto [area, number, what] :
       {std::tuple{"113", "2345678", "Office"}, std::tuple{"113", "2349999", "Fax"}}) {
    ui().press("?INSERT");
    expectTop("Update Records...");
    EXPECT_EQ(ui().text("?MCUSTNO"), "C1");
    typeAll({{"?PHO:AREA", area}, {"?PHO:PHONE", number}, {"?PHO:DESCRIPTION", what}});
    ui().press("?OK");
    expectTop("Customer Update");
  }
  EXPECT_EQ(page(4), (Rows{"Office", "Fax"}));
  ui().press("?OK");
  expectTop("Browse Customers");

  ui().press("?INSERT");
  typeAll({{"?CUS:CUSTNUMBER", "C2"}, {"?CUS:COMPANY", "Best Foods"}, {"?CUS:AREC", ""}});
  ui().press("?INSERT");
  typeAll({{"?PHO:AREA", "161"}, {"?PHO:PHONE", "5550000"}, {"?PHO:DESCRIPTION", "Shop"}});
  // Two forms are stacked and both have an ?OK: the first press saves the telephone number, the
  // second the customer beneath it.
  ui().press("?OK");
  ui().press("?OK");
  expectTop("Browse Customers");
  EXPECT_EQ(page(1), (Rows{"C1", "C2"}));

  // ---- a customer's new number: its telephone numbers follow ----
  ui().click("?LIST", 1);
  ui().press("?CHANGE");
  expectTop("Customer Update");
  // The number is the key that the telephone records hold, so changing C1 to C7 must rewrite both
  // of them as well.
  ui().type("?CUS:CUSTNUMBER", "C7");
  ui().press("?OK");
  expectTop("Browse Customers");
  // C7 sorts after C2, so the changed row moves from first to second. The highlight must move with
  // it, because the next ?CHANGE is pressed without clicking a row.
  EXPECT_EQ(page(1), (Rows{"C2", "C7"}));
  EXPECT_EQ(highlighted(1), "C7");
  ui().press("?CHANGE");
  expectTop("Customer Update");
  // Column 1 of the telephone list is the owner's number: both rows now carry C7, and their
  // descriptions are unchanged.
  EXPECT_EQ(page(1), (Rows{"C7", "C7"}));
  EXPECT_EQ(page(4), (Rows{"Office", "Fax"}));
  ui().press("?CANCEL");
  expectTop("Browse Customers");

  // ---- deletes: a customer goes with its telephone number ----
  ui().click("?LIST", 1);
  ui().press("?DELETE");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(page(1), (Rows{"C7"}));
  ui().press("?CLOSE");

  // A location that an item still names may go.
  fromFrame("?VIEWLOCATIONS");
  // Row 1 is A1, the location picked for NUT-10. This delete uses the keyboard instead of the
  // button and asks for the same confirmation.
  ui().click("?LIST", 1);
  ui().key("?LIST", rt::KEY_DELETE);
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(page(1), (Rows{"B2"}));
  ui().press("?CLOSE");

  // A supplier with a telephone number may not.
  fromFrame("?VIEWSUPPLIERS");
  ui().press("?DELETE");
  // Confirms the delete. The refusal follows as two messages in turn: the first names the file
  // that still refers to S1, the second reports the update error, and after No the supplier is
  // still listed.
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "This record is referenced from the file VPhones.  This record cannot be deleted "
            "while these references exist.");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Update Error");
  ui().answer(rt::BUTTON_NO);
  EXPECT_EQ(page(1), (Rows{"S1"}));
  ui().press("?CLOSE");

  // The program ends.
  fromFrame("?EXIT");
  EXPECT_TRUE(s.runtime().allEnded());
  // Checked before the read-back, since stored opens the files again for itself.
  for (files::DataFile* f : data::dataFiles()) EXPECT_FALSE(f->isOpen()) << f->name();

  // ---- every record as stored ----
  EXPECT_EQ(stored(data::COMPANY, "COM:COMKEY"),
            (std::vector<Record>{{{"COM:CONO", "1"},
                                  {"COM:INVTITLE", "INVOICE"},
                                  {"COM:STMTTITLE", "STATEMENT"},
                                  {"COM:CO1", "Harbour Supplies Ltd"},
                                  {"COM:CO2", "1 Quay Street"},
                                  {"COM:CO3", "Unit 4"},
                                  {"COM:CO4", "Dock Road"},
                                  {"COM:CO5", "Portsmouth PO1 3AB"},
                                  {"COM:COL", "Terms: 30 days net"},
                                  {"COM:COR", "VAT 123 4567 89"},
                                  {"COM:INV", "Y"},
                                  {"COM:INVBOTTOMCOMMENT", "Quorvane Invoice"},
                                  {"COM:STMTBOTTOMCOMMENT", "Quorvane Statement"},
                                  {"COM:ANSWER", "N"},
                                  {"COM:ANS", ""}}}));
  // Only B2 is left after the delete of A1.
  EXPECT_EQ(stored(data::QVLOCS, "LOC:LOCNDX"),
            (std::vector<Record>{{{"LOC:LOCNO", "B2"}, {"LOC:LOCDESC", ""}}}));
  // The telephone number was typed as 1142223333 and is stored with its punctuation, unlike the
  // numbers in the telephone files.
  EXPECT_EQ(stored(data::QVVENDOR, "VEN:VNUMNDX"),
            (std::vector<Record>{{{"VEN:VNUM", "S1"},
                                  {"VEN:VNAME", "Mill Road Metals"},
                                  {"VEN:VADR1", "12 Mill Road"},
                                  {"VEN:VADR2", "Sheffield S1 2AB"},
                                  {"VEN:VPHON", "(114)222-3333"},
                                  {"VEN:VCONTACT", "Dana Smith"},
                                  {"VEN:PERIOD", "0"},
                                  {"VEN:TODATE", "1500.5"}}}));
  EXPECT_EQ(stored(data::VPHONES, "VPH:VPHONEKEY"),
            (std::vector<Record>{{{"VPH:VNUM", "S1"},
                                  {"VPH:AREA", "114"},
                                  {"VPH:PHONE", "2224444"},
                                  {"VPH:DESC", "Sales desk"}}}));
  // Builds a full inventory record of 22 fields from the few that differ: text fields start blank,
  // numeric ones as "0", and the given values are laid over them last. A misspelt name would add a
  // key and make the comparison fail.
  auto item = [](Record fields) {
    Record r;
    for (const char* f : {"INV:NUM", "INV:DESC", "INV:UNIT", "INV:LOC", "INV:VNDNO", "INV:FUT"}) {
      r[f] = "";
    }
    for (const char* f :
         {"INV:PRICE", "INV:ONHAND", "INV:TOTCOS", "INV:MIN", "INV:ONORD", "INV:PDQPUR",
          "INV:PDPUR", "INV:PDCOST", "INV:PDQSAL", "INV:PDSAL", "INV:YRQPUR", "INV:YRPUR",
          "INV:YRQSAL", "INV:YRSAL", "INV:YRCOST", "INV:LASCOS"}) {
      r[f] = "0";
    }
    for (auto& [k, v] : fields) r[k] = v;
    return r;
  };
  // NUT-10 still names A1 although that location is gone. Its LASCOS is 80 / 100 = 0.8, by the
  // same division as BOLT-10's 2.5.
  EXPECT_EQ(stored(data::QVINV, "INV:INVNDX"),
            (std::vector<Record>{item({{"INV:NUM", "BOLT-10"},
                                       {"INV:DESC", "Bolt, 10 mm"},
                                       {"INV:UNIT", "BOX"},
                                       {"INV:PRICE", "4.75"},
                                       {"INV:LOC", "B2"},
                                       {"INV:ONHAND", "20"},
                                       {"INV:TOTCOS", "50"},
                                       {"INV:MIN", "5"},
                                       {"INV:VNDNO", "S1"},
                                       {"INV:ONORD", "10"},
                                       {"INV:LASCOS", "2.5"}}),
                                 item({{"INV:NUM", "NUT-10"},
                                       {"INV:DESC", "Nut, 10 mm"},
                                       {"INV:UNIT", "BOX"},
                                       {"INV:PRICE", "2.1"},
                                       {"INV:LOC", "A1"},
                                       {"INV:ONHAND", "100"},
                                       {"INV:TOTCOS", "80"},
                                       {"INV:VNDNO", "S1"},
                                       {"INV:PDQSAL", "12"},
                                       {"INV:YRSAL", "240"},
                                       {"INV:LASCOS", "0.8"}})}));
  // One customer remains, under its new number. CURRREC was not typed; it comes back as 100, equal
  // to DAY30 with DAY60 and DAY90 at zero.
  EXPECT_EQ(stored(data::CUSTOMER, "CUS:KEYCUSTNUMBER"),
            (std::vector<Record>{{{"CUS:CUSTNUMBER", "C7"},
                                  {"CUS:COMPANY", "Acme Trading"},
                                  {"CUS:ADDRESS", "5 Market Square"},
                                  {"CUS:ADDRESS2", "Suite 2"},
                                  {"CUS:CITYSTZIP", "Leeds LS1 4AB"},
                                  {"CUS:DEDUCT", "0.1"},
                                  {"CUS:DEDUCTDESC", "Trade"},
                                  {"CUS:TAX1", "0.2"},
                                  {"CUS:TAX1DESC", "VAT"},
                                  {"CUS:TAX2", "0.05"},
                                  {"CUS:TAX2DESC", "Levy"},
                                  {"CUS:TAX3", "0"},
                                  {"CUS:TAX3DESC", ""},
                                  {"CUS:PDSALES", "250.5"},
                                  {"CUS:PDTAX1", "0"},
                                  {"CUS:PDTAX2", "0"},
                                  {"CUS:PDTAX3", "0"},
                                  {"CUS:TOTALSALES", "0"},
                                  {"CUS:DAY30", "100"},
                                  {"CUS:DAY60", "0"},
                                  {"CUS:DAY90", "0"},
                                  {"CUS:CURRREC", "100"},
                                  {"CUS:AREC", "Y"}}}));
  // Exactly two records: the numbers entered for C1, now owned by C7. The absence of 5550000 shows
  // that deleting C2 removed its telephone record as well.
  EXPECT_EQ(stored(data::PHONES, "PHO:KEYCUSTNUMBER"),
            (std::vector<Record>{{{"PHO:CUSTNUMBER", "C7"},
                                  {"PHO:AREA", "113"},
                                  {"PHO:PHONE", "2345678"},
                                  {"PHO:DESCRIPTION", "Office"}},
                                 {{"PHO:CUSTNUMBER", "C7"},
                                  {"PHO:AREA", "113"},
                                  {"PHO:PHONE", "2349999"},
                                  {"PHO:DESCRIPTION", "Fax"}}}));
}

}  // namespace
