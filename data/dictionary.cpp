#include "data/dictionary.h"

#include <memory>

#include "platform/files/sqlite/sqlite_storage.h"

namespace qv::data {

using files::DataFile;
using files::Field;
using files::KeySpec;

CustomerRecord CUS;
PhoneRecord PHO;
SaleRecord SAL;
SaleLineRecord DTS;
PurchaseRecord PUR;
PurchaseLineRecord DTP;
ItemRecord INV;
SupplierRecord VEN;
SupplierPhoneRecord VPH;
LocationRecord LOC;
CompanyRecord COM;
ReceivableRecord REC;

DataFile CUSTOMER("CUSTOMER", "CUS", 248,
                  {
                      Field{"CUS:CUSTNUMBER", qv::cellOf(CUS.CUSTNUMBER)},
                      Field{"CUS:COMPANY", qv::cellOf(CUS.COMPANY)},
                      Field{"CUS:ADDRESS", qv::cellOf(CUS.ADDRESS)},
                      Field{"CUS:ADDRESS2", qv::cellOf(CUS.ADDRESS2)},
                      Field{"CUS:CITYSTZIP", qv::cellOf(CUS.CITYSTZIP)},
                      Field{"CUS:DEDUCT", qv::cellOf(CUS.DEDUCT)},
                      Field{"CUS:DEDUCTDESC", qv::cellOf(CUS.DEDUCTDESC)},
                      Field{"CUS:TAX1", qv::cellOf(CUS.TAX1)},
                      Field{"CUS:TAX1DESC", qv::cellOf(CUS.TAX1DESC)},
                      Field{"CUS:TAX2", qv::cellOf(CUS.TAX2)},
                      Field{"CUS:TAX2DESC", qv::cellOf(CUS.TAX2DESC)},
                      Field{"CUS:TAX3", qv::cellOf(CUS.TAX3)},
                      Field{"CUS:TAX3DESC", qv::cellOf(CUS.TAX3DESC)},
                      Field{"CUS:PDSALES", qv::cellOf(CUS.PDSALES)},
                      Field{"CUS:PDTAX1", qv::cellOf(CUS.PDTAX1)},
                      Field{"CUS:PDTAX2", qv::cellOf(CUS.PDTAX2)},
                      Field{"CUS:PDTAX3", qv::cellOf(CUS.PDTAX3)},
                      Field{"CUS:TOTALSALES", qv::cellOf(CUS.TOTALSALES)},
                      Field{"CUS:DAY30", qv::cellOf(CUS.DAY30)},
                      Field{"CUS:DAY60", qv::cellOf(CUS.DAY60)},
                      Field{"CUS:DAY90", qv::cellOf(CUS.DAY90)},
                      Field{"CUS:CURRREC", qv::cellOf(CUS.CURRREC)},
                      Field{"CUS:AREC", qv::cellOf(CUS.AREC)},
                  },
                  {
                      KeySpec{"CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}, true},
                      KeySpec{"CUS:KEYCOMPANY", {"CUS:COMPANY"}, false},
                  });

DataFile PHONES("PHONES", "PHO", 35,
                {
                    Field{"PHO:CUSTNUMBER", qv::cellOf(PHO.CUSTNUMBER)},
                    Field{"PHO:AREA", qv::cellOf(PHO.AREA)},
                    Field{"PHO:PHONE", qv::cellOf(PHO.PHONE)},
                    Field{"PHO:DESCRIPTION", qv::cellOf(PHO.DESCRIPTION)},
                },
                {
                    KeySpec{"PHO:KEYCUSTNUMBER", {"PHO:CUSTNUMBER"}, false},
                });

DataFile SALES("SALES", "SAL", 57,
               {
                   Field{"SAL:CUSTNUMBER", qv::cellOf(SAL.CUSTNUMBER)},
                   Field{"SAL:INVOICENUMBER", qv::cellOf(SAL.INVOICENUMBER)},
                   Field{"SAL:INVOICEDATE", qv::cellOf(SAL.INVOICEDATE)},
                   Field{"SAL:INVOICEAMOUNT", qv::cellOf(SAL.INVOICEAMOUNT)},
                   Field{"SAL:TAX1", qv::cellOf(SAL.TAX1)},
                   Field{"SAL:TAX2", qv::cellOf(SAL.TAX2)},
                   Field{"SAL:INVOICENOTE", qv::cellOf(SAL.INVOICENOTE)},
                   Field{"SAL:CONO", qv::cellOf(SAL.CONO)},
               },
               {
                   KeySpec{"SAL:KEYSALESNUMBER", {"SAL:INVOICENUMBER"}, true},
                   KeySpec{"SAL:KEYCUSTNUMBER", {"SAL:CUSTNUMBER"}, false},
                   KeySpec{"SAL:KEYCONO", {"SAL:CONO"}, false},
               });

DataFile DTSALES("DTSALES", "DTS", 98,
                 {
                     Field{"DTS:NUM", qv::cellOf(DTS.NUM)},
                     Field{"DTS:INVOICENUMBER", qv::cellOf(DTS.INVOICENUMBER)},
                     Field{"DTS:QUANTITY", qv::cellOf(DTS.QUANTITY)},
                     Field{"DTS:UNIT", qv::cellOf(DTS.UNIT)},
                     Field{"DTS:UNITPRICE", qv::cellOf(DTS.UNITPRICE)},
                     Field{"DTS:DEDUCT", qv::cellOf(DTS.DEDUCT)},
                     Field{"DTS:DEDUCTDESC", qv::cellOf(DTS.DEDUCTDESC)},
                     Field{"DTS:TAX1", qv::cellOf(DTS.TAX1)},
                     Field{"DTS:TAX1DESC", qv::cellOf(DTS.TAX1DESC)},
                     Field{"DTS:TAX2", qv::cellOf(DTS.TAX2)},
                     Field{"DTS:TAX2DESC", qv::cellOf(DTS.TAX2DESC)},
                     Field{"DTS:TAX3", qv::cellOf(DTS.TAX3)},
                     Field{"DTS:TAX3DESC", qv::cellOf(DTS.TAX3DESC)},
                 },
                 {
                     KeySpec{"DTS:KEYSALESNUMBER", {"DTS:INVOICENUMBER"}, false},
                     KeySpec{"DTS:KEYPRODNUMBER", {"DTS:NUM"}, false},
                 });

DataFile PURCHASE("PURCHASE", "PUR", 47,
                  {
                      Field{"PUR:VNUM", qv::cellOf(PUR.VNUM)},
                      Field{"PUR:VNAME", qv::cellOf(PUR.VNAME)},
                      Field{"PUR:INVOICENO", qv::cellOf(PUR.INVOICENO)},
                      Field{"PUR:INVOICEDATE", qv::cellOf(PUR.INVOICEDATE)},
                      Field{"PUR:INVOICEAMOUNT", qv::cellOf(PUR.INVOICEAMOUNT)},
                  },
                  {
                      KeySpec{"PUR:KEYPURCHNUMBER", {"PUR:INVOICENO"}, true},
                      KeySpec{"PUR:KEYVENDNUMBER", {"PUR:VNUM"}, false},
                  });

DataFile DTPURCHASES("DTPURCHASES", "DTP", 45,
                     {
                         Field{"DTP:NUM", qv::cellOf(DTP.NUM)},
                         Field{"DTP:INVOICENO", qv::cellOf(DTP.INVOICENO)},
                         Field{"DTP:QUANTITY", qv::cellOf(DTP.QUANTITY)},
                         Field{"DTP:UNIT", qv::cellOf(DTP.UNIT)},
                         Field{"DTP:UNITCOST", qv::cellOf(DTP.UNITCOST)},
                         Field{"DTP:NEWPRICE", qv::cellOf(DTP.NEWPRICE)},
                         Field{"DTP:ONORDER", qv::cellOf(DTP.ONORDER)},
                     },
                     {
                         KeySpec{"DTP:KEYPURCHNUMBER", {"DTP:INVOICENO"}, false},
                         KeySpec{"DTP:PKEYPRODNUMBER", {"DTP:NUM"}, false},
                     });

DataFile QVINV(
    "QVINV", "INV", 192,
    {
        Field{"INV:NUM", qv::cellOf(INV.NUM)},       Field{"INV:DESC", qv::cellOf(INV.DESC)},
        Field{"INV:UNIT", qv::cellOf(INV.UNIT)},     Field{"INV:PRICE", qv::cellOf(INV.PRICE)},
        Field{"INV:LOC", qv::cellOf(INV.LOC)},       Field{"INV:ONHAND", qv::cellOf(INV.ONHAND)},
        Field{"INV:TOTCOS", qv::cellOf(INV.TOTCOS)}, Field{"INV:MIN", qv::cellOf(INV.MIN)},
        Field{"INV:VNDNO", qv::cellOf(INV.VNDNO)},   Field{"INV:ONORD", qv::cellOf(INV.ONORD)},
        Field{"INV:PDQPUR", qv::cellOf(INV.PDQPUR)}, Field{"INV:PDPUR", qv::cellOf(INV.PDPUR)},
        Field{"INV:PDCOST", qv::cellOf(INV.PDCOST)}, Field{"INV:PDQSAL", qv::cellOf(INV.PDQSAL)},
        Field{"INV:PDSAL", qv::cellOf(INV.PDSAL)},   Field{"INV:YRQPUR", qv::cellOf(INV.YRQPUR)},
        Field{"INV:YRPUR", qv::cellOf(INV.YRPUR)},   Field{"INV:YRQSAL", qv::cellOf(INV.YRQSAL)},
        Field{"INV:YRSAL", qv::cellOf(INV.YRSAL)},   Field{"INV:YRCOST", qv::cellOf(INV.YRCOST)},
        Field{"INV:LASCOS", qv::cellOf(INV.LASCOS)}, Field{"INV:FUT", qv::cellOf(INV.FUT)},
    },
    {
        KeySpec{"INV:INVNDX", {"INV:NUM"}, true},
        KeySpec{"INV:LOCNDX", {"INV:LOC", "INV:NUM"}, false},
        KeySpec{"INV:VNDNONDX", {"INV:VNDNO", "INV:NUM"}, false},
    });

DataFile QVVENDOR("QVVENDOR", "VEN", 136,
                  {
                      Field{"VEN:VNUM", qv::cellOf(VEN.VNUM)},
                      Field{"VEN:VNAME", qv::cellOf(VEN.VNAME)},
                      Field{"VEN:VADR1", qv::cellOf(VEN.VADR1)},
                      Field{"VEN:VADR2", qv::cellOf(VEN.VADR2)},
                      Field{"VEN:VPHON", qv::cellOf(VEN.VPHON)},
                      Field{"VEN:VCONTACT", qv::cellOf(VEN.VCONTACT)},
                      Field{"VEN:PERIOD", qv::cellOf(VEN.PERIOD)},
                      Field{"VEN:TODATE", qv::cellOf(VEN.TODATE)},
                  },
                  {
                      KeySpec{"VEN:VNUMNDX", {"VEN:VNUM"}, true},
                  });

DataFile VPHONES("VPHONES", "VPH", 35,
                 {
                     Field{"VPH:VNUM", qv::cellOf(VPH.VNUM)},
                     Field{"VPH:AREA", qv::cellOf(VPH.AREA)},
                     Field{"VPH:PHONE", qv::cellOf(VPH.PHONE)},
                     Field{"VPH:DESC", qv::cellOf(VPH.DESC)},
                 },
                 {
                     KeySpec{"VPH:VPHONEKEY", {"VPH:VNUM"}, false},
                 });

DataFile QVLOCS("QVLOCS", "LOC", 32,
                {
                    Field{"LOC:LOCNO", qv::cellOf(LOC.LOCNO)},
                    Field{"LOC:LOCDESC", qv::cellOf(LOC.LOCDESC)},
                },
                {
                    KeySpec{"LOC:LOCNDX", {"LOC:LOCNO"}, true},
                });

DataFile COMPANY("COMPANY", "COM", 364,
                 {
                     Field{"COM:CONO", qv::cellOf(COM.CONO)},
                     Field{"COM:INVTITLE", qv::cellOf(COM.INVTITLE)},
                     Field{"COM:STMTTITLE", qv::cellOf(COM.STMTTITLE)},
                     Field{"COM:CO1", qv::cellOf(COM.CO1)},
                     Field{"COM:CO2", qv::cellOf(COM.CO2)},
                     Field{"COM:CO3", qv::cellOf(COM.CO3)},
                     Field{"COM:CO4", qv::cellOf(COM.CO4)},
                     Field{"COM:CO5", qv::cellOf(COM.CO5)},
                     Field{"COM:COL", qv::cellOf(COM.COL)},
                     Field{"COM:COR", qv::cellOf(COM.COR)},
                     Field{"COM:INV", qv::cellOf(COM.INV)},
                     Field{"COM:INVBOTTOMCOMMENT", qv::cellOf(COM.INVBOTTOMCOMMENT)},
                     Field{"COM:STMTBOTTOMCOMMENT", qv::cellOf(COM.STMTBOTTOMCOMMENT)},
                     Field{"COM:ANSWER", qv::cellOf(COM.ANSWER)},
                     Field{"COM:ANS", qv::cellOf(COM.ANS)},
                 },
                 {
                     KeySpec{"COM:COMKEY", {"COM:CONO"}, false},
                 });

DataFile RECEIVE("RECEIVE", "REC", 51,
                 {
                     Field{"REC:CUSTNUMBER", qv::cellOf(REC.CUSTNUMBER)},
                     Field{"REC:INVOICEDATE", qv::cellOf(REC.INVOICEDATE)},
                     Field{"REC:INVOICENUMBER", qv::cellOf(REC.INVOICENUMBER)},
                     Field{"REC:COMMENT", qv::cellOf(REC.COMMENT)},
                     Field{"REC:CHARGES", qv::cellOf(REC.CHARGES)},
                     Field{"REC:CREDITS", qv::cellOf(REC.CREDITS)},
                     Field{"REC:TYPE", qv::cellOf(REC.TYPE)},
                 },
                 {
                     KeySpec{"REC:RECCUSTNOKEY",
                             {"REC:CUSTNUMBER", "REC:INVOICEDATE", "REC:INVOICENUMBER"},
                             false},
                 });

namespace {

std::unique_ptr<files::Storage> g_storage;

}  // namespace

const std::array<DataFile*, kDataFileCount>& dataFiles() {
  static const std::array<DataFile*, kDataFileCount> files{
      &CUSTOMER, &PHONES,   &SALES,   &DTSALES, &PURCHASE, &DTPURCHASES,
      &QVINV,    &QVVENDOR, &VPHONES, &QVLOCS,  &COMPANY,  &RECEIVE};
  return files;
}

int dataFileNumber(const DataFile& file) {
  const auto& all = dataFiles();
  for (int i = 0; i < kDataFileCount; ++i)
    if (all[size_t(i)] == &file) return i;
  return -1;
}

files::Status connectDataDirectory(const std::filesystem::path& directory) {
  disconnectDataDirectory();
  std::unique_ptr<files::Storage> storage;
  files::Status s = files::sqlite::openStorage(
      directory.empty() ? std::filesystem::path(".") : directory, storage);
  if (!s.ok()) return s;
  g_storage = std::move(storage);
  for (DataFile* f : dataFiles()) f->attach(g_storage.get());
  return s;
}

void disconnectDataDirectory() {
  for (DataFile* f : dataFiles()) {
    if (f->isOpen()) f->close();
    f->attach(nullptr);
  }
  g_storage.reset();
}

files::Storage* dataStorage() { return g_storage.get(); }

void clearAllRecords() {
  for (DataFile* f : dataFiles()) f->clear();
}

}  // namespace qv::data
