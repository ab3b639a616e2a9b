/*
 * Scales pages laid out in thousandths of an inch onto QPainter devices, with renderPage() as the
 * drawing step shared by page images, image controls and PDF output. For a PDF, pagesIn() or
 * pagesFrom() wraps the source of the pages as a PageAt, and one loop fetches and draws them in
 * turn. Image controls instead name their page, which is loaded through a small cache whose
 * pointers hold only until the next lookup, so callers use them at once.
 */
#include "platform/ui_qt/print_render.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <deque>
#include <system_error>

#include "platform/print/private_files.h"
#include "platform/print/spool.h"
#include "platform/ui_qt/hooks.h"

namespace qv::ui {

namespace {

// Fine enough that positions in a PDF land within a hundredth of a millimetre.
constexpr int kPdfDpi = 1200;

QString lower(const std::string& s) { return QString::fromStdString(s).trimmed().toLower(); }

QColor shade() { return QColor(224, 224, 224); }

// The scale is in device pixels per thousandth of an inch: a width of 10 at 0.096 comes to 0.96,
// which is below 1 and so becomes 0, Qt's cosmetic pen.
QPen penFor(int widthMils, double scale) {
  QPen pen(Qt::black);
  double w = widthMils * scale;
  // A hairline is still drawn, one device pixel wide.
  pen.setWidthF(w < 1.0 ? 0.0 : w);
  // Flat caps end a line exactly at its end points, and mitred joins keep the corners of a frame
  // square.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// Pages drawn on screen are loaded again only when they may have changed: a preview repaints
// its pages far more often than a report makes them. A page of the spool never changes once
// stored (its name is never given again), so it is kept by its entry; a page file of its own
// is read again when the file is newer.
struct CachedPage {
  std::string image;
  // Stays at its default for a spool entry, which is matched by name alone.
  std::filesystem::file_time_type time;
  print::Page page;
};

// Looks the trimmed name up and loads the page on a miss. The pointer leads into the cache, and a
// later call may erase or drop what it points to. A hit does not move its entry, so the page
// loaded longest ago goes first once there are more than 16.
const print::Page* cachedPage(const std::string& image) {
  static std::deque<CachedPage> cache;
  constexpr size_t kKeep = 16;
  std::string name(text::trim(image));
  // An absolute path marks a page file of its own; other names are taken as spool entries.
  bool file = std::filesystem::path(name).is_absolute();
  std::filesystem::file_time_type time{};
  if (file) {
    std::error_code ec;
    // The time is taken before the page is read, so a file rewritten in between shows a different
    // time at the next call and is loaded again.
    time = std::filesystem::last_write_time(name, ec);
    if (ec) return nullptr;
  }
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->image == name) {
      // Any difference in time counts, so a file replaced by one with an older time is also
      // reloaded.
      if (!file || it->time == time) return &it->page;
      cache.erase(it);
      break;
    }
  }
  print::Page page;
  if (!print::loadPage(name, page, nullptr)) return nullptr;
  cache.push_front(CachedPage{std::move(name), time, std::move(page)});
  if (cache.size() > kKeep) cache.pop_back();
  return &cache.front().page;
}

}  // namespace

// Names are compared trimmed and in lower case, but an unknown name is returned with its own
// capitals.
QString faceFor(const std::string& layoutFont) {
  QString n = lower(layoutFont);
  if (n.isEmpty() || n == "arial" || n == "helvetica" || n == "ms sans serif" ||
      n == "microsoft sans serif" || n == "ms shell dlg" || n == "ms shell dlg 2" ||
      n == "system" || n == "sans" || n == "sans-serif") {
    return QStringLiteral("Liberation Sans");
  }
  if (n == "times new roman" || n == "times" || n == "times roman" || n == "ms serif" ||
      n == "serif") {
    return QStringLiteral("Liberation Serif");
  }
  if (n == "courier new" || n == "courier" || n == "monospace") {
    return QStringLiteral("Liberation Mono");
  }
  return QString::fromStdString(layoutFont).trimmed();
}

