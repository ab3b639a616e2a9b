#pragma once

// A second station in a process of its own: the test program runs itself again as
// "PROGRAM --station SCENARIO DIR", on the same data directory, and the two meet only through the
// database and its locks. A scenario reports readiness on its standard output once it holds what
// the test needs and, where it holds something, keeps it until the test releases it (closes the
// child's standard input) or kills it.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace qv::testing {

using Scenario = std::function<int(const std::filesystem::path& dir)>;

struct ScenarioRegistration {
  ScenarioRegistration(const char* name, Scenario run);
};

#define QV_STATION_SCENARIO(NAME, FN) \
  static const ::qv::testing::ScenarioRegistration qv_scenario_##FN(NAME, FN)

// Inside a scenario.
void reportReady();
void waitForRelease();

class OtherStation {
 public:
  OtherStation(const std::string& scenario, const std::filesystem::path& dir);
  ~OtherStation();
  OtherStation(const OtherStation&) = delete;
  OtherStation& operator=(const OtherStation&) = delete;

  // True once the other station reported that it holds what its scenario needs.
  bool ready();
  void release();
  void kill();
  // The exit code, or 128 + the signal that ended it.
  int finish();

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int output_ = -1;
  bool waited_ = false;
};

// The test program's entry: a station scenario when asked for one, the tests otherwise.
int testMain(int argc, char** argv);

}  // namespace qv::testing
