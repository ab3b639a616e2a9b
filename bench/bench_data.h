#pragma once

// The databases the benchmarks read: one per size, built on first use in a folder of its own and
// kept for the whole run, records added in a scattered order so that key order and file order
// differ as they do in real use.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "platform/files/data_file.h"

namespace qv::bench {

// "C000042": customer numbers that sort as their numbers do.
std::string customerNumber(int64_t i);

// Adds customer k of the plain customer file the driver benches read: its number, a company, one
// address line, period sales and a tax.
void addCustomer(int64_t k);

// Adds n records to the files, in transactions of 50 000: add(k) fills the buffers of record k
// (k runs over 0..n-1 in a scattered order) and adds it.
void addScattered(int64_t n, std::initializer_list<files::DataFile*> files,
                  const std::function<void(int64_t k)>& add);

class Databases {
 public:
  // build(n) fills a freshly connected, empty data directory; connected() runs each time the
  // dictionary is connected to one of them (to open files, bind names).
  Databases(std::string name, std::function<void(int64_t n)> build,
            std::function<void()> connected = {});
  ~Databases();
  Databases(const Databases&) = delete;
  Databases& operator=(const Databases&) = delete;

  // Connects the dictionary to the database of size n, building it the first time.
  const std::filesystem::path& use(int64_t n);

 private:
  std::string name_;
  std::function<void(int64_t)> build_;
  std::function<void()> connected_;
  std::map<int64_t, std::filesystem::path> dirs_;
  int64_t current_ = -1;
};

// A fresh copy of the database of size n (built on first use) in a folder beside it named with
// `suffix`, for a benchmark that changes the records it works on; the dictionary is left
// disconnected.
std::filesystem::path freshCopy(Databases& databases, int64_t n, const std::string& suffix);

// The data sets the benchmarks share, each a build function for Databases: the files are
// created, opened and filled.

// n customers, and n telephone numbers, four per customer (the browse lists);
// openCustomersAndPhones opens both files and binds the field names, as Databases' `connected`.
void addCustomersAndPhones(int64_t n);
void openCustomersAndPhones();

// n customers with a full address, a discount and three taxes (the customer list).
void addCustomerAddresses(int64_t n);

// n customers, each with a balance, a current receivable and kEntriesPerCustomer receivables
// entries, added in a scattered order so that a customer's entries lie all over the file (the
// statements).
constexpr int64_t kEntriesPerCustomer = 20;
void addStatementCustomers(int64_t n);

}  // namespace qv::bench
