#pragma once

// The benchmarks' work written straight against SQLite on the driver's own database, as the
// yardstick for the driver's overhead.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace qv::bench {

class Direct {
 public:
  explicit Direct(const std::filesystem::path& database);
  ~Direct();
  Direct(const Direct&) = delete;
  Direct& operator=(const Direct&) = delete;

  // 20 records in customer-number order from the first at or after `from`, the browse's
  // columns of each; returns the number read.
  int pageFill(const std::string& from);
  // The record after (number, id) in customer-number order; false at the end.
  bool nextAfter(std::string& number, int64_t& id);
  // Reads the next record of a pass (64 read ahead at a time) and writes one field of it back.
  // False at the end.
  bool passStep();
  void restartPass();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The inventory reset written directly: every item read whole in file order (64 read ahead at a
// time) and written back with its ten period and year totals 0 and a new version,
// `perTransaction` items to a transaction. Returns the items written.
int64_t resetItemsDirectly(const std::filesystem::path& database, int perTransaction);

}  // namespace qv::bench
