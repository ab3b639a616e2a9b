#pragma once

// The interface between the file driver and a storage engine. The driver (DataFile, View,
// transactions) speaks only to these classes; an engine implements them, and the data location
// picks the engine (location/data_location.h). Nothing here names an engine.
//
// What every engine provides, so that the program behaves alike on each:
//  - Text key components compare without regard to ASCII letter case, with trailing blanks
//    ignored (values arrive trimmed); other characters compare by their bytes (UTF-8), letters
//    folded to lower case, so that "_" sorts before "a" as qv::compareKeyText has it. Every engine
//    returns records in exactly that order, and equal key values in the order the records were
//    added (the record id ends every key).
//  - Every write gives the record a new version, whichever station writes; a watched write whose
//    version moved fails with kChangedByOther (89).
//  - A transaction waits at most its given seconds for another station's transaction, then fails
//    with kFilesLocked; while it lasts no other station writes, and a single write outside it
//    waits the engine's busy timeout before failing with kDriverError. A failed write inside a
//    transaction (a duplicate key, a watch) leaves the transaction going; a rolled-back one, or
//    one whose station ended without committing, leaves every file as it was.
//  - Exclusive use: a station that opens a file alone keeps every other open out (kAccessDenied),
//    and is refused while any other open holds it; two opens by one station count as two. A
//    station that ends, however it ends, gives up its uses and its transaction.
//  - Reads ahead (QUICKSCAN) are the driver's: an engine only reads pages of records by keyset.
//  - A table that is not this program's (another program's, another layout) opens as kBadLayout;
//    a key that is missing, defined otherwise or damaged as kKeysDamaged until rebuilt.
//  - Any other engine failure is kDriverError with the engine's own code and message.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/files/error.h"
#include "platform/files/schema.h"

namespace qv::files {

// One stored column value: integers for Long, Date and Decimal (scaled), double for Real,
// trimmed text for Text.
using Datum = std::variant<int64_t, double, std::string>;

// A record as stored: its identity, its version (changes on every write, by any station) and the
// values of the columns that were asked for, in the order they were asked for.
struct Row {
  int64_t id = 0;
  int64_t version = 0;
  std::vector<Datum> values;
};

constexpr int kFileOrder = -1;  // Scan::key for reading in the order records were added

// A key-order read by keyset: records after (or before) a bound in the order of one key, with
// the record id as the last component so that records with equal key values keep the order in
// which they were added. Reading the next page costs the same wherever the bound lies.
struct Scan {
  int key = kFileOrder;           // index into TableDef::keys, or kFileOrder
  std::span<const int> columns;   // columns to return, in this order
  std::span<const Datum> prefix;  // equality on the first prefix.size() key components
  // Lower (ascending) or upper (descending) bound on the remaining key components and the id;
  // hasBound false reads from the start (or the end) of the range.
  bool hasBound = false;
  std::span<const Datum> boundKey;  // all key components (the prefix ones are ignored)
  int64_t boundId = 0;
  bool inclusive = false;
  bool descending = false;
  int limit = 1;
};

constexpr int64_t kBeforeAllIds = std::numeric_limits<int64_t>::min();
constexpr int64_t kAfterAllIds = std::numeric_limits<int64_t>::max();

enum class Access { Shared, Exclusive };

// One data file opened by one station. Writes happen in the calling station's current
// transaction when one is active, each on its own otherwise.
class Table {
 public:
  virtual ~Table() = default;

  virtual const TableDef& def() const = 0;
  virtual Access access() const = 0;

