// The test program's entry: run as "--station SCENARIO DIR" it is the second station of the
// two-process tests; otherwise it runs the tests.

#include <gtest/gtest.h>

#include <string>

namespace qv::files::testing {
int runStation(const std::string& scenario, const std::string& dir);
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--station")
    return qv::files::testing::runStation(argv[2], argv[3]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
