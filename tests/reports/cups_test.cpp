// Printing through a real print system: a customer list and an inventory report sent to a CUPS
// queue that makes PDF files, the queue's pages rendered and compared with the same pages as the
// preview draws them. The queue's PDF may carry no text layer, so the pages are compared as
// pictures. scripts/test.sh starts the private scheduler (scripts/private_cups.sh) and names the
// queue and its PDF folder in QV_CUPS_QUEUE and QV_CUPS_OUT; without them the tests say why and
// are skipped.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/print/printer.h"
#include "platform/ui_qt/print_render.h"
#include "platform/ui_qt/print_service.h"
#include "reports/lists.h"
#include "tests/reports/inv_support.h"
#include "tests/reports/report_support.h"
#include "tests/support/shell_command.h"

namespace qv::reports {
namespace {

namespace fs = std::filesystem;
using qv::testing::quoted;
using qv::testing::run;

constexpr int kDpi = 100;  // glyphs drawn well enough that only their edges differ

struct Queue {
  std::string name;
  fs::path out;
};

// The private queue, or the reason there is none.
bool privateQueue(Queue* q, std::string* why) {
  const char* name = std::getenv("QV_CUPS_QUEUE");
  const char* out = std::getenv("QV_CUPS_OUT");
  if (!name || !*name || !out || !*out || !std::getenv("CUPS_SERVER")) {
    *why = "no private CUPS scheduler is running (scripts/test.sh starts one where CUPS can start)";
    return false;
  }
  q->name = name;
  q->out = out;
  return true;
}

std::set<fs::path> pdfsIn(const fs::path& dir) {
  std::set<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".pdf") out.insert(e.path());
  }
  return out;
}

