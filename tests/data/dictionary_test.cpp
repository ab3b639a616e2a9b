// The twelve data files on a real database: their layouts and keys, and the behaviours the
// program relies on (trailing blanks, unique keys, decimal ranges, text order of numbers).

#include <gtest/gtest.h>

#include <random>

#include "data/dictionary.h"
#include "data/file_use.h"

namespace qv::data {
namespace {

// A throwaway data directory for one test. The dictionary's files, records and use counts are
// global, so the constructor blanks the records and zeroes the counts; otherwise a test would
// start with what the previous one left.
class TempData {
 public:
  TempData() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("qv-data-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    EXPECT_TRUE(connectDataDirectory(path_).ok());
    clearAllRecords();
    resetFileUseCounts();
  }
  ~TempData() {
    // The connection is ended before its directory is deleted. The error_code form of remove_all
    // keeps a failed removal from throwing out of the destructor.
    disconnectDataDirectory();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

// Bytes a field takes in the record layout.
int layoutBytes(const qv::Cell& c) {
  switch (c.kind) {
    case qv::Kind::Text:
      return c.width;
    case qv::Kind::Decimal:
      // Two digits share a byte, rounded up: 9 digits take 5 bytes and 5 digits take 3.
      return (c.width + 1) / 2;
    case qv::Kind::Real:
      return 8;
    default:
      return 4;
  }
}

// The table's order matters as much as its contents: row i is compared with dataFiles()[i], and
// dataFileNumber must return that same i. Moving a file in the dictionary therefore fails here
// even when its layout is unchanged.
TEST(Dictionary, FilesInDeclarationOrderWithTheirPrefixesAndRecordSizes) {
  const struct {
    const char* label;
    const char* prefix;
    int bytes;
    size_t keys;
  } expected[] = {
      {"CUSTOMER", "CUS", 248, 2}, {"PHONES", "PHO", 35, 1},    {"SALES", "SAL", 57, 3},
      {"DTSALES", "DTS", 98, 2},   {"PURCHASE", "PUR", 47, 2},  {"DTPURCHASES", "DTP", 45, 2},
      {"QVINV", "INV", 192, 3},    {"QVVENDOR", "VEN", 136, 1}, {"VPHONES", "VPH", 35, 1},
      {"QVLOCS", "LOC", 32, 1},    {"COMPANY", "COM", 364, 1},  {"RECEIVE", "REC", 51, 1}};
  ASSERT_EQ(dataFiles().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const files::DataFile& f = *dataFiles()[i];
    EXPECT_EQ(f.label(), expected[i].label);
    EXPECT_EQ(f.prefix(), expected[i].prefix);
    EXPECT_EQ(f.recordSize(), expected[i].bytes) << f.label();
    EXPECT_EQ(f.keys().size(), expected[i].keys) << f.label();
    EXPECT_EQ(dataFileNumber(f), int(i));
    // The fields' widths add up to the record: a field of the wrong kind or width shows here.
    int sum = 0;
    for (const files::Field& field : f.fields()) {
      sum += layoutBytes(field.cell);
      // A prefix has three letters, so the first four characters of a field name are the prefix
      // and its colon, as in "CUS:".
      EXPECT_EQ(field.name.substr(0, 4), std::string(expected[i].prefix) + ":") << field.name;
    }
    EXPECT_EQ(sum, expected[i].bytes) << f.label();
  }
}

// Each row is looked up by key name. The order of the components is part of the check, because it
// decides the sort order: INV:LOCNDX sorts by location first and by item number within a location.
TEST(Dictionary, KeysWithTheirComponentsAndUniqueness) {
  const struct {
    files::DataFile* file;
    const char* key;
    std::vector<std::string> components;
    bool unique;
  } keys[] = {
      {&CUSTOMER, "CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}, true},
      {&CUSTOMER, "CUS:KEYCOMPANY", {"CUS:COMPANY"}, false},
      {&PHONES, "PHO:KEYCUSTNUMBER", {"PHO:CUSTNUMBER"}, false},
      {&SALES, "SAL:KEYSALESNUMBER", {"SAL:INVOICENUMBER"}, true},
      {&SALES, "SAL:KEYCUSTNUMBER", {"SAL:CUSTNUMBER"}, false},
      {&SALES, "SAL:KEYCONO", {"SAL:CONO"}, false},
      {&DTSALES, "DTS:KEYSALESNUMBER", {"DTS:INVOICENUMBER"}, false},
      {&DTSALES, "DTS:KEYPRODNUMBER", {"DTS:NUM"}, false},
      {&PURCHASE, "PUR:KEYPURCHNUMBER", {"PUR:INVOICENO"}, true},
      {&PURCHASE, "PUR:KEYVENDNUMBER", {"PUR:VNUM"}, false},
      {&DTPURCHASES, "DTP:KEYPURCHNUMBER", {"DTP:INVOICENO"}, false},
      {&DTPURCHASES, "DTP:PKEYPRODNUMBER", {"DTP:NUM"}, false},
      {&QVINV, "INV:INVNDX", {"INV:NUM"}, true},
      {&QVINV, "INV:LOCNDX", {"INV:LOC", "INV:NUM"}, false},
      {&QVINV, "INV:VNDNONDX", {"INV:VNDNO", "INV:NUM"}, false},
      {&QVVENDOR, "VEN:VNUMNDX", {"VEN:VNUM"}, true},
      {&VPHONES, "VPH:VPHONEKEY", {"VPH:VNUM"}, false},
      {&QVLOCS, "LOC:LOCNDX", {"LOC:LOCNO"}, true},
      {&COMPANY, "COM:COMKEY", {"COM:CONO"}, false},
      {&RECEIVE,
       "REC:RECCUSTNOKEY",
       {"REC:CUSTNUMBER", "REC:INVOICEDATE", "REC:INVOICENUMBER"},
       false},
  };
  for (const auto& k : keys) {
    const files::Key& key = k.file->key(k.key);
    EXPECT_EQ(key.unique(), k.unique) << k.key;
    std::vector<std::string> names;
    // A key holds its components as positions in the file's field list; they are turned into names
    // so that a failure is readable.
    for (int c : key.components()) names.push_back(k.file->fields()[size_t(c)].name);
    EXPECT_EQ(names, k.components) << k.key;
  }
}

// Opens all the data files for each test. The data member is constructed before SetUp and
// destroyed after TearDown, so the files are released while the storage is still connected.
class DictionaryOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    for (files::DataFile* f : dataFiles()) ASSERT_EQ(useFile(*f), files::kOk) << f->label();
  }
  void TearDown() override {
    for (files::DataFile* f : dataFiles()) releaseFile(*f);
  }
  TempData data;
};

TEST_F(DictionaryOnDisk, KeyLookUpFindsTextStoredWithTrailingBlanks) {
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "ABC    ";
  CUS->COMPANY = "Blank Padded Ltd";
  ASSERT_EQ(CUSTOMER.add(), files::kOk);
  // Clearing the record first means that the company name checked below can only have come from
  // the file.
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "ABC";
  ASSERT_EQ(CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")), files::kOk);
  EXPECT_EQ(CUS->COMPANY, "Blank Padded Ltd");
}

TEST_F(DictionaryOnDisk, UniqueKeysRefuseASecondRecordButCompanyNumbersMayRepeat) {
  // Clears and fills the record afresh for each add, so both adds carry the same key value. The
  // first must succeed; the code of the second is returned for the caller to judge.
  auto addTwice = [](files::DataFile& f, auto fill) {
    f.clear();
    fill();
    EXPECT_EQ(f.add(), files::kOk) << f.label();
    f.clear();
    fill();
    return f.add();
  };
  EXPECT_EQ(addTwice(QVINV, [] { INV->NUM = "WIDGET-1"; }), files::kDuplicateKey);
  EXPECT_EQ(addTwice(CUSTOMER, [] { CUS->CUSTNUMBER = "C100"; }), files::kDuplicateKey);
  EXPECT_EQ(addTwice(QVLOCS, [] { LOC->LOCNO = "A1"; }), files::kDuplicateKey);
  EXPECT_EQ(addTwice(SALES, [] { SAL->INVOICENUMBER = 7; }), files::kDuplicateKey);
  // COM:COMKEY is not unique, so the second add succeeds too and the file ends with two records.
  EXPECT_EQ(addTwice(COMPANY, [] { COM->CONO = "1"; }), files::kOk);
  EXPECT_EQ(COMPANY.records(), 2);
}

// A field of nine digits with two decimals reaches 9999999.99 on either side of zero, and one of
// five digits with four decimals reaches 9.9999. These limits must survive a save and a read,
// while 10000000.00 and 10 need one more digit before the point and are refused by trySet.
TEST_F(DictionaryOnDisk, DecimalsHoldTheirWidestValues) {
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "D";
  CUS->CURRREC = *qv::Number::parse("9999999.99");
  CUS->DAY30 = *qv::Number::parse("-9999999.99");
  CUS->TAX1 = *qv::Number::parse("9.9999");
  ASSERT_EQ(CUSTOMER.add(), files::kOk);
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "D";
  ASSERT_EQ(CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")), files::kOk);
  EXPECT_EQ(CUS->CURRREC.toString(), "9999999.99");
  EXPECT_EQ(CUS->DAY30.toString(), "-9999999.99");
  EXPECT_EQ(CUS->TAX1.toString(), "9.9999");
  EXPECT_FALSE(CUS->CURRREC.trySet(*qv::Number::parse("10000000.00")));
  EXPECT_FALSE(CUS->TAX1.trySet(*qv::Number::parse("10")));
}

// The four C1 records share a date, so only the invoice number orders them. Compared as text, "09"
// comes before "10", "10" before "100", and "9" last, where numeric order would put 9 ahead of 10.
TEST_F(DictionaryOnDisk, ReceivableInvoiceNumbersSortAsText) {
  for (const char* number : {"9", "10", "100", "09"}) {
    RECEIVE.clear();
    REC->CUSTNUMBER = "C1";
    REC->INVOICEDATE = qv::Date::fromNumber(80000);
    REC->INVOICENUMBER = number;
    ASSERT_EQ(RECEIVE.add(), files::kOk);
  }
  // Added last but expected first: the customer number leads the key, and C0 sorts before C1
  // whatever the other components hold.
  RECEIVE.clear();
  REC->CUSTNUMBER = "C0";
  REC->INVOICEDATE = qv::Date::fromNumber(1);
  REC->INVOICENUMBER = "1";
  ASSERT_EQ(RECEIVE.add(), files::kOk);
  RECEIVE.set(RECEIVE.key("REC:RECCUSTNOKEY"));
  std::vector<std::string> order;
  while (RECEIVE.next() == files::kOk) order.push_back(REC->INVOICENUMBER.str());
  EXPECT_EQ(order, (std::vector<std::string>{"1", "09", "10", "100", "9"}));
}

// Follows the count through 0, 1, 2, 1 and 0: the file stays open while one user remains and
// closes when the last one leaves. FileUseCount[0] is CUSTOMER's slot, as it is the first file in
// the dictionary.
TEST(FileUse, FirstUserOpensLastUserCloses) {
  TempData data;
  EXPECT_EQ(useCountOf(CUSTOMER), 0);
  ASSERT_EQ(useFile(CUSTOMER), files::kOk);  // created on first use
  EXPECT_TRUE(CUSTOMER.isOpen());
  ASSERT_EQ(useFile(CUSTOMER), files::kOk);
  EXPECT_EQ(FileUseCount[0], 2);
  releaseFile(CUSTOMER);
  EXPECT_TRUE(CUSTOMER.isOpen());
  releaseFile(CUSTOMER);
  EXPECT_FALSE(CUSTOMER.isOpen());
  EXPECT_EQ(FileUseCount[0], 0);
  releaseFile(CUSTOMER);  // never below zero
  EXPECT_EQ(FileUseCount[0], 0);
}

// SALES is made to fail as the third of four files. CUSTOMER and PHONES have been opened by then
// and must be closed again, and RECEIVE must not be reached, so the hook records just the first
// two.
TEST(FileUse, AFailedOpenCountsNobodyAndAListIsUndoneUpToTheFailure) {
  TempData data;
  std::vector<std::string> opened;
  setFileOpenedHook([&](files::DataFile& f) { opened.push_back(f.label()); });
  setFileOpener(
      [](files::DataFile& f) { return &f == &SALES ? int(files::kBadLayout) : openOrCreate(f); });
  EXPECT_EQ(useFiles({&CUSTOMER, &PHONES, &SALES, &RECEIVE}), files::kBadLayout);
  EXPECT_EQ(useCountOf(CUSTOMER), 0);
  EXPECT_EQ(useCountOf(SALES), 0);
  EXPECT_FALSE(CUSTOMER.isOpen());
  EXPECT_FALSE(PHONES.isOpen());
  EXPECT_EQ(opened, (std::vector<std::string>{"CUSTOMER", "PHONES"}));
  // The opener and the hook are global and the hook refers to the local vector, so both are
  // removed before the test ends. With the opener gone, SALES opens normally below, which shows
  // that the failure left nothing behind.
  setFileOpener(nullptr);
  setFileOpenedHook(nullptr);
  ASSERT_EQ(useFiles({&CUSTOMER, &SALES}), files::kOk);
  EXPECT_EQ(useCountOf(SALES), 1);
  releaseFiles({&CUSTOMER, &SALES});
  EXPECT_FALSE(SALES.isOpen());
}

}  // namespace
}  // namespace qv::data
