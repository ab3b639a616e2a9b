// The Qt renderers: a generated page drawn to PDF and to PNG lands where its display list says.
// Positions in the PDF are read back with poppler's pdftotext; the PNG is checked for ink inside
// those places and nowhere else.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/print/page.h"
#include "platform/print/printer.h"
#include "platform/print/spool.h"
#include "platform/ui_qt/print_render.h"
#include "platform/ui_qt/print_service.h"
#include "tests/support/scoped_env.h"
#include "tests/support/shell_command.h"

using namespace qv;
using namespace qv::print;
namespace fs = std::filesystem;

namespace {

// create_directories accepts a folder that is already there, so every test may call this without
// checking first.
fs::path shotsDir() {
  fs::path d = QV_SHOTS_DIR;
  fs::create_directories(d);
  return d;
}

using qv::testing::TempDir;

using qv::testing::quoted;
using qv::testing::run;

// Whether poppler's report says something, however it spaces its columns.
bool says(const std::string& report, const std::string& pattern) {
  // regex_search finds the pattern anywhere in the report, so it need not cover a whole line.
  // Literal parentheses have to be escaped, as in the page size pattern.
  return std::regex_search(report, std::regex(pattern));
}

// A word as poppler places it, in thousandths of an inch from the page's top left.
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
};

// Asks pdftotext for the word boxes of a single page, counted from 1, by giving the same number as
// first and last page. The closing "-" sends the result to standard output, where run() picks it
// up.
std::vector<Word> wordsOf(const fs::path& pdf, int page = 1) {
  std::string html = run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                         std::to_string(page) + " " + quoted(pdf) + " -");
  std::vector<Word> words;
  // Groups 1 to 4 are the box and group 5 the text. The text is taken as it stands in the markup,
  // with no entity decoded, so the words looked for should hold no "&" or "<".
  std::regex re(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), re), end; it != end; ++it) {
    // Poppler measures in points, 72 to the inch: 36 points become 36 * 1000 / 72 = 500
    // thousandths.
    auto pts = [&](int i) { return std::stod((*it)[i].str()) * 1000.0 / 72.0; };
    words.push_back(Word{(*it)[5].str(), pts(1), pts(2), pts(3), pts(4)});
  }
  return words;
}

// Returns the first word with exactly this text, or null. The pointer leads into the caller's
// vector, so that vector must be a named one that outlives it and is not changed meanwhile.
const Word* find(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words) {
    if (w.text == text) return &w;
  }
  return nullptr;
}

// What each text of the test page is and where its ink must be.
struct Expect {
  const char* text;
  // The edge the layout fixes: "left" xMin, "right" xMax, "centre" the middle.
  const char* edge;
  // The x position of the edge named above, not always the x given to the page: for right-aligned
  // text it is where the text ends.
  double at;
  double top;
  // Zero means that the width is not checked.
  double width;  // the advance of the word at Arial's metrics, in thousandths of an inch
};

// Each text is one word without blanks, because poppler reports word by word and the PDF test
// compares the number of words with expectations(). A text added, moved or removed here needs the
// same change there.
Page testPage() {
  Page p;
  Font heading{"Arial", 12, true};
  Font body{"Arial", 10};
  Font serif{"Times New Roman", 9, false, true};
  p.frame({500, 400, 7500, 500}, 20, true);
  p.line(500, 1500, 8000, 1500, 15);
  p.line(4250, 7000, 4250, 8000, 10);
  p.text(1000, 500, "Heading", heading);
  p.text(1000, 1000, "Left", body);
  // With a width given, the text is aligned inside a box that starts at x: the right edge falls at
  // 1000 + 6000 = 7000, and the centred text below has its middle at 1000 + 6000 / 2 = 4000.
  p.text(1000, 2000, "Right", body, Align::Right, 6000, 200);
  p.text(1000, 3000, "Centre", body, Align::Center, 6000, 200);
  // Without a width, x itself is the edge: this text ends at 7500 and "Middle" is centred on 4250.
  p.text(7500, 4000, "1234.56", body, Align::Right);
  p.text(4250, 5000, "Middle", body, Align::Center);
  p.text(1000, 6000, "Italic", serif);
  return p;
}

