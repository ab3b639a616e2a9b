#pragma once

// What the form engine tests share: controls for the test forms' windows, a station whose forms
// are called as a browse calls them, and a way to make every write of this station wait briefly
// for another station's transaction (so that a database held elsewhere makes adds fail fast).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/data_file.h"
#include "platform/files/storage.h"
#include "platform/runtime/window_desc.h"
#include "platform/values/cell.h"
#include "tests/support/station.h"

namespace qv::form_test {

rt::ControlDesc entry(std::string name, Cell use, std::string picture, rt::Rect at = {});
rt::ControlDesc display(std::string name, Cell use, std::string picture, rt::Rect at = {});
rt::ControlDesc button(std::string name, std::string text, rt::Rect at = {});
// ?OK, ?CANCEL and ?ACTIONMESSAGE, as every form has them.
std::vector<rt::ControlDesc> formButtons();

// The values of one field over every record of a file, in the order of a key. The record buffer
// and the current record are left as they were, so a form that holds them is not disturbed.
std::vector<std::string> column(files::DataFile& file, const char* key, const char* field);

// The other station's scenario "form-hold": holds a transaction over SALES, CUSTOMER and QVLOCS
// until it is released.
inline constexpr const char* kHoldScenario = "form-hold";

class FormTest : public ::testing::Test {
 protected:
  ~FormTest() override;
  ui::Headless& ui() { return s.ui(); }

  // Calls a form as a browse does: the request set just before the call, on a thread of the
  // station. The form's answer lands in `response`.
  void call(void (*form)(), int32_t request);
  bool formOpen(const char* title) { return ui().find(title) != nullptr; }

  // Counts the test in as a user of the files (so that it can read and write them directly);
  // released when the test ends.
  void use(std::initializer_list<files::DataFile*> list);

  // From now on, a write that meets another station's transaction gives up after `ms` instead of
  // the usual wait. Every data file must be closed.
  void shortWriteWait(int ms);

  qv::testing::Station s;
  int32_t response = -1;
  bool ended = false;

 private:
  std::vector<files::DataFile*> used_;
  std::unique_ptr<files::Storage> storage_;
};

}  // namespace qv::form_test
