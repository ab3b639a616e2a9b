// The request and response protocol between procedures, the globals' initial values and the
// start-up sequence.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/std_message.h"
#include "platform/runtime/help.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "shell/globals.h"
#include "shell/procedure.h"
#include "shell/startup.h"
#include "tests/support/other_station.h"
#include "tests/support/station.h"

using namespace qv;

namespace {

struct Seen {
  int32_t request = -1, entry = -1, procRequestInside = -1, procResponseInside = -1;
};
Seen g_seen;
int32_t g_answer = 0;  // what the called procedure answers; 0 leaves it unset

void Called() {
  ProcedureFrame self;
  g_seen = {self.LocalRequest, self.EntryRequest, ProcRequest, ProcResponse};
  if (g_answer)
    self.LocalResponse = g_answer;
  else
    self.LocalResponse = 0;
}

// A browse-like caller: calls the form twice in a row, as after two button presses.
struct Calls {
  int32_t firstResponse = 0, secondResponse = 0, requestAfterFirst = -1;
  Seen second;
};
Calls g_calls;
void Caller() {
  ProcedureFrame self;
  g_answer = ResponseCompleted;
  g_calls.firstResponse = ProcedureFrame::call(Called, RequestChange);
  g_calls.requestAfterFirst = ProcRequest;
  g_answer = 0;
  ProcRequest = RequestNone;  // the next call is a plain one
  Called();
  g_calls.second = g_seen;
  g_calls.secondResponse = ProcResponse;
  self.LocalResponse = ResponseCompleted;
}

}  // namespace

TEST(Procedure, PlainStartSeesNoRequestAndUnsetResponseBecomesCancelled) {
  initGlobals();
  g_answer = 0;
  ProcResponse = 77;  // whatever was left over
  Called();
  EXPECT_EQ(g_seen.request, RequestNone);
  EXPECT_EQ(g_seen.entry, RequestNone);
  EXPECT_EQ(g_seen.procRequestInside, RequestNone);
  EXPECT_EQ(g_seen.procResponseInside, 0);
  EXPECT_EQ(ProcResponse, ResponseCancelled);
}

TEST(Procedure, TheRequestIsTakenOnceAndTheNextCallStartsClean) {
  initGlobals();
  Caller();
  EXPECT_EQ(g_calls.firstResponse, ResponseCompleted);
  EXPECT_EQ(g_calls.requestAfterFirst, RequestNone);  // the form cleared it on entry
  EXPECT_EQ(g_calls.second.request, RequestNone);
  EXPECT_EQ(g_calls.second.procResponseInside, 0);
  EXPECT_EQ(g_calls.secondResponse, ResponseCancelled);
  EXPECT_EQ(ProcResponse, ResponseCompleted);  // the caller's own answer
}

TEST(Procedure, ExitStepsRunInReverseOrderAndTheResponseIsLeftLast) {
  initGlobals();
  std::vector<std::string> log;
  {
    ProcRequest = RequestInsert;
    ProcedureFrame self;
    self.atExit([&] { log.push_back("close file A"); });
    self.atExit([&] { log.push_back("close file B"); });
    self.atExit([&] { throw std::runtime_error("a failing step does not stop the others"); });
    self.LocalResponse = ResponseCompleted;
    EXPECT_EQ(self.EntryRequest, RequestInsert);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"close file B", "close file A"}));
  EXPECT_EQ(ProcResponse, ResponseCompleted);
}

TEST(Globals, InitialValues) {
  // Every global holds something left over from an earlier run first.
  MCUSTNO = Text<7>("C1");
  InvoiceNumber = 12;
  PRICEFACT = Decimal<5, 4>::fromRaw(15000);
  LOCATION1 = Text<12>("A");
  LOCATION2 = Text<12>("Z");
  SUPPLIER1 = "S";
  SUPLNAME = "N";
  CONO = "1";
  STMTDATE = "x";
  MUSTANS1 = "Y";
  MUSTANS2 = "Y";
  PostGross = 1;
  PostNet = 2;
  PostUnitCost = 3;
  EntryDate = Date::fromNumber(5);
  ProcRequest = RequestSelect;
  ProcResponse = ResponseCompleted;
  initGlobals();
  EXPECT_TRUE(MCUSTNO.blank());
  EXPECT_EQ(InvoiceNumber, 0);
  EXPECT_EQ(PRICEFACT.raw(), 10000);  // 1.0000: a price list without a factor shows the prices
  for (bool blank : {LOCATION1.blank(), LOCATION2.blank(), SUPPLIER1.blank(), SUPLNAME.blank(),
                     CONO.blank(), STMTDATE.blank(), MUSTANS1.blank(), MUSTANS2.blank()}) {
    EXPECT_TRUE(blank);
  }
  EXPECT_TRUE(PostGross.isZero() && PostNet.isZero() && PostUnitCost.isZero());
  EXPECT_EQ(ProcRequest, RequestNone);
  EXPECT_EQ(ProcResponse, ResponseNone);
  EXPECT_EQ(EntryDate.day, 0);
}

