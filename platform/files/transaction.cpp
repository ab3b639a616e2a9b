#include "platform/files/transaction.h"

#include <vector>

namespace qv::files {
namespace {

struct Active {
  Storage* storage = nullptr;
  std::vector<DataFile*> files;
  std::vector<DataFile::CurrentRecord> before;
};
Active g_active;

int report(const Status& s) {
  setLastError(s);
  return s.code;
}

}  // namespace

int beginTransaction(std::span<DataFile* const> files, int waitSeconds) {
  if (g_active.storage) return report(Status::of(kTransactionActive));
  Storage* storage = nullptr;
  for (DataFile* f : files) {
    if (!f->isOpen()) return report(Status::of(kNotOpen));
    if (storage && f->storage() != storage)
      return report(Status{kDriverError, "transaction", "files of one transaction must share one data directory"});
    storage = f->storage();
  }
  if (!storage) return report(Status::of(kNotOpen));
  Status s = storage->begin(waitSeconds);
  if (!s.ok()) return report(s);
  g_active.storage = storage;
  g_active.files.assign(files.begin(), files.end());
  for (DataFile* f : files) g_active.before.push_back(f->current());
  return report(Status{});
}

int beginTransaction(std::initializer_list<DataFile*> files, int waitSeconds) {
  return beginTransaction(std::span<DataFile* const>(files.begin(), files.size()), waitSeconds);
}

int commitTransaction() {
  if (!g_active.storage) return report(Status::of(kNoTransaction));
  Status s = g_active.storage->commit();
  if (!s.ok()) {
    // The engine undid the transaction: what was read ahead during it may be gone.
    for (size_t i = 0; i < g_active.files.size(); ++i) {
      g_active.files[i]->noteWrite();
      g_active.files[i]->setCurrent(g_active.before[i]);
    }
  }
  g_active = Active{};
  return report(s);
}

int rollbackTransaction() {
  if (!g_active.storage) return report(Status::of(kNoTransaction));
  Status s = g_active.storage->rollback();
  for (size_t i = 0; i < g_active.files.size(); ++i) {
    g_active.files[i]->noteWrite();
    g_active.files[i]->setCurrent(g_active.before[i]);
  }
  g_active = Active{};
  return report(s);
}

bool inTransaction() { return g_active.storage != nullptr; }

}  // namespace qv::files
