#include "platform/print/spool.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#define QV_SPOOL_POSIX 1
#endif

namespace qv::print {

namespace {

constexpr std::string_view kFolderPrefix = "quorvane-spool-";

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
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

Spool& Spool::run() {
  static Spool spool;
  return spool;
}

bool Spool::store(const Page& page, PageImageEntry& entry, std::string* why) {
  char name[32];
  std::snprintf(name, sizeof name, "p%06ld", ++next_);
  std::string file = std::string(name) + std::string(kPageFileExtension);
  if (!writePageFile(folder_ / file, page, why)) return false;
  entry = file;
  return true;
}

std::filesystem::path Spool::pathOf(std::string_view entry) const {
  std::filesystem::path p{std::string(text::trim(entry))};
  if (p.empty() || p.is_absolute()) return p;
  return folder_ / p;
}

bool Spool::load(std::string_view entry, Page& page, std::string* why) const {
  if (text::trim(entry).empty()) {
    if (why) *why = "the page-image entry names no page";
    return false;
  }
  return readPageFile(pathOf(entry), page, why);
}

bool Spool::remove(std::string_view entry) const {
  std::filesystem::path p = pathOf(entry);
  if (p.empty()) return true;
  std::error_code ec;
  std::filesystem::remove(p, ec);
  return !ec;
}

bool addPage(PageImageQueue& queue, const Page& page, std::string* why) {
  PageImageEntry e;
  if (!Spool::run().store(page, e, why)) return false;
  queue.add(e);
  return true;
}

std::filesystem::path pageFile(std::string_view entry) { return Spool::run().pathOf(entry); }

bool loadPage(std::string_view entry, Page& page, std::string* why) {
  return Spool::run().load(entry, page, why);
}

bool deletePage(std::string_view entry) { return Spool::run().remove(entry); }

void discardPages(PageImageQueue& queue) {
  for (int i = 1; i <= queue.records(); ++i) deletePage(queue.at(i)->view());
  queue.free();
}

bool isPageFile(std::string_view image) {
  std::string_view s = text::trimRight(image);
  return s.size() > kPageFileExtension.size() &&
         s.substr(s.size() - kPageFileExtension.size()) == kPageFileExtension;
}

}  // namespace qv::print
