#pragma once

// The data dictionary: the twelve data files of the program, each with its record buffer (a
// struct with a member per field, named as the field without its prefix: CUS->CUSTNUMBER is the
// field CUS:CUSTNUMBER) and its DataFile, whose fields are cells into that buffer and whose keys
// are named as the program names them ("CUS:KEYCUSTNUMBER").
//
// Kinds: text n is qv::Text<n>, decimal d.p is qv::Decimal<d, p>, real is qv::Real, long is
// qv::Long, date is qv::Date. The record sizes are those of the files' layouts; the driver
// reports them as the size of each record read.

#include <array>
#include <filesystem>
#include <type_traits>

#include "platform/files/data_file.h"
#include "platform/files/storage.h"
#include "platform/values/values.h"

namespace qv::data {

// CUSTOMER (prefix CUS), 248 bytes: customers.
struct CustomerRecord {
  qv::Text<7> CUSTNUMBER;
  qv::Text<30> COMPANY;
  qv::Text<30> ADDRESS;
  qv::Text<30> ADDRESS2;
  qv::Text<30> CITYSTZIP;
  qv::Decimal<5, 4> DEDUCT;
  qv::Text<12> DEDUCTDESC;
  qv::Decimal<5, 4> TAX1;
  qv::Text<15> TAX1DESC;
  qv::Decimal<5, 4> TAX2;
  qv::Text<15> TAX2DESC;
  qv::Decimal<5, 4> TAX3;
  qv::Text<15> TAX3DESC;
  qv::Real PDSALES = 0;
  qv::Decimal<9, 2> PDTAX1;
  qv::Decimal<9, 2> PDTAX2;
  qv::Decimal<9, 2> PDTAX3;
  qv::Real TOTALSALES = 0;
  qv::Decimal<9, 2> DAY30;
  qv::Decimal<9, 2> DAY60;
  qv::Decimal<9, 2> DAY90;
  qv::Decimal<9, 2> CURRREC;
  qv::Text<1> AREC;
};

// PHONES (prefix PHO), 35 bytes: telephone numbers of customers.
struct PhoneRecord {
  qv::Text<7> CUSTNUMBER;
  qv::Long AREA = 0;
  qv::Long PHONE = 0;
  qv::Text<20> DESCRIPTION;
};

// SALES (prefix SAL), 57 bytes: sales invoice headers.
struct SaleRecord {
  qv::Text<7> CUSTNUMBER;
  qv::Long INVOICENUMBER = 0;
  qv::Date INVOICEDATE;
  qv::Decimal<9, 2> INVOICEAMOUNT;
  qv::Decimal<5, 4> TAX1;
  qv::Decimal<5, 4> TAX2;
  qv::Text<30> INVOICENOTE;
  qv::Text<1> CONO;
};

// DTSALES (prefix DTS), 98 bytes: sales invoice lines.
struct SaleLineRecord {
  qv::Text<15> NUM;
  qv::Long INVOICENUMBER = 0;
  qv::Real QUANTITY = 0;
  qv::Text<4> UNIT;
  qv::Decimal<7, 2> UNITPRICE;
  qv::Decimal<5, 4> DEDUCT;
  qv::Text<12> DEDUCTDESC;
  qv::Decimal<5, 4> TAX1;
  qv::Text<12> TAX1DESC;
  qv::Decimal<5, 4> TAX2;
  qv::Text<12> TAX2DESC;
  qv::Decimal<5, 4> TAX3;
  qv::Text<15> TAX3DESC;
};

// PURCHASE (prefix PUR), 47 bytes: purchase invoice headers.
struct PurchaseRecord {
  qv::Text<7> VNUM;
  qv::Text<24> VNAME;
  qv::Long INVOICENO = 0;
  qv::Date INVOICEDATE;
  qv::Real INVOICEAMOUNT = 0;
};

// DTPURCHASES (prefix DTP), 45 bytes: purchase invoice lines.
struct PurchaseLineRecord {
  qv::Text<15> NUM;
  qv::Long INVOICENO = 0;
  qv::Real QUANTITY = 0;
  qv::Text<4> UNIT;
  qv::Real UNITCOST = 0;
  qv::Decimal<9, 3> NEWPRICE;
  qv::Text<1> ONORDER;
};

// QVINV (prefix INV), 192 bytes: inventory items.
struct ItemRecord {
  qv::Text<15> NUM;
  qv::Text<25> DESC;
  qv::Text<4> UNIT;
  qv::Real PRICE = 0;
  qv::Text<12> LOC;
  qv::Real ONHAND = 0;
  qv::Real TOTCOS = 0;
  qv::Real MIN = 0;
  qv::Text<7> VNDNO;
  qv::Real ONORD = 0;
  qv::Real PDQPUR = 0;
  qv::Real PDPUR = 0;
  qv::Real PDCOST = 0;
  qv::Real PDQSAL = 0;
  qv::Real PDSAL = 0;
  qv::Real YRQPUR = 0;
  qv::Real YRPUR = 0;
  qv::Real YRQSAL = 0;
  qv::Real YRSAL = 0;
  qv::Real YRCOST = 0;
  qv::Real LASCOS = 0;
  qv::Text<1> FUT;
};

// QVVENDOR (prefix VEN), 136 bytes: suppliers.
struct SupplierRecord {
  qv::Text<7> VNUM;
  qv::Text<24> VNAME;
  qv::Text<24> VADR1;
  qv::Text<28> VADR2;
  qv::Text<13> VPHON;
  qv::Text<24> VCONTACT;
  qv::Real PERIOD = 0;
  qv::Real TODATE = 0;
};

// VPHONES (prefix VPH), 35 bytes: telephone numbers of suppliers.
struct SupplierPhoneRecord {
  qv::Text<7> VNUM;
  qv::Long AREA = 0;
  qv::Long PHONE = 0;
  qv::Text<20> DESC;
};

// QVLOCS (prefix LOC), 32 bytes: stock locations.
struct LocationRecord {
  qv::Text<12> LOCNO;
  qv::Text<20> LOCDESC;
};

// COMPANY (prefix COM), 364 bytes: the selling company's names and document texts.
struct CompanyRecord {
  qv::Text<1> CONO;
  qv::Text<15> INVTITLE;
  qv::Text<15> STMTTITLE;
  qv::Text<40> CO1;
  qv::Text<40> CO2;
  qv::Text<40> CO3;
  qv::Text<40> CO4;
  qv::Text<40> CO5;
  qv::Text<25> COL;
  qv::Text<25> COR;
  qv::Text<1> INV;
  qv::Text<40> INVBOTTOMCOMMENT;
  qv::Text<40> STMTBOTTOMCOMMENT;
  qv::Text<1> ANSWER;
  qv::Text<1> ANS;
};

// RECEIVE (prefix REC), 51 bytes: receivables entries.
struct ReceivableRecord {
  qv::Text<7> CUSTNUMBER;
  qv::Date INVOICEDATE;
  qv::Text<9> INVOICENUMBER;
  qv::Text<20> COMMENT;
  qv::Decimal<9, 2> CHARGES;
  qv::Decimal<9, 2> CREDITS;
  qv::Text<1> TYPE;
};

// The data files, in declaration order.
extern files::DataFile CUSTOMER;
extern files::DataFile PHONES;
extern files::DataFile SALES;
extern files::DataFile DTSALES;
extern files::DataFile PURCHASE;
extern files::DataFile DTPURCHASES;
extern files::DataFile QVINV;
extern files::DataFile QVVENDOR;
extern files::DataFile VPHONES;
extern files::DataFile QVLOCS;
extern files::DataFile COMPANY;
extern files::DataFile RECEIVE;

inline constexpr int kDataFileCount = 12;

// The record buffer of a file, as the running thread has it: CUS->COMPANY is the field
// CUS:COMPANY of the customer record this thread works on. Each thread has its own records; a
// procedure called directly shares its caller's (record_space.h).
template <class Record>
class RecordBuffer {
  static_assert(std::is_trivially_copyable_v<Record> && std::is_standard_layout_v<Record>,
                "a record buffer is its fields, laid out from the first");

