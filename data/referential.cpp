#include "data/referential.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/keep_record.h"
#include "data/std_message.h"
#include "platform/files/record_space.h"
#include "platform/files/transaction.h"
#include "platform/values/text.h"

namespace qv::data {

namespace {

// The key values of records as their forms found them, for the files others refer to. They go
// with the records read, so each thread has its own, as it has its own record buffers.
struct SavedKeys {
  Text<1> company;    // COM:CONO
  Text<7> customer;   // CUS:CUSTNUMBER
  Text<15> item;      // INV:NUM
  Long purchase = 0;  // PUR:INVOICENO
  Long sale = 0;      // SAL:INVOICENUMBER
  Text<7> supplier;   // VEN:VNUM
};
const files::PerThread<SavedKeys> g_saved;

enum class Rule { Restrict, Cascade };

// Records of another file that refer to the parent through one of its fields.
struct Reference {
  files::DataFile* file;
  const char* linkField;
  const char* key;   // read in this key's order, from the link value on
  const char* name;  // how messages name the referring file
  Rule rule;
};

// Everything the routines know about one file: its key field, where its saved value lives, the
// files each operation locks and the references each handles, in order.
struct Rules {
  files::DataFile* file;
  const char* name;      // how messages name the file
  const char* keyField;  // "" for the files no other file refers to
  Cell (*saved)();       // where the running thread keeps the key value as it was read
  std::vector<files::DataFile*> deleteFiles;
  std::vector<Reference> onDelete;
  std::vector<files::DataFile*> changeFiles;
  std::vector<Reference> onChange;
};

const std::vector<Rules>& allRules() {
  static const std::vector<Rules> rules = [] {
    using enum Rule;
    std::vector<Rules> r;
    r.push_back({&COMPANY,
                 "Company",
                 "COM:CONO",
                 [] { return cellOf(g_saved->company); },
                 {&COMPANY, &SALES},
                 {{&SALES, "SAL:CONO", "SAL:KEYCONO", "Sales", Restrict}},
                 {&COMPANY, &DTSALES, &SALES},
                 {{&SALES, "SAL:CONO", "SAL:KEYCONO", "Sales", Cascade}}});
    r.push_back({&CUSTOMER,
                 "Customer",
                 "CUS:CUSTNUMBER",
                 [] { return cellOf(g_saved->customer); },
                 {&CUSTOMER, &PHONES, &RECEIVE, &SALES},
                 {{&PHONES, "PHO:CUSTNUMBER", "PHO:KEYCUSTNUMBER", "Phones", Cascade},
                  {&RECEIVE, "REC:CUSTNUMBER", "REC:RECCUSTNOKEY", "Receive", Restrict},
                  {&SALES, "SAL:CUSTNUMBER", "SAL:KEYCUSTNUMBER", "Sales", Restrict}},
                 {&CUSTOMER, &DTSALES, &PHONES, &RECEIVE, &SALES},
                 {{&PHONES, "PHO:CUSTNUMBER", "PHO:KEYCUSTNUMBER", "Phones", Cascade},
                  {&RECEIVE, "REC:CUSTNUMBER", "REC:RECCUSTNOKEY", "Receive", Cascade},
                  {&SALES, "SAL:CUSTNUMBER", "SAL:KEYCUSTNUMBER", "Sales", Cascade}}});
    r.push_back({&QVINV,
                 "QVINV",
                 "INV:NUM",
                 [] { return cellOf(g_saved->item); },
                 {&QVINV, &DTPURCHASES, &DTSALES},
                 {{&DTPURCHASES, "DTP:NUM", "DTP:PKEYPRODNUMBER", "DTPurchases", Restrict},
                  {&DTSALES, "DTS:NUM", "DTS:KEYPRODNUMBER", "DTSales", Restrict}},
                 {&QVINV, &DTPURCHASES, &DTSALES},
                 {{&DTPURCHASES, "DTP:NUM", "DTP:PKEYPRODNUMBER", "DTPurchases", Restrict},
                  {&DTSALES, "DTS:NUM", "DTS:KEYPRODNUMBER", "DTSales", Restrict}}});
    r.push_back({&QVVENDOR,
                 "QVVENDOR",
                 "VEN:VNUM",
                 [] { return cellOf(g_saved->supplier); },
                 {&QVVENDOR, &PURCHASE, &VPHONES},
                 {{&PURCHASE, "PUR:VNUM", "PUR:KEYVENDNUMBER", "Purchase", Restrict},
                  {&VPHONES, "VPH:VNUM", "VPH:VPHONEKEY", "VPhones", Restrict}},
                 {&QVVENDOR, &DTPURCHASES, &PURCHASE, &VPHONES},
                 {{&PURCHASE, "PUR:VNUM", "PUR:KEYVENDNUMBER", "Purchase", Cascade},
                  {&VPHONES, "VPH:VNUM", "VPH:VPHONEKEY", "VPhones", Cascade}}});
    r.push_back({&PURCHASE,
                 "Purchase",
                 "PUR:INVOICENO",
                 [] { return cellOf(g_saved->purchase); },
                 {&PURCHASE, &DTPURCHASES},
                 {{&DTPURCHASES, "DTP:INVOICENO", "DTP:KEYPURCHNUMBER", "DTPurchases", Restrict}},
                 {&PURCHASE, &DTPURCHASES},
                 {{&DTPURCHASES, "DTP:INVOICENO", "DTP:KEYPURCHNUMBER", "DTPurchases", Cascade}}});
    r.push_back({&SALES,
                 "Sales",
                 "SAL:INVOICENUMBER",
                 [] { return cellOf(g_saved->sale); },
                 {&SALES, &DTSALES},
                 {{&DTSALES, "DTS:INVOICENUMBER", "DTS:KEYSALESNUMBER", "DTSales", Restrict}},
                 {&SALES, &DTSALES},
                 {{&DTSALES, "DTS:INVOICENUMBER", "DTS:KEYSALESNUMBER", "DTSales", Cascade}}});
    r.push_back({&DTPURCHASES, "DTPurchases", "", nullptr, {&DTPURCHASES}, {}, {&DTPURCHASES}, {}});
    r.push_back({&DTSALES, "DTSales", "", nullptr, {&DTSALES}, {}, {&DTSALES}, {}});
    r.push_back({&QVLOCS, "QVLOCS", "", nullptr, {&QVLOCS}, {}, {&QVLOCS}, {}});
    r.push_back({&PHONES, "Phones", "", nullptr, {&PHONES}, {}, {&PHONES}, {}});
    r.push_back({&RECEIVE, "Receive", "", nullptr, {&RECEIVE}, {}, {&RECEIVE}, {}});
    r.push_back({&VPHONES, "VPhones", "", nullptr, {&VPHONES}, {}, {&VPHONES}, {}});
    return r;
  }();
  return rules;
}

const Rules& rulesOf(const files::DataFile& file) {
  for (const Rules& r : allRules()) {
    if (r.file == &file) return r;
  }
  throw std::invalid_argument("no referential rules for " + file.name());
}

Cell fieldCell(const files::DataFile& file, const char* name) {
  const files::Field* f = file.field(name);
  if (!f) throw std::invalid_argument(file.name() + " has no field " + name);
  return f->cell;
}

// Linking values compare as keys do: texts without regard to case or trailing blanks.
bool sameKey(const Cell& a, const Cell& b) {
  if (a.isText() && b.isText()) return compareKeyText(a.text(), b.text()) == 0;
  return a.compare(b) == 0;
}

// Opens, through the use counters, the files of the transaction other than the parent, and
// closes them again when the routine ends whatever happens.
class FilesInUse {
 public:
  FilesInUse(const std::vector<files::DataFile*>& list, const files::DataFile& parent) {
    for (files::DataFile* f : list) {
      if (f == &parent) continue;
      useFile(*f);
      used_.push_back(f);
    }
  }
  ~FilesInUse() {
    for (auto it = used_.rbegin(); it != used_.rend(); ++it) releaseFile(**it);
  }
  FilesInUse(const FilesInUse&) = delete;
  FilesInUse& operator=(const FilesInUse&) = delete;

