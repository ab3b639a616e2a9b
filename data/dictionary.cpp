/*
 * Defines the program's data files over their record buffers and binds them all to one open
 * storage at a time. Each field is a cell into a buffer of the program's own space, and a run-time
 * thread gets a RecordSpace of its own in place of these. connectDataDirectory lets go of the old
 * storage, opens the new one and hands it to every file in dataFiles(); disconnectDataDirectory
 * undoes that. The order of that list also numbers the files, and the use counters are indexed by
 * those numbers.
 */
#include "data/dictionary.h"

#include <memory>

#include "platform/files/location/data_location.h"
#include "platform/files/record_space.h"
#include "platform/runtime/runtime.h"

namespace qv::data {

using files::DataFile;
using files::Field;
using files::KeySpec;

namespace {
// The record buffers of the program's own space, used outside every run-time thread; each
// thread's buffers are laid out like them.
CustomerRecord programCUS;
PhoneRecord programPHO;
SaleRecord programSAL;
SaleLineRecord programDTS;
PurchaseRecord programPUR;
PurchaseLineRecord programDTP;
ItemRecord programINV;
SupplierRecord programVEN;
SupplierPhoneRecord programVPH;
LocationRecord programLOC;
CompanyRecord programCOM;
ReceivableRecord programREC;
}  // namespace

// The record buffers stand above the files because objects of one source file are initialised in
// order of definition, and each Field here takes a cell of a buffer. The size is the sum over the
// stored layout: texts 185, four decimals of 5 digits at 3 bytes each, seven of 9 digits at 5, two
// reals at 8, so 185 + 12 + 35 + 16 = 248. It is written by hand, so a field added or widened
// means a new number here.
DataFile CUSTOMER("CUSTOMER", "CUS", 248,
                  {
                      Field{"CUS:CUSTNUMBER", qv::cellOf(programCUS.CUSTNUMBER)},
                      Field{"CUS:COMPANY", qv::cellOf(programCUS.COMPANY)},
                      Field{"CUS:ADDRESS", qv::cellOf(programCUS.ADDRESS)},
                      Field{"CUS:ADDRESS2", qv::cellOf(programCUS.ADDRESS2)},
                      Field{"CUS:CITYSTZIP", qv::cellOf(programCUS.CITYSTZIP)},
                      Field{"CUS:DEDUCT", qv::cellOf(programCUS.DEDUCT)},
                      Field{"CUS:DEDUCTDESC", qv::cellOf(programCUS.DEDUCTDESC)},
                      Field{"CUS:TAX1", qv::cellOf(programCUS.TAX1)},
                      Field{"CUS:TAX1DESC", qv::cellOf(programCUS.TAX1DESC)},
                      Field{"CUS:TAX2", qv::cellOf(programCUS.TAX2)},
                      Field{"CUS:TAX2DESC", qv::cellOf(programCUS.TAX2DESC)},
                      Field{"CUS:TAX3", qv::cellOf(programCUS.TAX3)},
                      Field{"CUS:TAX3DESC", qv::cellOf(programCUS.TAX3DESC)},
                      Field{"CUS:PDSALES", qv::cellOf(programCUS.PDSALES)},
                      Field{"CUS:PDTAX1", qv::cellOf(programCUS.PDTAX1)},
                      Field{"CUS:PDTAX2", qv::cellOf(programCUS.PDTAX2)},
                      Field{"CUS:PDTAX3", qv::cellOf(programCUS.PDTAX3)},
                      Field{"CUS:TOTALSALES", qv::cellOf(programCUS.TOTALSALES)},
                      Field{"CUS:DAY30", qv::cellOf(programCUS.DAY30)},
                      Field{"CUS:DAY60", qv::cellOf(programCUS.DAY60)},
                      Field{"CUS:DAY90", qv::cellOf(programCUS.DAY90)},
                      Field{"CUS:CURRREC", qv::cellOf(programCUS.CURRREC)},
                      Field{"CUS:AREC", qv::cellOf(programCUS.AREC)},
                  },
                  {
                      KeySpec{"CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}, true},
                      KeySpec{"CUS:KEYCOMPANY", {"CUS:COMPANY"}, false},
                  });

// The 35 bytes are 7 + 4 + 4 + 20, a long taking 4. The one key holds just the customer number, so
// a customer's telephone numbers stand together but the key gives them no order among themselves.
DataFile PHONES("PHONES", "PHO", 35,
                {
                    Field{"PHO:CUSTNUMBER", qv::cellOf(programPHO.CUSTNUMBER)},
                    Field{"PHO:AREA", qv::cellOf(programPHO.AREA)},
                    Field{"PHO:PHONE", qv::cellOf(programPHO.PHONE)},
                    Field{"PHO:DESCRIPTION", qv::cellOf(programPHO.DESCRIPTION)},
                },
                {
                    KeySpec{"PHO:KEYCUSTNUMBER", {"PHO:CUSTNUMBER"}, false},
                });

// SAL:INVOICENUMBER is a long, as is DTS:INVOICENUMBER in the invoice's lines, but
// REC:INVOICENUMBER is a text of 9, so matching a sale with a receivables entry takes a
// conversion. The size is 7 + 4 + 4 + 5 + 3 + 3 + 30 + 1 = 57, a date taking 4 bytes.
DataFile SALES("SALES", "SAL", 57,
               {
                   Field{"SAL:CUSTNUMBER", qv::cellOf(programSAL.CUSTNUMBER)},
                   Field{"SAL:INVOICENUMBER", qv::cellOf(programSAL.INVOICENUMBER)},
                   Field{"SAL:INVOICEDATE", qv::cellOf(programSAL.INVOICEDATE)},
                   Field{"SAL:INVOICEAMOUNT", qv::cellOf(programSAL.INVOICEAMOUNT)},
                   Field{"SAL:TAX1", qv::cellOf(programSAL.TAX1)},
                   Field{"SAL:TAX2", qv::cellOf(programSAL.TAX2)},
                   Field{"SAL:INVOICENOTE", qv::cellOf(programSAL.INVOICENOTE)},
                   Field{"SAL:CONO", qv::cellOf(programSAL.CONO)},
               },
               {
                   KeySpec{"SAL:KEYSALESNUMBER", {"SAL:INVOICENUMBER"}, true},
                   KeySpec{"SAL:KEYCUSTNUMBER", {"SAL:CUSTNUMBER"}, false},
                   KeySpec{"SAL:KEYCONO", {"SAL:CONO"}, false},
               });

// Lines are found by invoice through the first key and by item through the second; DTS:NUM is a
// text of 15 like INV:NUM. The descriptions of the first two taxes hold 12 characters here and 15
// in CUSTOMER, so the longest ones do not fit in a line.
DataFile DTSALES("DTSALES", "DTS", 98,
                 {
                     Field{"DTS:NUM", qv::cellOf(programDTS.NUM)},
                     Field{"DTS:INVOICENUMBER", qv::cellOf(programDTS.INVOICENUMBER)},
                     Field{"DTS:QUANTITY", qv::cellOf(programDTS.QUANTITY)},
                     Field{"DTS:UNIT", qv::cellOf(programDTS.UNIT)},
                     Field{"DTS:UNITPRICE", qv::cellOf(programDTS.UNITPRICE)},
                     Field{"DTS:DEDUCT", qv::cellOf(programDTS.DEDUCT)},
                     Field{"DTS:DEDUCTDESC", qv::cellOf(programDTS.DEDUCTDESC)},
                     Field{"DTS:TAX1", qv::cellOf(programDTS.TAX1)},
                     Field{"DTS:TAX1DESC", qv::cellOf(programDTS.TAX1DESC)},
                     Field{"DTS:TAX2", qv::cellOf(programDTS.TAX2)},
                     Field{"DTS:TAX2DESC", qv::cellOf(programDTS.TAX2DESC)},
                     Field{"DTS:TAX3", qv::cellOf(programDTS.TAX3)},
                     Field{"DTS:TAX3DESC", qv::cellOf(programDTS.TAX3DESC)},
                 },
                 {
                     KeySpec{"DTS:KEYSALESNUMBER", {"DTS:INVOICENUMBER"}, false},
                     KeySpec{"DTS:KEYPRODNUMBER", {"DTS:NUM"}, false},
                 });

// PUR:INVOICEAMOUNT is a real, where SAL:INVOICEAMOUNT is a decimal with two places, so an amount
// kept here is not held to two places by its type.
DataFile PURCHASE("PURCHASE", "PUR", 47,
                  {
                      Field{"PUR:VNUM", qv::cellOf(programPUR.VNUM)},
                      Field{"PUR:VNAME", qv::cellOf(programPUR.VNAME)},
                      Field{"PUR:INVOICENO", qv::cellOf(programPUR.INVOICENO)},
                      Field{"PUR:INVOICEDATE", qv::cellOf(programPUR.INVOICEDATE)},
                      Field{"PUR:INVOICEAMOUNT", qv::cellOf(programPUR.INVOICEAMOUNT)},
                  },
                  {
                      KeySpec{"PUR:KEYPURCHNUMBER", {"PUR:INVOICENO"}, true},
                      KeySpec{"PUR:KEYVENDNUMBER", {"PUR:VNUM"}, false},
                  });

// Keys are looked up by their full name, and the item key here is PKEYPRODNUMBER, not
// KEYPRODNUMBER as in DTSALES. DTP:NEWPRICE keeps three decimal places in 5 bytes, which gives 15
// + 4 + 8 + 4 + 8 + 5 + 1 = 45.
DataFile DTPURCHASES("DTPURCHASES", "DTP", 45,
                     {
                         Field{"DTP:NUM", qv::cellOf(programDTP.NUM)},
                         Field{"DTP:INVOICENO", qv::cellOf(programDTP.INVOICENO)},
                         Field{"DTP:QUANTITY", qv::cellOf(programDTP.QUANTITY)},
                         Field{"DTP:UNIT", qv::cellOf(programDTP.UNIT)},
                         Field{"DTP:UNITCOST", qv::cellOf(programDTP.UNITCOST)},
                         Field{"DTP:NEWPRICE", qv::cellOf(programDTP.NEWPRICE)},
                         Field{"DTP:ONORDER", qv::cellOf(programDTP.ONORDER)},
                     },
                     {
                         KeySpec{"DTP:KEYPURCHNUMBER", {"DTP:INVOICENO"}, false},
                         KeySpec{"DTP:PKEYPRODNUMBER", {"DTP:NUM"}, false},
                     });

// The fields run two to a row, left then right, in the order of ItemRecord. The item number closes
// the location and supplier keys, so the items of one location or supplier come in item-number
// order: A1 before A2 within location X, and both ahead of location Y.
DataFile QVINV(
    "QVINV", "INV", 192,
    {
        Field{"INV:NUM", qv::cellOf(programINV.NUM)},       Field{"INV:DESC", qv::cellOf(programINV.DESC)},
        Field{"INV:UNIT", qv::cellOf(programINV.UNIT)},     Field{"INV:PRICE", qv::cellOf(programINV.PRICE)},
        Field{"INV:LOC", qv::cellOf(programINV.LOC)},       Field{"INV:ONHAND", qv::cellOf(programINV.ONHAND)},
        Field{"INV:TOTCOS", qv::cellOf(programINV.TOTCOS)}, Field{"INV:MIN", qv::cellOf(programINV.MIN)},
        Field{"INV:VNDNO", qv::cellOf(programINV.VNDNO)},   Field{"INV:ONORD", qv::cellOf(programINV.ONORD)},
        Field{"INV:PDQPUR", qv::cellOf(programINV.PDQPUR)}, Field{"INV:PDPUR", qv::cellOf(programINV.PDPUR)},
        Field{"INV:PDCOST", qv::cellOf(programINV.PDCOST)}, Field{"INV:PDQSAL", qv::cellOf(programINV.PDQSAL)},
        Field{"INV:PDSAL", qv::cellOf(programINV.PDSAL)},   Field{"INV:YRQPUR", qv::cellOf(programINV.YRQPUR)},
        Field{"INV:YRPUR", qv::cellOf(programINV.YRPUR)},   Field{"INV:YRQSAL", qv::cellOf(programINV.YRQSAL)},
        Field{"INV:YRSAL", qv::cellOf(programINV.YRSAL)},   Field{"INV:YRCOST", qv::cellOf(programINV.YRCOST)},
        Field{"INV:LASCOS", qv::cellOf(programINV.LASCOS)}, Field{"INV:FUT", qv::cellOf(programINV.FUT)},
    },
    {
        KeySpec{"INV:INVNDX", {"INV:NUM"}, true},
        KeySpec{"INV:LOCNDX", {"INV:LOC", "INV:NUM"}, false},
        KeySpec{"INV:VNDNONDX", {"INV:VNDNO", "INV:NUM"}, false},
    });

// VEN:VNUM is a text of 7, the same width as PUR:VNUM, VPH:VNUM and INV:VNDNO, so widening one
// means widening all four. VEN:VPHON is a text of its own, apart from the numbers in VPHONES.
DataFile QVVENDOR("QVVENDOR", "VEN", 136,
                  {
                      Field{"VEN:VNUM", qv::cellOf(programVEN.VNUM)},
                      Field{"VEN:VNAME", qv::cellOf(programVEN.VNAME)},
                      Field{"VEN:VADR1", qv::cellOf(programVEN.VADR1)},
                      Field{"VEN:VADR2", qv::cellOf(programVEN.VADR2)},
                      Field{"VEN:VPHON", qv::cellOf(programVEN.VPHON)},
                      Field{"VEN:VCONTACT", qv::cellOf(programVEN.VCONTACT)},
                      Field{"VEN:PERIOD", qv::cellOf(programVEN.PERIOD)},
                      Field{"VEN:TODATE", qv::cellOf(programVEN.TODATE)},
                  },
                  {
                      KeySpec{"VEN:VNUMNDX", {"VEN:VNUM"}, true},
                  });

// Laid out as PHONES is, 7 + 4 + 4 + 20 bytes, with the supplier number as the key, but the last
// field is DESC here and DESCRIPTION there.
DataFile VPHONES("VPHONES", "VPH", 35,
                 {
                     Field{"VPH:VNUM", qv::cellOf(programVPH.VNUM)},
                     Field{"VPH:AREA", qv::cellOf(programVPH.AREA)},
                     Field{"VPH:PHONE", qv::cellOf(programVPH.PHONE)},
                     Field{"VPH:DESC", qv::cellOf(programVPH.DESC)},
                 },
                 {
                     KeySpec{"VPH:VPHONEKEY", {"VPH:VNUM"}, false},
                 });

DataFile QVLOCS("QVLOCS", "LOC", 32,
                {
                    Field{"LOC:LOCNO", qv::cellOf(programLOC.LOCNO)},
                    Field{"LOC:LOCDESC", qv::cellOf(programLOC.LOCDESC)},
                },
                {
                    KeySpec{"LOC:LOCNDX", {"LOC:LOCNO"}, true},
                });

// COM:CONO is a single character, the same width as SAL:CONO. The size is 1 + 2 x 15 + 5 x 40 + 2
// x 25 + 1 + 2 x 40 + 2 = 364.
DataFile COMPANY("COMPANY", "COM", 364,
                 {
                     Field{"COM:CONO", qv::cellOf(programCOM.CONO)},
                     Field{"COM:INVTITLE", qv::cellOf(programCOM.INVTITLE)},
                     Field{"COM:STMTTITLE", qv::cellOf(programCOM.STMTTITLE)},
                     Field{"COM:CO1", qv::cellOf(programCOM.CO1)},
                     Field{"COM:CO2", qv::cellOf(programCOM.CO2)},
                     Field{"COM:CO3", qv::cellOf(programCOM.CO3)},
                     Field{"COM:CO4", qv::cellOf(programCOM.CO4)},
                     Field{"COM:CO5", qv::cellOf(programCOM.CO5)},
                     Field{"COM:COL", qv::cellOf(programCOM.COL)},
                     Field{"COM:COR", qv::cellOf(programCOM.COR)},
                     Field{"COM:INV", qv::cellOf(programCOM.INV)},
                     Field{"COM:INVBOTTOMCOMMENT", qv::cellOf(programCOM.INVBOTTOMCOMMENT)},
                     Field{"COM:STMTBOTTOMCOMMENT", qv::cellOf(programCOM.STMTBOTTOMCOMMENT)},
                     Field{"COM:ANSWER", qv::cellOf(programCOM.ANSWER)},
                     Field{"COM:ANS", qv::cellOf(programCOM.ANS)},
                 },
                 {
                     KeySpec{"COM:COMKEY", {"COM:CONO"}, false},
                 });

// The key sorts by customer, then date, then invoice number, so one customer's entries form an
// unbroken run. To walk it, clear the record, fill REC:CUSTNUMBER alone and set by this key: the
// zero date and blank number put the start at the customer's first entry. The reader has to stop
// when REC:CUSTNUMBER changes, since reading by the key runs on into the next customer.
DataFile RECEIVE("RECEIVE", "REC", 51,
                 {
                     Field{"REC:CUSTNUMBER", qv::cellOf(programREC.CUSTNUMBER)},
                     Field{"REC:INVOICEDATE", qv::cellOf(programREC.INVOICEDATE)},
                     Field{"REC:INVOICENUMBER", qv::cellOf(programREC.INVOICENUMBER)},
                     Field{"REC:COMMENT", qv::cellOf(programREC.COMMENT)},
                     Field{"REC:CHARGES", qv::cellOf(programREC.CHARGES)},
                     Field{"REC:CREDITS", qv::cellOf(programREC.CREDITS)},
                     Field{"REC:TYPE", qv::cellOf(programREC.TYPE)},
                 },
                 {
                     KeySpec{"REC:RECCUSTNOKEY",
                             {"REC:CUSTNUMBER", "REC:INVOICEDATE", "REC:INVOICENUMBER"},
                             false},
                 });

namespace {

// Owns the open storage; the files are given bare pointers to it. It may be replaced or freed only
// after every file has been detached, which is why connecting goes through disconnectDataDirectory
// first.
std::unique_ptr<files::Storage> g_storage;

}  // namespace

// A new file has to be added here and counted in kDataFileCount. One address too few leaves a null
// pointer at the end, which the loops below would follow; one too many does not compile.
const std::array<DataFile*, kDataFileCount>& dataFiles() {
  static const std::array<DataFile*, kDataFileCount> files{
      &CUSTOMER, &PHONES,   &SALES,   &DTSALES, &PURCHASE, &DTPURCHASES,
      &QVINV,    &QVVENDOR, &VPHONES, &QVLOCS,  &COMPANY,  &RECEIVE};
  return files;
}

// Compares addresses, so a file is known by identity and not by name or prefix. CUSTOMER gives 0,
// SALES 2 and RECEIVE 11. useCountOf turns the -1 into an exception before it can index the
// counters.
int dataFileNumber(const DataFile& file) {
  const auto& all = dataFiles();
  for (int i = 0; i < kDataFileCount; ++i)
    if (all[size_t(i)] == &file) return i;
  return -1;
}

namespace {
// Every run-time thread works on record buffers of its own: two windows on one file, each on
// its own thread, never see or save each other's record.
class ThreadRecords final : public rt::ThreadStates {
 public:
  // The shared_ptr<void> keeps the deleter of RecordSpace, so its holder can destroy the space
  // properly without knowing the type.
  std::shared_ptr<void> make() override { return std::make_shared<files::RecordSpace>(); }
  void enter(void* space) override {
    // The cast relies on make() handing out nothing but RecordSpace objects; change the two
    // together.
    files::RecordSpace::enter(static_cast<files::RecordSpace*>(space));
  }
};
}  // namespace

// A failed open leaves the program disconnected, not on the former location: the old storage is
// already gone by then, dataStorage() gives nullptr and the failing status is returned.
files::Status connectDataDirectory(const std::filesystem::path& directory) {
  // Static, so that the pointer given to the run-time stays valid after this call returns.
  static ThreadRecords threadRecords;
  rt::Runtime::setThreadStates(&threadRecords);
  disconnectDataDirectory();
  std::unique_ptr<files::Storage> storage;
  files::Status s = files::openDataLocation(directory.string(), storage);
  if (!s.ok()) return s;
  // Ownership moves before the loop, because the files are handed the pointer that g_storage
  // holds.
  g_storage = std::move(storage);
  for (DataFile* f : dataFiles()) f->attach(g_storage.get());
  return s;
}

// With nothing connected this closes nothing and attaches nullptr once more. The use counters keep
// their values, and useFile opens a file only when its counter is 0.
void disconnectDataDirectory() {
  for (DataFile* f : dataFiles()) {
    // A file is closed while its storage is still attached, then detached; the storage itself goes
    // last, so no file is left pointing at a freed one.
    if (f->isOpen()) f->close();
    f->attach(nullptr);
  }
  g_storage.reset();
}

// The pointer is borrowed: it dies at the next connect or disconnect, even a connect that fails.
files::Storage* dataStorage() { return g_storage.get(); }

void clearAllRecords() {
  for (DataFile* f : dataFiles()) f->clear();
}

}  // namespace qv::data
