/*
 * Prepares the process, connects the data files and hands control to the main procedure and the
 * caller's event loop. runProgram resets the globals, use counts and records first, and installs
 * the services before any procedure can use them. Storage is disconnected only after the event
 * loop has returned.
 */
#include "shell/startup.h"

#include <sys/resource.h>

#include <cctype>
#include <csignal>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "platform/files/location/data_location.h"
#include "platform/runtime/help.h"
#include "shell/globals.h"

namespace qv {

bool raiseFileLimit(long wanted) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < static_cast<rlim_t>(wanted)) {
    rlim_t target = static_cast<rlim_t>(wanted);
    // With a hard limit of 100, a wish for 255 becomes 100 and the result is still true.
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < target) target = lim.rlim_max;
    lim.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  }
  return true;
}

void ignoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int runProgram(rt::Runtime& rt, const Startup& s) {
  // Too few file handles would only fail later, file by file, with a clear message each.
  raiseFileLimit(255);
  ignoreFileSizeSignal();
  initGlobals();
  data::resetFileUseCounts();
  data::clearAllRecords();
  // Storage that is already connected is used as it stands and left connected at the end.
  const bool connectHere = !data::dataStorage();
  if (connectHere) {
    files::Status st = data::connectDataDirectory(s.dataDirectory);
    if (!st.ok()) {
      // The thread refers to st, so it is run to idle before st goes out of scope.
      rt.start([&] {
        std::string where = files::describeLocation(s.dataDirectory);
        where[0] = char(std::toupper(static_cast<unsigned char>(where[0])));
        rt::Runtime::current().halt(where + " cannot be used: " + st.driverMessage);
      });
      rt.runUntilIdle();
      return 1;
    }
  }
  data::InstallStandardServices();
  rt::setHelpFile(s.helpFile);
  rt.start(s.mainProcedure, "MAIN");
  s.eventLoop(rt);
  if (connectHere) data::disconnectDataDirectory();
  return rt.halted() ? 1 : 0;
}

}  // namespace qv
