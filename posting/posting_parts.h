#pragma once

// What the postings share (the sales posting and the purchase posting):
//
//   values   a posted total stored through store(), which refuses a value its field cannot hold
//            and says which field of which record it is: the row hook then refuses the row, the
//            tick is undone, and no value ends the program;
//   failures the driver's last error as the user reads it;
//   prompt   the window that explains the posting and offers Process and Cancel, holding the
//            posting's file while it is open (PromptHold), which a purge lets go of for itself;
//   purge    a file emptied while it is opened for this alone, so that nothing another window or
//            station still has open is lost.

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/files/data_file.h"
#include "platform/runtime/window_desc.h"
#include "platform/values/decimal.h"
#include "platform/values/number.h"
#include "platform/values/values.h"

namespace qv::posting {

// ---- values ----

// Stores a value into a decimal field, or says in `why` which field of which record it does not
// fit: "the CUS:CURRREC of customer C1 would become 10000001.00, past its largest value
// 9999999.99."
template <int D, int P>
bool store(Decimal<D, P>& field, const Number& value, const std::string& record, const char* name,
           std::string& why) {
  if (field.trySet(value)) return true;
  why = "the " + std::string(name) + " of " + record + " would become " + value.toString() +
        ", past its largest value " + decimal::largest(D, P) + ".";
  return false;
}
// The same for a real field: a result past the largest real or not a number is refused.
bool store(Real& field, double value, const std::string& record, const char* name,
           std::string& why);

// ---- failures ----

// The driver's text for the last error, with the storage engine's own message when it has one.
std::string lastErrorText();
// "<what> could not be written (<the last error>)."
std::string writeFailed(const std::string& what);

// Tells the user, with an OK button, in a message box of the posting's caption.
void say(const std::string& text, const std::string& caption);

// ---- the prompt ----

// The prompt's window: its lines of text one under the other, then Process (?OK, the default)
// and Cancel (?CANCEL).
rt::WindowDesc promptWindow(std::string name, std::string title,
                            std::initializer_list<const char*> lines);

// The prompt's hold on the posting's file: the prompt counts itself in while it is open. A purge
// needs the file for itself alone and lets the hold go first; the hold is taken again after.
class PromptHold {
 public:
  explicit PromptHold(files::DataFile& file);
  ~PromptHold();
  PromptHold(const PromptHold&) = delete;
  PromptHold& operator=(const PromptHold&) = delete;

  void release();
  void retake();

 private:
  files::DataFile& file_;
  bool held_ = false;
};

// The whole prompt procedure: the window opens holding `file`; Process runs `process` and the
// window stays open for another; Cancel or the close box ends it. `atExit` runs as the
// procedure ends.
void runPrompt(const rt::WindowDesc& desc, files::DataFile& file,
               const std::function<void(PromptHold&)>& process, std::function<void()> atExit = {});

// ---- the purge ----

enum class Purged {
  Done,
  InUse,   // another user, in this program or at another station, has the file open
  Failed,  // it could not be emptied (the driver's last error says why)
};

// Empties a file opened for this alone, then rebuilds its keys.
[[nodiscard]] Purged purgeFile(files::DataFile& file);

}  // namespace qv::posting
