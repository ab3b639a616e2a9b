// Every standard message: caption, text, icon, buttons, default button, and what follows it.
#include <gtest/gtest.h>

#include "data/std_message.h"
#include "platform/files/data_file.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"

using namespace qv;

namespace {

// Checks the standard messages from the numeric code to the answer the caller gets. Table rows
// feed one loop that builds each message without showing it and compares its parts, and separate
// tests cover the error wording and the salvage message. The last test shows messages through the
// runtime and answers them on a headless screen. The last file error is shared state that the
// texts draw on, so every test sets it before it builds, shows or reads a message.
struct Case {
  int code;
  // May carry trailing blanks, which must not reach the text: "CUSTOMER  " is expected as
  // "accessing CUSTOMER." For code 31 it selects the wording instead, "Put" or "Delete", and the
  // file name comes from p2.
  const char* p1;
  const char* p2;
  // Can change the wording as well as fill it in. Code 15 gives the "changed by another station"
  // text for 0 and for 89, but names the error and a probable cause for 35.
  int lastError;
  const char* caption;
  const char* text;
  // Follows the code, not the wording: 16 and 18 end by asking something and still expect false.
  bool question;
  // A sum of button values, for example 70 = 2 + 4 + 64 and 6 = 2 + 4.
  int buttons;
  // One of the values summed in buttons. The same set can have different defaults: 70 goes with 64
  // for code 16 and with 4 for code 33.
  int defaultButton;
  // Empty when the message never ends the program. Code 2 has a text here although only one of its
  // two answers halts.
  const char* halt;
};

// Last error 35 gives the error text "Record Not Found (35)".
const Case kCases[] = {
    {1, "CUSTOMER  ", "", 47, "Invalid File",
     "Error: (Invalid Data File (47)) accessing CUSTOMER.  Press OK to end this application.",
     false, 1, 1, "Invalid File!"},
    {2, "QVINV", "", 46, "Invalid Key",
     "QVINV key file is invalid.  Do you want to rebuild the key?", true, 6, 2, "Invalid Key!"},
    {3, "QVINV", "", 35, "Key Rebuild Error",
     "Error: (Record Not Found (35)) repairing key for QVINV.  Press OK to end this application.",
     false, 1, 1, "Error Rebuilding Key!"},
    {4, "SALES", "", 35, "File Creation Error",
     "Error: (Record Not Found (35)) creating SALES.  Press OK to end this application.", false, 1,
     1, "File Creation Error!"},
    {5, "SALES", "", 35, "File Creation Error",
     "Error: (Record Not Found (35)) opening created file:SALES.  Press OK to end this "
     "application.",
     false, 1, 1, "File Creation Error!"},
    {11, "SAL:CustNumber", "Customer", 35, "Field Contents Error",
     "The value for SAL:CustNumber must be found in the Customer file.", false, 1, 1, ""},
    {12, "Sales ", "", 0, "Referential Integrity Update Error",
     "This record is referenced from the file Sales.  Linking field(s) have been restricted from "
     "change and have been reset to original values.",
     false, 1, 1, ""},
    {13, "Phones", "", 0, "Referential Integrity Delete Error",
     "This record is referenced from the file Phones.  This record cannot be deleted while these "
     "references exist.",
     false, 1, 1, ""},
    {14, "", "", 35, "Record Insert Error",
     "An error was experienced during the update of record.  Error: Record Not Found (35).", false,
     1, 1, ""},
    {15, "Customer", "", 0, "Update Operation Error", "This record was changed by another station.",
     false, 1, 1, ""},
    {15, "Record Changed by Another Station", "", 89, "Update Operation Error",
     "This record was changed by another station.", false, 1, 1, ""},
    {15, "Customer", "", 35, "Update Operation Error",
     "An error (Record Not Found (35)) was experienced when attempting to update a record from the "
     "file.  Probable Cause: Customer.",
     false, 1, 1, ""},
    {16, "", "", 0, "Record Update Error",
     "An error was experienced changing this record.  Do you want to try to save again?", false, 70,
     64, ""},
    {17, "Phones", "", 35, "Delete Operation Error",
     "An error (Record Not Found (35)) was experienced when attempting to delete a record from the "
     "file Phones.",
     false, 1, 1, ""},
    {18, "", "", 0, "Record Update Error",
     "An error was experienced deleting this record.  Do you want to try to save again?", false, 70,
     64, ""},
    {24, "LOC:LOCNDX", "", 40, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key:LOC:LOCNDX", false, 1, 1, ""},
    {25, "", "", 40, "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: Creates Duplicate Key "
     "(40).",
     false, 80, 64, ""},
    {30, "CUSTOMER", "", 35, "File Access Error",
     "File (CUSTOMER) could not be opened.  Error: Record Not Found (35).", false, 1, 1, ""},
    {31, "Put", "Process:View", 35, "Process PUT Error",
     "An error was experienced when making changes to the Process:View file.  Error: Record Not "
     "Found (35)",
     false, 1, 1, ""},
    {31, "Delete", "Process:View", 35, "Process DELETE Error",
     "An error was experienced when deleting a record from the Process:View file.  Error: Record "
     "Not Found (35)",
     false, 1, 1, ""},
    {32, "", "", 0, "Confirm Delete",
     "You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
     "record.",
     true, 65, 64, ""},
    {33, "", "", 0, "Update Cancelled", "Do you want to save the changes to this record?", true, 70,
     4, ""},
    {34, "Delete", "Customer", 32, "Transaction Framing Error",
     "Error: (File Is Already Locked (32)) attempting to frame the delete transaction on "
     "Customer.  Delete transaction cancelled.",
     false, 1, 1, ""},
    {35, "DTSales", "", 35, "Record Retrieval Error",
     "Error: (Record Not Found (35)) attempting to access a record from the DTSales file.  "
     "Returning to previous window.",
     false, 1, 1, ""},
};

}  // namespace

TEST(StdMessage, EveryCodeBuildsItsCaptionTextIconAndButtons) {
  for (const Case& c : kCases) {
    // Codes 15 and 31 have several rows, so P1 is needed to tell which one failed.
    SCOPED_TRACE("message " + std::to_string(c.code) + " P1 \"" + c.p1 + "\"");
    // Has to come before the build, which takes the error text from this state and not from a
    // parameter.
    files::setLastError(files::Status::of(c.lastError));
    StdMessage m = BuildStdMessage(c.code, c.p1, c.p2);
    EXPECT_EQ(m.caption, c.caption);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.question, c.question);
    EXPECT_EQ(m.buttons, c.buttons);
    EXPECT_EQ(m.defaultButton, c.defaultButton);
    EXPECT_EQ(m.haltText, c.halt);
  }
}

