/*
 * Makes new files that appear under their final name only once they are whole, in folders checked
 * to be the user's own. A NewFile goes through create(), then writing, by write() or through its
 * handle, then keepAs(); whatever is not kept is removed by discard(), which the destructor also
 * calls. The open handle doubles as the sign that a temporary file exists. Outside Windows the
 * folder is opened once, and the checks and file operations go through that descriptor instead of
 * its path. The Windows half follows the same steps by path.
 */
#include "platform/print/private_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv::print {

namespace {

// Returns false so that a caller can record the reason and fail in one statement; `why` may be
// null.
bool refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

std::string quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// The name has 25 characters: 4 for ".qv-", 16 hex digits and 5 for ".part", well inside the
// buffer. It need not be unique, as create() draws another when it is taken.
std::string tempName() {
  static std::random_device rd;
  char name[40];
  std::snprintf(name, sizeof name, ".qv-%08x%08x.part", static_cast<unsigned>(rd()),
                static_cast<unsigned>(rd()));
  return name;
}

#ifndef _WIN32

std::string errnoText(int e) { return std::generic_category().message(e); }

// The ownership and permission test, on what is already open so that nothing can be swapped
// in between the test and the use. Root passes it too: tests and services may run as root, and
// the folder's owner is compared, never inferred from an access that root would be granted.
bool ownFolder(int dir, const std::filesystem::path& folder, std::string* why) {
  struct stat st {};
  if (::fstat(dir, &st) != 0) {
    return refuse(why, "the folder " + quoted(folder) + " cannot be read: " + errnoText(errno));
  }
  if (!S_ISDIR(st.st_mode)) return refuse(why, quoted(folder) + " is not a folder");
  // The effective user is the one that new files are created as, so that is the one compared.
  if (st.st_uid != ::geteuid()) {
    return refuse(why, "the folder " + quoted(folder) +
                           " belongs to another user; choose a folder of your own");
  }
  // Others may look but not write: mode 0755 has neither bit and passes, while 0775 has the
  // group's write bit and is refused.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    return refuse(why, "other users may change what is in the folder " + quoted(folder) +
                           "; choose a folder of your own");
  }
  return true;
}

// Opens a folder without following a symbolic link in its last step; the reason says which of
// the two it was.
int openFolder(const std::filesystem::path& folder, std::string* why) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) return dir;
  // Saved at once because the lstat() below may change errno. That call only chooses the wording;
  // open() has already refused the folder.
  int e = errno;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    refuse(why, "the folder " + quoted(folder) +
                    " is a symbolic link to another place; choose a real folder of your own");
  } else if (e == ENOTDIR) {
    refuse(why, quoted(folder) + " is not a folder");
  } else {
    refuse(why, "the folder " + quoted(folder) + " cannot be used: " + errnoText(e));
  }
  return -1;
}

#endif

}  // namespace

#ifndef _WIN32

bool checkOwnFolder(const std::filesystem::path& folder, std::string* why) {
  // The answer holds for the moment of the check only, which is why create() tests again on the
  // descriptor it goes on to use.
  int dir = openFolder(folder, why);
  if (dir < 0) return false;
  bool ok = ownFolder(dir, folder, why);
  ::close(dir);
  return ok;
}

bool makeOwnFolder(const std::filesystem::path& folder, std::string* why) {
  if (folder.empty()) return refuse(why, "no folder was given");
  std::filesystem::path made;
  // Makes each level in turn, for "/a/b" first "/", then "/a", then "/a/b". A level that exists
  // keeps its mode, and only the last one is checked for owner and permissions. EEXIST also comes
  // back for a plain file; the next level or the final check then fails.
  for (const std::filesystem::path& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      return refuse(why, "the folder " + quoted(made) + " cannot be made: " + errnoText(errno));
    }
  }
  return checkOwnFolder(folder, why);
}

NewFile::~NewFile() { discard(); }

// The temporary file is removed relative to `dir_`, so the folder must be closed last. Both
// descriptors end at -1, which makes a second call do nothing.
void NewFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlinkat(dir_, temp_.c_str(), 0);
  }
  if (dir_ >= 0) ::close(dir_);
  fd_ = -1;
  dir_ = -1;
}

bool NewFile::create(const std::filesystem::path& folder, bool ownFolderOnly, std::string* why) {
  // Drops any earlier unfinished file, so one object can be used again.
  discard();
  folder_ = folder;
  dir_ = openFolder(folder, why);
  if (dir_ < 0) return false;
  // Tests the very descriptor that openat() uses below, so the folder checked is the folder
  // written to, even if its path is changed in between.
  if (ownFolderOnly && !ownFolder(dir_, folder, why)) {
    discard();
    return false;
  }
  // O_EXCL with O_CREAT never opens what is there, a link included; O_NOFOLLOW says so twice.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp_ = tempName();
    fd_ = ::openat(dir_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    // Only a name collision is cured by another random name.
    if (errno != EEXIST) break;
  }
  // Taken before discard(), whose close() calls may overwrite errno.
  int e = errno;
  discard();
  return refuse(why, "a file cannot be made in the folder " + quoted(folder) + ": " + errnoText(e));
}

