#pragma once

// One station of the program for application tests: an empty data directory of its own, the
// globals at their initial values, the standard services installed, a run-time and the headless
// front-end through which the test acts as a user.
//
//   Station s;                      // fresh, empty data directory
//   auto& ui = s.start(VIEWLOCATIONS);  // runs until the browse waits for input
//   ui.press("?INSERT");

#include <filesystem>
#include <memory>
#include <string>

#include "platform/files/data_file.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"
#include "tests/support/data_place.h"

namespace qv::testing {

class Station {
 public:
  // A fresh data directory under the system's temporary folder, removed at the end; with
  // QV_TEST_ENGINE=PostgreSQL a fresh schema on the test server instead (data_place.h).
  Station();
  // An existing data directory (another station's), left in place at the end.
  explicit Station(const std::filesystem::path& shared);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  rt::Runtime& runtime() { return *runtime_; }
  ui::Headless& ui() { return *ui_; }
  // Makes every later read of a data file by key fail, as damage from under a running station
  // does: on the embedded engine the key is lost, on a server the table itself.
  [[nodiscard]] bool failReadsOf(const std::string& label, const std::string& keyName);
  // Closes the file, undoes what failReadsOf did (a key rebuild, or the table put back) and opens
  // the file again.
  [[nodiscard]] bool restoreReadsOf(files::DataFile& file);
  // Starts a procedure on a new thread, as the frame does, and runs until every thread waits.
  ui::Headless& start(void (*proc)());

 private:
  void connect();
  std::filesystem::path dir_;
  bool owned_ = false;
  std::unique_ptr<DataPlace> place_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::unique_ptr<ui::Headless> ui_;
};

}  // namespace qv::testing
