// Linked changes and deletes: restrict and cascade over real data, every failure rolled back.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/referential.h"
#include "platform/files/transaction.h"
#include "platform/runtime/events.h"
#include "tests/support/other_station.h"
#include "tests/support/station.h"

using namespace qv;
using namespace qv::data;
using qv::testing::Station;

namespace {

// The global record buffer CUS is what CUSTOMER.add() stores, so it is cleared first to keep
// values of an earlier record out. A failed ASSERT in a helper like this leaves only the helper:
// the test is marked failed but its body runs on.
void addCustomer(const char* no, const char* name = "Customer") {
  CUSTOMER.clear();
  CUS->CUSTNUMBER = no;
  CUS->COMPANY = name;
  ASSERT_EQ(CUSTOMER.add(), 0);
}
void addPhone(const char* cust, int32_t phone) {
  PHONES.clear();
  PHO->CUSTNUMBER = cust;
  PHO->AREA = 555;
  PHO->PHONE = phone;
  ASSERT_EQ(PHONES.add(), 0);
}
// The company number defaults to "1" for tests that don't care about it; those about the company
// link pass their own.
void addSale(const char* cust, int32_t invoice, const char* cono = "1") {
  SALES.clear();
  SAL->CUSTNUMBER = cust;
  SAL->INVOICENUMBER = invoice;
  SAL->CONO = cono;
  ASSERT_EQ(SALES.add(), 0);
}
void addReceivable(const char* cust, const char* invoice) {
  RECEIVE.clear();
  REC->CUSTNUMBER = cust;
  REC->INVOICENUMBER = invoice;
  ASSERT_EQ(RECEIVE.add(), 0);
}

// The values of one field over every record of a file, in file order.
std::vector<std::string> column(files::DataFile& f, const char* field) {
  std::vector<std::string> out;
  // Starts the walk at the first record. The loop ends on any nonzero code, so a read error would
  // look like a shorter file. Each step loads the file's record buffer, so a test must check that
  // buffer before calling this.
  f.setFileOrder();
  while (f.next() == 0) out.push_back(f.field(field)->cell.text());
  return out;
}

// The stored version of every record of a file, in file order: a record written again, even
// with the same values, has another.
std::vector<int64_t> versions(files::DataFile& f) {
  std::vector<int64_t> out;
  f.setFileOrder();
  while (f.next() == 0) out.push_back(f.current().version);
  return out;
}

// Reads a record by its unique key into the buffer, as a browse would before starting a form.
void readBy(files::DataFile& f, const char* key, const char* field, const char* value) {
  // Only the key's own field is filled before the get. Values come as text, so "8" also serves a
  // numeric field such as the invoice number.
  f.clear();
  f.field(field)->cell.setText(value);
  ASSERT_EQ(f.get(f.key(key)), 0) << value;
}

// Holds one station with the data files open for the length of a test. The station is a member, so
// it exists before SetUp opens the files and outlives TearDown, which closes them.
class Referential : public ::testing::Test {
 protected:
  void SetUp() override {
    // One use per file, matched by one release in TearDown; a test that changes the counts has to
    // restore them before it ends.
    for (files::DataFile* f : dataFiles()) ASSERT_EQ(useFile(*f), 0);
  }
  void TearDown() override {
    for (files::DataFile* f : dataFiles()) releaseFile(*f);
  }
  // Runs a routine on a thread of the station, as a form does; messages are answered by the test.
  int run(const std::function<int()>& routine) {
    // Stays -1 while the routine has not finished. When it stops at a message, this function
    // returns -1 with the message still up; the test answers it and then reads the member result.
    result = -1;
    // The routine is captured by copy because its thread may still be waiting at a message after
    // run() has returned, when the caller's function object is gone.
    s.runtime().start([this, routine] { result = routine(); });
    s.ui().run();
    return result;
  }
  Station s;
  int result = -1;
};

}  // namespace

