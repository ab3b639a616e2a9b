#pragma once

// A fresh, empty place for one test's data on one storage engine: a temporary folder for the
// embedded engine, a schema of its own on the test run's private server for PostgreSQL. The place
// is what a station is given as its data location (--data), and is removed with everything in it
// at the end. Tests of the file driver run once per engine:
//
//   class MyTest : public ::testing::TestWithParam<Engine> { ... DataPlace place{GetParam()}; };
//   void SetUp() override { QV_SKIP_UNLESS_AVAILABLE(place); ... }
//   INSTANTIATE_TEST_SUITE_P(Engines, MyTest, allEngines(), engineName);
//
// The server is the one named by QV_TEST_POSTGRES (a libpq connection text; scripts/test.sh
// starts a private server and sets it). Without it the tests on the server are skipped and say so.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/files/error.h"

namespace qv::testing {

enum class Engine { SQLite, PostgreSQL };

// For test names: "SQLite", "PostgreSQL".
std::string engineName(Engine e);
inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
  return engineName(info.param);
}
inline auto allEngines() { return ::testing::Values(Engine::SQLite, Engine::PostgreSQL); }

class DataPlace {
 public:
  explicit DataPlace(Engine engine);
  ~DataPlace();
  DataPlace(const DataPlace&) = delete;
  DataPlace& operator=(const DataPlace&) = delete;

  Engine engine() const { return engine_; }
  // What a station is given as its data location.
  const std::string& location() const { return location_; }
  // Why this engine cannot be used here; empty when it can.
  const std::string& unavailable() const { return unavailable_; }
  // Runs SQL on the data directly, as an outside tool would (no station of the embedded engine
  // may have the data open).
  files::Status runSql(const std::string& sql) const;
  // What a write refused for another station's transaction reports as the engine's own code.
  std::string lockedDriverCode() const;

 private:
  Engine engine_;
  std::string location_;
  std::string unavailable_;
  std::string folder_;  // the embedded engine's
  std::string schema_;  // the server's
};

#define QV_SKIP_UNLESS_AVAILABLE(place)                                        \
  do {                                                                         \
    if (!(place).unavailable().empty()) GTEST_SKIP() << (place).unavailable(); \
  } while (0)

}  // namespace qv::testing
