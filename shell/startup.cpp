#include "shell/startup.h"

#include <sys/resource.h>

#include "platform/runtime/help.h"
#include "shell/globals.h"

namespace qv {

bool raiseFileLimit(long wanted) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < static_cast<rlim_t>(wanted)) {
    rlim_t target = static_cast<rlim_t>(wanted);
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < target) target = lim.rlim_max;
    lim.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  }
  return true;
}

int runProgram(rt::Runtime& rt, const Startup& s) {
  // Too few file handles would only fail later, file by file, with a clear message each.
  raiseFileLimit(255);
  initGlobals();
  rt::setHelpFile(s.helpFile);
  rt.start(s.mainProcedure, "MAIN");
  s.eventLoop(rt);
  return rt.halted() ? 1 : 0;
}

}  // namespace qv
