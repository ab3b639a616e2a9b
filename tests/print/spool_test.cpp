// The spool of finished pages and the page-image queue entries that name them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/print/spool.h"
#include "tests/support/scoped_env.h"

using namespace qv::print;
using qv::testing::TempDir;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// The disk space a file takes, holes left out.
uintmax_t allocated(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return static_cast<uintmax_t>(st.st_blocks) * 512;
}

std::string contentOf(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Page numbered(int n) {
  Page p;
  p.text(1000, 1000, "Page " + std::to_string(n));
  return p;
}

// A page of a list, of a size that differs from page to page: a heading, a frame, a rule and
// lines of five columns each.
Page listPage(int n) {
  Page p;
  Font heading{"Arial", 14, true};
  p.frame({500, 400, 7500, 600}, 10, n % 2 == 0);
  p.text(600, 500, "Customer list, page " + std::to_string(n), heading);
  p.line(500, 1100, 8000, 1100, 5);
  int lines = 10 + n % 41;
  for (int i = 0; i < lines; ++i) {
    int y = 1200 + i * 180;
    std::string id = std::to_string(n * 100 + i);
    p.text(500, y, "C" + id);
    p.text(1500, y, "Customer " + id + " Trading Company");
    p.text(4000, y, std::to_string(i) + " Market Street");
    p.text(6500, y, "555-" + id, Font{"Courier New", 9}, Align::Right, 800);
    p.text(7500, y, id + ".00", Font{}, Align::Right, 500);
  }
  return p;
}

std::string stored(Spool& spool, const Page& page) {
  PageImageEntry e;
  std::string why;
  EXPECT_TRUE(spool.store(page, e, &why)) << why;
  return e.str();
}

bool holds(const Spool& spool, const std::string& entry, const Page& expected) {
  Page back;
  std::string why;
  if (!spool.load(entry, back, &why)) {
    ADD_FAILURE() << entry << ": " << why;
    return false;
  }
  return back == expected;
}

// A limit on how large a file this process may write, with the signal that going past it raises
// ignored, as a full disk is met: the write comes back short, then fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
    old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_signal_)(int) = SIG_DFL;
};

}  // namespace

