#include "shell/procedure.h"

#include "data/file_use.h"

namespace qv {

ProcedureFrame::ProcedureFrame()
    : LocalRequest(ProcRequest), EntryRequest(ProcRequest), LocalResponse(ResponseCancelled) {
  ProcRequest = RequestNone;
  ProcResponse = ResponseNone;
}

ProcedureFrame::~ProcedureFrame() {
  for (auto it = exitSteps_.rbegin(); it != exitSteps_.rend(); ++it) {
    // A step that fails has told the user itself; it must not keep the others from releasing
    // what they hold (this also runs while a halt unwinds the thread).
    try {
      (*it)();
    } catch (...) {
    }
  }
  ProcResponse = LocalResponse ? LocalResponse : ResponseCancelled;
}

int32_t ProcedureFrame::call(void (*proc)(), int32_t request) {
  ProcRequest = request;
  proc();
  return ProcResponse;
}

void ProcedureFrame::atExit(std::function<void()> step) { exitSteps_.push_back(std::move(step)); }

}  // namespace qv

namespace qv {

void ProcedureFrame::useFiles(std::initializer_list<files::DataFile*> files) {
  for (files::DataFile* f : files) {
    // A file that cannot be used ends the program inside the open routine; the counter then
    // stays as it was.
    if (data::useFile(*f) == files::kOk) atExit([f] { data::releaseFile(*f); });
  }
}

}  // namespace qv
