#include "tests/support/data_place.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/files/postgres/fault_injection.h"
#include "platform/files/sqlite/fault_injection.h"

namespace qv::testing {

namespace {
const char* serverConnection() {
  const char* c = std::getenv("QV_TEST_POSTGRES");
  return c && *c ? c : nullptr;
}
}  // namespace

std::string engineName(Engine e) { return e == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

DataPlace::DataPlace(Engine engine) : engine_(engine) {
  const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}());
  if (engine == Engine::SQLite) {
    folder_ = (std::filesystem::temp_directory_path() / ("qv-test-" + tag)).string();
    std::filesystem::create_directories(folder_);
    location_ = folder_;
    return;
  }
  const char* server = serverConnection();
  if (!server) {
    unavailable_ =
        "no PostgreSQL server for the tests: QV_TEST_POSTGRES is not set (scripts/test.sh starts "
        "a private server and sets it)";
    return;
  }
  schema_ = "qvt_" + tag;
  files::Status s = files::postgres::runSql(server, "CREATE SCHEMA " + schema_);
  if (!s.ok()) {
    unavailable_ =
        "the PostgreSQL server named by QV_TEST_POSTGRES cannot be used: " + s.driverMessage;
    schema_.clear();
    return;
  }
  location_ = std::string(server) + " options='-c search_path=" + schema_ + "'";
}

DataPlace::~DataPlace() {
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  if (!schema_.empty()) {
    [[maybe_unused]] files::Status s =
        files::postgres::runSql(serverConnection(), "DROP SCHEMA " + schema_ + " CASCADE");
  }
}

files::Status DataPlace::runSql(const std::string& sql) const {
  if (engine_ == Engine::SQLite) return files::sqlite::runSql(folder_, sql);
  return files::postgres::runSql(location_, sql);
}

std::string DataPlace::lockedDriverCode() const {
  return engine_ == Engine::SQLite ? "SQLite 5" : "PostgreSQL 55P03";
}

}  // namespace qv::testing