TEST(Spool, AFolderOfItsOwnThatGoesWithEveryPageInIt) {
  TempDir parent;
  fs::path folder;
  {
    Spool a(parent.path());
    Spool b(parent.path());
    folder = a.folder();
    EXPECT_NE(a.folder(), b.folder());
    EXPECT_EQ(a.folder().parent_path(), parent.path());
    EXPECT_TRUE(fs::is_directory(folder));
    stored(a, numbered(1));
    EXPECT_EQ(a.file().parent_path(), folder);
    EXPECT_TRUE(fs::is_regular_file(a.file()));
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(Spool, EntriesAreShortNamesThatFindTheirPages) {
  TempDir parent;
  Spool spool(parent.path());
  std::set<std::string> names;
  for (int i = 1; i <= 30; ++i) {
    std::string e = stored(spool, numbered(i));
    EXPECT_LE(qv::text::charCount(e), 80);
    EXPECT_TRUE(isPageFile(e));
    EXPECT_FALSE(fs::path(e).is_absolute());
    names.insert(e);
    EXPECT_TRUE(holds(spool, e, numbered(i)));
  }
  EXPECT_EQ(names.size(), 30u);  // every page a name of its own
  EXPECT_EQ(spool.livePages(), 30u);
  // Blanks around an entry do not matter.
  EXPECT_TRUE(holds(spool, "  " + *names.begin() + "   ", numbered(1)));
}

TEST(Spool, AnEntryThatIsAPathNamesAPageFileOfItsOwn) {
  TempDir parent;
  Spool spool(parent.path());
  fs::path own = parent.path() / "own.qvp";
  std::string why;
  ASSERT_TRUE(writePageFile(own, numbered(7), &why)) << why;
  EXPECT_TRUE(isPageFile(own.string()));
  EXPECT_TRUE(holds(spool, own.string(), numbered(7)));
  EXPECT_EQ(spool.livePages(), 0u);
  EXPECT_TRUE(spool.remove(own.string()));
  EXPECT_FALSE(fs::exists(own));
}

TEST(Spool, ManyPagesReadBackAsTheyWereStored) {
  TempDir parent;
  Spool spool(parent.path());
  std::vector<std::string> entries;
  for (int i = 1; i <= 400; ++i) entries.push_back(stored(spool, listPage(i)));
  ASSERT_EQ(spool.livePages(), 400u);
  std::vector<int> order(400);
  for (int i = 0; i < 400; ++i) order[static_cast<size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  for (int i : order) {
    EXPECT_TRUE(holds(spool, entries[static_cast<size_t>(i)], listPage(i + 1))) << i + 1;
  }
}

TEST(Spool, LoadingAnEmptyOrMissingEntryFailsWithAReason) {
  TempDir parent;
  Spool spool(parent.path());
  Page p;
  std::string why;
  EXPECT_FALSE(spool.load("", p, &why));
  EXPECT_NE(why.find("names no page"), std::string::npos);
  EXPECT_FALSE(spool.load("p999999.qvp", p, &why));
  EXPECT_NE(why.find("p999999.qvp"), std::string::npos) << why;
  EXPECT_FALSE(spool.load("logo.qvp", p, &why)) << "a name the spool never gives";
  EXPECT_TRUE(spool.remove("p999999.qvp")) << "deleting what is not there is no failure";
  EXPECT_TRUE(spool.remove(""));
}

TEST(Spool, ARemovedPageIsGoneAndTheOthersStay) {
  TempDir parent;
  Spool spool(parent.path());
  std::vector<std::string> entries;
  for (int i = 1; i <= 5; ++i) entries.push_back(stored(spool, listPage(i)));
  EXPECT_TRUE(spool.remove(entries[2]));
  EXPECT_EQ(spool.livePages(), 4u);
  Page p;
  std::string why;
  EXPECT_FALSE(spool.load(entries[2], p, &why));
  EXPECT_NE(why.find(entries[2]), std::string::npos) << why;
  for (int i : {0, 1, 3, 4})
    EXPECT_TRUE(holds(spool, entries[static_cast<size_t>(i)], listPage(i + 1)));
  EXPECT_TRUE(spool.remove(entries[2])) << "a second time is no failure either";
  EXPECT_EQ(spool.livePages(), 4u);
  // The first page goes too: the rest are still found by their names.
  EXPECT_TRUE(spool.remove(entries[0]));
  for (int i : {1, 3, 4})
    EXPECT_TRUE(holds(spool, entries[static_cast<size_t>(i)], listPage(i + 1)));
}

TEST(Spool, WithNoPageLeftTheFileGivesItsSpaceBack) {
  TempDir parent;
  Spool spool(parent.path());
  PageImageQueue report;
  std::set<std::string> given;
  for (int i = 1; i <= 50; ++i) {
    PageImageEntry e;
    std::string why;
    ASSERT_TRUE(spool.store(listPage(i), e, &why)) << why;
    report.add(e);
    given.insert(e.str());
  }
  EXPECT_GT(fs::file_size(spool.file()), 50u * 1000);
  spool.discard(report);
  EXPECT_TRUE(report.empty());
  EXPECT_EQ(spool.livePages(), 0u);
  EXPECT_EQ(fs::file_size(spool.file()), 0u);
  // The next pages take names never given before, and read back whole from the emptied file.
  std::string next = stored(spool, listPage(51));
  EXPECT_FALSE(given.count(next)) << next;
  EXPECT_TRUE(holds(spool, next, listPage(51)));
  Page gone;
  EXPECT_FALSE(spool.load(*given.begin(), gone, nullptr));
  // Page by page, the same once the last one goes.
  std::string other = stored(spool, listPage(52));
  EXPECT_TRUE(spool.remove(next));
  EXPECT_GT(fs::file_size(spool.file()), 0u);
  EXPECT_TRUE(spool.remove(other));
  EXPECT_EQ(fs::file_size(spool.file()), 0u);
}

// A preview kept open holds its pages while other reports come and go around them: the space of
// those that went comes back, however they were let go, and the pages kept are whole.
struct FreedRun {
  const char* name;
  void (*letGo)(Spool&, PageImageQueue&);
  friend void PrintTo(const FreedRun& r, std::ostream* os) { *os << r.name; }
};

class SpoolHoles : public ::testing::TestWithParam<FreedRun> {};

TEST_P(SpoolHoles, TheSpaceOfPagesLetGoComesBack) {
#ifndef __linux__
  GTEST_SKIP() << "disk space is given back within the file on Linux only";
#endif
  TempDir parent;
  Spool spool(parent.path());
  std::string before = stored(spool, listPage(1));
  PageImageQueue report;
  for (int i = 2; i <= 301; ++i) {
    PageImageEntry e;
    std::string why;
    ASSERT_TRUE(spool.store(listPage(i), e, &why)) << why;
    report.add(e);
  }
  std::string after = stored(spool, listPage(302));
  uintmax_t size = fs::file_size(spool.file());
  ASSERT_GT(allocated(spool.file()), size / 2);
  GetParam().letGo(spool, report);
  EXPECT_EQ(spool.livePages(), 2u);
  EXPECT_EQ(fs::file_size(spool.file()), size) << "the pages kept stay where they are";
  EXPECT_LT(allocated(spool.file()), size / 20);
  EXPECT_TRUE(holds(spool, before, listPage(1)));
  EXPECT_TRUE(holds(spool, after, listPage(302)));
}

INSTANTIATE_TEST_SUITE_P(
    Spool, SpoolHoles,
    ::testing::Values(FreedRun{"TheReportDiscarded",
                               [](Spool& s, PageImageQueue& q) { s.discard(q); }},
                      FreedRun{"OneByOneFirstToLast",
                               [](Spool& s, PageImageQueue& q) {
                                 for (int i = 1; i <= q.records(); ++i) s.remove(q.at(i)->view());
                               }},
                      FreedRun{"OneByOneLastToFirst",
                               [](Spool& s, PageImageQueue& q) {
                                 for (int i = q.records(); i >= 1; --i) s.remove(q.at(i)->view());
                               }},
                      FreedRun{"EveryOtherThenTheRest",
                               [](Spool& s, PageImageQueue& q) {
                                 for (int i = 1; i <= q.records(); i += 2)
                                   s.remove(q.at(i)->view());
                                 for (int i = 2; i <= q.records(); i += 2)
                                   s.remove(q.at(i)->view());
                               }}),
    [](const ::testing::TestParamInfo<FreedRun>& info) { return info.param.name; });

// A page that cannot be written whole is not kept: the spool stays as it was, with a reason the
// user can act on, and takes the next page once there is room again.
TEST(Spool, APageLostByAFailedWriteIsNotKept) {
  TempDir parent;
  Spool spool(parent.path());
  std::vector<std::string> entries;
  for (int i = 1; i <= 3; ++i) entries.push_back(stored(spool, listPage(i)));
  uintmax_t size = fs::file_size(spool.file());
  PageImageEntry e("unchanged");
  std::string why;
  {
    FileSizeLimit limit(size + 100);  // room for a part of the next page only
    EXPECT_FALSE(spool.store(listPage(4), e, &why));
  }
  EXPECT_NE(why.find("cannot be kept"), std::string::npos) << why;
  EXPECT_NE(why.find(spool.folder().string()), std::string::npos) << why;
  EXPECT_EQ(e.str(), "unchanged");
  EXPECT_EQ(spool.livePages(), 3u);
  EXPECT_EQ(fs::file_size(spool.file()), size) << "what part of the page got there is cut off";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(holds(spool, entries[static_cast<size_t>(i)], listPage(i + 1)));
  }
  std::string next = stored(spool, listPage(5));
  EXPECT_TRUE(holds(spool, next, listPage(5)));
  EXPECT_EQ(spool.livePages(), 4u);
}

TEST(Spool, FoldersOfEndedRunsAreRemovedOthersKept) {
  TempDir parent;
  // A process number that cannot belong to a running process, and this process's own.
  fs::path ended = parent.path() / "quorvane-spool-999999999-0badf00d";
  fs::path alive = parent.path() / ("quorvane-spool-1-00000001");  // init never ends
  fs::path other = parent.path() / "quorvane-spool-notanumber";
  fs::path unrelated = parent.path() / "someone-elses-folder";
  for (const fs::path& d : {ended, alive, other, unrelated}) fs::create_directories(d / "x");
  Spool spool(parent.path());
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(unrelated));
}

// A run killed with pages in its spool leaves its folder behind; the next run clears it away.
TEST(Spool, TheSpoolOfAKilledRunIsClearedByTheNext) {
  TempDir parent;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Spool spool(parent.path());
    PageImageEntry e;
    if (!spool.store(listPage(1), e, nullptr)) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  std::vector<fs::path> left;
  for (const auto& d : fs::directory_iterator(parent.path())) left.push_back(d.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_GT(fs::file_size(left[0] / "pages.spool"), 0u);
  Spool next(parent.path());
  EXPECT_FALSE(fs::exists(left[0]));
  EXPECT_TRUE(fs::exists(next.folder()));
}

TEST(RunSpool, AddDiscardAndTheQueueOfEntries) {
  size_t before = Spool::run().livePages();
  PageImageQueue q;
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(addPage(q, numbered(i)));
  ASSERT_EQ(q.records(), 3);
  EXPECT_EQ(Spool::run().livePages(), before + 3);
  Page p;
  ASSERT_TRUE(loadPage(q.at(2)->view(), p));
  EXPECT_EQ(p.texts.front().text, "Page 2");
  PageImageQueue copy = q;
  discardPages(q);
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(Spool::run().livePages(), before);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(loadPage(copy.at(i)->view(), p)) << i;
}

TEST(RunSpool, PageFilesAreToldFromPictures) {
  EXPECT_TRUE(isPageFile("/tmp/x/p000001.qvp"));
  EXPECT_TRUE(isPageFile("p000001.qvp   "));
  EXPECT_FALSE(isPageFile("logo.png"));
  EXPECT_FALSE(isPageFile(".qvp"));
  EXPECT_FALSE(isPageFile(""));
}

// The pages hold names and addresses: no other user may look into the spool.
TEST(Spool, TheFolderAndItsPagesAreTheUsersAlone) {
  qv::testing::Umask open(0);  // what the program asks for, not what the usual mask leaves
  TempDir parent;
  Spool spool(parent.path());
  EXPECT_EQ(modeOf(spool.folder()), 0700u);
  stored(spool, numbered(1));
  EXPECT_EQ(modeOf(spool.file()), 0600u);
  std::string why;
  ASSERT_TRUE(writePageFile(parent.path() / "loose.qvp", numbered(2), &why)) << why;
  EXPECT_EQ(modeOf(parent.path() / "loose.qvp"), 0600u);
}

TEST(Spool, ALinkLeftAtTheSpoolFilesNameIsReplacedNotWrittenThrough) {
  TempDir parent;
  fs::path victim = parent.path() / "victim";
  { std::ofstream(victim) << "keep"; }
  Spool spool(parent.path());
  fs::create_symlink(victim, spool.file());
  fs::create_symlink(victim, parent.path() / "loose.qvp");
  fs::create_symlink(victim, parent.path() / "loose.qvp.part");
  std::string e = stored(spool, numbered(1));
  std::string why;
  ASSERT_TRUE(writePageFile(parent.path() / "loose.qvp", numbered(2), &why)) << why;
  EXPECT_EQ(contentOf(victim), "keep");
  for (const fs::path& p : {spool.file(), parent.path() / "loose.qvp"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p;
  }
  EXPECT_EQ(modeOf(spool.file()), 0600u);
  EXPECT_TRUE(holds(spool, e, numbered(1)));
}

// Only this user's own ended runs are cleared away: not another user's folder, and not a link
// that someone named like one, nor what it points at.
TEST(Spool, FoldersOfEndedRunsThatAreNotTheUsersOwnAreLeftAlone) {
  TempDir parent;
  fs::path target = parent.path() / "someone-elses-files";
  fs::create_directories(target / "x");
  fs::path link = parent.path() / "quorvane-spool-999999998-0badf00d";
  fs::create_directory_symlink(target, link);
  fs::path others = parent.path() / "quorvane-spool-999999997-0badf00d";
  bool root = ::geteuid() == 0;  // only root can give a folder to another user
  if (root) {
    fs::create_directories(others / "x");
    ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
  }
  Spool spool(parent.path());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(target / "x"));
  if (root) {
    EXPECT_TRUE(fs::exists(others / "x"));
  }
}
