#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/files/data_file.h"

#include "shell/globals.h"

namespace qv {

// The entry and exit protocol that every procedure follows. Constructed first thing in a
// procedure: it takes the request (LocalRequest, and EntryRequest, which never changes), sets
// the procedure's own response to cancelled and clears ProcRequest and ProcResponse so that
// procedures called later start clean. When it goes out of scope it runs the procedure's exit
// steps in reverse order of registration (closing its files and window) and leaves the response
// for the caller: LocalResponse, or cancelled when that is still 0.
class ProcedureFrame {
 public:
  ProcedureFrame();
  ~ProcedureFrame();
  ProcedureFrame(const ProcedureFrame&) = delete;
  ProcedureFrame& operator=(const ProcedureFrame&) = delete;

  int32_t LocalRequest = RequestNone;
  int32_t EntryRequest = RequestNone;
  int32_t LocalResponse = ResponseCancelled;

  // Calls proc directly on this thread with a request and returns its response (the caller's
  // side of the protocol).
  static int32_t call(void (*proc)(), int32_t request);

  // An exit step, run when the procedure ends (also when it unwinds).
  void atExit(std::function<void()> step);

  // Counts the procedure in to each of its files, in order (the first user opens a file), and
  // out again when it ends (the last one closes it).
  void useFiles(std::initializer_list<files::DataFile*> files);

 private:
  std::vector<std::function<void()>> exitSteps_;
};

}  // namespace qv
