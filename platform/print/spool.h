#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/page.h"
#include "platform/runtime/queue.h"
#include "platform/values/text.h"

// Finished pages wait in a spool until a preview shows them or a printer takes them. A spool is
// one file in a private folder: each page stored is appended to it, and an index in memory
// tells where each page lies and whether it is still wanted. A report of a thousand pages so
// costs a thousand appends rather than a thousand files made, renamed and deleted.
//
// A page-image queue holds one entry per page, in page order, each naming its page. Entries are
// 80 characters, so a page of the spool is named by a short name ("p000042.qvp") that is never
// given twice in a run; an entry that holds an absolute path names a page file of its own
// (writePageFile), read as it stands.
//
// An image control shows a page when its Control::image holds the entry itself (isPageFile
// tells it from a picture file); the Qt front-end loads it with loadPage and draws it with the
// print renderer.
//
// The pages are stored, loaded and removed on the program's one OS thread (its cooperative
// threads included): the spool takes no lock.

namespace qv::print {

using PageImageEntry = Text<80>;
using PageImageQueue = rt::Queue<PageImageEntry>;

constexpr std::string_view kPageFileExtension = ".qvp";

class Spool {
 public:
  // A fresh folder "quorvane-spool-<process>-<random>" under `parent` that only this user can
  // enter. Folders that this user's earlier runs left behind when they were killed are removed
  // on the way, where the system can tell that their process has ended.
  explicit Spool(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  // Removes the folder with every page still in it.
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // The spool of this run of the program, made on first use and removed when the program ends.
  static Spool& run();

  const std::filesystem::path& folder() const { return folder_; }
  // The file the pages are kept in, made (for this user alone) with the first page stored.
  std::filesystem::path file() const;

  // Appends the page and sets `entry` to its name. When the page cannot be written whole (a
  // full disk), nothing of it is kept: false with the reason, `entry` and the pages already
  // stored as they were.
  [[nodiscard]] bool store(const Page& page, PageImageEntry& entry, std::string* why);
  // False with the reason when the entry names no page that is still stored, or the page
  // cannot be read back.
  [[nodiscard]] bool load(std::string_view entry, Page& page, std::string* why) const;
  // Lets the page go; removing one that is not there is no failure. A page file of its own
  // (an absolute path) is deleted: false when it exists and cannot be.
  bool remove(std::string_view entry);
  // Lets every page of the queue go, in one pass, and empties the queue.
  void discard(PageImageQueue& queue);

  // Pages stored and not yet removed.
  size_t livePages() const { return live_; }

 private:
  struct Slot {
    uint64_t offset = 0;
    uint32_t length = 0;
    bool live = false;
  };
  // The slot of a spool entry, or null when it names none (or an absolute path).
  const Slot* slotOf(std::string_view entry) const;
  // Marks the entry's page dead and adds its slot's index to `freed`; false when it was not
  // live.
  bool free(std::string_view entry, std::vector<size_t>* freed);
  // Gives the disk space of freed pages back: the whole file once no page is live, else the
  // whole blocks that only dead pages occupy.
  void release(std::vector<size_t>& freed);
  // Makes the spool file, on the first page stored.
  bool open(std::string* why);

  std::filesystem::path folder_;
  int fd_ = -1;
  uint64_t end_ = 0;  // where the next page goes
  long next_ = 0;     // the number of the last page named
  long first_ = 1;    // the number of slots_.front()
  std::deque<Slot> slots_;
  size_t live_ = 0;
  uint64_t block_ = 4096;
  std::string encoded_;  // the page being stored, kept so that a run encodes into one buffer
};

// The same on the run's spool.
[[nodiscard]] bool addPage(PageImageQueue& queue, const Page& page, std::string* why = nullptr);
[[nodiscard]] bool loadPage(std::string_view entry, Page& page, std::string* why = nullptr);
bool deletePage(std::string_view entry);
// Lets the page of every entry go and empties the queue: a report discarding its pages.
void discardPages(PageImageQueue& queue);
// Whether an image name is a page (a spool entry or a page file) rather than a picture file.
bool isPageFile(std::string_view image);

}  // namespace qv::print
