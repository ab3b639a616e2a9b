/*
 * Runs report procedures on a headless user interface, fills the data files they read, and turns
 * layouts and finished pages into text for comparison with golden files. start() launches a
 * procedure, runOut() fires its progress window's timer until the window closes or a message
 * waits, and the pages are then read from the global PreviewQueue while the preview is still open.
 * Closing the preview lets the procedure finish, which sets ended and response. The add helpers
 * share the global record buffers, so each one opens and clears its file before it sets any field.
 */
#include "tests/reports/report_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/report_preview.h"
#include "platform/print/spool.h"
#include "shell/globals.h"

namespace qv::report_test {

namespace {

using engines::FieldKind;
using engines::ReportBand;
using engines::ReportField;

// The quotes make blanks at either end of a text visible in the golden files. Quotes inside the
// text are not escaped, as the result is compared and never parsed.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string fontText(const print::Font& f) {
  std::string s = f.name + " " + std::to_string(f.points);
  if (f.bold) s += " bold";
  if (f.italic) s += " italic";
  if (f.underline) s += " underline";
  return s;
}

// Left is the default and gives no text, so the golden files name an alignment only where it
// differs. The other results start with a blank, ready to be appended.
std::string alignText(print::Align a) {
  switch (a) {
    case print::Align::Right:
      return " right";
    case print::Align::Center:
      return " centred";
    case print::Align::Left:
      break;
  }
  return "";
}

// Writes one line for each field: what it shows, then place, size, alignment and font.
void field(std::ostringstream& out, const ReportField& f, const std::string& indent) {
  out << indent;
  switch (f.kind) {
    case FieldKind::Text:
      out << "text " << quoted(f.text);
      break;
    case FieldKind::Variable:
      out << "value " << f.text << " " << quoted(f.picture);
      break;
    case FieldKind::PageNumber:
      out << "page number " << quoted(f.picture);
      break;
    case FieldKind::Total:
      out << "total of " << f.text << " " << quoted(f.picture)
          << (f.reset == engines::TotalReset::Group ? " reset per group" : " never reset");
      for (const std::string& t : f.tally) out << " tally " << t;
      break;
    case FieldKind::Line:
      // A rule is described by its two ends, worked out from its box: x 100, y 50, w 200 and h 0
      // give "line from 100,50 to 300,50". It has no alignment or font, so it ends its own line
      // and returns before the part the other kinds share.
      out << "line from " << f.x << "," << f.y << " to " << f.x + f.w << "," << f.y + f.h << " pen "
          << f.lineWidth << "\n";
      return;
  }
  out << " at " << f.x << "," << f.y;
  // A width or height of zero is left out, as is the font of a field that sets none of its own.
  if (f.w) out << " width " << f.w;
  if (f.h) out << " height " << f.h;
  out << alignText(f.align);
  if (f.font) out << " in " << fontText(*f.font);
  out << "\n";
}

// With onPage the band has a fixed place on the page, and its position and size are written. Group
// and detail bands are placed as the report fills the page, so only their height is given.
void band(std::ostringstream& out, const char* role, const ReportBand& b, bool onPage,
          const std::string& indent = "") {
  out << indent << role << " " << quoted(b.name);
  if (onPage) {
    out << " at " << b.at.x << "," << b.at.y << " " << b.at.w << " x " << b.at.h << "\n";
  } else {
    out << " " << b.at.h << " high\n";
  }
  if (b.fields.empty()) out << indent << "  (empty)\n";
  for (const ReportField& f : b.fields) field(out, f, indent + "  ");
}

}  // namespace

// The order and wording here are the format of the golden files; any change to them makes every
// stored layout differ.
std::string describeLayout(const engines::ReportLayout& l) {
  std::ostringstream out;
  out << "layout " << l.name << "\n";
  out << "page " << l.pageWidth << " x " << l.pageHeight << ", font " << fontText(l.font) << "\n";
  out << "detail area at " << l.detailArea.x << "," << l.detailArea.y << " " << l.detailArea.w
      << " x " << l.detailArea.h << "\n";
  if (l.pageHeader) band(out, "page header", *l.pageHeader, true);
  for (const engines::ReportGroup& g : l.groups) {
    out << "group " << quoted(g.name) << " on " << g.variable
        << (g.pageAfter ? ", page after\n" : "\n");
    if (g.header) band(out, "header", *g.header, false, "  ");
    if (g.footer) band(out, "footer", *g.footer, false, "  ");
  }
  for (const ReportBand& d : l.details) band(out, "detail", d, false);
  if (l.pageFooter) band(out, "page footer", *l.pageFooter, true);
  return out.str();
}

