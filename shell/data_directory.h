#pragma once

#include <string>

namespace qv {

// Where this station's data lives: the data directory named with --data (else the directory the
// program was started in), or the database server it named. Set once at start-up, before the
// data files are attached.
const std::string& dataLocation();
void setDataLocation(std::string location);

}  // namespace qv