// Advance widths of Arial (and of Liberation Sans, which shares them), per 1000 units of em.
double arialWidth(const std::string& s, int points, bool bold) {
  // Only the characters of the test page's regular Arial texts are listed. at() throws for any
  // other, so a new text may need new entries; the bold table covers just "Heading".
  static const std::map<char, int> regular = {
      {'H', 722}, {'e', 556}, {'a', 556}, {'d', 556}, {'i', 222}, {'n', 556},
      {'g', 556}, {'L', 556}, {'f', 278}, {'t', 278}, {'R', 722}, {'h', 556},
      {'C', 722}, {'r', 333}, {'1', 556}, {'2', 556}, {'3', 556}, {'4', 556},
      {'5', 556}, {'6', 556}, {'.', 278}, {'M', 833}, {'l', 222}};
  static const std::map<char, int> boldW = {{'H', 722}, {'e', 556}, {'a', 556}, {'d', 611},
                                            {'i', 278}, {'n', 611}, {'g', 611}};
  double units = 0;
  for (char c : s) units += (bold ? boldW : regular).at(c);
  // Units of em times the type size give points, and those become thousandths of an inch. "Left"
  // at 10 points is 556 + 556 + 278 + 278 = 1668 units, so 16.68 points, or about 231.7
  // thousandths.
  return units / 1000.0 * points * 1000.0 / 72.0;
}

// The counterpart of testPage(): one entry for each text, matched by its wording and not by order.
// "Italic" has width 0 since the tables above hold no serif widths.
std::vector<Expect> expectations() {
  return {
      {"Heading", "left", 1000, 500, arialWidth("Heading", 12, true)},
      {"Left", "left", 1000, 1000, arialWidth("Left", 10, false)},
      {"Right", "right", 7000, 2000, arialWidth("Right", 10, false)},
      {"Centre", "centre", 4000, 3000, arialWidth("Centre", 10, false)},
      {"1234.56", "right", 7500, 4000, arialWidth("1234.56", 10, false)},
      {"Middle", "centre", 4250, 5000, arialWidth("Middle", 10, false)},
      {"Italic", "left", 1000, 6000, 0},
  };
}

}  // namespace

TEST(Fonts, LayoutFacesAreServedByTheLiberationFonts) {
  struct Case {
    const char* layout;
    const char* face;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"arial", "Liberation Sans"},
               {"MS Sans Serif", "Liberation Sans"},
               {"", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ui::faceFor(c.layout).toStdString(), c.face) << c.layout;
    // faceFor only gives a name. QFontInfo tells which font Qt really picked, so this fails where
    // the Liberation fonts are absent even if the mapping is right.
    QFont f = ui::fontFor(Font{c.layout, 10}, 1.0, 96);
    EXPECT_EQ(QFontInfo(f).family().toStdString(), c.face) << c.layout << ": installed?";
  }
  // 10 points at 1.2 pixels per thousandth of an inch (1200 dpi) is 10/72 inch = 166.7 pixels.
  QFont f = ui::fontFor(Font{"Arial", 10}, 1.2, 1200);
  EXPECT_NEAR(f.pointSizeF() * 1200 / 72.0, 166.67, 0.01);
}

