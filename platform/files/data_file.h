#pragma once

// DataFile: one data file as the program sees it. Its record buffer belongs to the thread that
// runs (record_space.h): the fields name cells into that thread's copy of the record, and every
// operation reads into or writes from it. The file is opened once for the station and shared by
// every thread; what the driver keeps about a record read (the current record, its watch, the
// place of sequential reading, the file's last error) belongs to the thread, as the buffer does.
// Every operation sets the file's last error and the driver-wide last error (lastError()), 0
// meaning success.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/cursor.h"
#include "platform/files/error.h"
#include "platform/files/position.h"
#include "platform/files/record_space.h"
#include "platform/files/storage.h"
#include "platform/values/cell.h"

namespace qv::files {

// Access modes of open().
inline constexpr int kOpenShared = 0x42;     // read-write, other stations may read and write
inline constexpr int kOpenExclusive = 0x12;  // read-write, other stations denied

struct Field {
  std::string name;  // full name, "CUS:CUSTNUMBER"
  qv::Cell cell;     // into the file's record buffer
};

struct KeySpec {
  std::string name;                     // "CUS:KEYCUSTNUMBER"
  std::vector<std::string> components;  // field names, full or without the prefix
  bool unique = false;
};

class DataFile;

class Key {
 public:
  const std::string& name() const { return name_; }
  const std::vector<int>& components() const { return components_; }  // field indexes
  bool unique() const { return unique_; }
  int index() const { return index_; }
  DataFile& file() const { return *file_; }

 private:
  friend class DataFile;
  std::string name_;
  std::vector<int> components_;
  bool unique_ = false;
  int index_ = 0;
  DataFile* file_ = nullptr;
};

// A copy of a whole record, taken through the field list.
class SaveArea {
 public:
  bool operator==(const SaveArea&) const = default;

 private:
  friend class DataFile;
  std::vector<unsigned char> bytes_;
};

class DataFile final : public SlotOwner {
 public:
  // recordBytes is the record size of the file's layout, which the driver reports as the size
  // of each record read. The fields' cells point into the record buffer of the program's own
  // space (record_space.h), used outside every run-time thread; each thread's buffer is laid out
  // like it, from its first field on. Component names that name no field throw
  // std::invalid_argument.
  DataFile(std::string label, std::string prefix, int recordBytes, std::vector<Field> fields,
           std::vector<KeySpec> keys);
  ~DataFile() override;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // The station's storage, used by the next open, create or rebuild.
  void attach(Storage* storage) { storage_ = storage; }
  Storage* storage() const { return storage_; }

  const std::string& label() const { return def_.label; }
  const std::string& prefix() const { return prefix_; }
  // The file's name for messages: its label.
  const std::string& name() const { return def_.label; }
  int recordSize() const { return recordBytes_; }
  // The running thread's record buffer, laid out as the blank record given to the constructor.
  void* buffer() const { return state().buffer; }
  // The fields, with cells into the running thread's record buffer.
  std::span<const Field> fields() const { return state().fields; }
  // By full name ("CUS:COMPANY") or name without the prefix, ignoring case; nullptr if none.
  const Field* field(std::string_view name) const;
  int fieldIndex(std::string_view name) const;
  std::span<const Key> keys() const { return keys_; }
  // By name, ignoring case; throws std::invalid_argument for a name the file does not have.
  const Key& key(std::string_view name) const;
  const TableDef& layout() const { return def_; }

  // ---- opening ----
  // kOpenShared or kOpenExclusive. 2 no such file, 5 another station excludes this use, 46
  // keys damaged, 47 not a data file of this layout, 52 already open (the file stays open and
  // usable: callers take it as success).
  int open(int mode = kOpenShared);
  // An empty file with all its keys (replacing an existing one); the file stays closed.
  int create();
  // Keys rebuilt from the records; the file must be closed or opened exclusively.
  int rebuildKeys();
  // Every record removed; the file must be opened exclusively.
  int empty();
  int close();
  bool isOpen() const { return table_ != nullptr; }
  bool openedExclusively() const;

  // ---- reading ----
  // The first record (in key order) whose key equals the key fields of the buffer; 35 when
  // there is none (the buffer is left as it was).
  int get(const Key& key);
  // Sequential reading: set the order, then next()/previous(); 33 past either end.
  int set(const Key& key);         // at the start of the key
  int setAtValue(const Key& key);  // at the key value now in the buffer
  int setFileOrder();              // in the order records were added
  int next();
  int previous();
  // The position of the record last read (in the order it was read in), "" when none.
  std::string position() const;
  // Reads the record of a position again, into the buffer; it becomes the current record.
  // 33 when it has gone, 30 for a text that is not a position of this file.
  int reget(std::string_view position);
  // Sequential reading continues at the position: the next read returns its record (or its
  // neighbour when it has gone).
  int reset(std::string_view position);
  // The next read watches its record: a change or delete of it then fails with 89 when another
  // station wrote it in between.
  void watch() { state().watchNext = true; }

