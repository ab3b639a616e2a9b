// Procedures count themselves in and out of their files: the first opens, the last closes.
#include <gtest/gtest.h>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/runtime/window.h"
#include "shell/procedure.h"
#include "tests/support/station.h"

using namespace qv;

namespace {
// A browse-like procedure: uses CUSTOMER while its window is open.
void CustomerList() {
  ProcedureFrame self;
  self.useFiles({&data::CUSTOMER});
  rt::WindowDesc d;
  d.title = "Browse Customers";
  rt::Window w(d);
  while (w.accept()) {
  }
}
}  // namespace

TEST(FileUse, TwoBrowsesOfOneFileKeepItOpenUntilTheLastCloses) {
  qv::testing::Station s;
  s.start(CustomerList);
  rt::Window& first = s.ui().top();
  s.start(CustomerList);
  rt::Window& second = s.ui().top();
  ASSERT_NE(&first, &second);
  EXPECT_EQ(data::useCountOf(data::CUSTOMER), 2);
  EXPECT_TRUE(data::CUSTOMER.isOpen());

  s.ui().activate(first);
  s.ui().close();
  EXPECT_EQ(data::useCountOf(data::CUSTOMER), 1);
  EXPECT_TRUE(data::CUSTOMER.isOpen());

  s.ui().close();
  EXPECT_EQ(data::useCountOf(data::CUSTOMER), 0);
  EXPECT_FALSE(data::CUSTOMER.isOpen());
  EXPECT_EQ(ProcResponse, ResponseCancelled);
}