namespace {
int32_t g_innerRequest = -1, g_innerResponse = -1, g_afterInner = -1;
void Inner() {
  ProcedureFrame self;
  g_innerRequest = self.LocalRequest;
  g_innerResponse = ProcResponse;
}
void Outer() {
  ProcedureFrame self;
  Inner();  // called from inside the first form, with no request of its own
  g_afterInner = ProcRequest;
  self.LocalResponse = ResponseCompleted;
}
}  // namespace

// A form called from inside another starts clean: no request, no response left over.
TEST(Procedure, AFormCalledFromAFormStartsClean) {
  initGlobals();
  ProcResponse = ResponseCompleted;
  EXPECT_EQ(ProcedureFrame::call(Outer, RequestChange), ResponseCompleted);
  EXPECT_EQ(g_innerRequest, RequestNone);
  EXPECT_EQ(g_innerResponse, 0);
  EXPECT_EQ(g_afterInner, RequestNone);
}

namespace {
std::string tempDataDirectory() {
  auto dir =
      std::filesystem::temp_directory_path() / ("quorvane-startup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}
}  // namespace

TEST(Startup, RunsMainUntilItEndsWithGlobalsSetAndHelpNamed) {
  rt::Runtime runtime;
  InvoiceNumber = 99;
  bool sawClean = false;
  Startup s;
  s.dataDirectory = tempDataDirectory();
  s.mainProcedure = [&] {
    ProcedureFrame self;
    sawClean = InvoiceNumber == 0 && PRICEFACT.raw() == 10000;
    rt::WindowDesc d;
    d.title = "Quorvane";
    d.frame = true;
    rt::Window frame(d);
    while (frame.accept()) {
    }
  };
  std::unique_ptr<ui::Headless> ui;
  s.eventLoop = [&](rt::Runtime& r) {
    ui = std::make_unique<ui::Headless>(r);
    ui->close();  // the user closes the frame
  };
  EXPECT_EQ(runProgram(runtime, s), 0);
  EXPECT_TRUE(sawClean);
  EXPECT_TRUE(runtime.allEnded());
  EXPECT_EQ(rt::helpFile(), "QUORVANW.HLP");
  rlimit lim{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
  EXPECT_TRUE(lim.rlim_cur >= 255 || lim.rlim_cur == lim.rlim_max);
  // The data directory was connected for the run and let go at its end.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(s.dataDirectory) / "quorvane.db"));
  std::filesystem::remove_all(s.dataDirectory);
}

TEST(Startup, AHaltEndsTheProgramWithItsText) {
  rt::Runtime runtime;
  Startup s;
  s.dataDirectory = tempDataDirectory();
  s.mainProcedure = [&] { rt::Runtime::current().halt("Disk Error"); };
  s.eventLoop = [](rt::Runtime& r) { r.runUntilIdle(); };
  EXPECT_EQ(runProgram(runtime, s), 1);
  EXPECT_EQ(runtime.haltText(), "Disk Error");
  std::filesystem::remove_all(s.dataDirectory);
}

namespace {

// Runs the program on the data directory with a limit on file size just above the database's
// size, saving customers until a save fails; leaves how many were saved and the failure's text in
// "result.txt".
int saveBeyondTheFileSizeLimit(const std::filesystem::path& dir) {
  rt::Runtime runtime;
  Startup s;
  s.dataDirectory = dir.string();
  s.mainProcedure = [&] {
    if (data::useFile(data::CUSTOMER) != 0) return;
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &lim);
    int saved = 0;
    for (; saved < 100000; ++saved) {
      data::CUSTOMER.clear();
      data::CUS->CUSTNUMBER = std::to_string(100000 + saved);
      data::CUS->COMPANY = "Company with a long name " + std::to_string(saved);
      if (data::CUSTOMER.add() != 0) break;
    }
    std::ofstream(dir / "result.txt") << saved << "\n" << LastErrorText() << "\n";
    data::releaseFile(data::CUSTOMER);
  };
  s.eventLoop = [](rt::Runtime& r) { r.runUntilIdle(); };
  return runProgram(runtime, s);
}
QV_STATION_SCENARIO("startup-file-size-limit", saveBeyondTheFileSizeLimit);

}  // namespace

// A file-size limit does not end the program in the middle of a save: the save fails with its
// cause, and the records saved before it are all there.
TEST(Startup, AFileSizeLimitFailsTheSaveWithItsCauseInsteadOfEndingTheProgram) {
  std::filesystem::path dir = tempDataDirectory();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  qv::testing::OtherStation program("startup-file-size-limit", dir);
  ASSERT_EQ(program.finish(), 0);
  std::ifstream result(dir / "result.txt");
  int saved = 0;
  std::string text;
  result >> saved;
  std::getline(result >> std::ws, text);
  EXPECT_GT(saved, 0);
  EXPECT_LT(saved, 100000);
  EXPECT_NE(text.find("has reached the largest size this system allows for a file"),
            std::string::npos)
      << text;
  {
    qv::testing::Station s(dir);
    ASSERT_EQ(data::useFile(data::CUSTOMER), 0);
    EXPECT_EQ(data::CUSTOMER.records(), saved);
    data::releaseFile(data::CUSTOMER);
  }
  std::filesystem::remove_all(dir);
}
