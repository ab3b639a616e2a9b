/*
 * Builds print pages from texts, lines and frames and stores them as compact binary files.
 * encodePage() writes a marker, a version, the page size and the fonts, then frames, lines and
 * texts, each text naming its font by index; decodePage() reads the same fields in the same order,
 * so the two must change together. Writer does no bounds checks and relies on a size worked out
 * beforehand, while Reader checks its reads and remembers the first failure. writePageFile() and
 * readPageFile() connect the two to the disk.
 */
#include "platform/print/page.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/print/private_files.h"

namespace qv::print {

TextRun& Page::text(int x, int y, std::string s, Font f, Align a, int w, int h) {
  texts.push_back(TextRun{Rect{x, y, w, h}, std::move(s), std::move(f), a});
  return texts.back();
}

Line& Page::line(int x1, int y1, int x2, int y2, int width) {
  lines.push_back(Line{x1, y1, x2, y2, width});
  return lines.back();
}

Frame& Page::frame(Rect at, int width, bool shaded) {
  frames.push_back(Frame{at, width, shaded});
  return frames.back();
}

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'P', 'G'};
// Bounds that no real page comes near; a file beyond them is damaged, not large.
constexpr uint64_t kMaxItems = 1u << 20;
constexpr uint64_t kMaxString = 1u << 16;
constexpr int64_t kMaxCoordinate = 1 << 24;  // about 400 metres of paper

// These bits are stored in the file, one byte per font, so a changed value would misread pages
// already written.
enum FontFlags : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4 };

// Writes into a buffer sized beforehand for the most the page can take, so that no byte
// checks for room; finish() cuts it to what was written.
class Writer {
 public:
  // What out held before is overwritten from the start. p_ points into out, which must not be
  // resized again until finish().
  Writer(std::string& out, size_t most) : out_(out) {
    out_.resize(most);
    p_ = out_.data();
  }
  void byte(uint8_t b) { *p_++ = static_cast<char>(b); }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02 in
  // hexadecimal. The cast drops the bits above the byte.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<uint8_t>(v));
  }
  // Coordinates may be negative (a rule that starts in the margin): zigzag keeps them short.
  void signedInt(int64_t v) {
    // The shift by 63 gives all ones for a negative number and zero otherwise, so 1 becomes 2, -1
    // becomes 1 and -3 becomes 5.
    varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
  }
  void string(std::string_view s) {
    varint(s.size());
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void rect(const Rect& r) {
    signedInt(r.x);
    signedInt(r.y);
    signedInt(r.w);
    signedInt(r.h);
  }
  void finish() { out_.resize(static_cast<size_t>(p_ - out_.data())); }

 private:
  std::string& out_;
  char* p_ = nullptr;
};

// The most bytes a variable-length integer of 64 bits takes.
constexpr size_t kMaxVarint = 10;

// After a failure the methods can still be called, but their results mean nothing, so a caller may
// read several fields and look at failed() once. pos_ never passes the end of in_, so in_.size() -
// pos_ cannot wrap.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool failed() const { return !why_.empty(); }
  const std::string& why() const { return why_; }
  bool atEnd() const { return pos_ == in_.size(); }
  void fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
  }

  uint8_t byte() {
    if (pos_ >= in_.size()) {
      fail("the page file ends too early");
      return 0;
    }
    return static_cast<uint8_t>(in_[pos_++]);
  }
  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = byte();
      if (failed()) return 0;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    fail("the page file holds a number that is too long");
    return 0;
  }
  int signedInt() {
    uint64_t z = varint();
    // Undoes the zigzag: 5 gives 2 with all bits flipped, which is -3. The range check that
    // follows also makes the cast to int lossless.
    int64_t v = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    if (v < -kMaxCoordinate || v > kMaxCoordinate) {
      fail("the page file holds a position off any page");
      return 0;
    }
    return static_cast<int>(v);
  }
  // A count of items that each take at least `minBytes`: more than the rest of the file can
  // hold means damage, and refusing it early keeps a bad file from asking for huge memory.
  size_t count(size_t minBytes) {
    uint64_t n = varint();
    if (failed()) return 0;
    // kMaxItems is tested first, so the product stays small and cannot overflow. With 50 bytes
    // left and minBytes 6, a count of 9 is refused, since it needs 54.
    if (n > kMaxItems || n * minBytes > in_.size() - pos_) {
      fail("the page file holds more items than it has room for");
      return 0;
    }
    return static_cast<size_t>(n);
  }
  std::string string() {
    uint64_t n = varint();
    if (failed()) return {};
    if (n > kMaxString || n > in_.size() - pos_) {
      fail("the page file holds a text longer than the file");
      return {};
    }
    std::string s(in_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return s;
  }
  Rect rect() {
    Rect r;
    r.x = signedInt();
    r.y = signedInt();
    r.w = signedInt();
    r.h = signedInt();
    return r;
  }

 private:
  std::string_view in_;
  size_t pos_ = 0;
  std::string why_;
};

