// The location form: adding, changing and deleting a location, the duplicate code, the close box
// with and without changes, a location changed by another station meanwhile, and the form as the
// location browse starts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/other_station.h"
#include "tests/support/station.h"

namespace qv::masters {
void UPDATELOCATIONS();
void VIEWLOCATIONS();
}  // namespace qv::masters

using namespace qv;
using qv::data::LOC;
using qv::data::QVLOCS;
using qv::masters::UPDATELOCATIONS;
using qv::masters::VIEWLOCATIONS;

namespace {

// The other station changes location A1's description and ends.
int changeA1(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  if (data::useFile(QVLOCS) != 0) return 2;
  QVLOCS.clear();
  LOC->LOCNO = "A1";
  if (QVLOCS.get(QVLOCS.key("LOC:LOCNDX")) != 0) return 3;
  LOC->LOCDESC = "Changed elsewhere";
  if (QVLOCS.change() != 0) return 4;
  data::releaseFile(QVLOCS);
  qv::testing::reportReady();
  return 0;
}
QV_STATION_SCENARIO("form-change-location", changeA1);

class LocationForm : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(data::useFile(QVLOCS), 0); }
  void TearDown() override { data::releaseFile(QVLOCS); }

  ui::Headless& ui() { return s.ui(); }

  void add(const char* code, const char* description = "") {
    QVLOCS.clear();
    LOC->LOCNO = code;
    LOC->LOCDESC = description;
    ASSERT_EQ(QVLOCS.add(), 0);
  }
  void empty() {
    QVLOCS.set(QVLOCS.key("LOC:LOCNDX"));
    while (QVLOCS.next() == 0) ASSERT_EQ(QVLOCS.remove(), 0);
  }
  // Every location on file, "CODE/description", in code order. The record buffer and the current
  // record are left as they were, so a form that holds them is not disturbed.
  std::vector<std::string> onFile() {
    files::SaveArea buffer = QVLOCS.save();
    files::DataFile::CurrentRecord current = QVLOCS.current();
    std::vector<std::string> out;
    QVLOCS.set(QVLOCS.key("LOC:LOCNDX"));
    while (QVLOCS.next() == 0) out.push_back(LOC->LOCNO.str() + "/" + LOC->LOCDESC.str());
    QVLOCS.restore(buffer);
    QVLOCS.setCurrent(current);
    return out;
  }
  // The record read into the buffer with change watching, as the browse does before the form.
  void readWatched(const char* code) {
    QVLOCS.clear();
    LOC->LOCNO = code;
    QVLOCS.watch();
    ASSERT_EQ(QVLOCS.get(QVLOCS.key("LOC:LOCNDX")), 0);
  }
  // Calls the form as a browse does: the request set just before the call, on the caller's thread.
  void call(int32_t request) {
    s.runtime().start([this, request] {
      ProcRequest = request;
      UPDATELOCATIONS();
      response = ProcResponse;
      ended = true;
    });
    ui().run();
  }
  bool formOpen() { return ui().find("Update Location") != nullptr; }

  qv::testing::Station s;
  int32_t response = -1;
  bool ended = false;
};

TEST_F(LocationForm, InsertAddsTheTypedLocationWithABlankDescription) {
  QVLOCS.clear();
  call(RequestInsert);
  ASSERT_TRUE(formOpen());
  EXPECT_EQ(ui().top().title(), "Update Location");
  EXPECT_EQ(ui().text("?ACTIONMESSAGE"), "Record will be Added");
  EXPECT_EQ(ui().focusName(), "?LOC:LOCNO");
  EXPECT_EQ(ProcRequest, RequestNone);  // taken on entry, so a form called later starts clean

  ui().type("?LOC:LOCNO", "B7");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(LOC->LOCNO, "B7");  // the added record stays in the buffer for the browse
  EXPECT_EQ(onFile(), (std::vector<std::string>{"B7/"}));
}

TEST_F(LocationForm, ADuplicateCodeIsRefusedAndTheFormKeepsTheTypedValue) {
  add("A1");
  QVLOCS.clear();
  call(RequestInsert);
  ui().type("?LOC:LOCNO", "a1");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Duplicate Key Error");
  EXPECT_EQ(ui().message().text,
            "Adding this record creates a duplicate entry for the key:LOC:LOCNDX");
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui().top().title(), "Update Location");
  EXPECT_EQ(ui().text("?LOC:LOCNO"), "a1");
  EXPECT_EQ(ui().focusName(), "?LOC:LOCNO");
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A1/"}));

  // Another code goes through on the next OK.
  ui().type("?LOC:LOCNO", "A2");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A1/", "A2/"}));
}

