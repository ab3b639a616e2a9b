#pragma once

#include <cstdint>
#include <vector>

#include "platform/files/storage.h"

namespace qv::files {

// What a cursor shares with the file it reads: how far to read ahead (QUICKSCAN), and a counter
// that the file raises on every write of this station, so that read-ahead records are never
// handed out after the station itself changed the file.
struct ReadContext {
  int batch = 1;
  uint64_t writes = 0;
  // The latest writes: a record written without moving in any key order only makes the
  // read-ahead from that record onwards stale; anything else (an add, a key change) all of it.
  // A change that moves the record in no key order comes with the record as written (every
  // column, and its new version): the read-ahead takes it on in place and stays, so that the
  // lines of one invoice joined to a customer the station changes on each line read the
  // customer once.
  struct Write {
    int64_t id = 0;
    bool reorders = true;
    bool written = false;  // version and values hold the record as written
    int64_t version = 0;
    std::vector<Datum> values;
  };
  static constexpr size_t kRecent = 32;
  Write recent[kRecent];

  void note(int64_t id, bool reorders) {
    Write& w = recent[writes % kRecent];
    w.id = id;
    w.reorders = reorders;
    w.written = false;
    ++writes;
  }
  void noteChanged(int64_t id, int64_t version, const std::vector<Datum>& values) {
    Write& w = recent[writes % kRecent];
    w.id = id;
    w.reorders = false;
    w.written = true;
    w.version = version;
    w.values = values;  // into the storage of the write noted here kRecent writes ago
    ++writes;
  }
};

// A key-order (or file-order) cursor over one table, read by keyset: each read asks for the
// records after the last one read, so that its cost does not grow with the size of the file and
// no engine statement stays open between two reads.
//
// Positioning: after toStart() the next read in either direction returns the first (or the last)
// record; after toValue() or toRecord() the next read returns the record at that point when there
// is one, else its neighbour in the direction of the read; after a read, next and previous step
// away from the record just read.
//
// With the file's read-ahead, a cursor put at a value of a key of more than one component (or of
// a key that admits duplicates) reads the records that share the value's first component first,
// a batch at a time, and once they are read the one record past them on its own: a customer's
// entries found by its number, read until the number changes, cost one query for the entries
// and one row past them, never a batch of the next customers' entries. The records come in the
// same order as without it.
class Cursor {
 public:
  Cursor() = default;
  // key: index of the key, or kFileOrder. columns: the columns wanted; the key's components are
  // added when missing (see columns()). prefix: number of leading key components held equal
  // (see setPrefix).
  void configure(Table* table, const ReadContext* context, int key, std::vector<int> columns,
                 size_t prefix = 0);
  // Reads nothing more until configured again (kNotOpen), keeping the storage of the rows it
  // read, so that a cursor closed and configured again reads without allocating.
  void close();
  // The values of the equal leading components, for a cursor configured with a prefix; at the
  // start of their range. With read-ahead on, a range entered again with the same values as the
  // last time (the lines of one invoice joined to their invoice) is read again from what its
  // start gave then, as long as the station wrote none of it since.
  void setPrefix(std::vector<Datum> values);

  void toStart();
  // At the first record whose key is not below keyValues (reading forward) or the last not above
  // them (reading backward). keyValues has one value per key component.
  void toValue(std::vector<Datum> keyValues);
  // At a record read earlier (its key values and id).
  void toRecord(std::vector<Datum> keyValues, int64_t id);
  // Past a record read earlier, as if it had just been read: the next read returns the record
  // after it (next) or before it (previous), whether or not it is still there. keyValues is
  // copied into storage the cursor keeps, so that moving there allocates nothing.
  void pastRecord(const std::vector<Datum>& keyValues, int64_t id);

  // Reads `rows` records at a time from now on, whatever the file's read-ahead (a page about to
  // be filled, read in one query); 0 goes back to the file's and drops what was read ahead
  // beyond it.
  void setReadAhead(int rows);

  // kNoRecord past either end; the cursor then stays where it was. `out` is overwritten (pass the
  // same Row each time: its storage is reused).
  Status next(Row& out);
  Status previous(Row& out);

  Table* table() const { return table_; }
  int key() const { return key_; }
  // The columns of every row returned, in order.
  const std::vector<int>& columns() const { return columns_; }
  // The key values of a row returned by this cursor.
  std::vector<Datum> keyOf(const Row& row) const;
  // The same into `into` (empty for file order), reusing its storage.
  void keyOf(const Row& row, std::vector<Datum>& into) const;

 private:
  enum class Anchor { Start, Value, Record, Read };
  Status read(bool forward, Row& out);

  Table* table_ = nullptr;
  const ReadContext* context_ = nullptr;
  int key_ = kFileOrder;
  std::vector<int> columns_;
  std::vector<int> keySlots_;  // where each key component sits in columns_
  size_t prefixLength_ = 0;
  std::vector<Datum> prefix_;
  int readAhead_ = 0;  // 0: the file's read-ahead

  Anchor anchor_ = Anchor::Start;
  std::vector<Datum> anchorKey_;
  int64_t anchorId_ = 0;

  // The reads after toValue (see above): Held while they are kept to the value's first
  // component, Past once that range has been read to its end and one record past it is next.
  enum class Lead { None, Held, Past };
  Lead lead_ = Lead::None;
  bool leadable_ = false;  // the key is one whose first component groups records

  void dropStale();
  // Brings rows[begin..end) read at `since` writes up to the context's writes: end moves back
  // to the first row the station removed or wrote unseen, or to begin.
  void catchUp(std::vector<Row>& rows, size_t begin, size_t& end, uint64_t& since) const;

  // Read ahead, in the direction aheadForward_: rows_[aheadBegin_..aheadEnd_). The rows are kept
  // from one read to the next (a row handed out is swapped with the caller's), so that reading
  // allocates nothing once they have grown.
  std::vector<Row> rows_;
  size_t aheadBegin_ = 0, aheadEnd_ = 0;
  bool aheadEmpty() const { return aheadBegin_ == aheadEnd_; }
  void dropAhead() { aheadBegin_ = aheadEnd_ = 0; }
  bool aheadForward_ = true;
  uint64_t aheadWrites_ = 0;

  // What the start of the prefix's range gave when last read (read-ahead only).
  std::vector<Row> startRows_;
  bool startForward_ = true;
  uint64_t startWrites_ = 0;
  bool startKept_ = false;
};

}  // namespace qv::files
