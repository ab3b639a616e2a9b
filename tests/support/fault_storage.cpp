#include "tests/support/fault_storage.h"

namespace qv::testing {

namespace {

class FaultTable : public files::Table {
 public:
  FaultTable(std::unique_ptr<files::Table> real, FaultStorage& owner)
      : real_(std::move(real)), owner_(owner) {}
  const files::TableDef& def() const override { return real_->def(); }
  files::Access access() const override { return real_->access(); }
  files::Status insert(files::Row& row) override {
    files::Status s;
    return owner_.fault(kFaultWrite, &s) ? s : real_->insert(row);
  }
  files::Status update(files::Row& row, const int64_t* v,
                       const std::vector<int>* columns) override {
    files::Status s;
    return owner_.fault(kFaultWrite, &s) ? s : real_->update(row, v, columns);
  }
  files::Status remove(int64_t id, const int64_t* v) override {
    files::Status s;
    return owner_.fault(kFaultDelete, &s) ? s : real_->remove(id, v);
  }
  files::Status fetch(int64_t id, std::span<const int> columns, files::Row& out) override {
    files::Status s;
    return owner_.fault(kFaultRead, &s) ? s : real_->fetch(id, columns, out);
  }
  files::Status scan(const files::Scan& scan, std::vector<files::Row>& out) override {
    files::Status s;
    return owner_.fault(kFaultRead, &s) ? s : real_->scan(scan, out);
  }
  files::Status count(int64_t& records) override {
    files::Status s;
    return owner_.fault(kFaultRead, &s) ? s : real_->count(records);
  }
  files::Status empty() override {
    files::Status s;
    return owner_.fault(kFaultDelete, &s) ? s : real_->empty();
  }
  files::Status rebuildKeys() override {
    files::Status s;
    return owner_.fault(kFaultOpen, &s) ? s : real_->rebuildKeys();
  }

 private:
  std::unique_ptr<files::Table> real_;
  FaultStorage& owner_;
};

}  // namespace

void FaultStorage::failAt(int64_t n, unsigned kinds, files::Status error, bool after) {
  kinds_ = kinds;
  calls_ = 0;
  failed_ = 0;
  failAt_ = n;
  after_ = after;
  error_ = std::move(error);
}

bool FaultStorage::fault(FaultKind kind, files::Status* out) {
  if (!(kinds_ & kind)) return false;
  ++calls_;
  if (failAt_ <= 0 || calls_ < failAt_ || (calls_ > failAt_ && !after_)) return false;
  ++failed_;
  *out = error_;
  return true;
}

files::Status FaultStorage::open(const files::TableDef& def, files::Access access,
                                 std::unique_ptr<files::Table>& out) {
  files::Status s;
  if (fault(kFaultOpen, &s)) return s;
  std::unique_ptr<files::Table> t;
  s = real_.open(def, access, t);
  if (s.ok()) out = std::make_unique<FaultTable>(std::move(t), *this);
  return s;
}

files::Status FaultStorage::create(const files::TableDef& def) {
  files::Status s;
  return fault(kFaultOpen, &s) ? s : real_.create(def);
}

files::Status FaultStorage::rebuildKeys(const files::TableDef& def) {
  files::Status s;
  return fault(kFaultOpen, &s) ? s : real_.rebuildKeys(def);
}

files::Status FaultStorage::begin(int waitSeconds) {
  files::Status s;
  return fault(kFaultBegin, &s) ? s : real_.begin(waitSeconds);
}

files::Status FaultStorage::commit() {
  files::Status s;
  if (!fault(kFaultCommit, &s)) return real_.commit();
  (void)real_.rollback();
  return s;
}

files::Status FaultStorage::rollback() { return real_.rollback(); }

}  // namespace qv::testing
