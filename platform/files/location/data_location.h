#pragma once

// Where a station's data lives, and the one place that picks the storage engine for it: a folder
// holds the embedded database; a postgresql:// URI or a libpq connection text ("service=shop")
// names a database server. Nothing above the file driver knows which engine it runs on.

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/storage.h"

namespace qv::files {

struct LocationOptions {
  // How long an ordinary write waits for another station's transaction before it fails.
  int busyTimeoutMs = 5000;
};

// Whether the location names a database server rather than a folder.
bool isServerLocation(std::string_view location);

// The location in words for messages: the folder, or the server's database without any password
// the connection text may hold.
std::string describeLocation(const std::string& location);

// Opens the storage of a data location (the current directory when empty); a folder is made when
// missing.
Status openDataLocation(const std::string& location, std::unique_ptr<Storage>& out,
                        const LocationOptions& options = {});

}  // namespace qv::files
