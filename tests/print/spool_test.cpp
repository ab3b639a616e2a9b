// The spool folder of finished pages and the page-image queue entries that name them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include <sys/stat.h>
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

std::string contentOf(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Page numbered(int n) {
  Page p;
  p.text(1000, 1000, "Page " + std::to_string(n));
  return p;
}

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
    PageImageEntry e;
    std::string why;
    ASSERT_TRUE(a.store(numbered(1), e, &why)) << why;
    EXPECT_TRUE(fs::exists(a.pathOf(e.view())));
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(Spool, EntriesAreShortNamesThatFindTheirPages) {
  TempDir parent;
  Spool spool(parent.path());
  std::set<std::string> names;
  for (int i = 1; i <= 30; ++i) {
    PageImageEntry e;
    std::string why;
    ASSERT_TRUE(spool.store(numbered(i), e, &why)) << why;
    EXPECT_LE(qv::text::charCount(e.view()), 80);
    EXPECT_TRUE(isPageFile(e.view()));
    EXPECT_FALSE(fs::path(e.str()).is_absolute());
    names.insert(e.str());
    Page back;
    ASSERT_TRUE(spool.load(e.view(), back, &why)) << why;
    EXPECT_EQ(back, numbered(i));
  }
  EXPECT_EQ(names.size(), 30u);  // every page a file of its own
  // An absolute path is taken as it stands; blanks around an entry do not matter.
  fs::path abs = spool.pathOf(*names.begin());
  EXPECT_EQ(spool.pathOf(abs.string()), abs);
  EXPECT_EQ(spool.pathOf("  " + *names.begin() + "   "), abs);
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
  EXPECT_TRUE(spool.remove("p999999.qvp")) << "deleting what is not there is no failure";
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
#if defined(__unix__) || defined(__APPLE__)
  EXPECT_FALSE(fs::exists(ended));
#endif
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(unrelated));
}

TEST(RunSpool, AddDiscardAndTheQueueOfEntries) {
  PageImageQueue q;
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(addPage(q, numbered(i)));
  ASSERT_EQ(q.records(), 3);
  EXPECT_EQ(pageFile(q.at(1)->view()).parent_path(), Spool::run().folder());
  Page p;
  ASSERT_TRUE(loadPage(q.at(2)->view(), p));
  EXPECT_EQ(p.texts.front().text, "Page 2");
  std::vector<fs::path> files;
  for (int i = 1; i <= 3; ++i) files.push_back(pageFile(q.at(i)->view()));
  discardPages(q);
  EXPECT_TRUE(q.empty());
  for (const fs::path& f : files) EXPECT_FALSE(fs::exists(f)) << f;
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
  PageImageEntry e;
  std::string why;
  ASSERT_TRUE(spool.store(numbered(1), e, &why)) << why;
  EXPECT_EQ(modeOf(spool.pathOf(e.view())), 0600u);
  ASSERT_TRUE(writePageFile(parent.path() / "loose.qvp", numbered(2), &why)) << why;
  EXPECT_EQ(modeOf(parent.path() / "loose.qvp"), 0600u);
}

TEST(Spool, ALinkLeftAtAPagesNameIsReplacedNotWrittenThrough) {
  TempDir parent;
  fs::path victim = parent.path() / "victim";
  { std::ofstream(victim) << "keep"; }
  Spool spool(parent.path());
  // At the names themselves and at the names a writer might try first.
  for (const char* name : {"p000001.qvp", "p000001.qvp.part", "p000001.qvp.tmp"}) {
    fs::create_symlink(victim, spool.folder() / name);
  }
  fs::create_symlink(victim, parent.path() / "loose.qvp");
  fs::create_symlink(victim, parent.path() / "loose.qvp.part");
  PageImageEntry e;
  std::string why;
  ASSERT_TRUE(spool.store(numbered(1), e, &why)) << why;
  ASSERT_TRUE(writePageFile(parent.path() / "loose.qvp", numbered(2), &why)) << why;
  EXPECT_EQ(contentOf(victim), "keep");
  for (const fs::path& p : {spool.pathOf(e.view()), parent.path() / "loose.qvp"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p;
  }
  Page back;
  ASSERT_TRUE(spool.load(e.view(), back, &why)) << why;
  EXPECT_EQ(back, numbered(1));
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