// Writes the test page once and questions the file with three poppler tools: pdfinfo for size and
// title, pdffonts for the faces, and pdftotext for the position and width of each word.
TEST(RenderPdf, TextsLandWhereTheDisplayListPutsThem) {
  TempDir dir;
  fs::path pdf = dir.path() / "page.pdf";
  std::string why;
  ASSERT_TRUE(ui::writePdfFile(pdf, "Test page", {testPage()}, &why)) << why;
  // Without overwrite_existing, copy_file would throw on a second run, when the copy of the first
  // is still there.
  fs::copy_file(pdf, shotsDir() / "render-page.pdf", fs::copy_options::overwrite_existing);

  std::string info = run("pdfinfo " + quoted(pdf));
  EXPECT_TRUE(says(info, R"(Page size:\s+612 x 792 pts \(letter\))")) << info;
  EXPECT_TRUE(says(info, R"(Title:\s+Test page)")) << info;
  std::string fonts = run("pdffonts " + quoted(pdf));
  // The blank after "LiberationSans " matters: without it the bold face's name would satisfy the
  // search and a missing regular face would go unnoticed.
  for (const char* face : {"LiberationSans-Bold", "LiberationSans ", "LiberationSerif-Italic"}) {
    EXPECT_NE(fonts.find(face), std::string::npos) << face << " in\n" << fonts;
  }

  std::vector<Word> words = wordsOf(pdf);
  // Equal counts rule out extra words and texts broken in two, which looking up each expected word
  // would not reveal.
  ASSERT_EQ(words.size(), expectations().size());
  for (const Expect& e : expectations()) {
    const Word* w = find(words, e.text);
    ASSERT_NE(w, nullptr) << e.text;
    // Any edge other than "left" or "right" counts as the centre. "Centre" is about 417 wide, so
    // it runs from about 3792 to 4208 and its middle is 4000.
    double edge = std::string(e.edge) == "left"    ? w->xMin
                  : std::string(e.edge) == "right" ? w->xMax
                                                   : (w->xMin + w->xMax) / 2;
    EXPECT_NEAR(edge, e.at, 3) << e.text << " " << e.edge;
    EXPECT_NEAR(w->yMin, e.top, 15) << e.text << ": its top";
    if (e.width > 0) {
      EXPECT_NEAR(w->xMax - w->xMin, e.width, 3) << e.text << ": Arial's width";
    }
  }
  // The type size: a 12-point line is 1.2 times as tall as a 10-point one.
  const Word* h = find(words, "Heading");
  const Word* l = find(words, "Left");
  ASSERT_TRUE(h && l);
  EXPECT_NEAR((h->yMax - h->yMin) / (l->yMax - l->yMin), 1.2, 0.02);
}

// A letter page on either side of the legal one shows that the size changes for one page and then
// changes back. In points, 14000 thousandths are 14 * 72 = 1008.
TEST(RenderPdf, EveryPageAtItsOwnSize) {
  TempDir dir;
  Page letter = testPage();
  Page legal;
  legal.height = 14000;
  // This lies below the 11000 of a letter page, so it has its place only if the second page really
  // is longer.
  legal.text(1000, 13000, "Bottom");
  fs::path pdf = dir.path() / "two.pdf";
  std::string why;
  ASSERT_TRUE(ui::writePdfFile(pdf, "Two", {letter, legal, letter}, &why)) << why;
  std::string info = run("pdfinfo -f 1 -l 3 " + quoted(pdf));
  EXPECT_TRUE(says(info, R"(Pages:\s+3\n)")) << info;
  EXPECT_TRUE(says(info, R"(Page\s+1 size:\s+612 x 792 pts)")) << info;
  EXPECT_TRUE(says(info, R"(Page\s+2 size:\s+612 x 1008 pts)")) << info;
  EXPECT_TRUE(says(info, R"(Page\s+3 size:\s+612 x 792 pts)")) << info;
  std::vector<Word> second = wordsOf(pdf, 2);
  const Word* bottom = find(second, "Bottom");
  ASSERT_NE(bottom, nullptr);
  EXPECT_NEAR(bottom->yMin, 13000, 15);

  // An empty list of pages and a folder that does not exist are both reported as failures.
  EXPECT_FALSE(ui::writePdfFile(dir.path() / "none.pdf", "None", {}, &why));
  EXPECT_FALSE(ui::writePdfFile(dir.path() / "no such folder" / "x.pdf", "X", {letter}, &why));
}

