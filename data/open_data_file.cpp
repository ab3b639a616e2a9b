#include "data/open_data_file.h"

#include "data/std_message.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"

namespace qv {

namespace {
bool opened(int code) { return code == files::kOk || code == files::kAlreadyOpen; }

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
      if (file.create() != files::kOk) ShowStdMessage(4, file.name());  // halts
      if (!opened(file.open(files::kOpenShared))) ShowStdMessage(5, file.name());  // halts
      return;
    case files::kBadLayout:
      ShowStdMessage(1, file.name());  // halts
      break;
    case files::kKeysDamaged:
      ShowStdMessage(2, file.name());  // halts on No
      if (file.rebuildKeys() != files::kOk) ShowStdMessage(3, file.name());  // halts
      if (opened(file.open(files::kOpenShared))) return;
      break;
    default:
      break;
  }
  diskError(file);
}

}  // namespace qv
