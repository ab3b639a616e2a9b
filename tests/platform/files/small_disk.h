#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "tests/platform/files/temp_dir.h"

namespace qv::files::testing {

// A disk of its own for one test: a small memory file system mounted on a fresh directory, which
// can be filled up or made read-only. Mounting needs privileges that a test run may not have:
// mounted() says whether it worked.
class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes) {
    std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("qv-small-disk", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  // From now on the disk can only be read.
  bool makeReadOnly() {
    return ::mount("qv-small-disk", dir_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                   nullptr) == 0;
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

}  // namespace qv::files::testing
