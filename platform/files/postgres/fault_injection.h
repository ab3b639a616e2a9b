#pragma once

// Changes the data on a server behind the program's back, as an outside tool (or a careless
// administrator) would, so that the driver's checks can be exercised on a real database.

#include <string>

#include "platform/files/error.h"

namespace qv::files::postgres {

// Runs one or more SQL statements on the server directly, in their own session.
Status runSql(const std::string& connection, const std::string& sql);

}  // namespace qv::files::postgres
