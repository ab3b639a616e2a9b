/*
 * Turns a message code and up to three texts into a caption, a wording and a set of buttons, shows
 * the result and returns the button pressed. Wordings that report a failure take in the file
 * layer's last error, which is read when the message is built, so a caller must show the message
 * before another file operation replaces that status, or put the status back first as the rollback
 * helpers do. Composing has no effect on the program; showing may end it, when the message carries
 * a halt text.
 */
#include "data/std_message.h"

#include <cctype>
#include <stdexcept>

#include "platform/files/data_file.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"

namespace qv {

namespace {

// Counted in bytes, not characters. The driver's cause is appended last, so it is the first part
// to be lost when the text is too long.
constexpr size_t kMaxErrorText = 150;

// Only trailing blanks go; leading ones stay. A text of nothing but blanks becomes empty, which
// the test for a missing cause in LastErrorText relies on.
std::string clip(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// Cuts to at most max bytes without splitting a UTF-8 character.
std::string limit(std::string s, size_t max) {
  if (s.size() <= max) return s;
  // s[n] is the first byte to be dropped. While it is a continuation byte the cut moves back, so
  // that a character's lead byte goes with the rest of it: with a two-byte character at 149 and
  // 150 and a max of 150, the cut moves to 149. The early return above guarantees that s[max]
  // exists.
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string LastErrorText() {
  int code = files::errorCode();
  std::string text;
  // Here the driver's own code and message replace the general text and number; for other errors
  // the driver's message is only an addition.
  if (code == files::kDriverError) {
    text = clip(files::driverCode()) + " (" + clip(files::driverMessage()) + ")";
  } else {
    text = clip(files::errorText()) + " (" + std::to_string(code) + ")";
    // The cause in words where the driver knows it: "... (47): the data file ... is empty".
    const std::string cause = clip(files::driverMessage());
    if (!cause.empty()) text += ": " + cause;
  }
  return limit(std::move(text), kMaxErrorText);
}

// What p1 to p3 stand for depends on the code: p1 is a file name for 1 to 5, but the operation for
// 31 and 34, where p2 names the file. A case that sets no buttons keeps the defaults of
// StdMessage.
StdMessage BuildStdMessage(int code, std::string_view a1, std::string_view a2, std::string_view a3,
                           std::string_view) {
  using namespace rt;
  const std::string p1 = clip(a1), p2 = clip(a2), p3 = clip(a3);
  // Read once, before anything is shown, so the wording cannot pick up an error that arises while
  // the message waits for the user.
  const std::string e = LastErrorText();
  StdMessage m;
  auto fail = [&](std::string caption, std::string text) {
    m.caption = std::move(caption);
    m.text = std::move(text);
  };
  switch (code) {
    case 1:
      fail("Invalid File",
           "Error: (" + e + ") accessing " + p1 + ".  Press OK to end this application.");
      m.haltText = "Invalid File!";
      break;
    case 2:
      fail("Invalid Key", p1 + " key file is invalid.  Do you want to rebuild the key?");
      m.question = true;
      m.buttons = BUTTON_YES | BUTTON_NO;
      m.defaultButton = BUTTON_YES;
      m.haltText = "Invalid Key!";  // on No
      break;
    case 3:
      fail("Key Rebuild Error",
           "Error: (" + e + ") repairing key for " + p1 + ".  Press OK to end this application.");
      m.haltText = "Error Rebuilding Key!";
      break;
    case 4:
      fail("File Creation Error",
           "Error: (" + e + ") creating " + p1 + ".  Press OK to end this application.");
      m.haltText = "File Creation Error!";
      break;
    case 5:
      fail("File Creation Error", "Error: (" + e + ") opening created file:" + p1 +
                                      ".  Press OK to end this application.");
      m.haltText = "File Creation Error!";
      break;
    case 11:
      fail("Field Contents Error",
           "The value for " + p1 + " must be found in the " + p2 + " file.");
      break;
    // The text only reports the reset. The caller must already have put the old key value back, as
    // LinkedUpdate does before it fails with this code.
    case 12:
      fail("Referential Integrity Update Error",
           "This record is referenced from the file " + p1 +
               ".  Linking field(s) have been restricted from change and have been reset to "
               "original values.");
      break;
    case 13:
      fail("Referential Integrity Delete Error",
           "This record is referenced from the file " + p1 +
               ".  This record cannot be deleted while these references exist.");
      break;
    case 14:
      fail("Record Insert Error",
           "An error was experienced during the update of record.  Error: " + e + ".");
      break;
    case 15: {
      // The last status picks the wording, not p1. A status of kOk also reads as a change by
      // another station; p1 appears only in the other branch, as the probable cause.
      int last = files::errorCode();
      if (last == files::kOk || last == files::kChangedByOther) {
        fail("Update Operation Error", "This record was changed by another station.");
      } else {
        fail("Update Operation Error",
             "An error (" + e +
                 ") was experienced when attempting to update a record from the file.  Probable "
                 "Cause: " +
                 p1 + ".");
      }
      break;
    }
    case 16:
      fail("Record Update Error",
           "An error was experienced changing this record.  Do you want to try to save again?");
      m.buttons = BUTTON_YES | BUTTON_NO | BUTTON_CANCEL;
      // Cancel is the default, so accepting the message without choosing does not start another
      // attempt.
      m.defaultButton = BUTTON_CANCEL;
      break;
    case 17:
      fail("Delete Operation Error", "An error (" + e +
                                         ") was experienced when attempting to delete a record "
                                         "from the file " +
                                         p1 + ".");
      break;
    case 18:
      fail("Record Update Error",
           "An error was experienced deleting this record.  Do you want to try to save again?");
      m.buttons = BUTTON_YES | BUTTON_NO | BUTTON_CANCEL;
      m.defaultButton = BUTTON_CANCEL;
      break;
    case 24:
      fail("Duplicate Key Error", "Adding this record creates a duplicate entry for the key:" + p1);
      break;
    case 25:
      fail("Auto Increment Error",
           "Attempts to automatically number this record have failed.  Error: " + e + ".");
      m.buttons = BUTTON_RETRY | BUTTON_CANCEL;
      m.defaultButton = BUTTON_CANCEL;
      break;
    case 30:
      fail("File Access Error", "File (" + p1 + ") could not be opened.  Error: " + e + ".");
      break;
    case 31:
      // The match is exact, case included; any other operation text gets the delete wording.
      if (p1 == "Put") {
        fail("Process PUT Error",
             "An error was experienced when making changes to the " + p2 + " file.  Error: " + e);
      } else {
        fail("Process DELETE Error", "An error was experienced when deleting a record from the " +
                                         p2 + " file.  Error: " + e);
      }
      break;
    case 32:
      fail("Confirm Delete",
           "You've selected to delete the highlighted record.  Press OK to confirm deletion of "
           "this record.");
      m.question = true;
      m.buttons = BUTTON_OK | BUTTON_CANCEL;
      m.defaultButton = BUTTON_CANCEL;
      break;
    case 33:
      fail("Update Cancelled", "Do you want to save the changes to this record?");
      m.question = true;
      m.buttons = BUTTON_YES | BUTTON_NO | BUTTON_CANCEL;
      // No is the default, so simply accepting the message answers that the changes are not to be
      // saved.
      m.defaultButton = BUTTON_NO;
      break;
    // With "Delete" and "Sales" the text ends "the delete transaction on Sales.  Delete
    // transaction cancelled."
    case 34:
      // The first mention of the operation reads in lower case: "the delete transaction".
      fail("Transaction Framing Error", "Error: (" + e + ") attempting to frame the " + lower(p1) +
                                            " transaction on " + p2 + ".  " + p1 +
                                            " transaction cancelled.");
      break;
    case 35:
      fail("Record Retrieval Error", "Error: (" + e + ") attempting to access a record from the " +
                                         p1 + " file.  Returning to previous window.");
      break;
    // p2 is the number of records saved, already turned into text, and p3 names the kept copy.
    case 36:
      fail("Damaged File Rebuilt",
           p1 + " could not be read in full.  The " + p2 +
               " record(s) that could be read were saved in a rebuilt file.  A copy of the "
               "damaged data was kept as " +
               p3 + ".");
      break;
    default:
      // An unknown code throws before any window appears, because ShowStdMessage builds the
      // message first.
      throw std::invalid_argument("no standard message " + std::to_string(code));
  }
  return m;
}

int32_t ShowStdMessage(int code, std::string_view p1, std::string_view p2, std::string_view p3,
                       std::string_view p4) {
  StdMessage m = BuildStdMessage(code, p1, p2, p3, p4);
  rt::Runtime& runtime = rt::Runtime::current();
  int pressed =
      runtime.message(m.text, m.caption, m.question ? rt::Icon::Question : rt::Icon::Exclamation,
                      m.buttons, m.defaultButton);
  // The halt comes after the user has answered. Code 2 is the one halting message with a way on:
  // Yes returns to the caller, which can then rebuild the keys, while No ends the program with
  // "Invalid Key!".
  if (!m.haltText.empty() && !(code == 2 && pressed == rt::BUTTON_YES)) runtime.halt(m.haltText);
  return pressed;
}

}  // namespace qv
