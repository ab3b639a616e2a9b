#pragma once

// A storage fault injector for tests: wraps a station's storage and fails the Nth storage call
// of any kind (open, create, rebuild, read, write, delete, begin, commit) with a chosen error,
// as a failing disk or a lost lock would, so that a test can place a fault at every step of a
// scenario in turn. Counting a scenario once without a fault tells how many steps it has.
//
// A failed call does nothing: a failed commit rolls the real transaction back, as an engine
// that cannot commit does. Rollbacks are counted but never failed (a transaction that cannot
// be rolled back is the engine's own loss, not a fault a program can answer).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/storage.h"

namespace qv::testing {

// The kinds of storage call, to choose the ones counted and failed.
enum FaultKind : unsigned {
  kFaultOpen = 1,    // open, create, key rebuild
  kFaultRead = 2,    // fetch, scan, count
  kFaultWrite = 4,   // insert, update
  kFaultDelete = 8,  // remove, empty
  kFaultBegin = 16,
  kFaultCommit = 32,
  kFaultAll = 63,
};

class FaultStorage : public files::Storage {
 public:
  explicit FaultStorage(files::Storage& real) : real_(real) {}

  // Fails call number n (from 1) of the chosen kinds, counted from now; 0 fails none. With
  // `after`, every such call after the Nth fails too (a disk that is gone).
  void failAt(int64_t n, unsigned kinds = kFaultAll, files::Status error = disk(),
              bool after = false);
  // The calls of the chosen kinds since failAt.
  int64_t calls() const { return calls_; }
  // The calls failed so far.
  int64_t failed() const { return failed_; }

  static files::Status disk() { return files::Status{files::kDriverError, "10", "disk I/O error"}; }

  files::Status open(const files::TableDef& def, files::Access access,
                     std::unique_ptr<files::Table>& out) override;
  files::Status create(const files::TableDef& def) override;
  files::Status rebuildKeys(const files::TableDef& def) override;
  files::Status begin(int waitSeconds) override;
  files::Status commit() override;
  files::Status rollback() override;
  bool inTransaction() const override { return real_.inTransaction(); }
  std::string location() const override { return real_.location(); }

  // Counts a call of a kind; true when it is to fail (the error in *out).
  bool fault(FaultKind kind, files::Status* out);

 private:
  files::Storage& real_;
  int64_t calls_ = 0, failAt_ = 0, failed_ = 0;
  unsigned kinds_ = kFaultAll;
  bool after_ = false;
  files::Status error_;
};

}  // namespace qv::testing
