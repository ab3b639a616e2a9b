#include "platform/print/spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#define QV_SPOOL_POSIX 1
#else
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

namespace qv::print {

namespace {

constexpr std::string_view kFolderPrefix = "quorvane-spool-";
constexpr const char* kSpoolFileName = "pages.spool";

bool refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

std::string errnoText(int e) { return std::generic_category().message(e); }

long processId() {
#ifdef QV_SPOOL_POSIX
  return static_cast<long>(::getpid());
#else
  return 0;
#endif
}

// A folder of an earlier run whose process is gone. Where the system cannot tell, or the
// process belongs to another user, the folder is left alone.
bool abandoned(const std::filesystem::path& dir) {
#ifdef QV_SPOOL_POSIX
  std::string name = dir.filename().string();
  if (name.rfind(kFolderPrefix, 0) != 0) return false;
  std::string rest = name.substr(kFolderPrefix.size());
  size_t dash = rest.find('-');
  if (dash == std::string::npos || dash == 0) return false;
  long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
    pid = pid * 10 + (rest[i] - '0');
    if (pid > 1'000'000'000) return false;
  }
  if (pid <= 0 || pid == processId()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
#else
  (void)dir;
  return false;
#endif
}

// Only folders of this user's own runs: a folder someone else planted under that name (or a
// link of that name) is none of this program's business.
bool mine(const std::filesystem::path& dir) {
#ifdef QV_SPOOL_POSIX
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
#else
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec));
#endif
}

void removeAbandoned(const std::filesystem::path& parent) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code ignored;
    if (abandoned(it->path()) && mine(it->path())) {
      std::filesystem::remove_all(it->path(), ignored);
    }
  }
}

// The few file operations the spool makes, at explicit offsets so that a failed append leaves
// the next one where it was.
int openNewFile(const std::filesystem::path& file) {
#ifdef QV_SPOOL_POSIX
  return ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
#else
  int fd = -1;
  ::_wsopen_s(&fd, file.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
              _S_IREAD | _S_IWRITE);
  return fd;
#endif
}

void closeFile(int fd) {
#ifdef QV_SPOOL_POSIX
  ::close(fd);
#else
  ::_close(fd);
#endif
}

// Bytes written, or -1 with errno set.
long long writeAt(int fd, const char* data, size_t size, uint64_t offset) {
#ifdef QV_SPOOL_POSIX
  for (;;) {
    ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
#else
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  return ::_write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
#endif
}

long long readAt(int fd, char* data, size_t size, uint64_t offset) {
#ifdef QV_SPOOL_POSIX
  for (;;) {
    ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
#else
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  return ::_read(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
#endif
}

void truncateTo(int fd, uint64_t size) {
#ifdef QV_SPOOL_POSIX
  while (::ftruncate(fd, static_cast<off_t>(size)) != 0 && errno == EINTR) {
  }
#else
  (void)::_chsize_s(fd, static_cast<long long>(size));
#endif
}

// Gives the disk blocks of [from, to) back to the system, where it can; the file reads as
// zeroes there and keeps its size. Only for bytes of pages no one will read again.
void punchHole(int fd, uint64_t from, uint64_t to) {
#if defined(__linux__) && defined(FALLOC_FL_PUNCH_HOLE)
  if (to > from) {
    (void)::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                      static_cast<off_t>(to - from));
  }
#else
  (void)fd;
  (void)from;
  (void)to;
#endif
}

// The number of a spool entry ("p000042.qvp" is 42), or 0 when it is none.
long entryNumber(std::string_view name) {
  if (name.size() < 2 + kPageFileExtension.size() || name.front() != 'p') return 0;
  std::string_view digits = name.substr(1, name.size() - 1 - kPageFileExtension.size());
  if (name.substr(name.size() - kPageFileExtension.size()) != kPageFileExtension) return 0;
  long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || n > std::numeric_limits<long>::max() / 10 - 10) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool isPath(std::string_view name) { return std::filesystem::path(name).is_absolute(); }

}  // namespace

Spool::Spool(const std::filesystem::path& parent) {
  removeAbandoned(parent);
  std::string prefix = std::string(kFolderPrefix) + std::to_string(processId()) + "-";
#ifdef QV_SPOOL_POSIX
  // mkdtemp makes a new folder that only this user can enter (rwx------), under a name no one
  // could have taken before: the pages hold names and addresses.
  std::string name = (parent / (prefix + "XXXXXXXX")).string();
  if (::mkdtemp(name.data())) {
    folder_ = name;
    return;
  }
#else
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(rd()));
    std::filesystem::path dir = parent / (prefix + tag);
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) {
      folder_ = dir;
      return;
    }
  }