QFont fontFor(const print::Font& f, double pixelsPerMil, int deviceDpiY) {
  QString face = faceFor(f.name);
  QFont font(face);
  // The hint steers Qt's choice of a substitute when the face is not installed.
  font.setStyleHint(face.contains(QStringLiteral("Mono"))    ? QFont::TypeWriter
                    : face.contains(QStringLiteral("Serif")) ? QFont::Serif
                                                             : QFont::SansSerif);
  // A point is 1000/72 thousandths of an inch; the device turns points into pixels through its
  // own resolution, so the size is given in the points that make the wanted pixels there.
  double pixels = f.points * 1000.0 / 72.0 * pixelsPerMil;
  // At 0.096 pixels per thousandth, 10 points make 13.33 pixels, which on a 96 dpi device is 10
  // points again; at half that scale it is 5.
  double points = pixels * 72.0 / (deviceDpiY > 0 ? deviceDpiY : 96);
  // Qt does not accept a point size of zero or less, which a tiny scale or an empty size could
  // otherwise give.
  font.setPointSizeF(std::max(points, 0.1));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  // Kerning and hinting would move glyphs off the layout's positions at small sizes.
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QRectF fitPage(int pageWidth, int pageHeight, const QRectF& area) {
  if (pageWidth <= 0 || pageHeight <= 0 || area.isEmpty()) return {};
  // The tighter direction sets the scale: a page of 8500 by 11000 in an area of 400 by 400 becomes
  // about 309 by 400, with about 45 pixels free on either side.
  double s = std::min(area.width() / pageWidth, area.height() / pageHeight);
  QSizeF size(pageWidth * s, pageHeight * s);
  return QRectF(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

// Frames come first, then lines, then texts, so that shading never covers the writing. The
// target's height is not used, and the painter's state is restored at the end.
void renderPage(QPainter& p, const print::Page& page, const QRectF& target) {
  if (page.width <= 0 || target.width() <= 0) return;
  const double s = target.width() / page.width;
  auto X = [&](double x) { return target.x() + x * s; };
  auto Y = [&](double y) { return target.y() + y * s; };
  int dpi = p.device() ? p.device()->logicalDpiY() : 96;

  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);

  for (const print::Frame& f : page.frames) {
    QRectF r(X(f.at.x), Y(f.at.y), f.at.w * s, f.at.h * s);
    if (f.shaded) p.fillRect(r, shade());
    if (f.width > 0) {
      p.setPen(penFor(f.width, s));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r);
    }
  }
  for (const print::Line& l : page.lines) {
    p.setPen(penFor(l.width, s));
    p.drawLine(QPointF(X(l.x1), Y(l.y1)), QPointF(X(l.x2), Y(l.y2)));
  }
  p.setPen(Qt::black);
  for (const print::TextRun& t : page.texts) {
    if (t.text.empty()) continue;
    QFont font = fontFor(t.font, s, dpi);
    // Measured for the painter's own device, so that the widths used for alignment match what is
    // drawn there.
    QFontMetricsF fm(font, p.device());
    QString text = QString::fromStdString(t.text);
    double width = fm.horizontalAdvance(text);
    double left = X(t.box.x);
    double span = t.box.w * s;
    // With a box width, text is aligned within the box; without one, box.x is itself the right end
    // or the centre of the text. Text 40 pixels wide, right-aligned at 100 with no box width,
    // starts at 60.
    switch (t.align) {
      case print::Align::Left:
        break;
      case print::Align::Right:
        left = (t.box.w > 0 ? left + span : left) - width;
        break;
      case print::Align::Center:
        left = (t.box.w > 0 ? left + span / 2 : left) - width / 2;
        break;
    }
    p.setFont(font);
    // drawText() takes the baseline, so adding the ascent puts the top of the text at box.y.
    p.drawText(QPointF(left, Y(t.box.y) + fm.ascent()), text);
  }
  p.restore();
}

QImage pageImage(const print::Page& page, int widthPixels) {
  if (page.width <= 0 || page.height <= 0 || widthPixels <= 0) return {};
  // Multiplied as long long so that large sizes do not overflow: 850 pixels across a page of 8500
  // by 11000 give a height of 1100.
  int height = static_cast<int>(static_cast<long long>(widthPixels) * page.height / page.width);
  QImage img(widthPixels, std::max(height, 1), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  renderPage(p, page, QRectF(0, 0, widthPixels, height));
  p.end();
  return img;
}

// Holds a reference to the vector, which must outlive the result, and does not check the index.
PageAt pagesIn(const std::vector<print::Page>& pages) {
  return [&pages](size_t i, std::string*) -> const print::Page* { return &pages[i]; };
}

// Each load overwrites the same page, so memory holds one page however long the job is. Both
// arguments are held by reference and must outlive the result.
PageAt pagesFrom(const print::JobPages& pages, print::Page& into) {
  return [&pages, &into](size_t i, std::string* why) -> const print::Page* {
    return pages.load(static_cast<int>(i), into, why) ? &into : nullptr;
  };
}

namespace {

bool writePdfTo(QIODevice& out, const QString& title, size_t count, const PageAt& pageAt,
                std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (count == 0) return refuse("there are no pages to write");
  const print::Page* pg = pageAt(0, why);
  if (!pg) return false;
  QPdfWriter writer(&out);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("Quorvane"));
  writer.setResolution(kPdfDpi);
  auto layoutOf = [](const print::Page& page) {
    // ExactMatch keeps Qt from replacing the size with a standard paper size close to it.
    QPageSize size(QSizeF(page.width / 1000.0, page.height / 1000.0), QPageSize::Inch, QString(),
                   QPageSize::ExactMatch);
    // Portrait leaves width and height as given, so a page wider than it is high stays that way.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  };
  // The first page's layout must be set before the painter begins, because beginning starts that
  // page.
  writer.setPageLayout(layoutOf(*pg));
  QPainter p;
  if (!p.begin(&writer)) return refuse("cannot write the PDF file");
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      pg = pageAt(i, why);
      if (!pg) {
        p.end();
        return false;
      }
      // Set before newPage(), since the new page takes the layout in force when it is started.
      writer.setPageLayout(layoutOf(*pg));
      if (!writer.newPage()) {
        p.end();
        return refuse("cannot add a page to the PDF file");
      }
    }
    // This is 1.2 device pixels per thousandth of an inch, so a page 8500 wide spans 10200.
    double s = kPdfDpi / 1000.0;
    renderPage(p, *pg, QRectF(0, 0, pg->width * s, pg->height * s));
  }
  if (!p.end()) return refuse("cannot finish the PDF file");
  return true;
}

bool writePdfTo(int out, const std::filesystem::path& file, const QString& title, size_t count,
                const PageAt& pageAt, std::string* why) {
  QFile device;
  std::string reason;
  // The handle stays the caller's: DontCloseHandle leaves it open when the QFile goes away.
  if (!device.open(out, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    reason = "cannot write the PDF file";
  } else if (writePdfTo(device, title, count, pageAt, &reason) && device.flush()) {
    return true;
  }
  // Without a reason from the writing, as when only the flush failed, the device's own error text
  // is used.
  if (why) {
    *why = reason.empty() ? "cannot write the PDF file " + file.string() + ": " +
                                device.errorString().toStdString()
                          : reason + " " + file.string();
  }
  return false;
}

}  // namespace

bool writePdfTo(int out, const std::filesystem::path& file, const QString& title,
                const std::vector<print::Page>& pages, std::string* why) {
  return writePdfTo(out, file, title, pages.size(), pagesIn(pages), why);
}

bool writePdfTo(int out, const std::filesystem::path& file, const QString& title,
                const print::JobPages& pages, std::string* why) {
  print::Page page;
  return writePdfTo(out, file, title, static_cast<size_t>(pages.size()), pagesFrom(pages, page),
                    why);
}

bool writePdfFile(const std::filesystem::path& file, const QString& title,
                  const std::vector<print::Page>& pages, std::string* why) {
  print::NewFile out;
  // A bare file name has no parent path, so the new file is then created in the current folder.
  std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (!out.create(folder, false, why) || !writePdfTo(out.handle(), file, title, pages, why)) {
    return false;
  }
  // Reached only once the whole PDF is written, so a failed write does not give the file its final
  // name.
  return out.keepAs(file.filename().string(), true, why) == print::NewFile::Kept::Yes;
}

bool paintImageControl(QPainter& p, const QRectF& area, const std::string& image, bool fullWidth,
                       double scrollY) {
  if (image.empty() || area.isEmpty()) return false;
  if (!print::isPageFile(image)) {
    QImage picture(QString::fromStdString(image));
    if (picture.isNull()) return false;
    QRectF r = fitPage(picture.width(), picture.height(), area);
    p.drawImage(r, picture);
    return true;
  }
  const print::Page* page = cachedPage(image);
  if (!page || page->width <= 0 || page->height <= 0) return false;
  QRectF sheet;
  if (fullWidth) {
    // A page of 8500 by 11000 across 425 pixels is 550 high; a scrollY of 100 moves its top 100
    // pixels above the area, where the clip hides it.
    double h = area.width() * page->height / page->width;
    sheet = QRectF(area.x(), area.y() - scrollY, area.width(), h);
  } else {
    // A little of the control shows around the paper, so a frame drawn with it stays seen.
    sheet = fitPage(page->width, page->height, area.adjusted(3, 3, -3, -3));
  }
  p.save();
  // Within what the caller already keeps the drawing to (the part of a zoomed page on view).
  p.setClipRect(area, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p.fillRect(sheet, Qt::white);
  renderPage(p, *page, sheet);
  // Drawn after the page so that the page's own shading cannot cover the border; width 0 keeps it
  // thin at any scale.
  p.setPen(QPen(QColor(96, 96, 96), 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(sheet);
  p.restore();
  return true;
}

// Uses the same proportion as the fullWidth case of paintImageControl(), so a scroll range built
// on it matches the sheet drawn.
double pageHeightAtWidth(const std::string& image, double width) {
  if (!print::isPageFile(image)) return 0;
  const print::Page* page = cachedPage(image);
  if (!page || page->width <= 0) return 0;
  return width * page->height / page->width;
}

QSizeF imageInches(const std::string& image) {
  if (!print::isPageFile(image)) return imageFileSize(QString::fromStdString(image));
  const print::Page* page = cachedPage(image);
  if (!page || page->width <= 0 || page->height <= 0) return {};
  // A page of 8500 by 11000 gives 8.5 by 11 inches.
  return {page->width / 1000.0, page->height / 1000.0};
}

}  // namespace qv::ui