// The PDF the queue made of the job: a file new in its folder, named after the job, once it is
// whole (poppler reads all its pages and it has stopped growing). Waits for the scheduler, as a
// user waits for the printer.
fs::path awaitJob(const Queue& q, const std::set<fs::path>& before, const std::string& job,
                  size_t pages) {
  const std::string whole = "Pages:           " + std::to_string(pages) + "\n";
  std::map<fs::path, uintmax_t> sizes;
  for (int i = 0; i < 600; ++i) {
    for (const fs::path& p : pdfsIn(q.out)) {
      if (before.count(p) || p.filename().string().find(job) == std::string::npos) continue;
      std::error_code ec;
      const uintmax_t size = fs::file_size(p, ec);
      const bool steady = !ec && sizes.count(p) && sizes[p] == size;
      sizes[p] = size;
      if (steady && run("pdfinfo " + quoted(p) + " 2>/dev/null").find(whole) != std::string::npos)
        return p;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Gray pictures of a PDF's pages at kDpi.
std::vector<QImage> rendered(const fs::path& pdf, const fs::path& dir) {
  run("pdftoppm -r " + std::to_string(kDpi) + " -gray -png " + quoted(pdf) + " " +
      quoted(dir / "page"));
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".png") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<QImage> out;
  for (const fs::path& f : files) {
    out.push_back(
        QImage(QString::fromStdString(f.string())).convertToFormat(QImage::Format_Grayscale8));
  }
  return out;
}

// How much two gray pictures of a page differ: the share of pixels that are dark in one and
// light in the other, after both are smoothed a little (anti-aliasing and the round trip
// through PostScript move an edge by a pixel), and the share of dark pixels on the page.
struct Difference {
  double apart = 1, ink = 0;
};
Difference compare(QImage a, QImage b) {
  const QSize size = a.size().boundedTo(b.size());
  auto smooth = [&](const QImage& img) {
    return img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(size / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  a = smooth(a);
  b = smooth(b);
  long long apart = 0, ink = 0, all = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* ra = a.constScanLine(y);
    const uchar* rb = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x, ++all) {
      const bool da = ra[x] < 160, db = rb[x] < 160;
      apart += da != db;
      ink += da;
    }
  }
  return {static_cast<double>(apart) / std::max(1LL, all),
          static_cast<double>(ink) / std::max(1LL, all)};
}

// Prints the pages on the queue and expects the queue's pages to be the preview's: as many, and
// each drawn alike.
void expectPrintedAsPreviewed(const std::vector<print::Page>& pages, const std::string& job,
                              const std::string& shotName) {
  Queue q;
  std::string why;
  if (!privateQueue(&q, &why)) GTEST_SKIP() << why;
  ASSERT_FALSE(pages.empty());
  const std::set<fs::path> before = pdfsIn(q.out);
  ui::QtPrintService qt;
  print::PrinterSettings settings;
  settings.device = q.name;
  print::PrintOutcome outcome = qt.print(job, pages, settings);
  ASSERT_TRUE(outcome.ok) << outcome.message();
  const fs::path pdf = awaitJob(q, before, job, pages.size());
  ASSERT_FALSE(pdf.empty()) << "the queue made no PDF of " << pages.size() << " pages in " << q.out;

  const fs::path shots = fs::path(QV_SHOTS_DIR) / ("cups-" + shotName);
  fs::remove_all(shots);
  fs::create_directories(shots);
  fs::copy_file(pdf, shots / "queue.pdf");
  fs::remove(pdf);  // the queue's folder is not the test's: nothing is left there
  std::vector<QImage> theirs = rendered(shots / "queue.pdf", shots);
  ASSERT_EQ(theirs.size(), pages.size()) << "pages the queue printed";
  std::vector<QImage> ours;
  for (size_t i = 0; i < pages.size(); ++i) {
    ours.push_back(
        ui::pageImage(pages[i], theirs[i].width()).convertToFormat(QImage::Format_Grayscale8));
    ours.back().save(
        QString::fromStdString((shots / ("preview-" + std::to_string(i + 1) + ".png")).string()));
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Difference own = compare(ours[i], theirs[i]);
    EXPECT_GT(own.ink, 0.002) << "the queue's page is blank";
    EXPECT_LT(own.apart, 0.01) << "of the page differs from the preview";
    // Pages of one report look much alike: each of the queue's pages is still nearer its own
    // page of the preview than the pages next to it (none lost, doubled or out of order).
    for (size_t j : {i - 1, i + 1}) {
      if (j >= pages.size()) continue;
      EXPECT_LT(own.apart, compare(ours[j], theirs[i]).apart) << "nearer page " << j + 1;
    }
  }
}

class ListThroughCups : public report_test::ReportTest {};

TEST_F(ListThroughCups, TheQueuePrintsTheCustomerListAsThePreviewShowsIt) {
  for (int i = 1; i <= 60; ++i) {
    addCustomer("C" + std::to_string(1000 + i), "Customer " + std::to_string(i),
                std::to_string(i) + " Main Street", "", "Ashford, KY 40601");
  }
  std::vector<print::Page> pages = pagesOf(CUSTOMERLIST, "CUSTOMERLIST");
  ASSERT_GE(pages.size(), 2u);
  expectPrintedAsPreviewed(pages, "CUSTOMERLIST", "customer-list");
}

class InventoryThroughCups : public inv_test::InvReportsTest {};

TEST_F(InventoryThroughCups, TheQueuePrintsAnInventoryReportAsItsPagesAreDrawn) {
  for (const char* at : {"A", "B"}) location(at);
  for (int i = 1; i <= 40; ++i) {
    item(("ITEM-" + std::to_string(100 + i)).c_str(), i % 2 ? "A" : "B",
         {{"INV:DESC", "Zinc plated bolt"}, {"INV:ONHAND", "12"}, {"INV:PRICE", "1.25"}});
  }
  start("INVBYNBRPR");
  ui().type("?LOCATION1", "A");
  ui().type("?LOCATION2", "B");
  ui().tab();
  print();
  std::vector<print::Page> pages = printed();
  ASSERT_FALSE(pages.empty());
  expectPrintedAsPreviewed(pages, "INVBYNBRPR", "inventory");
}

}  // namespace
}  // namespace qv::reports
