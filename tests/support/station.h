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

#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"

namespace qv::testing {

class Station {
 public:
  // A fresh data directory under the system's temporary folder, removed at the end.
  Station();
  // An existing data directory (another station's), left in place at the end.
  explicit Station(const std::filesystem::path& shared);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  rt::Runtime& runtime() { return *runtime_; }
  ui::Headless& ui() { return *ui_; }
  // Starts a procedure on a new thread, as the frame does, and runs until every thread waits.
  ui::Headless& start(void (*proc)());

 private:
  void connect();
  std::filesystem::path dir_;
  bool owned_ = false;
  std::unique_ptr<rt::Runtime> runtime_;
  std::unique_ptr<ui::Headless> ui_;
};

}  // namespace qv::testing
