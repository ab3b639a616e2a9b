// Settings files: a section's keys found without regard to case, values without the blanks
// around them, comments and other sections passed over, and a file that is missing or not an
// INI file read as an empty section with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/settings_file.h"
#include "tests/support/scoped_env.h"

using qv::rt::readSettings;
using qv::rt::SettingsSection;

namespace {

// GoogleTest builds a new fixture for each test, so tests share no directory. Within one test,
// though, each write() replaces the same TEST.INI.
class SettingsFile : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    std::filesystem::path f = dir.path() / "TEST.INI";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // readSettings opens the file.
    std::ofstream(f) << text;
    return f;
  }
  qv::testing::TempDir dir;
};

TEST_F(SettingsFile, FindsTheSectionsKeysWithoutRegardToCase) {
  std::filesystem::path f = write(
      "; the texts\n"
      "[Other]\nTitle=Not this one\n"
      "[Display Strings 1.5]\n"
      "  Window Title  =   Report Preview  \n"
      "# another comment\n"
      "Formula=a=b\n"
      "Empty=\n");
  std::string why;
  SettingsSection s = readSettings(f, "DISPLAY STRINGS 1.5", &why);
  EXPECT_EQ(why, "");
  EXPECT_EQ(s.find("window title").value_or("(none)"), "Report Preview");
  // Only the first equals sign parts key from value, so "Formula=a=b" yields "a=b".
  EXPECT_EQ(s.find("FORMULA").value_or("(none)"), "a=b");
  // A key with nothing after its equals sign is present with an empty value; "(none)" would mean
  // it was not found.
  EXPECT_EQ(s.find("Empty").value_or("(none)"), "");
  EXPECT_FALSE(s.find("Title").has_value()) << "a key of another section";
  EXPECT_EQ(s.get("Missing", "its default"), "its default");
}

TEST_F(SettingsFile, ASectionTheFileDoesNotHaveIsEmptyWithoutAReason) {
  std::string why;
  EXPECT_TRUE(readSettings(write("[Other]\nA=1\n"), "DISPLAY STRINGS 1.5", &why).empty());
  // The empty reason is what tells an absent section from a file that could not be read.
  EXPECT_EQ(why, "");
}

TEST_F(SettingsFile, AMissingFileIsEmptyAndSaysWhy) {
  std::string why;
  EXPECT_TRUE(readSettings(dir.path() / "NONE.INI", "DISPLAY STRINGS 1.5", &why).empty());
  EXPECT_NE(why.find("NONE.INI"), std::string::npos) << why;
}

TEST_F(SettingsFile, AFileThatIsNoIniFileIsEmptyAndSaysWhereItWentWrong) {
  struct Case {
    const char* name;
    const char* text;
  };
  // In the first three texts a good A=1 comes before the faulty line, yet the result must be
  // empty: keys read before the fault are not handed out. write() overwrites the file for each
  // case.
  for (Case c :
       {Case{"a key twice", "[DISPLAY STRINGS 1.5]\nA=1\nA=2\n"},
        Case{"a section twice", "[DISPLAY STRINGS 1.5]\nA=1\n[DISPLAY STRINGS 1.5]\nB=2\n"},
        Case{"a line without a key", "[DISPLAY STRINGS 1.5]\nA=1\njust words\n"},
        Case{"an unclosed section", "[DISPLAY STRINGS 1.5\nA=1\n"}}) {
    std::string why;
    EXPECT_TRUE(readSettings(write(c.text), "DISPLAY STRINGS 1.5", &why).empty()) << c.name;
    EXPECT_NE(why.find("line"), std::string::npos) << c.name << ": " << why;
  }
}

}  // namespace
