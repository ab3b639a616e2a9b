#include "platform/files/transaction.h"

#include <vector>

namespace qv::files {
namespace {

struct Active {
  Storage* storage = nullptr;
  std::vector<DataFile*> files;
  std::vector<DataFile::CurrentRecord> before;
};
// One transaction per station. A process is normally one station; tests run several in one
// process, and commit and rollback then apply to the transaction begun last.
std::vector<Active> g_active;

int report(const Status& s) {
  setLastError(s);
  return s.code;
}

}  // namespace

int beginTransaction(std::span<DataFile* const> files, int waitSeconds) {
  Storage* storage = nullptr;
  for (DataFile* f : files) {
    if (!f->isOpen()) return report(Status::of(kNotOpen));
    if (storage && f->storage() != storage)
      return report(Status{kDriverError, "transaction",
                           "files of one transaction must share one data directory"});
    storage = f->storage();
  }
  if (!storage) return report(Status::of(kNotOpen));
  for (const Active& a : g_active)
    if (a.storage == storage) return report(Status::of(kTransactionActive));
  Status s = storage->begin(waitSeconds);
  if (!s.ok()) return report(s);
  Active a;
  a.storage = storage;
  a.files.assign(files.begin(), files.end());
  for (DataFile* f : files) a.before.push_back(f->current());
  g_active.push_back(std::move(a));
  return report(Status{});
}

int beginTransaction(std::initializer_list<DataFile*> files, int waitSeconds) {
  return beginTransaction(std::span<DataFile* const>(files.begin(), files.size()), waitSeconds);
}

int commitTransaction() {
  if (g_active.empty()) return report(Status::of(kNoTransaction));
  Active a = std::move(g_active.back());
  g_active.pop_back();
  Status s = a.storage->commit();
  if (!s.ok()) {
    // The engine undid the transaction: what was read ahead during it may be gone.
    for (size_t i = 0; i < a.files.size(); ++i) {
      a.files[i]->noteWrite();
      a.files[i]->setCurrent(a.before[i]);
    }
  }
  return report(s);
}

int rollbackTransaction() {
  if (g_active.empty()) return report(Status::of(kNoTransaction));
  Active a = std::move(g_active.back());
  g_active.pop_back();
  Status s = a.storage->rollback();
  for (size_t i = 0; i < a.files.size(); ++i) {
    a.files[i]->noteWrite();
    a.files[i]->setCurrent(a.before[i]);
  }
  return report(s);
}

bool inTransaction() { return !g_active.empty(); }

}  // namespace qv::files