// The words' places come from the PDF and the ink from the image, so the two renderers are checked
// against each other. Every dark pixel must lie in an allowed area, and every word must have some.
TEST(RenderPng, InkOnlyWhereThePageHasSomething) {
  TempDir dir;
  fs::path pdf = dir.path() / "page.pdf";
  std::string why;
  ASSERT_TRUE(ui::writePdfFile(pdf, "Test page", {testPage()}, &why)) << why;
  std::vector<Word> words = wordsOf(pdf);
  ASSERT_FALSE(words.empty());

  for (int width : {1700, 850, 408}) {  // 200 dpi, 100 dpi and a preview page on screen
    QImage img = ui::pageImage(testPage(), width);
    ASSERT_EQ(img.width(), width);
    ASSERT_EQ(img.height(), width * 11000 / 8500);
    ASSERT_TRUE(img.save(QString::fromStdString(
        (shotsDir() / ("render-page-" + std::to_string(width) + ".png")).string())));
    // Pixels per thousandth of an inch: 1700 / 8500 = 0.2, so a text at x 1000 starts at pixel
    // 200.
    double s = width / 8500.0;
    // Where ink may be: the words as the PDF placed them, the frame and the rules, each with a
    // margin of two pixels for antialiasing.
    std::vector<QRectF> allowed;
    // The words go in first, so that an index below words.size() means the same word in allowed,
    // words and inkPerWord. The frame and the rules must be added after them.
    for (const Word& w : words) {
      allowed.push_back(
          QRectF(w.xMin * s, w.yMin * s, (w.xMax - w.xMin) * s, (w.yMax - w.yMin) * s));
    }
    allowed.push_back(QRectF(500 * s, 400 * s, 7500 * s, 500 * s));
    allowed.push_back(QRectF(500 * s, 1500 * s - 1, 7500 * s, 2));
    allowed.push_back(QRectF(4250 * s - 1, 7000 * s, 2, 1000 * s));
    for (QRectF& r : allowed) r.adjust(-2, -2, 2, 2);

    std::vector<int> inkPerWord(words.size(), 0);
    int stray = 0;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        // Paper, the frame's light shading (grey 224) and faint antialiased edges are all lighter
        // than 160 and do not count as ink.
        if (qGray(img.pixel(x, y)) > 160) continue;
        QPointF pt(x + 0.5, y + 0.5);
        bool ok = false;
        // The search does not stop at the first hit, so a pixel where areas overlap counts for
        // each word there. The frame and the rules allow ink but have no counter.
        for (size_t i = 0; i < allowed.size(); ++i) {
          if (allowed[i].contains(pt)) {
            ok = true;
            if (i < words.size()) ++inkPerWord[i];
          }
        }
        if (!ok) ++stray;
      }
    }
    EXPECT_EQ(stray, 0) << "ink outside every item at width " << width;
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_GT(inkPerWord[i], 0) << words[i].text << " not drawn at width " << width;
    }
  }
}