bool NewFile::write(std::string_view bytes, std::string* why) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // write() may take only part of the bytes, and the loop goes on with the rest: 4 taken of 10
    // leaves 6. A result of 0 sets no errno, so it is reported as a full disk instead of being
    // retried for ever.
    if (n <= 0) {
      return refuse(why, "cannot write into the folder " + quoted(folder_) + ": " +
                             errnoText(n < 0 ? errno : ENOSPC));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Without `replace`, linkat() tests and takes the name in one step, failing if it exists, where a
// rename would overwrite silently. NameTaken leaves the temporary file and its handle as they
// were, so the caller can try again with another name, as printPages() does.
NewFile::Kept NewFile::keepAs(const std::string& name, bool replace, std::string* why) {
  if (fd_ < 0) {
    refuse(why, "the file to keep was not made");
    return Kept::No;
  }
  if (replace) {
    // rename() replaces the name; a link of that name is replaced, not followed.
    if (::renameat(dir_, temp_.c_str(), dir_, name.c_str()) != 0) {
      refuse(why, "cannot name the file " + quoted(folder_ / name) + ": " + errnoText(errno));
      return Kept::No;
    }
  } else if (::linkat(dir_, temp_.c_str(), dir_, name.c_str(), 0) == 0) {
    ::unlinkat(dir_, temp_.c_str(), 0);
  } else if (errno == EEXIST) {
    refuse(why, "the name " + quoted(folder_ / name) + " is taken");
    return Kept::NameTaken;
  } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
    // A file system without hard links: test the name, then rename. Only this user can write
    // in the folder, so nothing else can take the name in between.
    struct stat st {};
    if (::fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      refuse(why, "the name " + quoted(folder_ / name) + " is taken");
      return Kept::NameTaken;
    }
    if (::renameat(dir_, temp_.c_str(), dir_, name.c_str()) != 0) {
      refuse(why, "cannot name the file " + quoted(folder_ / name) + ": " + errnoText(errno));
      return Kept::No;
    }
  } else {
    refuse(why, "cannot name the file " + quoted(folder_ / name) + ": " + errnoText(errno));
    return Kept::No;
  }
  // close() can be the first to report a failed write. The file already has its final name by
  // then, so that name is removed again rather than left on a file that may be incomplete.
  int closed = ::close(fd_);
  int e = errno;
  // The temporary name is gone and the descriptor closed, so discard() must neither close nor
  // unlink again; it has only the folder left to close.
  fd_ = -1;
  if (closed != 0) {
    ::unlinkat(dir_, name.c_str(), 0);
    discard();
    refuse(why, "cannot finish the file " + quoted(folder_ / name) + ": " + errnoText(e));
    return Kept::No;
  }
  discard();
  return Kept::Yes;
}

#else  // Windows: no symbolic-link planting in a user's own profile; files made new all the same.

bool checkOwnFolder(const std::filesystem::path& folder, std::string* why) {
  std::error_code ec;
  // A missing or unreadable folder gives a status that is neither a link nor a directory, so it
  // ends in the refusal below.
  std::filesystem::file_status st = std::filesystem::symlink_status(folder, ec);
  if (std::filesystem::is_symlink(st)) {
    return refuse(why,
                  "the folder " + quoted(folder) +
                      " is a symbolic link to another place; choose a real folder of your own");
  }
  if (!std::filesystem::is_directory(st)) return refuse(why, quoted(folder) + " is not a folder");
  return true;
}

bool makeOwnFolder(const std::filesystem::path& folder, std::string* why) {
  if (folder.empty()) return refuse(why, "no folder was given");
  std::error_code ec;
  // The error is not looked at here: if the folder could not be made, the check that follows finds
  // no directory and refuses.
  std::filesystem::create_directories(folder, ec);
  return checkOwnFolder(folder, why);
}

NewFile::~NewFile() { discard(); }

// The handle is closed before the removal because Windows does not delete a file that the C
// runtime still holds open.
void NewFile::discard() {
  if (fd_ >= 0) {
    ::_close(fd_);
    std::error_code ec;
    std::filesystem::remove(folder_ / temp_, ec);
  }
  fd_ = -1;
}

bool NewFile::create(const std::filesystem::path& folder, bool ownFolderOnly, std::string* why) {
  discard();
  folder_ = folder;
  if (ownFolderOnly && !checkOwnFolder(folder, why)) return false;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp_ = tempName();
    // _O_EXCL makes the call fail on an existing name, and _O_BINARY keeps newline bytes from
    // being expanded to two, which would corrupt a PDF.
    if (::_wsopen_s(&fd_, (folder / temp_).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    _SH_DENYWR, _S_IREAD | _S_IWRITE) == 0) {
      return true;
    }
    fd_ = -1;
    if (errno != EEXIST) break;
  }
  return refuse(why, "a file cannot be made in the folder " + quoted(folder));
}

bool NewFile::write(std::string_view bytes, std::string* why) {
  while (!bytes.empty()) {
    int n = ::_write(fd_, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (n <= 0) return refuse(why, "cannot write into the folder " + quoted(folder_));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

NewFile::Kept NewFile::keepAs(const std::string& name, bool replace, std::string* why) {
  std::error_code ec;
  // Tested before the handle is closed, so that after NameTaken the file is still open and another
  // name can be tried.
  if (!replace && std::filesystem::exists(std::filesystem::symlink_status(folder_ / name, ec))) {
    refuse(why, "the name " + quoted(folder_ / name) + " is taken");
    return Kept::NameTaken;
  }
  ::_close(fd_);
  fd_ = -1;
  std::filesystem::rename(folder_ / temp_, folder_ / name, ec);
  if (ec) {
    // With `fd_` already -1, discard() would no longer remove the temporary file, so it is done
    // here.
    std::filesystem::remove(folder_ / temp_, ec);
    refuse(why, "cannot name the file " + quoted(folder_ / name));
    return Kept::No;
  }
  return Kept::Yes;
}

#endif

}  // namespace qv::print
