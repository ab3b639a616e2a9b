#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One printed page as a display list: what a report layout produces for a finished page and
// what every renderer (screen, printer, PDF) draws. All positions and sizes are in thousandths
// of an inch from the top left corner of the paper, the unit the report layouts are made in,
// so a page looks the same on every device.

namespace qv::print {

constexpr int kLetterWidth = 8500;  // US letter, portrait: every layout of the program fits it
constexpr int kLetterHeight = 11000;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Align : uint8_t { Left = 0, Right = 1, Center = 2 };

struct Font {
  std::string name = "Arial";  // the layout's name; renderers map it to an installed face
  int points = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// A run of text on one line. Its top edge is at box.y. With a width, the text is aligned
// inside [box.x, box.x + box.w]; without one (w = 0), box.x is where a left-aligned text
// starts, a right-aligned one ends and a centred one has its middle. Text is never clipped to
// its box: the report's pictures already cut values to their field widths, and a caption that
// runs over is better seen than lost.
struct TextRun {
  Rect box;
  std::string text;  // UTF-8
  Font font;
  Align align = Align::Left;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// A straight rule; width is the pen's thickness.
struct Line {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width = 10;
  friend bool operator==(const Line&, const Line&) = default;
};

// A rectangle: outlined with a pen of `width` (0: no outline), optionally shaded light grey.
struct Frame {
  Rect at;
  int width = 10;
  bool shaded = false;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// Renderers draw frames first, then lines, then texts, so that shading never hides a text
// whatever order a layout added them in.
struct Page {
  int width = kLetterWidth;
  int height = kLetterHeight;
  std::vector<Frame> frames;
  std::vector<Line> lines;
  std::vector<TextRun> texts;

  TextRun& text(int x, int y, std::string s, Font f = {}, Align a = Align::Left, int w = 0,
                int h = 0);
  Line& line(int x1, int y1, int x2, int y2, int width = 10);
  Frame& frame(Rect at, int width = 10, bool shaded = false);
  friend bool operator==(const Page&, const Page&) = default;
};

// The page file format: "QVPG", a version byte, then the page's size, a table of the fonts it
// uses and its frames, lines and texts, all numbers as variable-length integers. A page of a
// typical report takes a few kilobytes.
constexpr uint8_t kPageFormatVersion = 1;

std::string encodePage(const Page& page);
// The same into `out` (replacing what it held), so that a caller encoding page after page
// reuses one buffer.
void encodePage(const Page& page, std::string& out);
// False, with the reason in *why and `page` unchanged, for anything that is not a whole page
// file of a version this program reads.
bool decodePage(std::string_view bytes, Page& page, std::string* why);

// Writes through a new temporary file that only this user can read and a rename, so a page
// file is either whole or absent and never written through a link left in its place.
bool writePageFile(const std::filesystem::path& file, const Page& page, std::string* why);
bool readPageFile(const std::filesystem::path& file, Page& page, std::string* why);

}  // namespace qv::print