#endif
  throw std::runtime_error("cannot make a spool folder for printed pages in " + parent.string());
}

Spool::~Spool() {
  if (fd_ >= 0) closeFile(fd_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

Spool& Spool::run() {
  static Spool spool;
  return spool;
}

std::filesystem::path Spool::file() const { return folder_ / kSpoolFileName; }

bool Spool::open(std::string* why) {
  std::filesystem::path f = file();
  // Made new: never what is already there, a link included. A name someone left in the folder
  // gives way (the name itself, never what a link of that name points at).
  for (int attempt = 0; attempt < 4; ++attempt) {
    fd_ = openNewFile(f);
    if (fd_ >= 0) break;
    if (errno != EEXIST) break;
    std::error_code ec;
    std::filesystem::remove(f, ec);
  }
  if (fd_ < 0) {
    return refuse(why, "the printed pages cannot be kept: no spool file can be made in " +
                           folder_.string() + " (" + errnoText(errno) + ")");
  }
#ifdef QV_SPOOL_POSIX
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_blksize >= 512 && st.st_blksize <= (1 << 20) &&
      (st.st_blksize & (st.st_blksize - 1)) == 0) {
    block_ = static_cast<uint64_t>(st.st_blksize);
  }
#endif
  end_ = 0;
  return true;
}

bool Spool::store(const Page& page, PageImageEntry& entry, std::string* why) {
  if (fd_ < 0 && !open(why)) return false;
  std::string& bytes = encoded_;
  encodePage(page, bytes);
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    return refuse(why, "the page is too large to print");
  }
  size_t done = 0;
  while (done < bytes.size()) {
    long long n = writeAt(fd_, bytes.data() + done, bytes.size() - done, end_ + done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    int e = n < 0 ? errno : ENOSPC;
    // What part of the page got there is cut off again: the next page goes where it began.
    truncateTo(fd_, end_);
    std::string reason;
    if (e == ENOSPC
#ifdef EDQUOT
        || e == EDQUOT
#endif
    ) {
      reason =
          "the disk that holds " + folder_.string() + " is full; make room on it and print again";
    } else if (e == EFBIG) {
      reason = "the spool file in " + folder_.string() +
               " has grown as large as this system lets a file grow; close the previews that "
               "are open and print again";
    } else {
      reason =
          "the spool file in " + folder_.string() + " cannot be written (" + errnoText(e) + ")";
    }
    return refuse(why, "the printed page cannot be kept: " + reason);
  }
  long number = ++next_;
  if (slots_.empty()) first_ = number;
  slots_.push_back(Slot{end_, static_cast<uint32_t>(bytes.size()), true});
  end_ += bytes.size();
  ++live_;
  char name[32];
  std::snprintf(name, sizeof name, "p%06ld", number);
  entry = std::string(name) + std::string(kPageFileExtension);
  return true;
}

const Spool::Slot* Spool::slotOf(std::string_view entry) const {
  long n = entryNumber(entry);
  if (n < first_ || n - first_ >= static_cast<long>(slots_.size())) return nullptr;
  return &slots_[static_cast<size_t>(n - first_)];
}

bool Spool::load(std::string_view entry, Page& page, std::string* why) const {
  std::string_view name = text::trim(entry);
  if (name.empty()) return refuse(why, "the page-image entry names no page");
  if (isPath(name)) return readPageFile(std::filesystem::path(name), page, why);
  const Slot* slot = slotOf(name);
  if (!slot || !slot->live) {
    return refuse(why, "the page " + std::string(name) + " is no longer in the spool");
  }
  std::string bytes(slot->length, '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    long long n = readAt(fd_, bytes.data() + done, bytes.size() - done, slot->offset + done);
    if (n <= 0) {
      return refuse(why, "the page " + std::string(name) + " cannot be read from the spool (" +
                             (n < 0 ? errnoText(errno) : std::string("the file ends first")) + ")");
    }
    done += static_cast<size_t>(n);
  }
  std::string reason;
  if (!decodePage(bytes, page, &reason)) return refuse(why, std::string(name) + ": " + reason);
  return true;
}

bool Spool::free(std::string_view entry, std::vector<size_t>* freed) {
  long n = entryNumber(entry);
  if (n < first_ || n - first_ >= static_cast<long>(slots_.size())) return false;
  size_t i = static_cast<size_t>(n - first_);
  if (!slots_[i].live) return false;
  slots_[i].live = false;
  --live_;
  freed->push_back(i);
  return true;
}

void Spool::release(std::vector<size_t>& freed) {
  if (freed.empty()) return;
  if (live_ == 0) {
    // Nothing left to read: the whole file goes back, and names go on from where they were.
    slots_.clear();
    first_ = next_ + 1;
    end_ = 0;
    truncateTo(fd_, 0);
    freed.clear();
    return;
  }
  // Only whole blocks that no live page shares: a block is given back once every page in it
  // has gone, whichever went last. Pages lie in the file in the order of their slots, so the
  // dead ones around a freed run are found beside it, and need be followed only as far as the
  // blocks its ends lie in.
  std::sort(freed.begin(), freed.end());
  for (size_t at = 0; at < freed.size();) {
    size_t i = freed[at];
    size_t j = i;
    while (at + 1 < freed.size() && freed[at + 1] == j + 1) j = freed[++at];
    ++at;
    uint64_t from = slots_[i].offset;
    uint64_t to = slots_[j].offset + slots_[j].length;
    uint64_t low = from / block_ * block_;
    uint64_t high = (to + block_ - 1) / block_ * block_;
    while (i > 0 && from > low && !slots_[i - 1].live) from = slots_[--i].offset;
    if (i == 0) from = std::min(from, low);  // what lies before the first slot is long gone
    while (j + 1 < slots_.size() && to < high && !slots_[j + 1].live) {
      ++j;
      to = slots_[j].offset + slots_[j].length;
    }
    uint64_t a = (from + block_ - 1) / block_ * block_;
    uint64_t b = to / block_ * block_;
    if (b > a) punchHole(fd_, a, b);
  }
  freed.clear();
  // The index keeps no slot before the first page still wanted.
  while (!slots_.empty() && !slots_.front().live) {
    slots_.pop_front();
    ++first_;
  }
}

bool Spool::remove(std::string_view entry) {
  std::string_view name = text::trim(entry);
  if (name.empty()) return true;
  if (isPath(name)) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(name), ec);
    return !ec;
  }
  std::vector<size_t> freed;
  if (free(name, &freed)) release(freed);
  return true;
}

void Spool::discard(PageImageQueue& queue) {
  std::vector<size_t> freed;
  freed.reserve(static_cast<size_t>(queue.records()));
  for (int i = 1; i <= queue.records(); ++i) {
    std::string_view name = text::trim(queue.at(i)->view());
    if (name.empty()) continue;
    if (isPath(name)) {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(name), ec);
    } else {
      free(name, &freed);
    }
  }
  release(freed);
  queue.free();
}

bool addPage(PageImageQueue& queue, const Page& page, std::string* why) {
  PageImageEntry e;
  if (!Spool::run().store(page, e, why)) return false;
  queue.add(e);
  return true;
}

bool loadPage(std::string_view entry, Page& page, std::string* why) {
  return Spool::run().load(entry, page, why);
}

bool deletePage(std::string_view entry) { return Spool::run().remove(entry); }

void discardPages(PageImageQueue& queue) { Spool::run().discard(queue); }

bool isPageFile(std::string_view image) {
  std::string_view s = text::trimRight(image);
  return s.size() > kPageFileExtension.size() &&
         s.substr(s.size() - kPageFileExtension.size()) == kPageFileExtension;
}

}  // namespace qv::print
