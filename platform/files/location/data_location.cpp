/*
 * Routes a location text to one of two storage engines; describing and opening share the same
 * test, so a message names the kind of place that is opened.
 */
#include "platform/files/location/data_location.h"

#include "platform/files/postgres/postgres_storage.h"
#include "platform/files/sqlite/sqlite_storage.h"

namespace qv::files {

bool isServerLocation(std::string_view location) { return postgres::isConnectionText(location); }

std::string describeLocation(const std::string& location) {
  if (isServerLocation(location)) return postgres::describeConnection(location);
  // An empty location reads as ".", the same folder openDataLocation falls back to.
  return "the data directory " + (location.empty() ? std::string(".") : location);
}

Status openDataLocation(const std::string& location, std::unique_ptr<Storage>& out,
                        const LocationOptions& options) {
  if (isServerLocation(location)) {
    // Each engine has its own Options type, so a new LocationOptions field must be copied in both
    // branches.
    postgres::Options o;
    o.busyTimeoutMs = options.busyTimeoutMs;
    return postgres::openStorage(location, out, o);
  }
  sqlite::Options o;
  o.busyTimeoutMs = options.busyTimeoutMs;
  return sqlite::openStorage(
      location.empty() ? std::filesystem::path(".") : std::filesystem::path(location), out, o);
}

}  // namespace qv::files
