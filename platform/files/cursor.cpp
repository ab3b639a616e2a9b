#include "platform/files/cursor.h"

#include <algorithm>

namespace qv::files {

void Cursor::configure(Table* table, const ReadContext* context, int key, std::vector<int> columns,
                       size_t prefix) {
  table_ = table;
  context_ = context;
  key_ = key;
  columns_ = std::move(columns);
  keySlots_.clear();
  if (key_ != kFileOrder) {
    for (int c : table_->def().keys[key_].components) {
      auto it = std::find(columns_.begin(), columns_.end(), c);
      if (it == columns_.end()) {
        columns_.push_back(c);
        it = columns_.end() - 1;
      }
      keySlots_.push_back(int(it - columns_.begin()));
    }
  }
  prefixLength_ = prefix;
  leadable_ = false;
  if (key_ != kFileOrder && prefixLength_ == 0) {
    const KeyDef& k = table_->def().keys[size_t(key_)];
    leadable_ = k.components.size() > 1 || !k.unique;
  }
  prefix_.clear();
  startKept_ = false;
  toStart();
}

void Cursor::close() {
  table_ = nullptr;
  context_ = nullptr;
  prefix_.clear();
  startKept_ = false;
  toStart();
}

void Cursor::setPrefix(std::vector<Datum> values) {
  values.resize(prefixLength_);
  const bool again = startKept_ && values == prefix_ && context_ && context_->batch > 1;
  prefix_ = std::move(values);
  toStart();
  if (!again) {
    startKept_ = false;
    return;
  }
  // Brought up to date first, so that a range entered again after many writes of the station
  // (an invoice's customer changed on each of its lines) does not fall behind the latest writes.
  size_t kept = startRows_.size();
  catchUp(startRows_, 0, kept, startWrites_);
  startRows_.resize(kept);
  if (rows_.size() < startRows_.size()) rows_.resize(startRows_.size());
  std::copy(startRows_.begin(), startRows_.end(), rows_.begin());
  aheadBegin_ = 0;
  aheadEnd_ = startRows_.size();
  aheadForward_ = startForward_;
  aheadWrites_ = startWrites_;
}

void Cursor::toStart() {
  anchor_ = Anchor::Start;
  anchorKey_.clear();
  lead_ = Lead::None;
  dropAhead();
}

void Cursor::toValue(std::vector<Datum> keyValues) {
  anchor_ = Anchor::Value;
  anchorKey_ = std::move(keyValues);
  lead_ = leadable_ && !anchorKey_.empty() ? Lead::Held : Lead::None;
  dropAhead();
}

void Cursor::toRecord(std::vector<Datum> keyValues, int64_t id) {
  anchor_ = Anchor::Record;
  lead_ = Lead::None;
  anchorKey_ = std::move(keyValues);
  anchorId_ = id;
  dropAhead();
}

void Cursor::pastRecord(const std::vector<Datum>& keyValues, int64_t id) {
  anchor_ = Anchor::Read;
  anchorKey_ = keyValues;  // copied into the storage it has
  anchorId_ = id;
  dropAhead();
}

std::vector<Datum> Cursor::keyOf(const Row& row) const {
  std::vector<Datum> k;
  k.reserve(keySlots_.size());
  for (int slot : keySlots_) k.push_back(row.values[size_t(slot)]);
  return k;
}

void Cursor::setReadAhead(int rows) {
  readAhead_ = std::max(0, rows);
  // What the file's own read-ahead would not have read stays unread: it would be as old as the
  // page it was read for.
  if (readAhead_ == 0 && (!context_ || context_->batch <= 1)) dropAhead();
}

void Cursor::keyOf(const Row& row, std::vector<Datum>& into) const {
  into.resize(keySlots_.size());
  for (size_t i = 0; i < keySlots_.size(); ++i) into[i] = row.values[size_t(keySlots_[i])];
}

Status Cursor::next(Row& out) { return read(true, out); }
Status Cursor::previous(Row& out) { return read(false, out); }

// Read-ahead records up to the first one the station wrote since they were read are still as
// stored, and so is a record it changed without moving it, once it holds what was written; from
// there on they are read again.
void Cursor::catchUp(std::vector<Row>& rows, size_t begin, size_t& end, uint64_t& since) const {
  const uint64_t now = context_ ? context_->writes : 0;
  if (since == now) return;
  if (now - since > ReadContext::kRecent) {
    end = begin;
  } else {
    for (uint64_t w = since; w < now && begin < end; ++w) {
      const ReadContext::Write& note = context_->recent[w % ReadContext::kRecent];
      if (note.reorders) {
        end = begin;
        break;
      }
      for (size_t i = begin; i < end; ++i) {
        Row& row = rows[i];
        if (row.id != note.id) continue;
        if (note.written && row.values.size() == columns_.size()) {
          row.version = note.version;
          for (size_t c = 0; c < columns_.size(); ++c)
            row.values[c] = note.values[size_t(columns_[c])];
        } else {
          end = i;
        }
        break;
      }
    }
  }
  since = now;
}

void Cursor::dropStale() {
  catchUp(rows_, aheadBegin_, aheadEnd_, aheadWrites_);
  if (aheadEmpty()) dropAhead();
}

Status Cursor::read(bool forward, Row& out) {
  if (!table_) return Status::of(kNotOpen);
  if (!aheadEmpty() && aheadForward_ != forward) dropAhead();
  if (!aheadEmpty()) dropStale();
  if (aheadEmpty()) {
    Scan scan;
    scan.key = key_;
    scan.columns = columns_;
    scan.prefix = prefix_;
    scan.descending = !forward;
    scan.limit = readAhead_ > 0 ? readAhead_ : std::max(1, context_ ? context_->batch : 1);
    // Only the file's own read-ahead reads a value's group first: a page asked for by its rows
    // is read as asked, and reading one record at a time has nothing to spare.
    if (readAhead_ > 0 || scan.limit == 1) lead_ = Lead::None;
    if (lead_ == Lead::Held) scan.prefix = std::span<const Datum>(anchorKey_.data(), 1);
    if (lead_ == Lead::Past) scan.limit = 1;
    switch (anchor_) {
      case Anchor::Start:
        break;
      case Anchor::Value:
        scan.hasBound = true;
        scan.inclusive = true;
        scan.boundKey = anchorKey_;
        scan.boundId = forward ? kBeforeAllIds : kAfterAllIds;
        break;
      case Anchor::Record:
      case Anchor::Read:
        scan.hasBound = true;
        scan.inclusive = anchor_ == Anchor::Record;
        scan.boundKey = anchorKey_;
        scan.boundId = anchorId_;
        break;
    }
    size_t n = 0;
    Status s = table_->scanInto(scan, rows_, n);
    if (!s.ok()) return s;
    if (lead_ == Lead::Held && n < size_t(scan.limit)) {
      // The group has ended: what follows it is one record, read now when the group gave none.
      lead_ = Lead::Past;
      if (n == 0) {
        scan.prefix = prefix_;
        scan.limit = 1;
        s = table_->scanInto(scan, rows_, n);
        if (!s.ok()) return s;
        lead_ = Lead::None;
      }
    } else if (lead_ == Lead::Past) {
      lead_ = Lead::None;
    }
    if (n == 0) return Status::of(kNoRecord);
    if (anchor_ == Anchor::Start && prefixLength_ > 0 && context_->batch > 1) {
      startRows_.resize(n);
      std::copy(rows_.begin(), rows_.begin() + long(n), startRows_.begin());
      startForward_ = forward;
      startWrites_ = context_->writes;
      startKept_ = true;
    }
    aheadBegin_ = 0;
    aheadEnd_ = n;
    aheadForward_ = forward;
    aheadWrites_ = context_ ? context_->writes : 0;
  }
  std::swap(out, rows_[aheadBegin_++]);
  anchor_ = Anchor::Read;
  anchorId_ = out.id;
  if (key_ != kFileOrder) {
    anchorKey_.resize(keySlots_.size());
    for (size_t i = 0; i < keySlots_.size(); ++i) anchorKey_[i] = out.values[size_t(keySlots_[i])];
  }
  return {};
}

}  // namespace qv::files