 public:
  explicit constexpr RecordBuffer(files::DataFile& file) : file_(&file) {}
  Record* operator->() const { return static_cast<Record*>(file_->buffer()); }
  Record& operator*() const { return *operator->(); }

 private:
  files::DataFile* file_;
};

// The record buffers.
inline constexpr RecordBuffer<CustomerRecord> CUS{CUSTOMER};
inline constexpr RecordBuffer<PhoneRecord> PHO{PHONES};
inline constexpr RecordBuffer<SaleRecord> SAL{SALES};
inline constexpr RecordBuffer<SaleLineRecord> DTS{DTSALES};
inline constexpr RecordBuffer<PurchaseRecord> PUR{PURCHASE};
inline constexpr RecordBuffer<PurchaseLineRecord> DTP{DTPURCHASES};
inline constexpr RecordBuffer<ItemRecord> INV{QVINV};
inline constexpr RecordBuffer<SupplierRecord> VEN{QVVENDOR};
inline constexpr RecordBuffer<SupplierPhoneRecord> VPH{VPHONES};
inline constexpr RecordBuffer<LocationRecord> LOC{QVLOCS};
inline constexpr RecordBuffer<CompanyRecord> COM{COMPANY};
inline constexpr RecordBuffer<ReceivableRecord> REC{RECEIVE};

// Every data file, in declaration order (the order of their use counters).
const std::array<files::DataFile*, kDataFileCount>& dataFiles();

// 0-based place of a file in declaration order; -1 for a file that is not one of the twelve.
int dataFileNumber(const files::DataFile& file);

// Opens the data of a data location (a data directory, the current one when empty, or a database
// server's connection text) and attaches every data file to it. Files stay closed; they are opened
// by their users (file_use.h).
files::Status connectDataDirectory(const std::filesystem::path& directory);
// Closes every file and the data directory.
void disconnectDataDirectory();
// The storage every data file is attached to; nullptr before connectDataDirectory.
files::Storage* dataStorage();

// Blanks every record buffer of the running thread (texts blank, numbers zero), as at start-up.
void clearAllRecords();

}  // namespace qv::data
