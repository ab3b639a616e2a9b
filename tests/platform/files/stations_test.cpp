// Two real stations: this test program runs itself again as a second process ("--station") on the
// same data directory, and the two meet through the database and its locks only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/files/transaction.h"
#include "tests/platform/files/fixture.h"
#include "tests/platform/files/temp_dir.h"

namespace qv::files::testing {

// The second station's side. It reports "ready" on stdout once it holds what the scenario needs,
// and for the scenarios that hold something, keeps it until its stdin is closed.
int runStation(const std::string& scenario, const std::string& dir) {
  Station s{dir};
  s.openAll();
  auto ready = [] {
    ::write(1, "ready\n", 6);
  };
  auto waitForRelease = [] {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
  };
  const Key& code = s.parts->key("PRT:CODEKEY");
  if (scenario == "change") {
    s.part.CODE = "W";
    if (s.parts->get(code) != kOk) return 2;
    s.part.QTY = s.part.QTY + 1;
    if (s.parts->change() != kOk) return 3;
    ready();
    return 0;
  }
  if (scenario == "hold") {
    if (beginTransaction({s.parts.get()}, 2) != kOk) return 2;
    ready();
    waitForRelease();
    return commitTransaction() == kOk ? 0 : 3;
  }
  if (scenario == "use") {
    ready();
    waitForRelease();
    return 0;
  }
  if (scenario == "die") {
    // Writes to both files inside one transaction, then waits to be killed before commit.
    if (beginTransaction({s.parts.get(), s.lines.get()}, 2) != kOk) return 2;
    s.part.CODE = "W";
    if (s.parts->get(code) != kOk) return 3;
    s.part.NAME = "half done";
    if (s.parts->change() != kOk) return 4;
    if (s.addPart("NEW") != kOk) return 5;
    s.lines->set(s.lines->key("LIN:PARTKEY"));
    if (s.lines->next() != kOk || s.lines->remove() != kOk) return 6;
    if (s.addLine("NEW", 1) != kOk) return 7;
    ready();
    for (;;) ::pause();
  }
  return 1;
}

namespace {

// A second station running in a child process.
class OtherStation {
 public:
  OtherStation(const std::string& scenario, const std::filesystem::path& dir) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      ::close(toChild[1]);
      ::close(fromChild[0]);
      std::string d = dir.string();
      const char* argv[] = {"test_files", "--station", scenario.c_str(), d.c_str(), nullptr};
      ::execv("/proc/self/exe", const_cast<char**>(argv));
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    release_ = toChild[1];
    output_ = fromChild[0];
  }
  ~OtherStation() {
    release();
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      finish();
    }
    if (output_ >= 0) ::close(output_);
  }
  // True once the other station reported that it holds what its scenario needs.
  bool ready() {
    std::string line;
    char c;
    while (::read(output_, &c, 1) == 1) {
      if (c == '\n') return line == "ready";
      line += c;
    }
    return false;
  }
  void release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
  }
  void kill() { ::kill(pid_, SIGKILL); }
  // The exit code, or 128 + signal.
  int finish() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int output_ = -1;
  bool waited_ = false;
};

class StationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.openAll();
    ASSERT_EQ(s.addPart("W", "whole", 1), kOk);
    ASSERT_EQ(s.addLine("W", 1, "line"), kOk);
  }
  TempDir dir;
  Station s{dir.path()};
};

TEST_F(StationsTest, WatchedChangeFailsAfterTheOtherProcessChangedTheRecord) {
  s.part.CODE = "W";
  s.parts->watch();
  ASSERT_EQ(s.parts->get(s.parts->key("PRT:CODEKEY")), kOk);
  OtherStation other("change", dir.path());
  ASSERT_TRUE(other.ready());
  ASSERT_EQ(other.finish(), 0);
  s.part.NAME = "mine";
  EXPECT_EQ(s.parts->change(), kChangedByOther);
}

TEST_F(StationsTest, TransactionHeldByTheOtherMakesThisOneGiveUpAfterItsWait) {
  OtherStation other("hold", dir.path());
  ASSERT_TRUE(other.ready());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(beginTransaction({s.parts.get()}, 1), kFilesLocked);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  other.release();
  ASSERT_EQ(other.finish(), 0);
  ASSERT_EQ(beginTransaction({s.parts.get()}, 1), kOk);
  ASSERT_EQ(commitTransaction(), kOk);
}

TEST_F(StationsTest, ExclusiveOpenIsRefusedWhileTheOtherHasTheFileOpen) {
  s.parts->close();
  OtherStation other("use", dir.path());
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(s.parts->open(kOpenExclusive), kAccessDenied);
  other.release();
  ASSERT_EQ(other.finish(), 0);
  ASSERT_EQ(s.parts->open(kOpenExclusive), kOk);
}

TEST_F(StationsTest, KilledInTheMiddleOfATransactionLeavesEveryFileAsItWas) {
  OtherStation other("die", dir.path());
  ASSERT_TRUE(other.ready());
  other.kill();
  EXPECT_EQ(other.finish(), 128 + SIGKILL);

  EXPECT_EQ(s.parts->records(), 1);
  EXPECT_EQ(s.lines->records(), 1);
  s.part.CODE = "W";
  ASSERT_EQ(s.parts->get(s.parts->key("PRT:CODEKEY")), kOk);
  EXPECT_EQ(s.part.NAME, "whole");
  s.lines->set(s.lines->key("LIN:PARTKEY"));
  ASSERT_EQ(s.lines->next(), kOk);
  EXPECT_EQ(s.line.NOTE, "line");
  // Its locks died with it.
  ASSERT_EQ(beginTransaction({s.parts.get(), s.lines.get()}, 0), kOk);
  ASSERT_EQ(commitTransaction(), kOk);
  s.parts->close();
  EXPECT_EQ(s.parts->open(kOpenExclusive), kOk);
}

}  // namespace
}  // namespace qv::files::testing
