#pragma once

// What the browse list tests share: a station with customers, items and phones on file, browse
// configurations and windows over them, a small update form standing in for the real ones, and
// the page as the user sees it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "platform/runtime/window.h"
#include "tests/support/station.h"

namespace qv::browse_test {

// The list of the test windows shows this many rows unless a test asks for another count.
inline constexpr int kRows = 5;

// Update forms standing in for the real ones: a window with the record's number and name,
// OK writes (insert: add, change: change), Cancel leaves; delete asks "Confirm Delete" and
// deletes on OK. Registered under these names.
inline constexpr const char* kCustomerForm = "BROWSETEST_UPDATECUSTOMER";
inline constexpr const char* kPhoneForm = "BROWSETEST_UPDATEPHONES";
inline constexpr const char* kCustomerFormTitle = "Test Customer";
inline constexpr const char* kPhoneFormTitle = "Test Phone";
// What the phone form found in the record buffer when it started.
extern std::string g_phoneOwnerAtEntry;

engines::BrowseConfig customersConfig(const std::string& updateProcedure = kCustomerForm);
rt::WindowDesc customersWindow(int rows = kRows);
// QVINV in the three orders of the item browse (number, location, vendor).
engines::BrowseConfig itemsConfig();
rt::WindowDesc itemsWindow(int rows = kRows);

class BrowseTest : public ::testing::Test {
 protected:
  qv::testing::Station s;
  ui::Headless& ui() { return s.ui(); }

  // Records on file, written straight through the driver (the file stays open, uncounted).
  void addCustomer(const std::string& number, const std::string& name,
                   const std::string& address = "");
  // C01, C02, ... Cnn, named "Name 01"...
  void addCustomers(int n);
  void addItem(const std::string& number, const std::string& location, const std::string& vendor);
  void addPhone(const std::string& customer, int32_t phone);

  // Runs a browse on a thread of its own, as the frame does; the response is kept in response.
  void start(const engines::BrowseConfig& config, const rt::WindowDesc& desc,
             int32_t request = RequestNone);
  int32_t response = -1;
  bool ended = false;

  // The browse window (whatever window is in front) and its engine.
  rt::Window& browse();
  const engines::BrowseList& engine();
  // Column col of every row of the page; checks on the way that the page holds no more entries
  // than the list shows rows.
  std::vector<std::string> page(int col = 1);
  std::string highlighted(int col = 1);
  std::string title_ = "Test Customers";
};

}  // namespace qv::browse_test
