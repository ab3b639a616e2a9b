#pragma once

#include <string>
#include <string_view>

namespace qv::files {

// Error codes of the file driver. The program tests the numbered codes it was written against
// (2, 33, 40, 46, 47, 52, 89, 90); the others are this driver's own and only ever reach the user
// as part of an error text.
enum ErrorCode : int {
  kOk = 0,
  kNoSuchFile = 2,       // the data file does not exist yet
  kAccessDenied = 5,     // another station holds the file in a way that excludes this use
  kBadPosition = 30,     // a position string that this file did not make
  kFilesLocked = 32,     // a transaction could not lock its files within the wait
  kNoRecord = 33,        // past either end of a key, or no current record
  kRecordNotFound = 35,  // read by key found nothing
  kNotOpen = 37,         // operation on a closed file
  kDuplicateKey = 40,    // a unique key would hold the same value twice
  kKeysDamaged = 46,     // keys must be rebuilt before the file can be used
  kBadLayout = 47,       // not a data file of this layout
  kAlreadyOpen = 52,     // open of a file that is open already (taken as success)
  kTransactionActive = 56,
  kBadValue = 75,        // a stored value that does not fit its field
  kChangedByOther = 89,  // the watched record was changed or deleted by another station
  kDriverError = 90,     // the storage engine's own error; see Status::driverCode
  kNoTransaction = 91,
};

// The outcome of one operation. For kDriverError, driverCode and driverMessage carry the storage
// engine's own error so that a support person can look it up.
struct Status {
  int code = kOk;
  std::string driverCode;
  std::string driverMessage;

  bool ok() const { return code == kOk; }
  static Status of(int code) { return Status{code, {}, {}}; }
};

// The driver's text for a code ("Record Not Available" for 33); never empty.
std::string_view errorText(int code);

}  // namespace qv::files
