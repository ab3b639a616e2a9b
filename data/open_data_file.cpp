#include "data/open_data_file.h"

#include <string>

#include "data/std_message.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"

namespace qv {

namespace {
bool opened(int code) { return code == files::kOk || code == files::kAlreadyOpen; }

// A rebuild that could only save the readable records says so, with what it kept.
void tellSalvage(files::DataFile& file) {
  files::Salvage salvage;
  if (file.storage() && file.storage()->takeSalvage(file.layout(), salvage))
    ShowStdMessage(36, file.name(), std::to_string(salvage.recordsSaved), salvage.keptCopy);
}

[[noreturn]] void diskError(files::DataFile& file) {
  ShowStdMessage(30, file.name());
  rt::Runtime::current().halt("Disk Error");
}
}  // namespace

void OpenDataFile(files::DataFile& file) {
  int code = file.open(files::kOpenShared);
  if (opened(code)) return;
  switch (code) {
    case files::kNoSuchFile:
      if (file.create() != files::kOk) ShowStdMessage(4, file.name());             // halts
      if (!opened(file.open(files::kOpenShared))) ShowStdMessage(5, file.name());  // halts
      return;
    case files::kBadLayout:
      ShowStdMessage(1, file.name());  // halts
      break;
    case files::kKeysDamaged:
      ShowStdMessage(2, file.name());  // halts on No
      // While the question waited, another window of this station may have asked it too and
      // had the keys rebuilt: the file is open and sound, and rebuilding it again would fail.
      if (file.isOpen()) return;
      if (file.rebuildKeys() != files::kOk) ShowStdMessage(3, file.name());  // halts
      tellSalvage(file);
      if (opened(file.open(files::kOpenShared))) return;
      break;
    default:
      break;
  }
  diskError(file);
}

}  // namespace qv
