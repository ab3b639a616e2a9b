/*
 * Builds the benchmarks' databases in temporary folders and fills them with records whose values
 * are computed from a record index, so a given size gets the same contents in each run. use() runs
 * the build function on a new folder, flushes it to disk, then connects it and runs the connected
 * callback; freshCopy() goes through use() and ends disconnected. The build functions create and
 * open their files first, then give addScattered a callback that clears a record buffer, fills it
 * and adds it. The dictionary connection and the record buffers are global, so one database is
 * connected at a time.
 */
#include "bench/bench_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "data/dictionary.h"
#include "data/standard_services.h"
#include "platform/files/transaction.h"

namespace qv::bench {

// Six digits keep text order equal to number order up to 999999; 1000000 would give "C1000000",
// which sorts before "C999999".
std::string customerNumber(int64_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "C%06lld", static_cast<long long>(i));
  return buf;
}

void addScattered(int64_t n, std::initializer_list<files::DataFile*> list,
                  const std::function<void(int64_t k)>& add) {
  const int64_t chunk = 50000;
  for (int64_t i = 0; i < n;) {
    files::beginTransaction(list, 2);
    // Stepping by the prime 7919 modulo n visits each k exactly once, provided n is not a multiple
    // of 7919. With n = 1000 the order starts 0, 919, 838. i carries on from one transaction to
    // the next, and the last transaction stops at n.
    for (int64_t end = std::min(n, i + chunk); i < end; ++i) add((i * 7919) % n);
    files::commitTransaction();
  }
}

namespace {

// Waits until the files just built are on the disk: otherwise the system writes them out while
// the first benchmark on them runs, and that one alone pays for it.
void writeOut(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    (void)::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

Databases::Databases(std::string name, std::function<void(int64_t n)> build,
                     std::function<void()> connected)
    : name_(std::move(name)), build_(std::move(build)), connected_(std::move(connected)) {}

Databases::~Databases() {
  data::disconnectDataDirectory();
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  for (auto& [n, dir] : dirs_) std::filesystem::remove_all(dir, ec);
}

// The returned reference stays valid when other sizes are built later, because std::map does not
// move its nodes.
const std::filesystem::path& Databases::use(int64_t n) {
  auto it = dirs_.find(n);
  if (it == dirs_.end()) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("qv-" + name_ + "-" + std::to_string(n) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    data::disconnectDataDirectory();
    data::connectDataDirectory(dir);
    build_(n);
    data::disconnectDataDirectory();
    writeOut(dir);
    // The build dropped the connection that current_ described, so no size counts as connected
    // until the block below runs.
    current_ = -1;
    it = dirs_.emplace(n, dir).first;
  }
  if (current_ != n) {
    data::disconnectDataDirectory();
    data::connectDataDirectory(it->second);
    if (connected_) connected_();
    current_ = n;
  }
  return it->second;
}

std::filesystem::path freshCopy(Databases& databases, int64_t n, const std::string& suffix) {
  namespace fs = std::filesystem;
  const fs::path base = databases.use(n);
  data::disconnectDataDirectory();
  const fs::path copy = base.parent_path() / (base.filename().string() + "-" + suffix);
  // fs::copy refuses to overwrite existing files, so a copy left by an earlier call with the same
  // suffix has to go first.
  fs::remove_all(copy);
  fs::copy(base, copy, fs::copy_options::recursive);
  return copy;
}

void addCustomer(int64_t k) {
  using data::CUS;
  using data::CUSTOMER;
  CUSTOMER.clear();
  CUS->CUSTNUMBER = customerNumber(k);
  CUS->COMPANY = "Customer " + std::to_string(k);
  CUS->ADDRESS = "1 Main Street";
  CUS->CITYSTZIP = "Springfield";
  CUS->PDSALES = double(k % 1000);
  CUS->TAX1 = 0.05;
  CUSTOMER.add();
}

void addCustomersAndPhones(int64_t n) {
  using data::CUS;
  using data::CUSTOMER;
  using data::PHO;
  using data::PHONES;
  CUSTOMER.create();
  PHONES.create();
  CUSTOMER.open();
  PHONES.open();
  addScattered(n, {&CUSTOMER, &PHONES}, [](int64_t k) {
    addCustomer(k);
    PHONES.clear();
    // Four consecutive k share a customer: 40 to 43 all give C000010. With n = 1000 only customers
    // 0 to 249 have telephone numbers.
    PHO->CUSTNUMBER = customerNumber(k / 4);
    PHO->AREA = 555;
    PHO->PHONE = static_cast<int32_t>(k);
    PHO->DESCRIPTION = "Office";
    PHONES.add();
  });
}

void openCustomersAndPhones() {
  data::CUSTOMER.open();
  data::PHONES.open();
  data::BindAllFieldNames();
}

void addCustomerAddresses(int64_t n) {
  using data::CUS;
  using data::CUSTOMER;
  CUSTOMER.create();
  CUSTOMER.open();
  addScattered(n, {&CUSTOMER}, [](int64_t k) {
    CUSTOMER.clear();
    CUS->CUSTNUMBER = customerNumber(k);
    CUS->COMPANY = "Customer " + std::to_string(k);
    CUS->ADDRESS = std::to_string(k % 997) + " Main Street";
    CUS->ADDRESS2 = "Suite " + std::to_string(k % 40);
    CUS->CITYSTZIP = "Springfield, KY 40069";
    CUS->DEDUCTDESC = "Discount";
    CUS->DEDUCT = 0.05;
    CUS->TAX1DESC = "State Tax";
    CUS->TAX1 = 0.0625;
    CUS->TAX2DESC = "County Tax";
    CUS->TAX2 = 0.01;
    CUS->TAX3DESC = "City Tax";
    CUS->TAX3 = 0.0025;
    CUSTOMER.add();
  });
}

void addStatementCustomers(int64_t n) {
  using data::CUS;
  using data::CUSTOMER;
  using data::REC;
  using data::RECEIVE;
  CUSTOMER.create();
  CUSTOMER.open();
  RECEIVE.create();
  RECEIVE.open();
  addScattered(n, {&CUSTOMER}, [](int64_t k) {
    CUSTOMER.clear();
    CUS->CUSTNUMBER = customerNumber(k);
    CUS->COMPANY = "Customer " + std::to_string(k);
    CUS->ADDRESS = std::to_string(k % 997) + " Main Street";
    CUS->CITYSTZIP = "Springfield, KY 40069";
    CUS->DAY30 = 100;
    CUS->CURRREC = 1;
    CUS->AREC = "Y";
    CUSTOMER.add();
  });
  addScattered(n * kEntriesPerCustomer, {&RECEIVE}, [](int64_t k) {
    RECEIVE.clear();
    // With 20 entries per customer, k = 45 belongs to customer 2.
    REC->CUSTNUMBER = customerNumber(k / kEntriesPerCustomer);
    REC->INVOICEDATE = Date::fromNumber(80000 + static_cast<int32_t>(k % 28));
    REC->INVOICENUMBER = std::to_string(k);
    REC->COMMENT = "Invoice";
    // An entry is either a credit of 10, when k is divisible by 3, or a charge of 12.5. Customer 0
    // (k = 0 to 19) gets 7 credits and 13 charges.
    REC->CHARGES = k % 3 == 0 ? 0 : 12.5;
    REC->CREDITS = k % 3 == 0 ? 10 : 0;
    RECEIVE.add();
  });
}

}  // namespace qv::bench
