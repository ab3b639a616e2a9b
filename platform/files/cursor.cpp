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
  ahead_.assign(startRows_.begin(), startRows_.end());
  aheadForward_ = startForward_;
  aheadWrites_ = startWrites_;
}

void Cursor::toStart() {
  anchor_ = Anchor::Start;
  anchorKey_.clear();
  ahead_.clear();
}

void Cursor::toValue(std::vector<Datum> keyValues) {
  anchor_ = Anchor::Value;
  anchorKey_ = std::move(keyValues);
  ahead_.clear();
}

void Cursor::toRecord(std::vector<Datum> keyValues, int64_t id) {
  anchor_ = Anchor::Record;
  anchorKey_ = std::move(keyValues);
  anchorId_ = id;
  ahead_.clear();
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
  if (readAhead_ == 0 && (!context_ || context_->batch <= 1)) ahead_.clear();
}

Status Cursor::next(Row& out) { return read(true, out); }
Status Cursor::previous(Row& out) { return read(false, out); }

// Read-ahead records up to the first one the station wrote since they were read are still as
// stored; from there on they are read again.
void Cursor::dropStale() {
  uint64_t now = context_ ? context_->writes : 0;
  if (aheadWrites_ == now) return;
  if (now - aheadWrites_ > ReadContext::kRecent) {
    ahead_.clear();
  } else {
    for (uint64_t w = aheadWrites_; w < now && !ahead_.empty(); ++w) {
      const ReadContext::Write& note = context_->recent[w % ReadContext::kRecent];
      if (note.reorders) {
        ahead_.clear();
        break;
      }
      auto it =
          std::find_if(ahead_.begin(), ahead_.end(), [&](const Row& r) { return r.id == note.id; });
      ahead_.erase(it, ahead_.end());
    }
  }
  aheadWrites_ = now;
}

Status Cursor::read(bool forward, Row& out) {
  if (!table_) return Status::of(kNotOpen);
  if (!ahead_.empty() && aheadForward_ != forward) ahead_.clear();
  if (!ahead_.empty()) dropStale();
  if (ahead_.empty()) {
    Scan scan;
    scan.key = key_;
    scan.columns = columns_;
    scan.prefix = prefix_;
    scan.descending = !forward;
    scan.limit = readAhead_ > 0 ? readAhead_ : std::max(1, context_ ? context_->batch : 1);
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
    batch_.clear();
    Status s = table_->scan(scan, batch_);
    if (!s.ok()) return s;
    if (batch_.empty()) return Status::of(kNoRecord);
    if (anchor_ == Anchor::Start && prefixLength_ > 0 && context_->batch > 1) {
      startRows_ = batch_;
      startForward_ = forward;
      startWrites_ = context_->writes;
      startKept_ = true;
    }
    for (auto& r : batch_) ahead_.push_back(std::move(r));
    aheadForward_ = forward;
    aheadWrites_ = context_ ? context_->writes : 0;
  }
  out = std::move(ahead_.front());
  ahead_.pop_front();
  anchor_ = Anchor::Read;
  anchorId_ = out.id;
  if (key_ != kFileOrder) {
    anchorKey_.resize(keySlots_.size());
    for (size_t i = 0; i < keySlots_.size(); ++i) anchorKey_[i] = out.values[size_t(keySlots_[i])];
  }
  return {};
}

}  // namespace qv::files