uint8_t fontFlags(const Font& f) {
  return static_cast<uint8_t>((f.bold ? kBold : 0) | (f.italic ? kItalic : 0) |
                              (f.underline ? kUnderline : 0));
}

}  // namespace

std::string encodePage(const Page& page) {
  std::string out;
  encodePage(page, out);
  return out;
}

void encodePage(const Page& page, std::string& out) {
  // Most texts of a page share two or three fonts: each is written once. A run mostly has the
  // font of the run before it, which is looked at first.
  std::vector<const Font*> fonts;
  std::vector<size_t> fontOf;
  fontOf.reserve(page.texts.size());
  size_t last = 0;
  // Must not come out too small, because Writer does not check for room; too large only costs
  // memory until finish(). A field added to the format has to be counted here or in the sums
  // below.
  size_t most = 4 + 1 + 2 * kMaxVarint + 3 * kMaxVarint;
  for (const TextRun& t : page.texts) {
    // Texts with fonts A, A, B, A get the indexes 0, 0, 1, 0, and two fonts are stored. The size
    // test covers the first text, when fonts is still empty.
    size_t i = last;
    if (i >= fonts.size() || !(*fonts[i] == t.font)) {
      i = 0;
      while (i < fonts.size() && !(*fonts[i] == t.font)) ++i;
      if (i == fonts.size()) {
        fonts.push_back(&t.font);
        most += 2 * kMaxVarint + 1 + t.font.name.size();
      }
      last = i;
    }
    fontOf.push_back(i);
    most += 7 * kMaxVarint + 1 + t.text.size();
  }
  most += kMaxVarint + page.frames.size() * (5 * kMaxVarint + 1);
  most += kMaxVarint + page.lines.size() * (5 * kMaxVarint);

  Writer w(out, most);
  for (char c : kMagic) w.byte(static_cast<uint8_t>(c));
  w.byte(kPageFormatVersion);
  w.signedInt(page.width);
  w.signedInt(page.height);

  w.varint(fonts.size());
  for (const Font* f : fonts) {
    w.string(f->name);
    // A negative size cast to unsigned would become a huge number, so it is written as 0.
    w.varint(static_cast<uint64_t>(f->points < 0 ? 0 : f->points));
    w.byte(fontFlags(*f));
  }

  w.varint(page.frames.size());
  for (const Frame& f : page.frames) {
    w.rect(f.at);
    w.signedInt(f.width);
    w.byte(f.shaded ? 1 : 0);
  }
  w.varint(page.lines.size());
  for (const Line& l : page.lines) {
    w.signedInt(l.x1);
    w.signedInt(l.y1);
    w.signedInt(l.x2);
    w.signedInt(l.y2);
    w.signedInt(l.width);
  }
  w.varint(page.texts.size());
  for (size_t i = 0; i < page.texts.size(); ++i) {
    const TextRun& t = page.texts[i];
    w.rect(t.box);
    w.varint(fontOf[i]);
    w.byte(static_cast<uint8_t>(t.align));
    w.string(t.text);
  }
  w.finish();
}

