// The program started on a database server, as a shop's stations are: two programs, each a
// process of its own, on one server's data; and a location that cannot be used ends the program
// with a text that says why and never shows a password.

#include <gtest/gtest.h>

#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/runtime/runtime.h"
#include "shell/startup.h"
#include "tests/support/data_place.h"
#include "tests/support/other_station.h"

namespace qv {
namespace {

using testing::DataPlace;
using testing::Engine;

// Runs the program on a location with `work` as its main procedure; returns the exit code.
int runOn(const std::string& location, const std::function<void()>& work, rt::Runtime& runtime) {
  Startup s;
  s.dataDirectory = location;
  s.mainProcedure = work;
  s.eventLoop = [](rt::Runtime& r) { r.runUntilIdle(); };
  return runProgram(runtime, s);
}

// The second station: opens the customers (made by the first) and says whether it found the
// first station's customer, through its exit code.
int findCustomer(const std::filesystem::path& location) {
  rt::Runtime runtime;
  int found = 3;
  int code = runOn(
      location.string(),
      [&] {
        if (data::useFile(data::CUSTOMER) != 0) return;
        data::CUSTOMER.clear();
        data::CUS->CUSTNUMBER = "c100";
        found = data::CUSTOMER.get(data::CUSTOMER.key("CUS:KEYCUSTNUMBER")) == 0 &&
                        data::CUS->COMPANY == "First Station Ltd"
                    ? 0
                    : 2;
        data::releaseFile(data::CUSTOMER);
      },
      runtime);
  return code != 0 ? 4 : found;
}
QV_STATION_SCENARIO("server-find-customer", findCustomer);

TEST(ServerStartup, TwoProgramsOnOneServerShareTheDataFiles) {
  DataPlace place{Engine::PostgreSQL};
  QV_SKIP_UNLESS_AVAILABLE(place);
  rt::Runtime runtime;
  int added = -1;
  ASSERT_EQ(runOn(
                place.location(),
                [&] {
                  // The first station makes the file on the server as it would in a folder.
                  if (data::useFile(data::CUSTOMER) != 0) return;
                  data::CUSTOMER.clear();
                  data::CUS->CUSTNUMBER = "C100";
                  data::CUS->COMPANY = "First Station Ltd";
                  added = data::CUSTOMER.add();
                  data::releaseFile(data::CUSTOMER);
                },
                runtime),
            0);
  ASSERT_EQ(added, 0);
  testing::OtherStation second("server-find-customer", place.location());
  EXPECT_EQ(second.finish(), 0);
}

TEST(ServerStartup, AServerThatCannotBeUsedEndsTheProgramSayingWhyWithoutThePassword) {
  rt::Runtime runtime;
  EXPECT_EQ(runOn(
                "postgresql://clerk:s3cret@db.shop.invalid/quorvane", [] {}, runtime),
            1);
  const std::string text = runtime.haltText();
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_NE(text.find("db.shop.invalid"), std::string::npos) << text;
  EXPECT_NE(text.find("password file"), std::string::npos) << text;
}

}  // namespace
}  // namespace qv
