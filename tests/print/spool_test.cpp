// The spool folder of finished pages and the page-image queue entries that name them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "platform/print/spool.h"

using namespace qv::print;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path =
      fs::temp_directory_path() / ("qv-spool-test-" + std::to_string(std::random_device{}()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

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
    Spool a(parent.path);
    Spool b(parent.path);
    folder = a.folder();
    EXPECT_NE(a.folder(), b.folder());
    EXPECT_EQ(a.folder().parent_path(), parent.path);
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
  Spool spool(parent.path);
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
  Spool spool(parent.path);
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
  fs::path ended = parent.path / "quorvane-spool-999999999-0badf00d";
  fs::path alive = parent.path / ("quorvane-spool-1-00000001");  // init never ends
  fs::path other = parent.path / "quorvane-spool-notanumber";
  fs::path unrelated = parent.path / "someone-elses-folder";
  for (const fs::path& d : {ended, alive, other, unrelated}) fs::create_directories(d / "x");
  Spool spool(parent.path);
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
