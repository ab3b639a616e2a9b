// Record buffers of one's own: each space (a thread's) has its own copy of the record, its own
// current record and its own place in sequential reading, while the file, its writes and the
// read-ahead they end are one for the station.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/record_space.h"
#include "tests/platform/files/fixture.h"
#include "tests/platform/files/temp_dir.h"

namespace qv::files {
namespace {

using testing::PartRecord;
using testing::Station;
using testing::TempDir;

// Puts a space in force for the scope, the program's own back at its end.
struct InSpace {
  explicit InSpace(RecordSpace& s) { RecordSpace::enter(&s); }
  ~InSpace() { RecordSpace::enter(nullptr); }
};

class RecordSpaces : public ::testing::Test {
 protected:
  void SetUp() override {
    s.openAll();
    for (const char* code : {"A", "B", "C"}) ASSERT_EQ(s.addPart(code, code, 1), kOk);
  }
  PartRecord& part() { return *static_cast<PartRecord*>(s.parts->buffer()); }
  const Key& codeKey() { return s.parts->key("PRT:CODEKEY"); }
  int read(const char* code, bool watched = false) {
    part().CODE = code;
    if (watched) s.parts->watch();
    return s.parts->get(codeKey());
  }

  TempDir dir;
  Station s{dir.path()};
  RecordSpace first, second;
};

TEST_F(RecordSpaces, ANewSpaceStartsBlankAndTheProgramsOwnIsTheFilesRecord) {
  ASSERT_EQ(read("B"), kOk);
  EXPECT_EQ(&part(), &s.part);
  InSpace in(first);
  EXPECT_NE(&part(), &s.part);
  EXPECT_EQ(part().CODE, "");
  EXPECT_EQ(part().QTY, 0);
  EXPECT_EQ(s.parts->position(), "");
  EXPECT_EQ(s.parts->change(), kNoRecord);
}

TEST_F(RecordSpaces, EachSpaceKeepsItsRecordCurrentRecordAndReadingPlace) {
  {
    InSpace in(first);
    ASSERT_EQ(read("A", true), kOk);
    part().NAME = "first's edit";
  }
  {
    InSpace in(second);
    s.parts->set(codeKey());
    ASSERT_EQ(s.parts->next(), kOk);
    ASSERT_EQ(s.parts->next(), kOk);
    EXPECT_EQ(part().CODE, "B");
    part().NAME = "second's edit";
  }
  {
    InSpace in(first);
    EXPECT_EQ(part().CODE, "A");
    EXPECT_EQ(part().NAME, "first's edit");
    EXPECT_EQ(s.parts->change(), kOk);  // the watched record A, not B
  }
  {
    InSpace in(second);
    EXPECT_EQ(s.parts->next(), kOk);
    EXPECT_EQ(part().CODE, "C") << "reading goes on from B";
    EXPECT_EQ(read("B"), kOk);
    part().NAME = "second's edit";
    EXPECT_EQ(s.parts->change(), kOk);
  }
  s.parts->set(codeKey());
  std::vector<std::string> names;
  while (s.parts->next() == kOk) names.push_back(s.part.NAME.str());
  EXPECT_EQ(names, (std::vector<std::string>{"first's edit", "second's edit", "C"}));
}

TEST_F(RecordSpaces, AWriteInOneSpaceEndsTheReadAheadOfAnother) {
  InSpace in(first);
  s.parts->send("QUICKSCAN=on");
  s.parts->set(codeKey());
  ASSERT_EQ(s.parts->next(), kOk);  // A, with B and C read ahead
  {
    InSpace other(second);
    ASSERT_EQ(read("B"), kOk);
    part().NAME = "renamed";
    ASSERT_EQ(s.parts->change(), kOk);
  }
  RecordSpace::enter(&first);
  ASSERT_EQ(s.parts->next(), kOk);
  EXPECT_EQ(part().CODE, "B");
  EXPECT_EQ(part().NAME, "renamed");
}

TEST_F(RecordSpaces, WhatASpaceReadBeforeTheFileWasClosedIsGone) {
  InSpace in(first);
  ASSERT_EQ(read("A", true), kOk);
  ASSERT_EQ(s.parts->close(), kOk);
  ASSERT_EQ(s.parts->open(), kOk);
  EXPECT_EQ(s.parts->position(), "");
  EXPECT_EQ(s.parts->change(), kNoRecord);
  EXPECT_EQ(s.parts->next(), kOk) << "reading starts again at the first record";
  EXPECT_EQ(part().CODE, "A");
}

// A record that another station deleted since it was read cannot be written, watched or not:
// the station is told it was changed elsewhere, never that it has no current record.
TEST_F(RecordSpaces, ARecordDeletedByAnotherStationIsReportedAsChangedThere) {
  Station other{dir.path()};
  other.openAll();
  for (bool watched : {false, true}) {
    for (bool deleteIt : {false, true}) {
      SCOPED_TRACE(std::string(watched ? "watched " : "") + (deleteIt ? "delete" : "change"));
      ASSERT_EQ(s.addPart("D", "", 1), kOk);
      ASSERT_EQ(read("D", watched), kOk);
      other.part.CODE = "D";
      ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
      ASSERT_EQ(other.parts->remove(), kOk);
      EXPECT_EQ(deleteIt ? s.parts->remove() : s.parts->change(), kChangedByOther);
    }
  }
}

}  // namespace
}  // namespace qv::files