// Lists each page's frames first, then its lines, then its texts, each kind in the order the page
// holds it. Drawing order between the kinds is therefore not recorded.
std::string describePages(const std::vector<print::Page>& pages) {
  std::ostringstream out;
  for (size_t i = 0; i < pages.size(); ++i) {
    const print::Page& p = pages[i];
    out << "page " << i + 1 << " (" << p.width << " x " << p.height << ")\n";
    for (const print::Frame& f : p.frames) {
      out << "  frame " << f.at.x << "," << f.at.y << " " << f.at.w << " x " << f.at.h << "\n";
    }
    for (const print::Line& l : p.lines) {
      out << "  line " << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2 << "\n";
    }
    for (const print::TextRun& t : p.texts) {
      out << "  text " << t.box.x << "," << t.box.y << " " << quoted(t.text);
      if (t.box.w) out << " width " << t.box.w;
      out << alignText(t.align);
      // Only a font other than Arial 10 is named, which keeps the usual text lines short.
      if (!(t.font == engines::arial(10))) out << " in " << fontText(t.font);
      out << "\n";
    }
  }
  return out.str();
}

// Compares byte for byte; both reading and writing are binary so that line ends are not translated
// on any platform.
void expectGolden(const std::string& name, const std::string& actual) {
  std::filesystem::path file = std::filesystem::path(QV_GOLDEN_DIR) / (name + ".txt");
  // The variable counts as soon as it is set, even to 0. The golden file is then written and
  // nothing is compared, so such a run cannot fail on a difference.
  if (std::getenv("QV_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << actual;
    std::cout << "[ golden ] wrote " << file << "\n";
    return;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no golden file " << file
                  << ": review the output and write it with QV_UPDATE_GOLDEN=1";
    return;
  }
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (expected != actual) {
    std::filesystem::path seen = std::filesystem::path(QV_SHOTS_DIR) / "golden" / (name + ".txt");
    std::filesystem::create_directories(seen.parent_path());
    std::ofstream(seen, std::ios::binary) << actual;
    ADD_FAILURE() << name << " differs from " << file << "; what the report made is in " << seen
                  << "\n(diff the two; after a deliberate change write it with QV_UPDATE_GOLDEN=1)";
  }
}

// Runs the procedure on a thread of the runtime and returns when the interface has nothing more to
// do without input. By then the report either waits for its timer or, with nothing to print, has
// already ended.
void ReportTest::start(void (*procedure)()) {
  // Reset before the thread starts, because the procedure may end within the run() below.
  ended = false;
  s.runtime().start([this, procedure] {
    // The request and response are globals shared by all procedures: the request is reset so that
    // no earlier value reaches the report, and the response is copied as soon as the procedure
    // returns.
    ProcRequest = RequestNone;
    procedure();
    response = ProcResponse;
    ended = true;
  });
  ui().run();
}

rt::Window* ReportTest::progress(const std::string& procedure) {
  return ui().find(procedure + "$PROGRESSWINDOW");
}

rt::Window* ReportTest::preview() { return ui().find("Print Preview"); }

int ReportTest::runOut(const std::string& procedure) {
  int ticks = 0;
  while (rt::Window* w = progress(procedure)) {
    // A waiting message has to be answered by the test first; firing on would keep the loop going
    // with the window still open.
    if (ui().hasMessage()) break;
    ui().fireTimer(*w);
    ++ticks;
  }
  return ticks;
}

std::vector<print::Page> ReportTest::previewedPages() { return pagesInPreview(ui()); }

std::vector<print::Page> pagesInPreview(ui::Headless& ui) {
  std::vector<print::Page> pages;
  if (!PreviewQueue || !ui.find("Print Preview")) {
    ADD_FAILURE() << "no preview is open";
    return pages;
  }
  // Queue records are numbered from 1. A page that fails to load is reported but still added, so
  // later pages keep their numbers.
  for (int i = 1; i <= PreviewQueue->records(); ++i) {
    print::Page p;
    std::string why;
    EXPECT_TRUE(print::loadPage(PreviewQueue->at(i)->view(), p, &why)) << why;
    pages.push_back(std::move(p));
  }
  return pages;
}

std::vector<print::Page> ReportTest::pagesOf(void (*procedure)(), const std::string& name) {
  start(procedure);
  runOut(name);
  // The pages are read before the preview is cancelled, since reading them needs the open window,
  // and ended is checked after it, since the procedure returns only then. A report that opens no
  // preview fails here.
  std::vector<print::Page> pages = previewedPages();
  if (preview()) ui().chooseMenu("?PREVIEWCANCEL");
  EXPECT_TRUE(ended) << name;
  EXPECT_EQ(response, ResponseCompleted) << name;
  return pages;
}

namespace {
// Clearing the buffer keeps fields of the record added before out of the next one.
void ready(files::DataFile& f) {
  if (!f.isOpen()) {
    ASSERT_EQ(data::openOrCreate(f), files::kOk) << f.label();
  }
  f.clear();
}
}  // namespace

// As in the other add helpers, a record the file refuses fails the test here, not later as a line
// missing from a page.
void ReportTest::addCustomer(const std::string& number, const std::string& company,
                             const std::string& address, const std::string& address2,
                             const std::string& city) {
  ready(data::CUSTOMER);
  data::CUS->CUSTNUMBER = number;
  data::CUS->COMPANY = company;
  data::CUS->ADDRESS = address;
  data::CUS->ADDRESS2 = address2;
  data::CUS->CITYSTZIP = city;
  ASSERT_EQ(data::CUSTOMER.add(), files::kOk);
}

void ReportTest::addPhone(const std::string& customer, int32_t area, int32_t phone,
                          const std::string& description) {
  ready(data::PHONES);
  data::PHO->CUSTNUMBER = customer;
  data::PHO->AREA = area;
  data::PHO->PHONE = phone;
  data::PHO->DESCRIPTION = description;
  ASSERT_EQ(data::PHONES.add(), files::kOk);
}

void ReportTest::addSupplier(const std::string& number, const std::string& name,
                             const std::string& address, const std::string& address2,
                             const std::string& phone, const std::string& contact) {
  ready(data::QVVENDOR);
  data::VEN->VNUM = number;
  data::VEN->VNAME = name;
  data::VEN->VADR1 = address;
  data::VEN->VADR2 = address2;
  data::VEN->VPHON = phone;
  data::VEN->VCONTACT = contact;
  ASSERT_EQ(data::QVVENDOR.add(), files::kOk);
}

void ReportTest::addSupplierPhone(const std::string& supplier, int32_t area, int32_t phone,
                                  const std::string& description) {
  ready(data::VPHONES);
  data::VPH->VNUM = supplier;
  data::VPH->AREA = area;
  data::VPH->PHONE = phone;
  data::VPH->DESC = description;
  ASSERT_EQ(data::VPHONES.add(), files::kOk);
}

void ReportTest::addLocation(const std::string& number, const std::string& description) {
  ready(data::QVLOCS);
  data::LOC->LOCNO = number;
  data::LOC->LOCDESC = description;
  ASSERT_EQ(data::QVLOCS.add(), files::kOk);
}

// Wraps the normal storage in one that fails reads of this file after the given number. The file
// is closed first, so that the report's own opening goes through the new storage. The fixture owns
// that storage and the file only points to it: attach the file to the normal storage again before
// another call replaces it.
void ReportTest::failReadsOf(files::DataFile& file, int after) {
  if (file.isOpen()) file.close();
  failing = std::make_unique<FailingStorage>(*data::dataStorage(), file.label(), after);
  file.attach(failing.get());
}

}  // namespace qv::report_test
