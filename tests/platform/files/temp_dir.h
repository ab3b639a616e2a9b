#pragma once

#include "tests/support/scoped_env.h"

namespace qv::files::testing {

// A fresh data directory, removed with everything in it at the end of the test.
using qv::testing::TempDir;

}  // namespace qv::files::testing
