/*
 * Gives the postings their common steps: a guarded store for real totals, the wording of failures,
 * the prompt loop and the purge. runPrompt takes a hold on the file and passes it to the process
 * at each press of Process. purgeFile turns away a file this program still counts as in use, so
 * the prompt's own file can be purged only between release and retake. The failure texts read the
 * driver's last error, so build them before another file call replaces it.
 */
#include "posting/posting_parts.h"

#include <cmath>
#include <utility>

#include "data/file_use.h"
#include "engines/window_parts.h"
#include "platform/files/error.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "shell/procedure.h"

namespace qv::posting {

// The value is tested before it is assigned: a refused total leaves the field as it was and fills
// only `why`.
bool store(Real& field, double value, const std::string& record, const char* name,
           std::string& why) {
  if (std::isfinite(value)) {
    field = value;
    return true;
  }
  why =
      "the " + std::string(name) + " of " + record +
      (std::isnan(value) ? " would not be a number." : " would pass the largest number it holds.");
  return false;
}

std::string lastErrorText() {
  const files::Status& s = files::lastError();
  std::string t(files::errorText(s.code));
  if (!s.driverMessage.empty()) t += ": " + s.driverMessage;
  return t;
}

std::string writeFailed(const std::string& what) {
  return what + " could not be written (" + lastErrorText() + ").";
}

void say(const std::string& text, const std::string& caption) {
  rt::Runtime::current().message(text, caption, rt::Icon::Exclamation, rt::BUTTON_OK,
                                 rt::BUTTON_OK);
}

rt::WindowDesc promptWindow(std::string name, std::string title,
                            std::initializer_list<const char*> lines) {
  using engines::parts::button;
  using engines::parts::prompt;
  rt::WindowDesc d;
  d.name = std::move(name);
  d.title = std::move(title);
  d.centred = true;
  int y = 8;
  for (const char* text : lines) {
    d.controls.push_back(prompt("", text, {10, y, 185, 10}));
    y += 11;
  }
  y += 11;
  d.controls.push_back(button("?OK", "Process", {45, y, 50, 15}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {105, y, 50, 15}));
  // Height follows the text: with six lines y goes from 8 to 74, the buttons sit at 85 and the
  // window is 110 high.
  d.at = {0, 0, 200, y + 25};
  return d;
}

PromptHold::PromptHold(files::DataFile& file) : file_(file) { retake(); }

PromptHold::~PromptHold() { release(); }

void PromptHold::release() {
  if (!held_) return;
  data::releaseFile(file_);
  held_ = false;
}

void PromptHold::retake() {
  // A failed use leaves held_ false, so release() never gives back a count that was not taken.
  if (!held_) held_ = data::useFile(file_) == files::kOk;
}

void runPrompt(const rt::WindowDesc& desc, files::DataFile& file,
               const std::function<void(PromptHold&)>& process, std::function<void()> atExit) {
  // Declared first, so destroyed last: the window and the hold are gone before the frame ends.
  ProcedureFrame self;
  if (atExit) self.atExit(std::move(atExit));
  PromptHold hold(file);
  rt::Window w(desc);
  const int ok = w.feq("?OK"), cancel = w.feq("?CANCEL");
  while (w.accept()) {
    if (w.event() != rt::EVENT_ACCEPTED) continue;
    if (w.field() == ok) {
      process(hold);
    } else if (w.field() == cancel) {
      w.close();
    }
  }
}

Purged purgeFile(files::DataFile& file) {
  if (data::useCountOf(file) > 0 || file.isOpen()) return Purged::InUse;
  const int rc = file.open(files::kOpenExclusive);
  if (rc == files::kAccessDenied) return Purged::InUse;
  if (rc != files::kOk) return Purged::Failed;
  const bool emptied = file.empty() == files::kOk;
  const files::Status why = files::lastError();
  (void)file.close();
  if (!emptied) {
    files::setLastError(why);  // the close does not hide why the records stayed
    return Purged::Failed;
  }
  (void)file.rebuildKeys();
  return Purged::Done;
}

}  // namespace qv::posting