// A code is a key: what the user typed around it that is not text must not make another key
// of it, nor reach the file.
TEST_F(LocationForm, ControlAndOverrideCharactersTypedIntoTheCodeNeverReachTheFile) {
  add("A1");
  QVLOCS.clear();
  call(RequestInsert);
  ui().type("?LOC:LOCNO", "A1\x1b");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage()) << "the same code as A1";
  EXPECT_EQ(ui().message().caption, "Duplicate Key Error");
  ui().answer(rt::BUTTON_OK);

  ui().type("?LOC:LOCNO", "\u202EB\u20667\u2069\r\x01\x7f");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A1/", "B7/"}));
}

TEST_F(LocationForm, ChangeWritesTheNewCodeOverTheRecordItWasGiven) {
  add("A1", "Back room");
  add("C3");
  readWatched("A1");
  call(RequestChange);
  EXPECT_EQ(ui().text("?ACTIONMESSAGE"), "Record will be Changed");
  EXPECT_EQ(ui().text("?LOC:LOCNO"), "A1");
  ui().type("?LOC:LOCNO", "B2");
  ui().key("?LOC:LOCNO", rt::KEY_ENTER);  // Enter presses OK, the default button
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"B2/Back room", "C3/"}));
}

TEST_F(LocationForm, DeleteAsksForConfirmationAndNeverOpensTheWindow) {
  struct Case {
    int answer;
    std::vector<std::string> left;
    int32_t response;
  };
  const Case cases[] = {
      {rt::BUTTON_OK, {"C3/"}, ResponseCompleted},
      {rt::BUTTON_CANCEL, {"A1/", "C3/"}, ResponseCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ended = false;
    QVLOCS.clear();
    add("A1");
    add("C3");
    readWatched("A1");
    call(RequestDelete);
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Confirm Delete");
    EXPECT_EQ(ui().message().text,
              "You've selected to delete the highlighted record.  Press OK to confirm deletion "
              "of this record.");
    EXPECT_FALSE(formOpen());
    ui().answer(c.answer);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ui().hasWindow());
    EXPECT_EQ(response, c.response);
    EXPECT_EQ(onFile(), c.left);
    empty();
  }
}

// The close box after typing: Yes saves through OK, No discards, Cancel keeps the window.
TEST_F(LocationForm, TheCloseBoxAfterTypingAsksWhetherToSave) {
  struct Case {
    int32_t request;
    bool leave;  // the user left the field before closing (else its text is still being typed)
    int answer;
    bool stays;
    std::vector<std::string> onFile;
    int32_t response;
  };
  const Case cases[] = {
      {RequestInsert, true, rt::BUTTON_YES, false, {"A1/", "N9/"}, ResponseCompleted},
      {RequestInsert, false, rt::BUTTON_YES, false, {"A1/", "N9/"}, ResponseCompleted},
      {RequestInsert, false, rt::BUTTON_NO, false, {"A1/"}, ResponseCancelled},
      {RequestInsert, false, rt::BUTTON_CANCEL, true, {"A1/"}, -1},
      {RequestChange, false, rt::BUTTON_YES, false, {"N9/"}, ResponseCompleted},
      {RequestChange, true, rt::BUTTON_NO, false, {"A1/"}, ResponseCancelled},
      {RequestChange, true, rt::BUTTON_CANCEL, true, {"A1/"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.request) + (c.leave ? " left," : "") + " answered " +
                 std::to_string(c.answer));
    empty();
    add("A1");
    if (c.request == RequestChange) {
      readWatched("A1");
    } else {
      QVLOCS.clear();
    }
    ended = false;
    call(c.request);
    ui().type("?LOC:LOCNO", "N9");
    if (c.leave) ui().tab();
    ui().close();
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Update Cancelled");
    EXPECT_EQ(ui().message().text, "Do you want to save the changes to this record?");
    ui().answer(c.answer);
    EXPECT_FALSE(ui().hasMessage());
    EXPECT_EQ(ended, !c.stays);
    if (c.stays) {
      EXPECT_EQ(ui().top().title(), "Update Location");
      EXPECT_EQ(ui().text("?LOC:LOCNO"), "N9");
      EXPECT_EQ(ui().focusName(), "?LOC:LOCNO");
    } else {
      EXPECT_EQ(response, c.response);
    }
    EXPECT_EQ(onFile(), c.onFile);
    if (c.stays) {
      // Asked again, the question is answered the same way as the first time.
      ui().close();
      ASSERT_TRUE(ui().hasMessage());
      ui().answer(rt::BUTTON_NO);
      EXPECT_TRUE(ended);
    }
  }
}

