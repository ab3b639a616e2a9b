#include "tests/support/other_station.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

namespace qv::testing {

namespace {
std::map<std::string, Scenario>& scenarios() {
  static std::map<std::string, Scenario> s;
  return s;
}
}  // namespace

ScenarioRegistration::ScenarioRegistration(const char* name, Scenario run) {
  scenarios()[name] = std::move(run);
}

void reportReady() {
  [[maybe_unused]] auto n = ::write(1, "ready\n", 6);
}

void waitForRelease() {
  char c;
  while (::read(0, &c, 1) > 0) {
  }
}

OtherStation::OtherStation(const std::string& scenario, const std::filesystem::path& dir) {
  // Close-on-exec, so that a station started later does not inherit this one's pipes and keep
  // it from seeing its release.
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(toChild[0], 0);
    ::dup2(fromChild[1], 1);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    std::string d = dir.string();
    const char* argv[] = {"station", "--station", scenario.c_str(), d.c_str(), nullptr};
    ::execv("/proc/self/exe", const_cast<char**>(argv));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  release_ = toChild[1];
  output_ = fromChild[0];
}

OtherStation::~OtherStation() {
  release();
  if (pid_ > 0 && !waited_) {
    ::kill(pid_, SIGKILL);
    finish();
  }
  if (output_ >= 0) ::close(output_);
}

bool OtherStation::ready() {
  std::string line;
  char c;
  while (output_ >= 0 && ::read(output_, &c, 1) == 1) {
    if (c == '\n') return line == "ready";
    line += c;
  }
  return false;
}

void OtherStation::release() {
  if (release_ >= 0) ::close(release_);
  release_ = -1;
}

void OtherStation::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int OtherStation::finish() {
  if (pid_ <= 0 || waited_) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  waited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int testMain(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--station") {
    auto it = scenarios().find(argv[2]);
    if (it == scenarios().end()) return 126;
    return it->second(argv[3]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace qv::testing