 private:
  std::vector<files::DataFile*> used_;
};

// Rolls the transaction back, then tells the user why. The transaction never stays open while a
// message waits for the user: other windows of this station would write into it meanwhile and
// lose their work with its rollback, and other stations could not write at all. The message
// reports the error that made the routine fail, not the rollback's.
int fail(int message, std::string_view p1 = {}) {
  const files::Status why = files::lastError();
  files::rollbackTransaction();
  files::setLastError(why);
  ShowStdMessage(message, p1);
  return 1;
}

// Positions the referring file at the first record whose link field is at or after `value` and
// reads it. 0: a referring record is in the buffer; 33: there is none; other: a read error.
int firstReferring(const Reference& ref, const Cell& value) {
  files::DataFile& f = *ref.file;
  f.clear();
  fieldCell(f, ref.linkField).copyFrom(value);
  int code = f.setAtValue(f.key(ref.key));
  if (code == files::kOk) code = f.next();
  if (code != files::kOk) return code;
  return sameKey(fieldCell(f, ref.linkField), value) ? files::kOk : files::kNoRecord;
}

// Rolls back without a message, keeping the status of the operation that failed.
int undo(int code) {
  const files::Status why = files::lastError();
  files::rollbackTransaction();
  files::setLastError(why);
  return code;
}

// The buffers of the referring files, kept across a routine that reads and writes them.
class KeepReferring {
 public:
  explicit KeepReferring(const std::vector<Reference>& refs) {
    for (const Reference& ref : refs) kept_.push_back(std::make_unique<KeepRecord>(*ref.file));
  }