  // Stores a new record with all columns; sets row.id and row.version.
  virtual Status insert(Row& row) = 0;
  // Overwrites the record row.id: the columns listed (all when columns is null; row.values holds
  // every column either way). With expectedVersion non-null the write
  // happens only while the stored version still equals it (else kChangedByOther, also when the
  // record is gone). Sets row.version to the new version.
  virtual Status update(Row& row, const int64_t* expectedVersion,
                        const std::vector<int>* columns = nullptr) = 0;
  // Removes the record; expectedVersion as for update.
  virtual Status remove(int64_t id, const int64_t* expectedVersion) = 0;
  // Reads one record by id; kNoRecord when it is gone.
  virtual Status fetch(int64_t id, std::span<const int> columns, Row& out) = 0;
  // Appends up to scan.limit records to out; an empty result is not an error. A record that
  // cannot be read, or holds a value of another storage type than its field's, ends the read
  // with kKeysDamaged (the records before it are in out).
  virtual Status scan(const Scan& scan, std::vector<Row>& out) = 0;
  // The same read into rows kept from one read to the next, so that once they have grown a read
  // allocates nothing: the records read are rows[0..n) in order, overwriting what those rows
  // held; rows grows when it is shorter than the records read and never shrinks; rows[n..)
  // hold anything. Results and errors are those of scan(), n counting the records before an
  // error. The default reads through scan(); an engine overrides it to fill the rows in place.
  virtual Status scanInto(const Scan& scan, std::vector<Row>& rows, size_t& n) {
    std::vector<Row> fresh;
    Status s = this->scan(scan, fresh);
    n = fresh.size();
    if (rows.size() < n) rows.resize(n);
    for (size_t i = 0; i < n; ++i) rows[i] = std::move(fresh[i]);
    return s;
  }

 protected:
  // scan() for an engine that fills rows in place (overrides scanInto): the same read, appended.
  Status scanThroughScanInto(const Scan& scan, std::vector<Row>& out) {
    std::vector<Row> rows;
    size_t n = 0;
    Status s = scanInto(scan, rows, n);
    for (size_t i = 0; i < n; ++i) out.push_back(std::move(rows[i]));
    return s;
  }

 public:
  virtual Status count(int64_t& records) = 0;
  // Removes every record (needs exclusive access).
  virtual Status empty() = 0;
  // Drops and builds again every key from the records (needs exclusive access).
  virtual Status rebuildKeys() = 0;
};

// What a key rebuild did beyond rebuilding the keys when some records could not be read at all:
// the ones that could were saved into a rebuilt file, after a copy of the damaged data was kept.
struct Salvage {
  int64_t recordsSaved = 0;
  std::string keptCopy;  // where the copy of the damaged data is
};

// One station's connection to the data of one data directory. Every failure says its cause in
// words in Status::driverMessage (a read-only folder, a full disk, a file too large, damage), and
// a failed write leaves every record as it was.
class Storage {
 public:
  virtual ~Storage() = default;

  // Opens a data file: takes the station's use of it (shared, or exclusive: refused with
  // kAccessDenied while another station uses it), then checks its layout against def:
  // kNoSuchFile, kBadLayout (also for data that is not this program's, or an emptied database),
  // kKeysDamaged (also when a read or write met damage in the file since its last rebuild, in
  // this run or an earlier one). The check sees one state of the data: another station's commit
  // meanwhile never looks like damage.
  virtual Status open(const TableDef& def, Access access, std::unique_ptr<Table>& out) = 0;
  // Makes an empty data file with all its keys, replacing one of the same label. Refused with
  // kAccessDenied while any station (this one included) has it open.
  virtual Status create(const TableDef& def) = 0;
  // Rebuilds the keys of a data file that no station has open, putting values of the wrong
  // storage type back into their fields' types. When records themselves cannot be read, the
  // readable ones are saved into a rebuilt file instead (see takeSalvage).
  virtual Status rebuildKeys(const TableDef& def) = 0;
  // What the last rebuild of the file saved, when it had to salvage; each salvage is told once.
  virtual bool takeSalvage(const TableDef& def, Salvage& out) {
    (void)def;
    (void)out;
    return false;
  }

  // A transaction over the whole station: waits at most waitSeconds for other stations'
  // transactions to end (kFilesLocked when they do not), then keeps every other station from
  // writing until commit or rollback.
  virtual Status begin(int waitSeconds) = 0;
  virtual Status commit() = 0;
  virtual Status rollback() = 0;
  virtual bool inTransaction() const = 0;

  // Where the data lives, for messages.
  virtual std::string location() const = 0;
};

}  // namespace qv::files
