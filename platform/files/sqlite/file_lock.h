#pragma once

#include <filesystem>

namespace qv::files::sqlite {

// An advisory lock on one lock file, held shared by every station that has the data file open
// and exclusively by a station that opened it for itself. Each FileLock is its own lock owner,
// even within one process, so two opens in one process exclude each other like two stations.
// The operating system drops the lock when the process ends, however it ends.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock without waiting; false when another owner holds it incompatibly (or the lock
  // file cannot be made, with *error set).
  bool tryLock(const std::filesystem::path& path, bool exclusive, std::string* error);
  void unlock();
  bool held() const { return handle_ != kNone; }

 private:
#ifdef _WIN32
  using Handle = void*;
  static constexpr Handle kNone = nullptr;
#else
  using Handle = int;
  static constexpr Handle kNone = -1;
#endif
  Handle handle_ = kNone;
};

}  // namespace qv::files::sqlite
