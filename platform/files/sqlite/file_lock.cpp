#include "platform/files/sqlite/file_lock.h"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qv::files::sqlite {

FileLock::~FileLock() { unlock(); }

#ifdef _WIN32

bool FileLock::tryLock(const std::filesystem::path& path, bool exclusive, std::string* error) {
  unlock();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = "cannot open lock file " + path.string();
    return false;
  }
  OVERLAPPED ov{};
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(h, flags, 0, 1, 0, &ov)) {
    CloseHandle(h);
    return false;
  }
  handle_ = h;
  return true;
}

void FileLock::unlock() {
  if (handle_ == kNone) return;
  CloseHandle(static_cast<HANDLE>(handle_));  // closing the handle releases its lock
  handle_ = kNone;
}

#else

bool FileLock::tryLock(const std::filesystem::path& path, bool exclusive, std::string* error) {
  unlock();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = "cannot open lock file " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  // flock, not fcntl: an fcntl lock belongs to the whole process and vanishes when any
  // descriptor of the file is closed, which would let two opens in one process share a file
  // that one of them opened exclusively.
  int rc;
  do {
    rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void FileLock::unlock() {
  if (handle_ == kNone) return;
  ::close(handle_);  // closing the only descriptor releases its lock
  handle_ = kNone;
}

#endif

}  // namespace qv::files::sqlite