TEST(ImageControls, PageFilesArePaperAndPicturesArePictures) {
  TempDir dir;
  PageImageQueue q;
  ASSERT_TRUE(addPage(q, testPage()));
  std::string page = q.at(1)->str();  // the spool's entry, as a preview names its page
  // The control has the page's own proportions, 408 / 8500 = 528 / 11000 = 0.048, yet the corner
  // pixel checked below keeps its grey, so the paper does not reach the control's edge.
  QImage img(408, 528, QImage::Format_RGB32);
  img.fill(Qt::gray);
  {
    QPainter p(&img);
    EXPECT_TRUE(ui::paintImageControl(p, QRectF(0, 0, 408, 528), page));
    EXPECT_FALSE(ui::paintImageControl(p, QRectF(0, 0, 408, 528), ""));
    EXPECT_FALSE(
        ui::paintImageControl(p, QRectF(0, 0, 408, 528), (dir.path() / "gone.qvp").string()));
  }
  // At about 0.048 pixels per thousandth, this point is near x 4250, y 830: inside the frame and
  // well right of "Heading", which ends near 1660. The white point further down is near y 6250,
  // between "Italic" and the upright rule.
  EXPECT_EQ(img.pixel(204, 40), qRgb(224, 224, 224)) << "the page's shaded frame";
  EXPECT_EQ(img.pixel(1, 1), QColor(Qt::gray).rgb()) << "the control around the paper";
  EXPECT_EQ(img.pixel(204, 300), qRgb(255, 255, 255)) << "white paper";

  QImage logo(20, 10, QImage::Format_RGB32);
  logo.fill(Qt::red);
  fs::path png = dir.path() / "logo.png";
  ASSERT_TRUE(logo.save(QString::fromStdString(png.string())));
  QImage target(100, 100, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter p(&target);
    EXPECT_TRUE(ui::paintImageControl(p, QRectF(0, 0, 100, 100), png.string()));
  }
  // The 20 x 10 logo grows fivefold to 100 x 50, from y 25 to 75 when centred, so the middle is
  // red and y 10 stays white.
  EXPECT_EQ(target.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(50, 10), qRgb(255, 255, 255)) << "scaled to fit, proportions kept";

  // Full width for an enlarged page: as wide as the control, as tall as the page's proportion.
  EXPECT_DOUBLE_EQ(ui::pageHeightAtWidth(page, 850), 1100);
  // A picture has no page proportion, which shows as height 0.
  EXPECT_EQ(ui::pageHeightAtWidth(png.string(), 850), 0);
  // addPage() put the page into the spool shared by the whole run, so it has to be let go here.
  discardPages(q);
}

// A page file of its own is named by its path and read again once it is rewritten; an entry
// that the spool does not hold draws nothing.
TEST(ImageControls, APageFileByItsPathIsReadAgainWhenItChanges) {
  TempDir dir;
  fs::path file = dir.path() / "own.qvp";
  std::string why;
  ASSERT_TRUE(writePageFile(file, testPage(), &why)) << why;
  // This first reading is needed: only a page that has been read before can turn out stale after
  // the rewrite. Half the height then gives 850 * 5500 / 8500 = 550.
  EXPECT_DOUBLE_EQ(ui::pageHeightAtWidth(file.string(), 850), 1100);
  Page half = testPage();
  half.height = 5500;
  auto before = fs::last_write_time(file);
  ASSERT_TRUE(writePageFile(file, half, &why)) << why;
  fs::last_write_time(file, before + std::chrono::seconds(1));  // newer whatever the clock's step
  EXPECT_DOUBLE_EQ(ui::pageHeightAtWidth(file.string(), 850), 550);
  EXPECT_EQ(ui::pageHeightAtWidth("p999999.qvp", 850), 0);
}

TEST(ImageControls, FittingKeepsProportionsAndCentres) {
  // Height is the limit here: 1000 * 8500 / 11000 = 772.7 wide, with (1000 - 772.7) / 2 = 113.6
  // left on each side. In the next case width is the limit, and the spare 900 of height is split
  // above and below.
  QRectF r = ui::fitPage(8500, 11000, QRectF(0, 0, 1000, 1000));
  EXPECT_NEAR(r.width(), 772.7, 0.1);
  EXPECT_DOUBLE_EQ(r.height(), 1000);
  EXPECT_NEAR(r.x(), 113.6, 0.1);
  r = ui::fitPage(8500, 11000, QRectF(10, 20, 850, 2000));
  EXPECT_DOUBLE_EQ(r.width(), 850);
  EXPECT_DOUBLE_EQ(r.y(), 20 + (2000 - 1100) / 2.0);
  // A page without width gives an empty rectangle.
  EXPECT_TRUE(ui::fitPage(0, 11000, QRectF(0, 0, 10, 10)).isEmpty());
}

