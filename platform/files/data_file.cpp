#include "platform/files/data_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/files/record_values.h"

namespace qv::files {
namespace {

// Read-ahead depth of QUICKSCAN: large enough that a pass costs one engine query per batch,
// small enough that a pass that stops early reads little in vain.
constexpr int kQuickScanBatch = 64;

Status g_last;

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

DataFile::DataFile(std::string label, std::string prefix, int recordBytes,
                   std::vector<Field> fields, std::vector<KeySpec> keys)
    : prefix_(std::move(prefix)), recordBytes_(recordBytes), fields_(std::move(fields)) {
  def_.label = std::move(label);
  for (const Field& f : fields_) {
    ColumnDef c;
    c.name = std::string(shortName(f.name));
    c.type = columnTypeOf(f.cell.kind);
    c.width = c.type == ColumnType::Text || c.type == ColumnType::Decimal ? f.cell.width : 0;
    c.places = c.type == ColumnType::Decimal ? f.cell.places : 0;
    def_.columns.push_back(std::move(c));
  }
  for (int i = 0; i < int(fields_.size()); ++i) allColumns_.push_back(i);
  for (KeySpec& spec : keys) {
    Key k;
    k.name_ = spec.name;
    k.unique_ = spec.unique;
    k.index_ = int(keys_.size());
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

const Field* DataFile::field(std::string_view name) const {
  int i = fieldIndex(name);
  return i < 0 ? nullptr : &fields_[size_t(i)];
}

int DataFile::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (equalIgnoringCase(fields_[i].name, name) ||
        equalIgnoringCase(shortName(fields_[i].name), name))
      return int(i);
  }
  return -1;
}

const Key& DataFile::key(std::string_view name) const {
  for (const Key& k : keys_)
    if (equalIgnoringCase(k.name(), name)) return k;
  throw std::invalid_argument("file " + def_.label + " has no key " + std::string(name));
}

bool DataFile::openedExclusively() const { return table_ && table_->access() == Access::Exclusive; }

int DataFile::fail(Status s) {
  last_ = std::move(s);
  g_last = last_;
  return last_.code;
}

int DataFile::succeed() { return fail(Status{}); }

// ---- opening ----

int DataFile::open(int mode) {
  if (table_) return fail(Status::of(kAlreadyOpen));
  if (!storage_) return fail(Status{kDriverError, "none", "no data directory is attached"});
  Access access = mode == kOpenExclusive ? Access::Exclusive : Access::Shared;
  std::unique_ptr<Table> t;
  Status s = storage_->open(def_, access, t);
  if (!s.ok()) return fail(s);
  table_ = std::move(t);
  cursor_.configure(table_.get(), &context_, kFileOrder, allColumns_);
  cursorOrder_ = kFileOrder;
  haveCurrent_ = false;
  watchNext_ = false;
  return succeed();
}

int DataFile::create() {
  if (!storage_) return fail(Status{kDriverError, "none", "no data directory is attached"});
  if (table_) return fail(Status::of(kAccessDenied));
  return fail(storage_->create(def_));
}

int DataFile::rebuildKeys() {
  if (!storage_) return fail(Status{kDriverError, "none", "no data directory is attached"});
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
  if (s.ok()) {
    noteWrite();
    haveCurrent_ = false;
    cursor_.toStart();
  }
  return fail(s);
}

int DataFile::close() {
  if (!table_) return fail(Status::of(kNotOpen));
  cursor_ = Cursor();
  table_.reset();
  haveCurrent_ = false;
  context_.batch = 1;
  return succeed();
}

// ---- buffer <-> rows ----

Row DataFile::rowFromBuffer() const {
  Row r;
  r.values.reserve(fields_.size());
  for (const Field& f : fields_) r.values.push_back(toDatum(f.cell));
  return r;
}

bool DataFile::loadValues(const std::vector<int>& columns, const Row& row) {
  bool ok = true;
  for (size_t i = 0; i < columns.size(); ++i)
    ok = fromDatum(fields_[size_t(columns[i])].cell, row.values[i]) && ok;
  return ok;
}

std::vector<Datum> DataFile::keyValues(const Key& key) const {
  std::vector<Datum> v;
  v.reserve(key.components().size());
  for (int c : key.components()) v.push_back(toDatum(fields_[size_t(c)].cell));
  return v;
}

void DataFile::becomeCurrent(const Row& row, int order, bool complete, std::vector<Datum> key) {
  haveCurrent_ = true;
  currentComplete_ = complete;
  currentId_ = row.id;
  currentVersion_ = row.version;
  currentOrder_ = order;
  currentKey_ = std::move(key);
  currentWatched_ = watchNext_;
  watchNext_ = false;
}

void DataFile::load(const Cursor& cursor, const Row& row) {
  loadValues(cursor.columns(), row);
  bool complete = cursor.columns() == allColumns_;
  becomeCurrent(row, cursor.key(), complete,
                cursor.key() == kFileOrder ? std::vector<Datum>{} : cursor.keyOf(row));
  if (complete) currentValues_ = row.values;
}

RecordPosition DataFile::currentPosition() const {
  RecordPosition p;
  p.order = currentOrder_;
  p.id = currentId_;
  p.key = currentKey_;
  return p;
}

// ---- reading ----

int DataFile::get(const Key& key) {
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
  becomeCurrent(rows[0], key.index(), true, keyValues(key));
  currentValues_ = std::move(rows[0].values);
  return ok ? succeed() : fail(Status::of(kBadValue));
}

int DataFile::set(const Key& key) {
  if (!table_) return fail(Status::of(kNotOpen));
  if (cursorOrder_ != key.index())
    cursor_.configure(table_.get(), &context_, key.index(), allColumns_);
  cursorOrder_ = key.index();
  cursor_.toStart();
  return succeed();
}

int DataFile::setAtValue(const Key& key) {
  if (!table_) return fail(Status::of(kNotOpen));
  if (cursorOrder_ != key.index())
    cursor_.configure(table_.get(), &context_, key.index(), allColumns_);
  cursorOrder_ = key.index();
  cursor_.toValue(keyValues(key));
  return succeed();
}

int DataFile::setFileOrder() {
  if (!table_) return fail(Status::of(kNotOpen));
  if (cursorOrder_ != kFileOrder)
    cursor_.configure(table_.get(), &context_, kFileOrder, allColumns_);
  cursorOrder_ = kFileOrder;
  cursor_.toStart();
  return succeed();
}

int DataFile::readSequential(bool forward) {
  if (!table_) return fail(Status::of(kNotOpen));
  Row row;
  Status s = forward ? cursor_.next(row) : cursor_.previous(row);
  if (!s.ok()) return fail(s);
  load(cursor_, row);
  return succeed();
}

int DataFile::next() { return readSequential(true); }
int DataFile::previous() { return readSequential(false); }

std::string DataFile::position() const {
  if (!haveCurrent_) return {};
  RecordPosition p = currentPosition();
  return encodePosition(std::span<const RecordPosition>(&p, 1));
}

int DataFile::readById(int64_t id, int order) {
  Row row;
  Status s = table_->fetch(id, allColumns_, row);
  if (!s.ok()) {
    watchNext_ = false;
    return fail(s);
  }
  bool ok = loadValues(allColumns_, row);
  std::vector<Datum> key;
  if (order != kFileOrder && order < int(keys_.size())) key = keyValues(keys_[size_t(order)]);
  becomeCurrent(row, order, true, std::move(key));
  currentValues_ = std::move(row.values);
  return ok ? succeed() : fail(Status::of(kBadValue));
}

int DataFile::reget(std::string_view position) {
  if (!table_) return fail(Status::of(kNotOpen));
  auto p = decodePosition(position);
  if (!p || p->size() != 1 || (*p)[0].blank || (*p)[0].order >= int(keys_.size()))
    return fail(Status::of(kBadPosition));
  return readById((*p)[0].id, (*p)[0].order);
}

int DataFile::reset(std::string_view position) {
  if (!table_) return fail(Status::of(kNotOpen));
  auto p = decodePosition(position);
  if (!p || p->size() != 1 || (*p)[0].blank || (*p)[0].order >= int(keys_.size()))
    return fail(Status::of(kBadPosition));
  RecordPosition& rp = (*p)[0];
  if (rp.order != kFileOrder && rp.key.size() != keys_[size_t(rp.order)].components().size())
    return fail(Status::of(kBadPosition));
  if (cursorOrder_ != rp.order) cursor_.configure(table_.get(), &context_, rp.order, allColumns_);
  cursorOrder_ = rp.order;
  cursor_.toRecord(std::move(rp.key), rp.id);
  return succeed();
}

// ---- writing ----

int DataFile::add() {
  if (!table_) return fail(Status::of(kNotOpen));
  Row row = rowFromBuffer();
  Status s = table_->insert(row);
  if (!s.ok()) return fail(s);
  noteWrite(row.id, true);
  watchNext_ = false;
  int order = keys_.empty() ? kFileOrder : 0;
  becomeCurrent(row, order, true, order == kFileOrder ? std::vector<Datum>{} : keyValues(keys_[0]));
  currentValues_ = std::move(row.values);
  return succeed();
}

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
  scan.limit = 2;
  std::vector<Row> rows;
  static const int none[] = {0};
  scan.columns = std::span<const int>(none, 1);
  Status s = table_->scan(scan, rows);
  if (!s.ok()) {
    fail(s);
    return false;
  }
  succeed();
  for (const Row& r : rows)
    if (!haveCurrent_ || r.id != currentId_) return true;
  return false;
}

int DataFile::change() {
  if (!table_) return fail(Status::of(kNotOpen));
  if (!haveCurrent_ || !currentComplete_) return fail(Status::of(kNoRecord));
  Row row = rowFromBuffer();
  row.id = currentId_;
  std::vector<int> changed;
  bool reorders = false;
  for (int c = 0; c < int(fields_.size()); ++c) {
    if (currentValues_.size() == fields_.size() &&
        row.values[size_t(c)] == currentValues_[size_t(c)])
      continue;
    changed.push_back(c);
    for (const Key& k : keys_)
      for (int comp : k.components()) reorders = reorders || comp == c;
  }
  Status s = table_->update(row, currentWatched_ ? &currentVersion_ : nullptr, &changed);
  if (!s.ok()) return fail(s);
  noteWrite(currentId_, reorders);
  currentValues_ = std::move(row.values);
  currentVersion_ = row.version;
  if (currentOrder_ != kFileOrder) currentKey_ = keyValues(keys_[size_t(currentOrder_)]);
  return succeed();
}

int DataFile::remove() {
  if (!table_) return fail(Status::of(kNotOpen));
  if (!haveCurrent_ || !currentComplete_) return fail(Status::of(kNoRecord));
  Status s = table_->remove(currentId_, currentWatched_ ? &currentVersion_ : nullptr);
  if (!s.ok()) return fail(s);
  noteWrite(currentId_, false);
  // Sequential reading goes on from the deleted record's place; only the record is gone.
  haveCurrent_ = false;
  return succeed();
}

DataFile::CurrentRecord DataFile::current() const {
  return CurrentRecord{haveCurrent_,    currentComplete_, currentWatched_, currentId_,
                       currentVersion_, currentOrder_,    currentKey_,     currentValues_};
}

void DataFile::setCurrent(const CurrentRecord& c) {
  haveCurrent_ = c.have;
  currentComplete_ = c.complete;
  currentWatched_ = c.watched;
  currentId_ = c.id;
  currentVersion_ = c.version;
  currentOrder_ = c.order;
  currentKey_ = c.key;
  currentValues_ = c.values;
}

void DataFile::dropCurrent() {
  haveCurrent_ = false;
  watchNext_ = false;
}

// ---- sizes ----

int64_t DataFile::records() {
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

int64_t DataFile::bytes() {
  int64_t n = records();
  return n < 0 ? -1 : n * recordBytes_;
}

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
  for (const Field& f : fields_) f.cell.clear();
}

SaveArea DataFile::save() const {
  SaveArea a;
  for (const Field& f : fields_) {
    const auto* p = static_cast<const unsigned char*>(f.cell.ptr);
    a.bytes_.insert(a.bytes_.end(), p, p + f.cell.storageBytes());
  }
  return a;
}

void DataFile::restore(const SaveArea& area) {
  size_t at = 0;
  for (const Field& f : fields_) {
    size_t n = f.cell.storageBytes();
    if (at + n > area.bytes_.size()) return;
    std::memcpy(f.cell.ptr, area.bytes_.data() + at, n);
    at += n;
  }
}

}  // namespace qv::files