TEST_F(Referential, DeletingACustomerTakesItsPhoneNumbersAlong) {
  addCustomer("C1");
  addCustomer("C2");
  addPhone("C1", 1);
  addPhone("C1", 2);
  addPhone("C2", 3);
  // Loads C1 into the buffer; the linked delete gets only the file, and the record read here is
  // the one it removes.
  readBy(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "C1");
  EXPECT_EQ(run([] { return LinkedDelete(CUSTOMER); }), 0);
  EXPECT_FALSE(s.ui().hasMessage());
  EXPECT_EQ(column(CUSTOMER, "CUS:CUSTNUMBER"), (std::vector<std::string>{"C2"}));
  // Of the phones 1, 2 and 3 only number 3 is left, the one filed under C2.
  EXPECT_EQ(column(PHONES, "PHO:CUSTNUMBER"), (std::vector<std::string>{"C2"}));
}

TEST_F(Referential, ARefusedDeleteBringsBackThePhoneNumbersAlreadyCascaded) {
  addCustomer("C1");
  addPhone("C1", 1);
  addPhone("C1", 2);
  // The sale is what forbids the delete; without it both phones would go with the customer, as in
  // the test before.
  addSale("C1", 100);
  readBy(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "C1");
  // The return value is of no use here, since the routine is still waiting at its message; the
  // outcome is read from result after the answer.
  run([] { return LinkedDelete(CUSTOMER); });
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(s.ui().message().text,
            "This record is referenced from the file Sales.  This record cannot be deleted while "
            "these references exist.");
  // Undone before the message waits for the user, not after.
  EXPECT_FALSE(files::inTransaction());
  EXPECT_EQ(column(PHONES, "PHO:PHONE"), (std::vector<std::string>{"1", "2"}));
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(column(CUSTOMER, "CUS:CUSTNUMBER"), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(column(PHONES, "PHO:PHONE"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(column(SALES, "SAL:INVOICENUMBER"), (std::vector<std::string>{"100"}));
}

// While one window's refusal waits for the user, the other windows of the station go on: what
// they save stays saved, and their own linked changes are not turned away.
TEST_F(Referential, OtherWindowsWorkWhileARefusalWaitsForTheUser) {
  addCustomer("C1");
  addPhone("C1", 1);
  addSale("C1", 100);
  // Location A1 is filed before the refusal so that there is a record to rename while the message
  // is up.
  QVLOCS.clear();
  LOC->LOCNO = "A1";
  ASSERT_EQ(QVLOCS.add(), 0);
  readBy(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "C1");
  run([] { return LinkedDelete(CUSTOMER); });
  ASSERT_TRUE(s.ui().hasMessage());

  // A plain add made while the message is up; B2 must still be there once the refused delete has
  // ended.
  QVLOCS.clear();
  LOC->LOCNO = "B2";
  ASSERT_EQ(QVLOCS.add(), 0);
  readBy(QVLOCS, "LOC:LOCNDX", "LOC:LOCNO", "A1");
  SaveLinkKeys(QVLOCS);
  LOC->LOCNO = "A9";
  int renamed = -1;
  // Started directly and not through run(), which would reset result while the waiting delete has
  // yet to write to it. The rename reports into its own variable.
  s.runtime().start([&renamed] { renamed = LinkedUpdate(QVLOCS); });
  s.ui().run();
  EXPECT_EQ(renamed, 0);

  // Lets the first routine finish. Whatever it does on the way out must not take back B2 or the
  // rename to A9.
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(s.ui().hasMessage());
  EXPECT_EQ(column(QVLOCS, "LOC:LOCNO"), (std::vector<std::string>{"A9", "B2"}));
  EXPECT_EQ(column(PHONES, "PHO:PHONE"), (std::vector<std::string>{"1"}));
}

TEST_F(Referential, DeletesAreRefusedByEveryRestrictingFile) {
  // One refusal to provoke: fill files the parent and a record that refers to it, file to value
  // say how to read the parent, and named is the file the message must mention.
  struct Case {
    const char* what;
    std::function<void()> fill;
    files::DataFile* file;
    const char* key;
    const char* field;
    const char* value;
    const char* named;
  };
  // The cases share one set of files and nothing is removed between them, so their key values must
  // not collide.
  std::vector<Case> cases = {
      {"customer with a receivable",
       [] {
         addCustomer("C1");
         addReceivable("C1", "9");
       },
       &CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "C1", "Receive"},
      {"supplier with a phone",
       [] {
         QVVENDOR.clear();
         VEN->VNUM = "S1";
         ASSERT_EQ(QVVENDOR.add(), 0);
         VPHONES.clear();
         VPH->VNUM = "s1";  // found without regard to case
         ASSERT_EQ(VPHONES.add(), 0);
       },
       &QVVENDOR, "VEN:VNUMNDX", "VEN:VNUM", "S1", "VPhones"},
      {"company with an invoice",
       [] {
         COMPANY.clear();
         COM->CONO = "2";
         ASSERT_EQ(COMPANY.add(), 0);
         // There is no customer C9, and the plain add takes the sale all the same; only the
         // company link matters in this case.
         addSale("C9", 7, "2");
       },
       &COMPANY, "COM:COMKEY", "COM:CONO", "2", "Sales"},
      {"item on an invoice line",
       [] {
         QVINV.clear();
         INV->NUM = "WIDGET";
         ASSERT_EQ(QVINV.add(), 0);
         DTSALES.clear();
         DTS->NUM = "WIDGET";
         // No invoice 5 is filed, so the item is the only parent this line has.
         DTS->INVOICENUMBER = 5;
         ASSERT_EQ(DTSALES.add(), 0);
       },
       &QVINV, "INV:INVNDX", "INV:NUM", "WIDGET", "DTSales"},
      {"invoice with a line",
       [] {
         // Invoice 8, because the company case has already filed number 7 in the same test.
         addSale("C9", 8);
         DTSALES.clear();
         DTS->INVOICENUMBER = 8;
         ASSERT_EQ(DTSALES.add(), 0);
       },
       &SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER", "8", "DTSales"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fill();
    readBy(*c.file, c.key, c.field, c.value);
    run([f = c.file] { return LinkedDelete(*f); });
    ASSERT_TRUE(s.ui().hasMessage());
    EXPECT_EQ(s.ui().message().text, std::string("This record is referenced from the file ") +
                                         c.named +
                                         ".  This record cannot be deleted while these "
                                         "references exist.");
    s.ui().answer(rt::BUTTON_OK);
    EXPECT_EQ(result, 1);
    // The parent is read afresh by its key, which proves it is still stored and not merely left in
    // the buffer.
    c.file->clear();
    c.file->field(c.field)->cell.setText(c.value);
    EXPECT_EQ(c.file->get(c.file->key(c.key)), 0);  // still there
  }
}

// The link from items to locations neither blocks the delete nor cascades: the item keeps "A1"
// although no such location is left.
TEST_F(Referential, ALocationThatItemsNameCanBeDeleted) {
  QVLOCS.clear();
  LOC->LOCNO = "A1";
  ASSERT_EQ(QVLOCS.add(), 0);
  QVINV.clear();
  INV->NUM = "I1";
  INV->LOC = "A1";
  ASSERT_EQ(QVINV.add(), 0);
  readBy(QVLOCS, "LOC:LOCNDX", "LOC:LOCNO", "A1");
  EXPECT_EQ(run([] { return LinkedDelete(QVLOCS); }), 0);
  EXPECT_TRUE(column(QVLOCS, "LOC:LOCNO").empty());
  EXPECT_EQ(column(QVINV, "INV:LOC"), (std::vector<std::string>{"A1"}));
}

TEST_F(Referential, ChangingACustomerNumberMovesEverythingThatReferredToIt) {
  addCustomer("C1");
  addCustomer("C3");
  addPhone("C1", 1);
  addPhone("C1", 2);
  // A phone of another customer, which has to keep its number through both renames.
  addPhone("C3", 3);
  addReceivable("C1", "10");
  addSale("C1", 100);
  addSale("C1", 101);
  // Renames there and back. The second round finds the children only if the first really moved
  // them to C2 and the link keys are saved anew for each change.
  for (auto [from, to] : {std::pair{"C1", "C2"}, std::pair{"C2", "C1"}}) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    readBy(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", from);
    // Has to come after the read and before the new number is put in the buffer: it keeps the old
    // key values, which the update needs to find the records that refer to them.
    SaveLinkKeys(CUSTOMER);  // the form starts
    CUS->CUSTNUMBER = to;    // the user types the new number
    EXPECT_EQ(run([] { return LinkedUpdate(CUSTOMER); }), 0);
    EXPECT_FALSE(s.ui().hasMessage());
    // The order C1, C1, C3 becomes C2, C2, C3: the phones are changed in place, so their file
    // order holds.
    EXPECT_EQ(column(PHONES, "PHO:CUSTNUMBER"), (std::vector<std::string>{to, to, "C3"}));
    EXPECT_EQ(column(RECEIVE, "REC:CUSTNUMBER"), (std::vector<std::string>{to}));
    EXPECT_EQ(column(SALES, "SAL:CUSTNUMBER"), (std::vector<std::string>{to, to}));
  }
}

TEST_F(Referential, ChangingAnItemNumberOnAnInvoiceLineIsRefusedAndTheOldNumberComesBack) {
  QVINV.clear();
  INV->NUM = "OLD";
  INV->DESC = "thing";
  ASSERT_EQ(QVINV.add(), 0);
  DTSALES.clear();
  DTS->NUM = "OLD";
  ASSERT_EQ(DTSALES.add(), 0);
  readBy(QVINV, "INV:INVNDX", "INV:NUM", "OLD");
  SaveLinkKeys(QVINV);
  INV->NUM = "NEW";
  run([] { return LinkedUpdate(QVINV); });
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Referential Integrity Update Error");
  EXPECT_NE(s.ui().message().text.find("from the file DTSales."), std::string::npos);
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(result, 1);
  // Checked before column() walks the file, since that loads the stored record into this same
  // buffer and would show "OLD" whatever the update had left there.
  EXPECT_EQ(INV->NUM, "OLD");  // the form shows the old number again
  EXPECT_EQ(column(QVINV, "INV:NUM"), (std::vector<std::string>{"OLD"}));
}

TEST_F(Referential, ChangingACompanyNumberMovesItsInvoicesAndOtherFieldsWriteOnlyTheParent) {
  COMPANY.clear();
  COM->CONO = "1";
  COM->CO1 = "Old name";
  ASSERT_EQ(COMPANY.add(), 0);
  addSale("C1", 1, "1");
  addSale("C1", 2, "1");
  // An invoice of company 3, which neither update may touch.
  addSale("C1", 3, "3");
  // Comparing values alone would not show an invoice rewritten with the same company number; its
  // version would.
  const std::vector<int64_t> invoicesBefore = versions(SALES);
  readBy(COMPANY, "COM:COMKEY", "COM:CONO", "1");
  SaveLinkKeys(COMPANY);
  // The company number stays "1", so there is nothing to cascade and only the company record is
  // written.
  COM->CO1 = "New name";
  EXPECT_EQ(run([] { return LinkedUpdate(COMPANY); }), 0);
  EXPECT_EQ(column(SALES, "SAL:CONO"), (std::vector<std::string>{"1", "1", "3"}));
  EXPECT_EQ(versions(SALES), invoicesBefore) << "an invoice was written again";
  EXPECT_EQ(column(COMPANY, "COM:CO1"), (std::vector<std::string>{"New name"}));

  readBy(COMPANY, "COM:COMKEY", "COM:CONO", "1");
  SaveLinkKeys(COMPANY);
  COM->CONO = "4";
  EXPECT_EQ(run([] { return LinkedUpdate(COMPANY); }), 0);
  EXPECT_EQ(column(SALES, "SAL:CONO"), (std::vector<std::string>{"4", "4", "3"}));
  const std::vector<int64_t> after = versions(SALES);
  // The first invoice moved from "1" to "4" and so has a new version, while the third, of company
  // 3, still has the one taken at the start.
  EXPECT_NE(after[0], invoicesBefore[0]);
  EXPECT_EQ(after[2], invoicesBefore[2]);
}

TEST_F(Referential, TheRoutinesCloseTheFilesTheyOpened) {
  // Gives up the fixture's own uses, so that a count left over at the end can only come from the
  // linked delete.
  for (files::DataFile* f : dataFiles()) releaseFile(*f);
  // CUSTOMER alone is opened, as the calling form would have it; the delete must open the linked
  // files itself.
  ASSERT_EQ(useFile(CUSTOMER), 0);
  addCustomer("C1");
  readBy(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "C1");
  EXPECT_EQ(run([] { return LinkedDelete(CUSTOMER); }), 0);
  for (files::DataFile* f : {&PHONES, &RECEIVE, &SALES}) {
    EXPECT_EQ(useCountOf(*f), 0) << f->name();
    EXPECT_FALSE(f->isOpen()) << f->name();
  }
  // The one use is the test's own: the routine may release what it took, but not close the file
  // under its caller.
  EXPECT_EQ(useCountOf(CUSTOMER), 1);
  releaseFile(CUSTOMER);
  for (files::DataFile* f : dataFiles()) ASSERT_EQ(useFile(*f), 0);  // for TearDown
}

// ---- two stations ----

namespace {

// Keeps a transaction open on CUSTOMER from the moment it reports ready until the test releases
// it. A nonzero return marks a failed step, which the test sees through finish().
int holdTransaction(const std::filesystem::path& dir) {
  Station other(dir);
  for (files::DataFile* f : dataFiles()) useFile(*f);
  if (files::beginTransaction({&CUSTOMER}, 2) != 0) return 2;
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  files::commitTransaction();
  for (files::DataFile* f : dataFiles()) releaseFile(*f);
  return 0;
}
QV_STATION_SCENARIO("ri-hold", holdTransaction);

int changeCustomer(const std::filesystem::path& dir) {
  Station other(dir);
  useFile(CUSTOMER);
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "C1";
  if (CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")) != 0) return 2;
  CUS->COMPANY = "Changed elsewhere";
  if (CUSTOMER.change() != 0) return 3;
  releaseFile(CUSTOMER);
  // Reported only after the change is stored and the file released, so a test that has seen
  // ready() can count on finding the new record.
  qv::testing::reportReady();
  return 0;
}
QV_STATION_SCENARIO("ri-change", changeCustomer);

// On success this never returns: it stays inside the open transaction until the test kills it. The
// nonzero returns tell which step failed before that point.
int dieMidCascade(const std::filesystem::path& dir) {
  Station other(dir);
  for (files::DataFile* f : dataFiles()) useFile(*f);
  // Stops where a customer's delete stands after its cascade: the phone numbers deleted in the
  // delete's transaction, the customer not yet.
  files::DataFile* const list[] = {&CUSTOMER, &PHONES, &SALES, &RECEIVE};
  if (files::beginTransaction(std::span<files::DataFile* const>(list), 2) != 0) return 2;
  // Walks all phones without looking at the customer, which is enough because the test files
  // phones for C1 only.
  PHONES.set(PHONES.key("PHO:KEYCUSTNUMBER"));
  while (PHONES.next() == 0) {
    if (PHONES.remove() != 0) return 3;
  }
  PHONES.set(PHONES.key("PHO:KEYCUSTNUMBER"));
  if (PHONES.next() != files::kNoRecord) return 4;  // gone, as far as this station sees
  qv::testing::reportReady();
  // pause() returns after a handled signal, so the loop keeps the transaction open until the kill.
  for (;;) ::pause();
}
QV_STATION_SCENARIO("ri-die", dieMidCascade);

}  // namespace

TEST_F(Referential, AnotherStationsTransactionMakesThisOneGiveUpAfterTwoSeconds) {
  addCustomer("C1");
  readBy(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "C1");
  qv::testing::OtherStation other("ri-hold", s.dir());
  // The delete may start only once the other station has its transaction; otherwise it could go
  // through before the lock is there.
  ASSERT_TRUE(other.ready());
  run([] { return LinkedDelete(CUSTOMER); });
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Transaction Framing Error");
  EXPECT_EQ(s.ui().message().text,
            "Error: (File Is Already Locked (32)) attempting to frame the delete transaction on "
            "Customer.  Delete transaction cancelled.");
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(result, 1);
  other.release();
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(column(CUSTOMER, "CUS:CUSTNUMBER"), (std::vector<std::string>{"C1"}));
}

TEST_F(Referential, AChangeByAnotherStationSinceTheReadIsRefused) {
  addCustomer("C1", "Original");
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "C1";
  // Set before the get, so that this read is the one a later write is checked against.
  CUSTOMER.watch();  // as the browse does before starting the form
  ASSERT_EQ(CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")), 0);
  SaveLinkKeys(CUSTOMER);
  {
    // The block ends the other station's work before the update below, so its change falls between
    // this station's read and its write.
    qv::testing::OtherStation other("ri-change", s.dir());
    ASSERT_TRUE(other.ready());
    EXPECT_EQ(other.finish(), 0);
  }
  // The customer number is untouched, so the refusal comes from the changed record and not from a
  // link.
  CUS->COMPANY = "Mine";
  run([] { return LinkedUpdate(CUSTOMER); });
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Update Operation Error");
  EXPECT_EQ(s.ui().message().text, "This record was changed by another station.");
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(column(CUSTOMER, "CUS:COMPANY"), (std::vector<std::string>{"Changed elsewhere"}));
}

TEST_F(Referential, AStationKilledHalfwayThroughACascadeLeavesParentAndChildrenAsTheyWere) {
  addCustomer("C1");
  addPhone("C1", 1);
  addPhone("C1", 2);
  addSale("C1", 100);
  {
    qv::testing::OtherStation other("ri-die", s.dir());
    ASSERT_TRUE(other.ready());
    other.kill();
    // The code is not checked, since a killed station has no return value of its own to report.
    other.finish();
  }
  EXPECT_EQ(column(CUSTOMER, "CUS:CUSTNUMBER"), (std::vector<std::string>{"C1"}));
  // The other station had already seen both phones gone, so finding them here shows that its
  // uncommitted deletes were undone.
  EXPECT_EQ(column(PHONES, "PHO:PHONE"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(column(SALES, "SAL:INVOICENUMBER"), (std::vector<std::string>{"100"}));
}

TEST_F(Referential, AWriteThatFailsIsReportedWithTheFileAndNothingMoves) {
  addCustomer("C1");
  addCustomer("C2");
  addPhone("C1", 1);
  readBy(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "C1");
  SaveLinkKeys(CUSTOMER);
  // Renaming C1 to C2 would give two customers the same unique key, so the write of the parent
  // fails and C1's phone must keep its number.
  CUS->CUSTNUMBER = "C2";  // already taken
  run([] { return LinkedUpdate(CUSTOMER); });
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Update Operation Error");
  EXPECT_EQ(s.ui().message().text,
            "An error (Creates Duplicate Key (40)) was experienced when attempting to update a "
            "record from the file.  Probable Cause: Customer.");
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(column(CUSTOMER, "CUS:CUSTNUMBER"), (std::vector<std::string>{"C1", "C2"}));
  EXPECT_EQ(column(PHONES, "PHO:CUSTNUMBER"), (std::vector<std::string>{"C1"}));
}

namespace {

void addLine(int32_t invoice, const char* item) {
  DTSALES.clear();
  DTS->INVOICENUMBER = invoice;
  DTS->NUM = item;
  ASSERT_EQ(DTSALES.add(), 0);
}

// A new invoice's header as numbering reserves it, with lines filed under its number, and
// another invoice's line; the header is read back for its position.
class Reserved : public Referential {
 protected:
  // The base SetUp goes first because it opens the files that the records below are added to.
  void SetUp() override {
    Referential::SetUp();
    addSale("", 4);
    addLine(4, "BOLT");
    addLine(4, "ROPE");
    // A line of invoice 5, which must survive whatever happens to invoice 4.
    addLine(5, "NUT");
    readBy(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER", "4");
    // Names the header by its place in the file, so the tests can change the number in the buffer
    // and still point at the same record.
    position = SALES.position();
    // Whatever the line buffer holds (the line a form shows) stays there.
    DTSALES.clear();
    DTS->NUM = "SHOWN";
  }
  std::vector<std::string> lineNumbers() { return column(DTSALES, "DTS:INVOICENUMBER"); }
  std::string position;
};

}  // namespace

TEST_F(Reserved, CompletedUnderATypedNumberItsLinesGoAlong) {
  SAL->CUSTNUMBER = "C1";
  SAL->INVOICENUMBER = 9;
  EXPECT_EQ(run([this] { return ReplaceReserved(SALES, position); }), files::kOk);
  EXPECT_FALSE(s.ui().hasMessage());
  // Checked before lineNumbers(), which walks DTSALES and overwrites its buffer.
  EXPECT_EQ(DTS->NUM, "SHOWN");
  EXPECT_EQ(column(SALES, "SAL:INVOICENUMBER"), (std::vector<std::string>{"9"}));
  EXPECT_EQ(column(SALES, "SAL:CUSTNUMBER"), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(lineNumbers(), (std::vector<std::string>{"9", "9", "5"}));
}

TEST_F(Reserved, ATakenNumberIsReportedAndNothingMoves) {
  addSale("C2", 5);
  // addSale() left invoice 5 in the buffer, so the header is read again; position, taken in SetUp,
  // still points at it.
  readBy(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER", "4");
  SAL->INVOICENUMBER = 5;
  EXPECT_EQ(run([this] { return ReplaceReserved(SALES, position); }), files::kDuplicateKey);
  EXPECT_FALSE(s.ui().hasMessage());  // the form explains
  EXPECT_EQ(column(SALES, "SAL:INVOICENUMBER"), (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(lineNumbers(), (std::vector<std::string>{"4", "4", "5"}));
}

TEST_F(Reserved, DiscardedItGoesWithItsLinesOnly) {
  EXPECT_EQ(run([this] { return DiscardReserved(SALES, position); }), files::kOk);
  EXPECT_FALSE(s.ui().hasMessage());
  EXPECT_EQ(DTS->NUM, "SHOWN");
  // The buffer still holds the discarded header; this is read before column() uses the same
  // buffer.
  EXPECT_EQ(SAL->INVOICENUMBER, 4);
  EXPECT_EQ(column(SALES, "SAL:INVOICENUMBER"), std::vector<std::string>{});
  EXPECT_EQ(lineNumbers(), (std::vector<std::string>{"5"}));
}

TEST_F(Reserved, WhileAnotherStationsTransactionHoldsTheFilesNothingIsDiscarded) {
  qv::testing::OtherStation other("ri-hold", s.dir());
  ASSERT_TRUE(other.ready());
  // The other station named only CUSTOMER in its transaction, yet a discard on SALES is turned
  // away too, with a code and no message.
  EXPECT_EQ(run([this] { return DiscardReserved(SALES, position); }), files::kFilesLocked);
  EXPECT_FALSE(s.ui().hasMessage());
  other.release();
  // The other station must end cleanly before the files are compared, so that the counts below
  // reflect the refused discard alone.
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(column(SALES, "SAL:INVOICENUMBER"), (std::vector<std::string>{"4"}));
  EXPECT_EQ(lineNumbers(), (std::vector<std::string>{"4", "4", "5"}));
}