  // ---- writing ----
  // Adds the buffer as a new record; 40 when a unique key would hold its value twice. The new
  // record becomes the current record.
  int add();
  // Whether another record holds the buffer's value of the key (the current record itself does
  // not count). Sets the last error (0) like every operation.
  bool duplicate(const Key& key);
  // Write the buffer over the current record, or delete it. 33 without a current record; 40 on
  // a unique key; 89 when the record was read watched and another station wrote or deleted it
  // since.
  int change();
  int remove();
  // Forgets the current record (a later change or delete fails with 33).
  void dropCurrent();

  // ---- sizes ----
  int64_t records();  // -1 with the last error set when it cannot be counted
  int64_t bytes();    // records times the record size
  int lastRecordBytes() const { return state().haveCurrent ? recordBytes_ : 0; }

  // "QUICKSCAN=on" / "QUICKSCAN=off": read ahead for sequential passes. Returns the reply ("").
  std::string send(std::string_view option);
  bool quickScan() const { return context_.batch > 1; }

  // ---- errors ----
  int errorCode() const { return state().last.code; }
  const Status& status() const { return state().last; }

  // ---- whole records ----
  void clear();  // texts blank, numbers zero
  SaveArea save() const;
  void restore(const SaveArea& area);
  bool sameAs(const SaveArea& area) const { return save() == area; }

  // ---- for views and transactions ----
  Table* table() const { return table_.get(); }
  ReadContext& readContext() { return context_; }
  // Loads a row read through a cursor of this file's table into the buffer and makes it the
  // current record (complete when the cursor read every field). The row's values of a complete
  // record become the current record's (they are swapped, not copied): afterwards they hold
  // anything, and only lend their storage to the next read.
  void load(const Cursor& cursor, Row& row);
  // The buffer's values of the key's components, as stored.
  std::vector<Datum> keyValues(const Key& key) const;
  RecordPosition currentPosition() const;
  // The same into a position kept by the caller (no allocation once it has grown).
  void currentPosition(RecordPosition& into) const;
  int fail(Status s);
  int succeed();
  // A write of this station: read-ahead records of this file are no longer handed out.
  void noteWrite(int64_t id = 0, bool reorders = true) { context_.note(id, reorders); }
  // Reads a record by id into the buffer (all fields) and makes it current, honouring watch().
  int readById(int64_t id, int order);
  // The current record as a transaction found it, so that a rollback can put it back (a version
  // written inside the rolled-back transaction no longer exists).
  struct CurrentRecord {
    bool have = false, complete = false, watched = false;
    int64_t id = 0, version = 0;
    int order = kFileOrder;
    std::vector<Datum> key;
    std::vector<Datum> values;
  };
  CurrentRecord current() const;
  void setCurrent(const CurrentRecord& c);

  std::unique_ptr<SlotState> makeState(const RecordSpace& space) const override;

 private:
  // What one thread has of this file.
  struct State final : SlotState {
    void* buffer = nullptr;
    std::unique_ptr<std::max_align_t[]> own;  // the buffer, but in the program's own space
    std::vector<Field> fields;                // cells into buffer
    uint64_t opening = 0;  // the opening of the file that cursor and current belong to
    Cursor cursor;
    Row row;                   // the row last read in sequence, kept so that its storage is reused
    Row written;               // the record being written, kept likewise
    std::vector<int> changed;  // the fields a change writes
    int cursorOrder = kFileOrder;
    bool watchNext = false;
    bool haveCurrent = false;
    bool currentComplete = false;
    bool currentWatched = false;
    int64_t currentId = 0;
    int64_t currentVersion = 0;
    int currentOrder = kFileOrder;
    std::vector<Datum> currentKey;
    std::vector<Datum> currentValues;  // every field as stored, when the record was read whole
    Status last;
  };
  // The running thread's state, brought up to date with the file's opening: what it read from an
  // earlier opening of the file is gone.
  State& state() const;
  void startReading(State& st) const;

  Row rowFromBuffer() const;
  // The buffer's values into a row kept by the caller.
  void bufferInto(Row& row) const;
  bool loadValues(const std::vector<int>& columns, const Row& row);
  void becomeCurrent(const Row& row, int order, bool complete, std::vector<Datum> key);
  int readSequential(bool forward);

  TableDef def_;
  std::string prefix_;
  int recordBytes_;
  std::vector<Field> fields_;  // cells into the program's own record buffer
  unsigned char* programBuffer_ = nullptr;
  size_t bufferBytes_ = 0;
  std::vector<Key> keys_;
  Storage* storage_ = nullptr;
  std::unique_ptr<Table> table_;
  uint64_t opening_ = 1;  // raised by every open and close
  ReadContext context_;   // shared by every thread, so that any write ends stale read-ahead
  std::vector<int> allColumns_;
};

// The last error of any file operation of this station, and its texts: errorText() is the
// driver's text for the code, driverCode() and driverMessage() the storage engine's own error
// for code 90 (empty otherwise).
const Status& lastError();
int errorCode();
std::string errorText();
std::string driverCode();
std::string driverMessage();
void setLastError(const Status& s);

}  // namespace qv::files