 private:
  std::vector<std::unique_ptr<KeepRecord>> kept_;
};

}  // namespace

void SaveLinkKeys(files::DataFile& file) {
  const Rules& r = rulesOf(file);
  if (*r.keyField) r.saved().copyFrom(fieldCell(file, r.keyField));
}

int LinkedDelete(files::DataFile& file) {
  const Rules& r = rulesOf(file);
  const std::string position = file.position();
  FilesInUse inUse(r.deleteFiles, file);
  if (files::beginTransaction(std::span<files::DataFile* const>(r.deleteFiles), 2) != files::kOk) {
    // Not begun: there is nothing of ours to roll back.
    ShowStdMessage(34, "Delete", r.name);
    return 1;
  }
  // The delete acts on the record as it is stored now.
  if (!position.empty() && file.reget(position) != files::kOk) {
    return fail(35, r.name);
  }
  if (*r.keyField) {
    Text<32> parentKey;  // wide enough for every key field; copied so cascades cannot change it
    Cell key = fieldCell(file, r.keyField);
    Long parentNumber = 0;
    Cell value = key.isText() ? cellOf(parentKey) : cellOf(parentNumber);
    value.copyFrom(key);
    for (const Reference& ref : r.onDelete) {
      for (;;) {
        int code = firstReferring(ref, value);
        if (code == files::kNoRecord) break;
        if (code != files::kOk) {
          return fail(35, ref.name);
        }
        if (ref.rule == Rule::Restrict) {
          return fail(13, ref.name);
        }
        if (ref.file->remove() != files::kOk) {
          return fail(17, ref.name);
        }
      }
    }
  }
  if (file.remove() != files::kOk) {
    return fail(17, r.name);
  }
  if (files::commitTransaction() != files::kOk) {
    // A commit that fails has been undone by the engine already.
    ShowStdMessage(17, r.name);
    return 1;
  }
  return 0;
}

int LinkedUpdate(files::DataFile& file) {
  const Rules& r = rulesOf(file);
  FilesInUse inUse(r.changeFiles, file);
  if (files::beginTransaction(std::span<files::DataFile* const>(r.changeFiles), 2) != files::kOk) {
    // Not begun: there is nothing of ours to roll back.
    ShowStdMessage(34, "Update", r.name);
    return 1;
  }
  if (file.change() != files::kOk) {
    bool changedByOther = file.errorCode() == files::kChangedByOther;
    return fail(15, changedByOther ? "Record Changed by Another Station" : r.name);
  }
  if (*r.keyField) {
    Cell key = fieldCell(file, r.keyField);
    const Cell saved = r.saved();
    if (!sameKey(key, saved)) {
      for (const Reference& ref : r.onChange) {
        for (;;) {
          int code = firstReferring(ref, saved);
          if (code == files::kNoRecord) break;
          if (code != files::kOk) {
            return fail(35, ref.name);
          }
          if (ref.rule == Rule::Restrict) {
            key.copyFrom(saved);
            return fail(12, ref.name);
          }
          SaveLinkKeys(*ref.file);
          fieldCell(*ref.file, ref.linkField).copyFrom(key);
          // Each pass looks for the old value again, so records that moved in the key's order
          // are neither skipped nor met twice.
          if (ref.file->change() != files::kOk) {
            return fail(15, ref.name);
          }
        }
      }
    }
  }
  if (files::commitTransaction() != files::kOk) {
    // A commit that fails has been undone by the engine already.
    ShowStdMessage(15, r.name);
    return 1;
  }
  return 0;
}

// The records filed under a reserved record are its own, whatever the rule for records of other
// origin: they move with it and go with it.
int ReplaceReserved(files::DataFile& file, const std::string& position) {
  const Rules& r = rulesOf(file);
  const files::SaveArea edits = file.save();
  if (int rc = file.reget(position)) return rc;
  Text<32> oldText;
  Long oldNumber = 0;
  Cell key = *r.keyField ? fieldCell(file, r.keyField) : Cell{};
  Cell old = !*r.keyField ? Cell{} : key.isText() ? cellOf(oldText) : cellOf(oldNumber);
  if (*r.keyField) old.copyFrom(key);
  file.restore(edits);
  // Under the number it was added with, the record is written alone: nothing else moves, and the
  // files that refer to it are not even opened.
  if (!*r.keyField || sameKey(key, old)) return file.change();
  FilesInUse inUse(r.changeFiles, file);
  KeepReferring keep(r.onChange);
  if (int rc = files::beginTransaction(std::span<files::DataFile* const>(r.changeFiles), 2)) {
    return rc;
  }
  if (int rc = file.change()) return undo(rc);
  for (const Reference& ref : r.onChange) {
    for (;;) {
      int code = firstReferring(ref, old);
      if (code == files::kNoRecord) break;
      if (code != files::kOk) return undo(code);
      fieldCell(*ref.file, ref.linkField).copyFrom(key);
      if (int rc = ref.file->change()) return undo(rc);
    }
  }
  return files::commitTransaction();
}

int DiscardReserved(files::DataFile& file, const std::string& position) {
  const Rules& r = rulesOf(file);
  FilesInUse inUse(r.deleteFiles, file);
  KeepReferring keep(r.onDelete);
  KeepRecord keepOwn(file);
  if (int rc = files::beginTransaction(std::span<files::DataFile* const>(r.deleteFiles), 2)) {
    return rc;
  }
  if (int rc = file.reget(position)) return undo(rc);
  if (*r.keyField) {
    Text<32> valueText;
    Long valueNumber = 0;
    Cell key = fieldCell(file, r.keyField);
    Cell value = key.isText() ? cellOf(valueText) : cellOf(valueNumber);
    value.copyFrom(key);
    for (const Reference& ref : r.onDelete) {
      for (;;) {
        int code = firstReferring(ref, value);
        if (code == files::kNoRecord) break;
        if (code != files::kOk) return undo(code);
        if (int rc = ref.file->remove()) return undo(rc);
      }
    }
  }
  if (int rc = file.remove()) return undo(rc);
  return files::commitTransaction();
}

}  // namespace qv::data
