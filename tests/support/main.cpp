#include "tests/support/other_station.h"

int main(int argc, char** argv) { return qv::testing::testMain(argc, argv); }
