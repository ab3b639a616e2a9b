#pragma once

// What the tests of the master-file procedures share: a station of their own, the procedures
// called as their callers call them, records put on file and read back field by field, and the
// page of a list as the user sees it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/data_file.h"
#include "tests/support/station.h"

namespace qv::masters_test {

using Rows = std::vector<std::string>;
using Fields = std::initializer_list<std::pair<const char*, const char*>>;

// Every field of the file's record buffer, by full name, as its text ("" for a blank text).
std::map<std::string, std::string> fieldsOf(const files::DataFile& file);

class MastersTest : public ::testing::Test {
 protected:
  ~MastersTest() override;
  ui::Headless& ui() { return s.ui(); }

  // Calls a procedure as a caller does: the request set just before the call, on a thread of the
  // station; its answer lands in `response` and `ended` turns true.
  void call(void (*proc)(), int32_t request = 0);
  // Starts a procedure as the frame does (no request).
  void start(void (*proc)()) { call(proc, 0); }
  // Saves the form in front, as the user may: OK, or the close box answered Yes.
  void save(bool closeBox);

  // Counts the test in as a user of the files, so that it can read and write them directly;
  // released when the test ends.
  void use(std::initializer_list<files::DataFile*> files);
  // Counts the test out of files it counted itself in to (a file nobody else uses closes).
  void release(std::initializer_list<files::DataFile*> files);
  // A record added with the given fields (by full name, as text); the others blank or zero.
  void put(files::DataFile& file, Fields fields);
  // The record whose key holds the given values, read into the buffer with change watching, as
  // a browse hands it to a form.
  void readWatched(files::DataFile& file, const char* key, Fields values);
  // Every record of a file in the order of a key, each as the texts of `fields` joined by "|".
  // The record buffer and the current record are left as they were.
  Rows onFile(files::DataFile& file, const char* key, std::vector<const char*> fields);
  // Column col (from 1) of every row of the list in front, blanks around removed.
  Rows page(int col, const char* list = "?LIST");
  std::string highlighted(int col, const char* list = "?LIST");
  // What a control of the window in front shows, without the blanks around it.
  std::string shown(std::string_view control);

  qv::testing::Station s;
  int32_t response = -1;
  bool ended = false;

 private:
  std::vector<files::DataFile*> used_;
};

}  // namespace qv::masters_test