// A driver error shows the engine's own code with its message in parentheses, both without their
// trailing blanks, in place of a numbered file error.
TEST(StdMessage, StorageEngineErrorsCarryTheirOwnCodeAndMessageCutTo150) {
  files::setLastError(files::Status{files::kDriverError, "SQLITE_CORRUPT (11)  ",
                                    "database disk image is malformed  "});
  EXPECT_EQ(LastErrorText(), "SQLITE_CORRUPT (11) (database disk image is malformed)");
  files::setLastError(files::Status{files::kDriverError, "E1", std::string(400, 'x')});
  EXPECT_EQ(LastErrorText().size(), 150u);
  files::setLastError(
      files::Status{files::kDriverError, "E1", std::string(146, 'x') + "\xC3\xA9zz"});
  std::string t = LastErrorText();
  // At most 150, not exactly: keeping a character whole can mean stopping a byte early.
  EXPECT_LE(t.size(), 150u);
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the text may not end on one here.
  EXPECT_NE(static_cast<unsigned char>(t.back()) & 0xC0, 0x80);  // no split character
  // C3 is the first byte of the two-byte character in the input; left last, it would be half a
  // character.
  EXPECT_NE(static_cast<unsigned char>(t.back()), 0xC3);
}

// For an ordinary file error the driver's detail goes inside the parentheses, after the number and
// a colon, and the rest of the message is unchanged.
TEST(StdMessage, TheDriversCauseInWordsFollowsTheCode) {
  files::setLastError(
      files::Status{files::kBadLayout, {}, "the data file /d/quorvane.db is empty"});
  EXPECT_EQ(BuildStdMessage(1, "CUSTOMER").text,
            "Error: (Invalid Data File (47): the data file /d/quorvane.db is empty) accessing "
            "CUSTOMER.  Press OK to end this application.");
}

TEST(StdMessage, ASalvageIsToldWithTheRecordsSavedAndWhereTheDamagedDataWasKept) {
  files::setLastError(files::Status{});
  // Code 36 takes a third parameter: the file, the count of records saved as text, and the path of
  // the kept copy.
  StdMessage m = BuildStdMessage(36, "CUSTOMER", "412", "/d/quorvane-damaged-2026-12-24-101500.db");
  EXPECT_EQ(m.caption, "Damaged File Rebuilt");
  EXPECT_EQ(m.text,
            "CUSTOMER could not be read in full.  The 412 record(s) that could be read were saved "
            "in a rebuilt file.  A copy of the damaged data was kept as "
            "/d/quorvane-damaged-2026-12-24-101500.db.");
  EXPECT_FALSE(m.question);
  EXPECT_EQ(m.buttons, rt::BUTTON_OK);
  // The program goes on after this message, so there is no halt text.
  EXPECT_EQ(m.haltText, "");
}

// Code 2 appears twice because its answer decides: 2 is returned to the caller, while 4 halts with
// "Invalid Key!". Codes 1 and 4 halt on their only button.
TEST(StdMessage, ShowReturnsThePressedButtonAndHaltsWhereTheMessageEndsTheProgram) {
  struct Run {
    int code;
    int press;
    // -1 stands for no answer received; it is the starting value of got and none of the buttons
    // pressed.
    int32_t expected;
    const char* halt;
  };
  for (const Run& r :
       {Run{33, 64, 64, ""}, Run{16, 2, 2, ""}, Run{2, 2, 2, ""}, Run{2, 4, -1, "Invalid Key!"},
        Run{1, 1, -1, "Invalid File!"}, Run{4, 1, -1, "File Creation Error!"}}) {
    SCOPED_TRACE(r.code);
    // Each row gets its own runtime, so a halt in one cannot affect the next.
    rt::Runtime runtime;
    int32_t got = -1;
    files::setLastError(files::Status::of(0));
    // The lambda writes to got by reference, so got is meaningful only after the answer below has
    // let the call finish.
    runtime.start([&] { got = ShowStdMessage(r.code, "CUSTOMER"); });
    ui::Headless ui(runtime);
    EXPECT_EQ(ui.message().icon,
              r.code == 33 || r.code == 2 ? rt::Icon::Question : rt::Icon::Exclamation);
    ui.answer(r.press);
    EXPECT_EQ(got, r.expected);
    EXPECT_EQ(ui.haltText(), r.halt);
    // Must hold on both paths, after a normal return and after a halt.
    EXPECT_TRUE(runtime.allEnded());
  }
}
