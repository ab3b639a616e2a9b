#pragma once

// The benchmarks' work written straight against libpq on the driver's own tables on a server:
// the statements the driver sends for the same work, prepared once, as the yardstick for the
// driver's overhead on a server.

#include <cstdint>
#include <memory>
#include <string>

namespace qv::bench {

class DirectServer {
 public:
  // connection: a libpq connection text whose search path names the schema of the data.
  explicit DirectServer(const std::string& connection);
  ~DirectServer();
  DirectServer(const DirectServer&) = delete;
  DirectServer& operator=(const DirectServer&) = delete;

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

// Runs statements on the server in a session of their own; false when they fail.
bool runOnServer(const std::string& connection, const std::string& sql);

}  // namespace qv::bench
