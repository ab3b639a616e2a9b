/*
 * Ties a program's record buffer to a table: values travel from the buffer's cells to rows for
 * writing and for key lookups, and from rows back to the cells after a read. The constructor
 * derives the table definition from the fields and keys; open() then supplies the table that reads
 * and writes need. Each record space has its own state with a buffer, a sequential cursor and a
 * current record, and state() renews its reading part after the file was opened or closed. A read
 * or an add makes a record current, which change() and remove() require. Results pass through
 * fail() or succeed(), which keep the status for the file and for the global error functions.
 */
#include "platform/files/data_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/files/record_values.h"

namespace qv::files {
namespace {

// Read-ahead depth of QUICKSCAN: large enough that a pass costs one engine query per batch,
// small enough that a pass that stops early reads little in vain.
constexpr int kQuickScanBatch = 64;

// Shared by all files: the outcome of the latest operation on any of them replaces it, success
// included.
Status g_last;

// Folds ASCII letters only and on both sides; other bytes must be identical.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "CUS:CUSTNUMBER" -> "CUSTNUMBER".
std::string_view shortName(std::string_view full) {
  // Cuts at the first colon only, so "A:B:C" gives "B:C"; a name without a colon is returned
  // whole.
  size_t colon = full.find(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

}  // namespace

const Status& lastError() { return g_last; }
int errorCode() { return g_last.code; }
std::string errorText() { return std::string(qv::files::errorText(g_last.code)); }
std::string driverCode() { return g_last.driverCode; }
std::string driverMessage() { return g_last.driverMessage; }
void setLastError(const Status& s) { g_last = s; }

// Column i of the table is field i, and the rest of the class relies on that numbering. A key that
// names an unknown field throws std::invalid_argument.
DataFile::DataFile(std::string label, std::string prefix, int recordBytes,
                   std::vector<Field> fields, std::vector<KeySpec> keys)
    : prefix_(std::move(prefix)), recordBytes_(recordBytes), fields_(std::move(fields)) {
  def_.label = std::move(label);
  for (const Field& f : fields_) {
    ColumnDef c;
    c.name = std::string(shortName(f.name));
    c.type = columnTypeOf(f.cell.kind);
    // Width is recorded for texts and decimals and places for decimals alone; other types get 0.
    c.width = c.type == ColumnType::Text || c.type == ColumnType::Decimal ? f.cell.width : 0;
    c.places = c.type == ColumnType::Decimal ? f.cell.places : 0;
    def_.columns.push_back(std::move(c));
  }
  for (int i = 0; i < int(fields_.size()); ++i) allColumns_.push_back(i);
  if (!fields_.empty()) {
    // Fields need not be declared in address order, so the lowest start and the highest end are
    // searched for. std::less gives a total order even for pointers into separate objects, which
    // the plain < does not promise. Fields of 4 bytes at offset 0 and 20 bytes at offset 4 give a
    // span of 24.
    unsigned char* end = nullptr;
    std::less<unsigned char*> before;
    for (const Field& f : fields_) {
      auto* p = static_cast<unsigned char*>(f.cell.ptr);
      if (!programBuffer_ || before(p, programBuffer_)) programBuffer_ = p;
      if (!end || before(end, p + f.cell.storageBytes())) end = p + f.cell.storageBytes();
    }
    bufferBytes_ = size_t(end - programBuffer_);
  }
  for (KeySpec& spec : keys) {
    Key k;
    k.name_ = spec.name;
    k.unique_ = spec.unique;
    k.index_ = int(keys_.size());
    // Keys point back at this object, so it has to stay at its address while they are in use.
    k.file_ = this;
    KeyDef kd{spec.name, {}, spec.unique};
    for (const std::string& comp : spec.components) {
      int f = fieldIndex(comp);
      if (f < 0)
        throw std::invalid_argument("key " + spec.name + " names no field " + comp + " of " +
                                    def_.label);
      k.components_.push_back(f);
      kd.components.push_back(f);
    }
    keys_.push_back(std::move(k));
    def_.keys.push_back(std::move(kd));
  }
}

DataFile::~DataFile() = default;

// The program's record space works directly on the program's own variables. Other spaces get a
// block of their own with the same layout: every cell pointer is moved to the same distance from
// the new base as it had from programBuffer_.
std::unique_ptr<SlotState> DataFile::makeState(const RecordSpace& space) const {
  auto st = std::make_unique<State>();
  st->fields = fields_;
  if (&space == &RecordSpace::program()) {
    st->buffer = programBuffer_;
    return st;
  }
  // Zero bytes are a blank record: texts empty, numbers zero, no date.
  size_t words = (bufferBytes_ + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  // At least one word, so that a file without fields still has a buffer to point at.
  words = std::max<size_t>(words, 1);
  st->own = std::make_unique_for_overwrite<std::max_align_t[]>(words);
  auto* base = reinterpret_cast<unsigned char*>(st->own.get());
  std::memset(base, 0, words * sizeof(std::max_align_t));
  st->buffer = base;
  for (Field& f : st->fields)
    f.cell.ptr = base + (static_cast<unsigned char*>(f.cell.ptr) - programBuffer_);
  return st;
}

// Reading state is renewed lazily: open() and close() only raise opening_, and each record space
// notices the difference the next time it is used here. Without this a cursor would keep a pointer
// to a table that close() has destroyed.
DataFile::State& DataFile::state() const {
  auto& st = static_cast<State&>(RecordSpace::active().state(*this));
  if (st.opening != opening_) startReading(st);
  return st;
}

void DataFile::startReading(State& st) const {
  st.opening = opening_;
  st.cursor = Cursor();
  // With no table the cursor stays unconfigured, and its reads answer kNotOpen.
  if (table_) st.cursor.configure(table_.get(), &context_, kFileOrder, allColumns_);
  st.cursorOrder = kFileOrder;
  st.haveCurrent = false;
  st.watchNext = false;
}

// The field returned belongs to the record space active now; its cell points into that space's
// buffer.
const Field* DataFile::field(std::string_view name) const {
  int i = fieldIndex(name);
  return i < 0 ? nullptr : &state().fields[size_t(i)];
}

// Accepts the full name or the part after the colon; the first field that matches wins, and -1
// means none.
int DataFile::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (equalIgnoringCase(fields_[i].name, name) ||
        equalIgnoringCase(shortName(fields_[i].name), name))
      return int(i);
  }
  return -1;
}

// Unlike fieldIndex(), an unknown name throws here instead of giving a value to test.
const Key& DataFile::key(std::string_view name) const {
  for (const Key& k : keys_)
    if (equalIgnoringCase(k.name(), name)) return k;
  throw std::invalid_argument("file " + def_.label + " has no key " + std::string(name));
}

bool DataFile::openedExclusively() const { return table_ && table_->access() == Access::Exclusive; }

// Records any outcome, not just failures: callers also pass the status of a finished operation,
// and a good one replaces the earlier error. The code is returned so that operations can end with
// it.
int DataFile::fail(Status s) {
  State& st = state();
  st.last = std::move(s);
  g_last = st.last;
  return st.last.code;
}

int DataFile::succeed() { return fail(Status{}); }

// ---- opening ----

int DataFile::open(int mode) {
  // The table and the new opening number must both be in place before succeed(), since that goes
  // through state(), which configures the cursor on the table.
  if (table_) return fail(Status::of(kAlreadyOpen));
  if (!storage_) return fail(Status{kDriverError, "none", "no data directory is attached"});
  Access access = mode == kOpenExclusive ? Access::Exclusive : Access::Shared;
  std::unique_ptr<Table> t;
  Status s = storage_->open(def_, access, t);
  if (!s.ok()) return fail(s);
  table_ = std::move(t);
  ++opening_;
  return succeed();
}

int DataFile::create() {
  if (!storage_) return fail(Status{kDriverError, "none", "no data directory is attached"});
  if (table_) return fail(Status::of(kAccessDenied));
  return fail(storage_->create(def_));
}

int DataFile::rebuildKeys() {
  if (!storage_) return fail(Status{kDriverError, "none", "no data directory is attached"});
  // An open file can be rebuilt only when held exclusively; a closed one is rebuilt through the
  // storage.
  if (table_) {
    if (!openedExclusively()) return fail(Status::of(kAccessDenied));
    noteWrite();
    return fail(table_->rebuildKeys());
  }
  return fail(storage_->rebuildKeys(def_));
}

int DataFile::empty() {
  if (!table_) return fail(Status::of(kNotOpen));
  Status s = table_->empty();
  // Only a successful emptying drops the current record and sends the cursor back to the start;
  // after a failure both stay as they were.
  if (s.ok()) {
    noteWrite();
    State& st = state();
    st.haveCurrent = false;
    st.cursor.toStart();
  }
  return fail(s);
}

int DataFile::close() {
  if (!table_) return fail(Status::of(kNotOpen));
  table_.reset();
  // Raised before succeed() so that the state() call inside it already replaces the cursor, which
  // still points at the table just destroyed.
  ++opening_;
  // Read-ahead set by send() ends with the opening; the next one reads single records until it is
  // asked for again.
  context_.batch = 1;
  return succeed();
}

// ---- buffer <-> rows ----

Row DataFile::rowFromBuffer() const {
  const std::vector<Field>& fields = state().fields;
  Row r;
  r.values.reserve(fields.size());
  for (const Field& f : fields) r.values.push_back(toDatum(f.cell));
  return r;
}

// Does the work of rowFromBuffer() but writes into a row the caller keeps, reusing its storage
// from one change to the next.
void DataFile::bufferInto(Row& row) const {
  const std::vector<Field>& fields = state().fields;
  row.values.resize(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) toDatum(fields[i].cell, row.values[i]);
}

// row.values[i] belongs to field columns[i], not to field i. False means at least one value could
// not be taken into its cell.
bool DataFile::loadValues(const std::vector<int>& columns, const Row& row) {
  const std::vector<Field>& fields = state().fields;
  bool ok = true;
  // The call stands before "&& ok" so that the remaining fields are still loaded after one has
  // failed.
  for (size_t i = 0; i < columns.size(); ++i)
    ok = fromDatum(fields[size_t(columns[i])].cell, row.values[i]) && ok;
  return ok;
}

std::vector<Datum> DataFile::keyValues(const Key& key) const {
  const std::vector<Field>& fields = state().fields;
  std::vector<Datum> v;
  v.reserve(key.components().size());
  for (int c : key.components()) v.push_back(toDatum(fields[size_t(c)].cell));
  return v;
}

// Sets everything about the current record except currentValues, which callers fill afterwards
// when the row holds all columns.
void DataFile::becomeCurrent(const Row& row, int order, bool complete, std::vector<Datum> key) {
  State& st = state();
  st.haveCurrent = true;
  st.currentComplete = complete;
  st.currentId = row.id;
  st.currentVersion = row.version;
  st.currentOrder = order;
  st.currentKey = std::move(key);
  // A request to watch is used up by the record that becomes current, so it does not carry over to
  // the one after.
  st.currentWatched = st.watchNext;
  st.watchNext = false;
}

void DataFile::load(const Cursor& cursor, Row& row) {
  loadValues(cursor.columns(), row);
  bool complete = cursor.columns() == allColumns_;
  State& st = state();
  // Kept in place: the key and values of the record before it lend their storage.
  std::vector<Datum> key = std::move(st.currentKey);
  // The key has to be taken from the row before the swap below, which leaves the previous record's
  // values in it.
  cursor.keyOf(row, key);
  becomeCurrent(row, cursor.key(), complete, std::move(key));
  // currentValues is what change() compares with. An incomplete row leaves it alone, and
  // currentComplete then keeps change() and remove() from going ahead.
  if (complete) std::swap(st.currentValues, row.values);
}

void DataFile::currentPosition(RecordPosition& into) const {
  const State& st = state();
  into.blank = false;
  into.order = st.currentOrder;
  into.id = st.currentId;
  into.key = st.currentKey;
}

RecordPosition DataFile::currentPosition() const {
  const State& st = state();
  RecordPosition p;
  p.order = st.currentOrder;
  p.id = st.currentId;
  p.key = st.currentKey;
  return p;
}

// ---- reading ----

int DataFile::get(const Key& key) {
  // Looks up one record whose key equals the values now in the buffer. The sequential cursor is
  // not moved, and when nothing is found the buffer keeps its contents.
  if (!table_) return fail(Status::of(kNotOpen));
  std::vector<Datum> values = keyValues(key);
  Scan scan;
  scan.key = key.index();
  scan.columns = allColumns_;
  scan.prefix = values;
  scan.limit = 1;
  std::vector<Row> rows;
  Status s = table_->scan(scan, rows);
  if (!s.ok()) return fail(s);
  if (rows.empty()) return fail(Status::of(kRecordNotFound));
  bool ok = loadValues(allColumns_, rows[0]);
  // The key is read from the buffer again, which by now holds the stored record's values rather
  // than those searched for.
  becomeCurrent(rows[0], key.index(), true, keyValues(key));
  state().currentValues = std::move(rows[0].values);
  return ok ? succeed() : fail(Status::of(kBadValue));
}

int DataFile::set(const Key& key) {
  if (!table_) return fail(Status::of(kNotOpen));
  State& st = state();
  // Configuring is needed only when the order changes; otherwise the cursor keeps its setup and is
  // merely repositioned.
  if (st.cursorOrder != key.index())
    st.cursor.configure(table_.get(), &context_, key.index(), allColumns_);
  st.cursorOrder = key.index();
  st.cursor.toStart();
  return succeed();
}

int DataFile::setAtValue(const Key& key) {
  if (!table_) return fail(Status::of(kNotOpen));
  State& st = state();
  if (st.cursorOrder != key.index())
    st.cursor.configure(table_.get(), &context_, key.index(), allColumns_);
  st.cursorOrder = key.index();
  // The buffer's key values are taken now; changing the buffer afterwards does not move the
  // position. No record is read until next() or previous().
  st.cursor.toValue(keyValues(key));
  return succeed();
}

int DataFile::setFileOrder() {
  if (!table_) return fail(Status::of(kNotOpen));
  State& st = state();
  if (st.cursorOrder != kFileOrder)
    st.cursor.configure(table_.get(), &context_, kFileOrder, allColumns_);
  st.cursorOrder = kFileOrder;
  st.cursor.toStart();
  return succeed();
}

int DataFile::readSequential(bool forward) {
  if (!table_) return fail(Status::of(kNotOpen));
  State& st = state();
  Status s = forward ? st.cursor.next(st.row) : st.cursor.previous(st.row);
  // A read that fails or runs past either end returns before load(), so the buffer and the current
  // record stay as they were.
  if (!s.ok()) return fail(s);
  load(st.cursor, st.row);
  return succeed();
}

int DataFile::next() { return readSequential(true); }
int DataFile::previous() { return readSequential(false); }

// Encodes the current record's order, id and key for reget() and reset(); the result is empty when
// there is no current record.
std::string DataFile::position() const {
  if (!state().haveCurrent) return {};
  RecordPosition p = currentPosition();
  return encodePosition(std::span<const RecordPosition>(&p, 1));
}

// Expects an open table, which reget() has checked. The sequential cursor stays where it is.
int DataFile::readById(int64_t id, int order) {
  Row row;
  Status s = table_->fetch(id, allColumns_, row);
  if (!s.ok()) {
    // A failed read drops the pending watch, so that it does not fall on some later record.
    state().watchNext = false;
    return fail(s);
  }
  bool ok = loadValues(allColumns_, row);
  std::vector<Datum> key;
  // Taken after loadValues(), so these are the key values of the record just read.
  if (order != kFileOrder && order < int(keys_.size())) key = keyValues(keys_[size_t(order)]);
  becomeCurrent(row, order, true, std::move(key));
  state().currentValues = std::move(row.values);
  return ok ? succeed() : fail(Status::of(kBadValue));
}

int DataFile::reget(std::string_view position) {
  if (!table_) return fail(Status::of(kNotOpen));
  auto p = decodePosition(position);
  // Only a position that holds exactly one record, not a blank one, in an order this file has is
  // accepted.
  if (!p || p->size() != 1 || (*p)[0].blank || (*p)[0].order >= int(keys_.size()))
    return fail(Status::of(kBadPosition));
  return readById((*p)[0].id, (*p)[0].order);
}

// Places the cursor at the record without reading it: the next read in either direction returns
// that record if it is still there, else its neighbour. reget() instead reads the record at once
// and leaves the cursor alone.
int DataFile::reset(std::string_view position) {
  if (!table_) return fail(Status::of(kNotOpen));
  auto p = decodePosition(position);
  if (!p || p->size() != 1 || (*p)[0].blank || (*p)[0].order >= int(keys_.size()))
    return fail(Status::of(kBadPosition));
  RecordPosition& rp = (*p)[0];
  // The cursor needs one value for each key component, so a position with more or fewer is refused
  // before anything moves.
  if (rp.order != kFileOrder && rp.key.size() != keys_[size_t(rp.order)].components().size())
    return fail(Status::of(kBadPosition));
  State& st = state();
  if (st.cursorOrder != rp.order)
    st.cursor.configure(table_.get(), &context_, rp.order, allColumns_);
  st.cursorOrder = rp.order;
  st.cursor.toRecord(std::move(rp.key), rp.id);
  return succeed();
}

// ---- writing ----

int DataFile::add() {
  if (!table_) return fail(Status::of(kNotOpen));
  Row row = rowFromBuffer();
  Status s = table_->insert(row);
  if (!s.ok()) return fail(s);
  noteWrite(row.id, true);
  // Cleared before becomeCurrent() so that the added record is current but not watched.
  state().watchNext = false;
  // The new record is current in the order of the first key, or in file order when the file has no
  // keys.
  int order = keys_.empty() ? kFileOrder : 0;
  becomeCurrent(row, order, true, order == kFileOrder ? std::vector<Datum>{} : keyValues(keys_[0]));
  state().currentValues = std::move(row.values);
  return succeed();
}

// Tells whether a record other than the current one has the key values now in the buffer. An error
// also gives false, with the status left in lastError().
bool DataFile::duplicate(const Key& key) {
  if (!table_) {
    fail(Status::of(kNotOpen));
    return false;
  }
  std::vector<Datum> values = keyValues(key);
  Scan scan;
  scan.key = key.index();
  scan.columns = {};
  scan.prefix = values;
  // Two rows are enough, as at most one can be the current record: with record 7 current, rows 7
  // and 9 mean a duplicate, and row 7 alone does not.
  scan.limit = 2;
  std::vector<Row> rows;
  // Only the ids are compared, so a single column is asked for.
  static const int none[] = {0};
  scan.columns = std::span<const int>(none, 1);
  Status s = table_->scan(scan, rows);
  if (!s.ok()) {
    fail(s);
    return false;
  }
  succeed();
  const State& st = state();
  for (const Row& r : rows)
    if (!st.haveCurrent || r.id != st.currentId) return true;
  return false;
}

namespace {
// A record that another station deleted since it was read is a record changed by another
// station, whether it was read watched or not: the write cannot be made, and saying so is what
// the user can act on ("no current record" would send them looking for a fault of their own).
Status vanishedIsChanged(Status s) {
  if (s.code == kNoRecord) s.code = kChangedByOther;
  return s;
}
}  // namespace

// Writes the buffer over the current record, telling the table which columns differ from the
// values last read or written. On failure currentValues is left alone, so a second attempt
// compares with the same values.
int DataFile::change() {
  if (!table_) return fail(Status::of(kNotOpen));
  State& st = state();
  if (!st.haveCurrent || !st.currentComplete) return fail(Status::of(kNoRecord));
  Row& row = st.written;
  bufferInto(row);
  row.id = st.currentId;
  std::vector<int>& changed = st.changed;
  changed.clear();
  bool reorders = false;
  for (int c = 0; c < int(fields_.size()); ++c) {
    // Without a full set of earlier values to compare with, every column counts as changed.
    if (st.currentValues.size() == fields_.size() &&
        row.values[size_t(c)] == st.currentValues[size_t(c)])
      continue;
    changed.push_back(c);
    // Components of all keys are checked, not just those of the current order, since a cursor may
    // be reading ahead along any of them.
    for (const Key& k : keys_)
      for (int comp : k.components()) reorders = reorders || comp == c;
  }
  // The version is handed over only for a watched record; for others the table gets no version to
  // compare.
  Status s = table_->update(row, st.currentWatched ? &st.currentVersion : nullptr, &changed);
  if (!s.ok()) return fail(vanishedIsChanged(std::move(s)));
  // The values before the change lend their storage to the next write.
  std::swap(st.currentValues, row.values);
  st.currentVersion = row.version;
  // From here currentValues holds the record as written. When no key column changed, it is passed
  // on whole so that cursors can update their read-ahead row in place; a key change may move the
  // record, so they have to read again.
  if (reorders)
    noteWrite(st.currentId, true);
  else
    context_.noteChanged(st.currentId, st.currentVersion, st.currentValues);
  // The change may have altered the key the record is current under; position() must give the new
  // values.
  if (st.currentOrder != kFileOrder) {
    const std::vector<int>& comps = keys_[size_t(st.currentOrder)].components();
    st.currentKey.resize(comps.size());
    for (size_t i = 0; i < comps.size(); ++i)
      toDatum(st.fields[size_t(comps[i])].cell, st.currentKey[i]);
  }
  return succeed();
}

int DataFile::remove() {
  if (!table_) return fail(Status::of(kNotOpen));
  State& st = state();
  if (!st.haveCurrent || !st.currentComplete) return fail(Status::of(kNoRecord));
  Status s = table_->remove(st.currentId, st.currentWatched ? &st.currentVersion : nullptr);
  if (!s.ok()) return fail(vanishedIsChanged(std::move(s)));
  // Removing a record moves no other, so it is noted as not reordering: rows read ahead of the
  // removed one can still be handed out.
  noteWrite(st.currentId, false);
  // Sequential reading goes on from the deleted record's place; only the record is gone.
  st.haveCurrent = false;
  return succeed();
}

// Together with setCurrent() this lets a caller put a current record aside and bring it back;
// neither touches the buffer or the cursor.
DataFile::CurrentRecord DataFile::current() const {
  const State& st = state();
  return CurrentRecord{st.haveCurrent,    st.currentComplete, st.currentWatched, st.currentId,
                       st.currentVersion, st.currentOrder,    st.currentKey,     st.currentValues};
}

void DataFile::setCurrent(const CurrentRecord& c) {
  State& st = state();
  st.haveCurrent = c.have;
  st.currentComplete = c.complete;
  st.currentWatched = c.watched;
  st.currentId = c.id;
  st.currentVersion = c.version;
  st.currentOrder = c.order;
  st.currentKey = c.key;
  st.currentValues = c.values;
}

// Forgets a pending watch too, so the next record read is not watched unless that is asked for
// again.
void DataFile::dropCurrent() {
  State& st = state();
  st.haveCurrent = false;
  st.watchNext = false;
}

// ---- sizes ----

int64_t DataFile::records() {
  // -1 stands for failure, because 0 is a valid count for an empty file.
  if (!table_) {
    fail(Status::of(kNotOpen));
    return -1;
  }
  int64_t n = 0;
  Status s = table_->count(n);
  if (!s.ok()) {
    fail(s);
    return -1;
  }
  succeed();
  return n;
}

// The record count times the declared record length, not the space taken on disk: 1000 records of
// 120 bytes give 120000.
int64_t DataFile::bytes() {
  int64_t n = records();
  return n < 0 ? -1 : n * recordBytes_;
}

// Takes "NAME=value"; "QUICKSCAN=on" sets batches of 64 records and "QUICKSCAN=off" single ones.
// Cursors read the batch size from the shared context when they next scan, so rows already read
// ahead are still used. Any other option changes nothing and reports success.
std::string DataFile::send(std::string_view option) {
  auto eq = option.find('=');
  std::string_view name = option.substr(0, eq);
  std::string_view value = eq == std::string_view::npos ? "" : option.substr(eq + 1);
  if (equalIgnoringCase(name, "QUICKSCAN")) {
    if (equalIgnoringCase(value, "on"))
      context_.batch = kQuickScanBatch;
    else if (equalIgnoringCase(value, "off"))
      context_.batch = 1;
  }
  succeed();
  return {};
}

// ---- whole records ----

void DataFile::clear() {
  // Clears the buffer only; the current record stays current, so a change() after this writes the
  // cleared values to it.
  for (const Field& f : state().fields) f.cell.clear();
}

// Joins the raw bytes of the cells in field order, without addresses, so the area can be restored
// into another record space of the same file.
SaveArea DataFile::save() const {
  SaveArea a;
  for (const Field& f : state().fields) {
    const auto* p = static_cast<const unsigned char*>(f.cell.ptr);
    a.bytes_.insert(a.bytes_.end(), p, p + f.cell.storageBytes());
  }
  return a;
}

// Walks the fields in the same order as save(). The current record and the cursor are not part of
// the area and stay as they are.
void DataFile::restore(const SaveArea& area) {
  size_t at = 0;
  for (const Field& f : state().fields) {
    size_t n = f.cell.storageBytes();
    // An area that is too short fills the fields that fit whole and leaves the rest of the buffer
    // unchanged.
    if (at + n > area.bytes_.size()) return;
    std::memcpy(f.cell.ptr, area.bytes_.data() + at, n);
    at += n;
  }
}

}  // namespace qv::files