// Looking at another window and coming back redisplays the form; what was being typed stays,
// and still counts as a change when the form is closed.
TEST_F(LocationForm, TypingSurvivesAVisitToAnotherWindow) {
  s.runtime().start([] {
    rt::WindowDesc d;
    d.title = "Other";
    rt::Window w(d);
    while (w.accept()) {
    }
  });
  ui().run();
  QVLOCS.clear();
  call(RequestInsert);
  ui().type("?LOC:LOCNO", "N9");
  ui().activate(*ui().find("Other"));
  ui().activate(*ui().find("Update Location"));
  ui().run();
  EXPECT_EQ(ui().text("?LOC:LOCNO"), "N9");
  ui().close();
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_YES);
  EXPECT_TRUE(ended);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"N9/"}));
  ui().activate(*ui().find("Other"));
  ui().close();
}

TEST_F(LocationForm, AnUnchangedFormClosesWithoutAQuestion) {
  add("A1");
  for (int32_t request : {RequestInsert, RequestChange}) {
    SCOPED_TRACE(request);
    ended = false;
    if (request == RequestChange) {
      readWatched("A1");
    } else {
      QVLOCS.clear();
    }
    call(request);
    ASSERT_TRUE(formOpen());
    ui().close();
    EXPECT_FALSE(ui().hasMessage());
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
  }
  // Typing the same value again is no change either.
  readWatched("A1");
  ended = false;
  call(RequestChange);
  ui().type("?LOC:LOCNO", "A1");
  ui().tab();
  ui().close();
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_TRUE(ended);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A1/"}));
}

TEST_F(LocationForm, CancelLeavesTheFileAsItWas) {
  QVLOCS.clear();
  call(RequestInsert);
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_TRUE(onFile().empty());

  // After typing, Cancel goes through the same close check as the close box.
  ended = false;
  QVLOCS.clear();
  call(RequestInsert);
  ui().type("?LOC:LOCNO", "Z1");
  ui().press("?CANCEL");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Update Cancelled");
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_TRUE(onFile().empty());
}

TEST_F(LocationForm, TheFormCountsItselfInAndOutOfItsFile) {
  data::releaseFile(QVLOCS);  // the fixture's own use
  ASSERT_EQ(data::useCountOf(QVLOCS), 0);
  QVLOCS.clear();
  call(RequestInsert);
  EXPECT_EQ(data::useCountOf(QVLOCS), 1);
  EXPECT_TRUE(QVLOCS.isOpen());
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(data::useCountOf(QVLOCS), 0);
  EXPECT_FALSE(QVLOCS.isOpen());
  ASSERT_EQ(data::useFile(QVLOCS), 0);
}

// Another station changes the record after the form got it: the update routine refuses with
// message 15, and the form offers to try again (message 16).
class ChangedElsewhere : public LocationForm, public ::testing::WithParamInterface<int> {};