TEST(QtPrinting, PaperSizesMapBothWays) {
  for (int32_t paper : {PAPER_LETTER, PAPER_LEGAL, PAPER_EXECUTIVE, PAPER_A4, PAPER_A5}) {
    PrinterSettings s;
    s.paper = paper;
    PrinterSettings back;
    ui::setPaperFrom(ui::pageSizeFor(s), back);
    EXPECT_EQ(back.paper, paper);
    // The way there and back would also succeed with a wrong size used in both directions, so the
    // inches are compared with paperMils() as well.
    Rect mils = paperMils(s);
    QSizeF inches = ui::pageSizeFor(s).size(QPageSize::Inch);
    EXPECT_NEAR(inches.width() * 1000, mils.w, 6) << paper;
    EXPECT_NEAR(inches.height() * 1000, mils.h, 6) << paper;
  }
  PrinterSettings custom;
  // A custom paper has to bring its two measures back exactly, not only its kind.
  custom.paper = PAPER_CUSTOM;
  custom.paperWidth = 1000;
  custom.paperLength = 1500;
  PrinterSettings back;
  ui::setPaperFrom(ui::pageSizeFor(custom), back);
  EXPECT_EQ(back.paper, PAPER_CUSTOM);
  EXPECT_EQ(back.paperWidth, 1000);
  EXPECT_EQ(back.paperLength, 1500);
  EXPECT_EQ(ui::capabilitiesOf(QPrinterInfo()), 0u);
}

TEST(QtPrinting, PdfChosenWritesTheQueueIntoThePrintFolder) {
  TempDir dir;
  // The print service and the print folder are settings of the whole process, so both are put back
  // at the end for the tests that follow.
  ui::installQtPrinting();
  setPrintFolder(dir.path() / "Quorvane Prints");
  PrinterSettings settings;
  settings.pdf = true;  // never a real printer from a test
  PageImageQueue q;
  for (int i = 1; i <= 3; ++i) {
    Page p = testPage();
    // The pages are otherwise alike; this mark tells them apart and proves that the PDF keeps the
    // queue's order.
    p.text(1000, 9000, "Folio" + std::to_string(i));
    ASSERT_TRUE(addPage(q, p));
  }
  PrintOutcome out = printPages(q, "CUSTOMERLIST", settings);
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.file.parent_path(), dir.path() / "Quorvane Prints");
  std::string info = run("pdfinfo " + quoted(out.file));
  EXPECT_TRUE(says(info, R"(Pages:\s+3\n)")) << info;
  for (int i = 1; i <= 3; ++i) {
    std::vector<Word> words = wordsOf(out.file, i);
    const Word* folio = find(words, "Folio" + std::to_string(i));
    ASSERT_NE(folio, nullptr) << "page " << i << " in its place";
    EXPECT_NEAR(folio->xMin, 1000, 3);
  }
  discardPages(q);
  setPrintFolder({});
  setPrintService(nullptr);
}

TEST(QtPrinting, APdfWhosePageWentMissingFailsNamingItAndLeavesNoFile) {
  TempDir dir;
  ui::installQtPrinting();
  setPrintFolder(dir.path() / "Quorvane Prints");
  PrinterSettings settings;
  settings.pdf = true;
  PageImageQueue q;
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(addPage(q, testPage()));
  // The page leaves the spool while its entry stays in the queue, so printing meets a name with
  // nothing behind it. As it is the last of three, two good pages come before the failure.
  ASSERT_TRUE(deletePage(q.at(3)->view()));
  PrintOutcome out = printPages(q, "CUSTOMERLIST", settings);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.error.find("page 3 is missing or damaged"), std::string::npos) << out.error;
  // is_empty() throws if the folder does not exist, so this also requires that the folder is there
  // after the failed print.
  EXPECT_TRUE(fs::is_empty(dir.path() / "Quorvane Prints")) << "the unfinished file is gone";
  discardPages(q);
  setPrintFolder({});
  setPrintService(nullptr);
}
