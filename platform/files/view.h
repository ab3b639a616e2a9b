#pragma once

// View: an ordered, optionally filtered, joined and projected read cursor over one primary file.
// Each read fills the record buffers of the primary file and of every joined file.
//
// Joins: a joined file is read through one of its keys, its leading components held equal to
// link fields of files read before it (the primary or an earlier join). Rows are produced as
// nested loops in the order the joins were added: one row per matching record of a joined file,
// in its key order; a record without any match gives one row in which that joined record is
// blank (texts blank, numbers zero). A join through a unique key with every component linked
// has one match at most, so it is read once per row of the files before it and never asked
// for a second match.
//
// Projection: with a projection, only the projected fields of a file are read into its buffer;
// the record then counts as partly read, so a change or delete of it through the file is refused
// (33) until it is read again in full (reget, as the browse does before an update).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expr.h"
#include "platform/files/cursor.h"
#include "platform/files/data_file.h"
#include "platform/files/position.h"

namespace qv::files {

class View {
 public:
  explicit View(DataFile& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // ---- configuration (while closed) ----
  void setOrder(const Key& key);  // a key of the primary file
  void setFileOrder();
  // Reads only the records whose first `components` key components (of the order's key) equal
  // those of the position the view is set to: the primary buffer's values for set() and
  // setAtValue(), the position's for reset(). A ranged list's range, read by its key prefix, so
  // that no read goes past it. 0 (the default) holds none.
  void holdKeyPrefix(size_t components) { holdPrefix_ = components; }
  // Fields of the primary file to read, by name; none given: every field.
  void project(std::vector<std::string> fieldNames);
  // Joins `file` through `key`, whose first links.size() components equal the link cells (fields
  // of files read earlier in the row). Fields as for project().
  void join(DataFile& file, const Key& key, std::vector<qv::Cell> links,
            std::vector<std::string> fieldNames = {});
  // The filter, bound once against `scope` (which reads the record buffers). A blank text
  // removes the filter. False, with the reason in *error, for a text that does not parse or
  // names an unknown name; the view then keeps no filter.
  bool setFilter(std::string_view text, const qv::expr::Scope& scope, std::string* error);
  const std::string& filterText() const { return filterText_; }

  // ---- use ----
  // Every file of the view must be open. After open() the view is at its start.
  int open();
  void close();
  bool isOpen() const { return open_; }

  int set();         // at the start (next reads the first row, previous the last)
  int setAtValue();  // at the key value now in the primary buffer (key order only)
  // At a position: the next read (either way) returns its row, or its neighbour when it has gone.
  int reset(std::string_view position);
  // Past a position: the next read returns the row after its row (next) or before it
  // (previous), whether or not its row is still there; as reset() and one read in that direction
  // that skips the position's own row, without reading it again where the view reads one file.
  // This is how a page goes on from its first or last row. kBadPosition as for reset().
  int resetPast(std::string_view position);
  int next();  // 33 past the end
  int previous();
  // The next `rows` reads of the primary file (in one direction, after a set or reset) come from
  // one query: a page is read as one state of the file, in one statement. 0 ends it; the records
  // read ahead and not used are dropped, so that a later read sees the file as it is then.
  void readAhead(int rows) {
    readAhead_ = rows;
    levels_[0]->cursor.setReadAhead(rows);
  }
  // The position of the row last read.
  std::string position() const;
  // The same text written into out, reusing its storage (empty when there is no row).
  void positionInto(std::string& out) const;
  // Re-reads the primary record of a position in full into its buffer (watched when watch()
  // came first); it becomes the file's current record.
  int reget(std::string_view position);
  void watch() { primary_.watch(); }

  DataFile& primary() const { return primary_; }

 private:
  struct Level {
    DataFile* file = nullptr;
    int key = kFileOrder;
    std::vector<int> columns;  // empty until open: from fieldNames
    bool resolved = false;     // columns hold fieldNames' fields
    std::vector<std::string> fieldNames;
    std::vector<qv::Cell> links;
    bool single = false;  // a unique key linked in full: one match at most
    Cursor cursor;
    Row row;  // the row last read, kept so that its storage is reused
    bool blank = false;
    bool haveRow = false;
    RecordPosition at;      // the record of the row last read
    RecordPosition anchor;  // from reset(), used by the first read after it
    bool anchored = false;
  };

  int fail(Status s);
  int step(bool forward);
  Status readLevel(size_t level, bool forward);
  Status enterLevels(size_t from, bool forward);
  Status advance(size_t level, bool forward);
  std::vector<Datum> linkValues(const Level& level) const;

  DataFile& primary_;
  std::vector<std::unique_ptr<Level>> levels_;  // [0] is the primary file
  qv::expr::Expression filter_;
  std::string filterText_;
  bool open_ = false;
  bool fresh_ = true;  // no row read since the last set/reset
  size_t holdPrefix_ = 0;
  int readAhead_ = 0;
  // After resetPast() on a view with joins: the first row read is skipped when it is the
  // position's own row, the one in decoded_ (which only reset() and resetPast() overwrite).
  bool skip_ = false;
  std::vector<RecordPosition> decoded_;  // the position last decoded, its storage reused
  void holdBufferPrefix();
  void holdAnchorPrefix(const std::vector<Datum>& key);
  // Decodes a position into decoded_; false when it is no position of a row of this view.
  bool decodeForThisView(std::string_view position);
  bool atSkippedRow() const;
};

}  // namespace qv::files