TEST_P(ChangedElsewhere, TheWriteIsRefusedAndTheFormOffersARetry) {
  add("A1", "Original");
  readWatched("A1");
  call(RequestChange);
  ui().type("?LOC:LOCNO", "A2");
  {
    qv::testing::OtherStation other("form-change-location", s.dir());
    ASSERT_TRUE(other.ready());
    ASSERT_EQ(other.finish(), 0);
  }
  ui().press("?OK");
  auto refusedThenAsked = [&] {
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Update Operation Error");
    EXPECT_EQ(ui().message().text, "This record was changed by another station.");
    ui().answer(rt::BUTTON_OK);
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Record Update Error");
    EXPECT_EQ(ui().message().text,
              "An error was experienced changing this record.  Do you want to try to save "
              "again?");
  };
  refusedThenAsked();
  const int answer = GetParam();
  ui().answer(answer);
  if (answer == rt::BUTTON_YES) {
    // The retry meets the same refusal: the form still holds the record as it was read.
    refusedThenAsked();
    ui().answer(rt::BUTTON_NO);
  }
  if (answer == rt::BUTTON_CANCEL) {
    EXPECT_FALSE(ended);
    EXPECT_EQ(ui().top().title(), "Update Location");
    EXPECT_EQ(ui().text("?LOC:LOCNO"), "A2");
    EXPECT_EQ(ui().focusName(), "?LOC:LOCNO");
    ui().press("?CANCEL");
    ASSERT_TRUE(ui().hasMessage());
    ui().answer(rt::BUTTON_NO);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A1/Changed elsewhere"}));
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, ChangedElsewhere,
                         ::testing::Values(rt::BUTTON_YES, rt::BUTTON_NO, rt::BUTTON_CANCEL),
                         [](const ::testing::TestParamInfo<int>& info) {
                           switch (info.param) {
                             case rt::BUTTON_YES:
                               return std::string("Yes");
                             case rt::BUTTON_NO:
                               return std::string("No");
                             default:
                               return std::string("Cancel");
                           }
                         });

// ---- started by the location browse ----

class FromTheBrowse : public LocationForm {
 protected:
  std::vector<std::string> page() {
    std::vector<std::string> out;
    for (const auto& row : ui().rows("?LIST")) out.push_back(row.at(0));
    return out;
  }
  std::string highlighted() {
    int row = ui().selectedRow("?LIST");
    auto rows = ui().rows("?LIST");
    return row >= 1 && row <= int(rows.size()) ? rows[size_t(row - 1)].at(0) : "";
  }
};

TEST_F(FromTheBrowse, AnInsertedLocationIsHighlightedInTheList) {
  add("A1");
  add("C3");
  s.start(VIEWLOCATIONS);
  ASSERT_EQ(ui().top().title(), "Browse Location");
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), "Update Location");
  EXPECT_EQ(ui().text("?LOC:LOCNO"), "");  // the browse cleared the buffer
  ui().type("?LOC:LOCNO", "B2");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Browse Location");
  EXPECT_EQ(page(), (std::vector<std::string>{"A1", "B2", "C3"}));
  EXPECT_EQ(highlighted(), "B2");
}

TEST_F(FromTheBrowse, ADuplicateTypedInTheBrowsesFormKeepsTheFormOpen) {
  add("A1");
  s.start(VIEWLOCATIONS);
  ui().press("?INSERT");
  ui().type("?LOC:LOCNO", "a1");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "Adding this record creates a duplicate entry for the key:LOC:LOCNDX");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().top().title(), "Update Location");
  ui().press("?CANCEL");
  ui().answer(rt::BUTTON_NO);  // "save the changes?" - the typed code is a change
  ASSERT_EQ(ui().top().title(), "Browse Location");
  EXPECT_EQ(page(), (std::vector<std::string>{"A1"}));
}

TEST_F(FromTheBrowse, DeleteRemovesTheRowOnlyWhenConfirmed) {
  add("A1");
  add("B2");
  add("C3");
  s.start(VIEWLOCATIONS);
  ui().click("?LIST", 2);
  ui().press("?DELETE");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  EXPECT_EQ(ui().find("Update Location"), nullptr);
  ui().answer(rt::BUTTON_CANCEL);
  EXPECT_EQ(page(), (std::vector<std::string>{"A1", "B2", "C3"}));
  EXPECT_EQ(highlighted(), "B2");

  ui().press("?DELETE");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(page(), (std::vector<std::string>{"A1", "C3"}));
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A1/", "C3/"}));
}

TEST_F(FromTheBrowse, ALocationChangedElsewhereAfterTheHighlightIsNotOverwritten) {
  add("A1", "Original");
  add("C3");
  s.start(VIEWLOCATIONS);
  ui().click("?LIST", 1);
  ui().press("?CHANGE");  // the browse re-reads A1 watched and starts the form
  ASSERT_EQ(ui().top().title(), "Update Location");
  {
    qv::testing::OtherStation other("form-change-location", s.dir());
    ASSERT_TRUE(other.ready());
    ASSERT_EQ(other.finish(), 0);
  }
  ui().type("?LOC:LOCNO", "A2");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text, "This record was changed by another station.");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Update Error");
  ui().answer(rt::BUTTON_NO);
  ASSERT_EQ(ui().top().title(), "Browse Location");
  EXPECT_EQ(page(), (std::vector<std::string>{"A1", "C3"}));
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A1/Changed elsewhere", "C3/"}));

  // Read afresh by the next Change, the record can be written.
  ui().click("?LIST", 1);
  ui().press("?CHANGE");
  ui().type("?LOC:LOCNO", "A2");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_EQ(ui().top().title(), "Browse Location");
  EXPECT_EQ(page(), (std::vector<std::string>{"A2", "C3"}));
  EXPECT_EQ(onFile(), (std::vector<std::string>{"A2/Changed elsewhere", "C3/"}));
}

}  // namespace
