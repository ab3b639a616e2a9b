// Page display lists and their file format: what goes in comes out, and anything that is not a
// whole page file of a known version is refused with a reason, never half read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/print/page.h"

using namespace qv::print;

namespace {

// Fills frames, lines and texts, and through the texts the font table, with values that differ
// from item to item, so a dropped or swapped field shows up as inequality. The round-trip test
// checks some items by index, such as texts[2] and lines[1], so the order of these calls matters.
Page samplePage() {
  Page p;
  p.frame({500, 400, 7500, 900}, 20, true);
  p.frame({500, 10200, 7500, 300}, 0, false);
  p.line(500, 1400, 8000, 1400, 15);
  p.line(-100, 0, 0, -50, 1);  // rules may start off the paper
  Font title{"Arial", 12, true, false, false};
  Font small{"Times New Roman", 8, false, true, true};
  p.text(1000, 500, "Customer List", title, Align::Center, 6000, 250);
  p.text(7000, 1000, "Page    1", {}, Align::Right);
  // In UTF-8 this name has 23 characters but 28 bytes, so a length counted in characters would cut
  // it short.
  p.text(1000, 1700, "Müller & Söhne – Zürich", small);
  // An empty text in the default font is still an item: it has to come back as the fourth text and
  // not be dropped.
  p.text(1000, 1900, "", {});
  return p;
}

// Bytes of a page file written by hand, for files this program would never write.
struct Bytes {
  // The mark at the start goes into every new Bytes. A piece built for joining onto another must
  // therefore lose its first four bytes, as one case below does with substr(4).
  std::string s = "QVPG";
  Bytes& byte(unsigned b) {
    s.push_back(static_cast<char>(b));
    return *this;
  }
  // Writes seven bits at a time, lowest first, and sets the high bit on every byte but the last.
  // 300 becomes 0xAC 0x02: its low seven bits are 0x2C, and 2 is left over.
  Bytes& varint(unsigned long long v) {
    while (v >= 0x80) {
      byte(static_cast<unsigned>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    return byte(static_cast<unsigned>(v));
  }
  // Moves the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1 and
  // -100 become 0, 1, 2 and 199. The shift is made on the unsigned value; v >> 63 then gives all
  // ones for a negative number and flips the rest.
  Bytes& zigzag(long long v) {
    return varint((static_cast<unsigned long long>(v) << 1) ^
                  static_cast<unsigned long long>(v >> 63));
  }
  // Version 1 and a letter page in thousandths of an inch. Four counts with their items follow in
  // a valid file, fonts first and texts last.
  Bytes& header() { return byte(1).zigzag(8500).zigzag(11000); }
};

}  // namespace

TEST(PageFormat, EveryItemSurvivesTheRoundTrip) {
  Page in = samplePage();
  Page out;
  std::string why;
  ASSERT_TRUE(decodePage(encodePage(in), out, &why)) << why;
  EXPECT_EQ(out, in);
  // Spot checks that equality compares what matters.
  ASSERT_EQ(out.texts.size(), 4u);
  EXPECT_EQ(out.texts[0].font.points, 12);
  EXPECT_TRUE(out.texts[0].font.bold);
  EXPECT_EQ(out.texts[0].align, Align::Center);
  EXPECT_EQ(out.texts[2].text, "Müller & Söhne – Zürich");
  EXPECT_TRUE(out.texts[2].font.underline);
  EXPECT_EQ(out.lines[1].x1, -100);
  EXPECT_EQ(out.lines[1].y2, -50);
  EXPECT_TRUE(out.frames[0].shaded);
}

TEST(PageFormat, AFontSharedByManyTextsIsStoredOnce) {
  Page p;
  for (int i = 0; i < 60; ++i) {
    // A new Font object is built for every text, so sharing has to be found by comparing values,
    // not addresses.
    p.text(1000, 1700 + i * 150, "Line " + std::to_string(i), Font{"Arial", 10});
    p.text(7000, 1700 + i * 150, std::to_string(i * 12.5), Font{"Arial", 10}, Align::Right);
  }
  std::string bytes = encodePage(p);
  size_t n = 0;
  // None of the texts contains the word, so each hit is a stored font name. The search resumes one
  // byte after the last hit.
  for (size_t at = bytes.find("Arial"); at != std::string::npos; at = bytes.find("Arial", at + 1))
    ++n;
  EXPECT_EQ(n, 1u);
  // 120 short texts: well under the size of the same page as plain text with its positions.
  EXPECT_LT(bytes.size(), 120u * 20u);
}

// Page after page through one buffer, as a report writes them: each comes out as written on its
// own, whatever the buffer held, with fonts taken back up after others and the widest values.
TEST(PageFormat, PagesEncodedThroughOneBufferAreEachWholeAndAlone) {
  Page large;
  const Font fonts[] = {Font{"Arial", 10}, Font{"Arial", 10, true}, Font{"Courier New", 9}};
  for (int i = 0; i < 300; ++i) {
    // The lengths run from 0 to 2093 bytes. As 7 % 3 is 1, the index runs 0, 1, 2, 0 and so on:
    // the font changes with every text and returns to one already used.
    large.text(-(1 << 24), (1 << 24) - i, std::string(static_cast<size_t>(i) * 7, 'w'),
               fonts[(i * 7) % 3], Align::Center, 1 << 24, 1 << 24);
    large.line(-(1 << 24), i, 1 << 24, -i, 1 << 24);
    large.frame({1 << 24, -(1 << 24), 1 << 24, 1 << 24}, 1 << 24, i % 2 == 0);
  }
  const Page small = samplePage();
  std::string buffer;
  // The order matters: the small page goes into a buffer that just held over 300,000 bytes, where
  // a leftover tail would show, and then the buffer has to grow again.
  for (const Page* page : std::vector<const Page*>{&large, &small, &large}) {
    encodePage(*page, buffer);
    EXPECT_EQ(buffer, encodePage(*page));
    Page out;
    std::string why;
    ASSERT_TRUE(decodePage(buffer, out, &why)) << why;
    EXPECT_EQ(out, *page);
  }
}

TEST(PageFormat, EveryTruncationIsRefused) {
  std::string bytes = encodePage(samplePage());
  // Starts with no bytes at all and stops one short of the whole file, which would be valid.
  for (size_t n = 0; n < bytes.size(); ++n) {
    Page out = samplePage();
    // The page handed in is neither empty nor equal to the one in the file, so clearing it and
    // filling it in part would both be noticed.
    out.texts.clear();
    Page before = out;
    std::string why;
    EXPECT_FALSE(decodePage(bytes.substr(0, n), out, &why)) << "cut at " << n;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(out, before) << "a refused file leaves the page as it was";
  }
}

TEST(PageFormat, DamagedOrForeignFilesAreRefusedWithTheirReason) {
  // The reason is a fragment looked for inside the message, so the wording around it may change.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Each entry is well formed up to its one fault, so that the check it is named after is the one
  // to answer. The text without a font, for example, has a font count of zero and then a text that
  // names font 0; the unknown alignment has a proper font and a text whose alignment byte is 7.
  Case cases[] = {
      {"empty", "", "not a page file"},
      {"another format", "%PDF-1.4\n", "not a page file"},
      {"newer version", Bytes().byte(2).s, "newer version"},
      {"version zero", Bytes().byte(0).s, "newer version"},
      {"no page size",
       Bytes().byte(1).zigzag(0).zigzag(11000).varint(0).varint(0).varint(0).varint(0).s,
       "no page size"},
      {"text without a font",
       Bytes()
           .header()
           .varint(0)
           .varint(0)
           .varint(0)
           .varint(1)
           .zigzag(0)
           .zigzag(0)
           .zigzag(0)
           .zigzag(0)
           .varint(0)
           .byte(0)
           .varint(1)
           .byte('x')
           .s,
       "names no font"},
      {"unknown alignment",
       Bytes().header().varint(1).varint(5).s + "Arial" +
           Bytes()
               .varint(10)
               .byte(0)
               .varint(0)
               .varint(0)
               .varint(1)
               .zigzag(0)
               .zigzag(0)
               .zigzag(0)
               .zigzag(0)
               .varint(0)
               .byte(7)
               .varint(0)
               .s.substr(4),
       "no alignment"},
      {"count beyond the file", Bytes().header().varint(1ull << 40).s, "more items"},
      {"text beyond the file", Bytes().header().varint(1).varint(60000).s + "Arial",
       "longer than the file"},
      {"position off any page", Bytes().byte(1).zigzag(1ll << 40).s, "off any page"},
      {"trailing bytes", Bytes().header().varint(0).varint(0).varint(0).varint(0).byte(0).s,
       "goes on after"},
  };
  for (const Case& c : cases) {
    Page out;
    std::string why;
    EXPECT_FALSE(decodePage(c.bytes, out, &why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
  // The smallest valid file, for contrast: an empty letter page.
  Page out;
  std::string why;
  // Four zero counts complete the file. Comparing with Page{} also holds the default page to 8500
  // by 11000.
  EXPECT_TRUE(decodePage(Bytes().header().varint(0).varint(0).varint(0).varint(0).s, out, &why))
      << why;
  EXPECT_EQ(out, Page{});
}

TEST(PageFormat, RandomDamageNeverCrashesAndNeverHalfReads) {
  std::string good = encodePage(samplePage());
  // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
  std::mt19937 rng(12345);
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = good;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) {
      // A byte may be hit twice or be given the value it had, and changed text is still valid
      // text. Some rounds can therefore decode, and the checks below apply to refusals alone.
      bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
    }
    Page out;
    std::string why;
    if (!decodePage(bytes, out, &why)) {
      ++refused;
      EXPECT_EQ(out, Page{});
      EXPECT_FALSE(why.empty());
    }
  }
  // Without a single refusal the checks inside the loop would have tested nothing.
  EXPECT_GT(refused, 0);
}

TEST(PageFiles, WrittenWholeAndReadBack) {
  // The random number keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() /
             ("qv-page-test-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  Page in = samplePage();
  std::string why;
  ASSERT_TRUE(writePageFile(dir / "a.qvp", in, &why)) << why;
  EXPECT_FALSE(std::filesystem::exists(dir / "a.qvp.part"));
  Page out;
  ASSERT_TRUE(readPageFile(dir / "a.qvp", out, &why)) << why;
  EXPECT_EQ(out, in);

  EXPECT_FALSE(readPageFile(dir / "missing.qvp", out, &why));
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
  { std::ofstream(dir / "bad.qvp") << "QVPG\x01garbage"; }
  // The bytes have the right mark and version 1, so reading gets past both and fails in what
  // follows. The \x01 escape ends before the g, which is no hex digit.
  EXPECT_FALSE(readPageFile(dir / "bad.qvp", out, &why));
  EXPECT_NE(why.find("bad.qvp"), std::string::npos) << "the reason names the file: " << why;
  // The writer does not create a missing parent folder; it reports failure.
  EXPECT_FALSE(writePageFile(dir / "no such folder" / "b.qvp", in, &why));
  std::filesystem::remove_all(dir);
}
