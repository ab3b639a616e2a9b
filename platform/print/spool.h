#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/print/page.h"
#include "platform/runtime/queue.h"
#include "platform/values/text.h"

// Finished pages wait in a spool folder, one small file per page, until a preview shows them or
// a printer takes them. A page-image queue holds one entry per page, in page order, each naming
// its page file. Entries are 80 characters, so they name a file by its name inside the run's
// spool folder ("p000042.qvp"); an entry that holds an absolute path is taken as it stands.
//
// An image control shows a page when its Control::image holds the full path of the page file
// (pageFile() of the entry); the Qt front-end draws it with the print renderer.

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

  // Stores a page in a new file and sets `entry` to its name.
  bool store(const Page& page, PageImageEntry& entry, std::string* why);
  std::filesystem::path pathOf(std::string_view entry) const;
  bool load(std::string_view entry, Page& page, std::string* why) const;
  // Deletes the page file; false when it exists and cannot be deleted.
  bool remove(std::string_view entry) const;

 private:
  std::filesystem::path folder_;
  long next_ = 0;
};

// The same on the run's spool.
bool addPage(PageImageQueue& queue, const Page& page, std::string* why = nullptr);
std::filesystem::path pageFile(std::string_view entry);
bool loadPage(std::string_view entry, Page& page, std::string* why = nullptr);
bool deletePage(std::string_view entry);
// Deletes the page file of every entry and empties the queue: a report discarding its pages.
void discardPages(PageImageQueue& queue);
// Whether an image name is a page file rather than a picture file.
bool isPageFile(std::string_view image);

}  // namespace qv::print
