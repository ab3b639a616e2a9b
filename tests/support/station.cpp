/*
 * Sets up and tears down the process-wide state behind an application test, then puts a run-time
 * and a headless front-end on top of it. Both constructors settle the data directory first and
 * share connect() for the rest. The directory is either made here and owned, handed in by the
 * caller, or held by a DataPlace on a PostgreSQL server.
 */
#include "tests/support/station.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "platform/files/sqlite/fault_injection.h"
#include "shell/globals.h"

namespace qv::testing {

namespace {
std::filesystem::path freshDirectory() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path() /
              ("quorvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(base);
  return base;
}
}  // namespace

Station::Station() {
  const char* engine = std::getenv("QV_TEST_ENGINE");
  if (engine && std::string(engine) == "PostgreSQL") {
    place_ = std::make_unique<DataPlace>(Engine::PostgreSQL);
    if (!place_->unavailable().empty()) throw std::runtime_error(place_->unavailable());
    dir_ = place_->location();
  } else {
    dir_ = freshDirectory();
    owned_ = true;
  }
  connect();
}

Station::Station(const std::filesystem::path& shared) : dir_(shared) { connect(); }

void Station::connect() {
  initGlobals();
  data::resetFileUseCounts();
  data::clearAllRecords();
  // Counts and records left by an earlier station are reset above, before the new directory is
  // connected.
  files::Status s = data::connectDataDirectory(dir_);
  if (!s.ok()) throw std::runtime_error("cannot open the test data directory " + dir_.string());
  data::InstallStandardServices();
  runtime_ = std::make_unique<rt::Runtime>();
  ui_ = std::make_unique<ui::Headless>(*runtime_);
}

Station::~Station() {
  // The front-end holds a reference to the run-time, so it goes first; place_ is destroyed after
  // this body, when the directory is already disconnected.
  ui_.reset();
  runtime_.reset();  // unwinds threads still waiting, which release their files
  data::disconnectDataDirectory();
  data::resetFileUseCounts();
  if (owned_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool Station::failReadsOf(const std::string& label, const std::string& keyName) {
  // On the server the table "X" becomes "X~lost", the name restoreReadsOf looks for; keyName
  // matters just to the embedded engine.
  if (place_)
    return place_->runSql("ALTER TABLE \"" + label + "\" RENAME TO \"" + label + "~lost\"").ok();
  return files::sqlite::damageKey(dir_, keyName, files::sqlite::KeyDamage::Missing).ok();
}

bool Station::restoreReadsOf(files::DataFile& file) {
  if (file.close() != 0) return false;
  if (place_) {
    const std::string label = file.label();
    if (!place_->runSql("ALTER TABLE \"" + label + "~lost\" RENAME TO \"" + label + "\"").ok())
      return false;
  } else if (file.rebuildKeys() != 0) {
    return false;
  }
  return file.open() == 0;
}

ui::Headless& Station::start(void (*proc)()) {
  runtime_->start(proc);
  ui_->run();
  return *ui_;
}

}  // namespace qv::testing