// Fills a local page and moves it to the caller only when everything was read, so a refused file
// leaves page as it was.
bool decodePage(std::string_view bytes, Page& page, std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (bytes.size() < 5 || bytes.substr(0, 4) != std::string_view(kMagic, 4)) {
    return refuse("not a page file of this program");
  }
  Reader r(bytes.substr(4));
  uint8_t version = r.byte();
  if (version == 0 || version > kPageFormatVersion) {
    return refuse("the page file was made by a newer version of the program (format " +
                  std::to_string(version) + ")");
  }
  Page p;
  p.width = r.signedInt();
  p.height = r.signedInt();
  if (!r.failed() && (p.width <= 0 || p.height <= 0)) r.fail("the page file has no page size");

  // The number given to count() is the fewest bytes one item takes: here the length of an empty
  // name, the size and the flags. After a failure count() returns 0, so the later sections stay
  // empty and their loops do not run.
  std::vector<Font> fonts(r.count(3));
  for (Font& f : fonts) {
    f.name = r.string();
    uint64_t pts = r.varint();
    if (pts > 1000) r.fail("the page file holds a font size no printer has");
    f.points = static_cast<int>(pts);
    uint8_t flags = r.byte();
    f.bold = flags & kBold;
    f.italic = flags & kItalic;
    f.underline = flags & kUnderline;
    if (r.failed()) break;
  }
  p.frames.resize(r.count(6));
  for (Frame& f : p.frames) {
    f.at = r.rect();
    f.width = r.signedInt();
    f.shaded = r.byte() != 0;
    if (r.failed()) break;
  }
  p.lines.resize(r.count(5));
  for (Line& l : p.lines) {
    l.x1 = r.signedInt();
    l.y1 = r.signedInt();
    l.x2 = r.signedInt();
    l.y2 = r.signedInt();
    l.width = r.signedInt();
    if (r.failed()) break;
  }
  p.texts.resize(r.count(7));
  for (TextRun& t : p.texts) {
    t.box = r.rect();
    uint64_t fi = r.varint();
    if (!r.failed() && fi >= fonts.size()) r.fail("a text of the page file names no font");
    // Leaves before fi is used as an index, as it could lie outside fonts.
    if (r.failed()) break;
    t.font = fonts[static_cast<size_t>(fi)];
    uint8_t a = r.byte();
    // Center is the highest value accepted; an alignment placed after it would need this test
    // changed.
    if (a > static_cast<uint8_t>(Align::Center)) r.fail("a text of the page file has no alignment");
    t.align = static_cast<Align>(a);
    t.text = r.string();
    if (r.failed()) break;
  }
  if (!r.failed() && !r.atEnd()) r.fail("the page file goes on after its page");
  if (r.failed()) return refuse(r.why());
  page = std::move(p);
  return true;
}

// The steps run in order and stop at the first that fails, whose reason goes into the message. The
// buffer is kept per thread, so its storage is reused by later pages.
bool writePageFile(const std::filesystem::path& file, const Page& page, std::string* why) {
  NewFile out;
  std::string reason;
  std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  // One buffer for every page the program writes: pages are written one at a time.
  thread_local std::string bytes;
  encodePage(page, bytes);
  if (!out.create(folder, false, &reason) || !out.write(bytes, &reason) ||
      out.keepAs(file.filename().string(), true, &reason) != NewFile::Kept::Yes) {
    if (why) *why = "cannot write the page file " + file.string() + ": " + reason;
    return false;
  }
  return true;
}

// Binary mode keeps the bytes as they are on platforms that translate line ends. page changes only
// when decodePage() accepts the whole file.
bool readPageFile(const std::filesystem::path& file, Page& page, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (why) *why = "cannot open the page file " + file.string();
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (why) *why = "cannot read the page file " + file.string();
    return false;
  }
  std::string reason;
  if (!decodePage(bytes, page, &reason)) {
    if (why) *why = file.filename().string() + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace qv::print
