#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/print/page.h"
#include "platform/print/printer.h"

// Drawing pages with QPainter: one renderer for the screen, printers and PDF. A page is laid out
// in thousandths of an inch; the renderer scales it uniformly onto whatever rectangle of the
// device it is given, with fonts sized in the same scale, so that the same page looks the same
// at every size.
//
// Image controls: an image control whose Control::image names a page (print::isPageFile: an
// entry of the run's spool, or the path of a page file of its own) shows that page as a sheet of
// paper fitted into the control; paintImageControl() draws it for the front-end, and any other
// picture file as well.

namespace qv::ui {

// The installed face that stands in for a layout's font: Liberation Sans for Arial and the
// sans-serif system faces (it has Arial's metrics, so layouts made for Arial fit), Liberation
// Serif for Times New Roman, Liberation Mono for Courier New. Other names are kept.
QString faceFor(const std::string& layoutFont);

// The QFont for a layout font at a scale of `pixelsPerMil` device pixels per thousandth of an
// inch, on a device of `deviceDpiY` logical dots per inch.
QFont fontFor(const print::Font& f, double pixelsPerMil, int deviceDpiY);

// Draws the page with its top left corner at target's and target.width() device pixels across
// (its height follows from the page's proportions). Paints no background: a caller that wants
// white paper fills it first.
void renderPage(QPainter& p, const print::Page& page, const QRectF& target);

// Where a page of the given size in thousandths of an inch lands when fitted into `area`
// keeping its proportions, centred.
QRectF fitPage(int pageWidth, int pageHeight, const QRectF& area);

// The page drawn on white paper, widthPixels wide.
QImage pageImage(const print::Page& page, int widthPixels);

// Page i of a job, or nullptr with why when it cannot be had; the page stays valid until the
// next call. The pages of a job in memory, or read from the spool one at a time into `into`.
using PageAt = std::function<const print::Page*(size_t i, std::string* why)>;
PageAt pagesIn(const std::vector<print::Page>& pages);
PageAt pagesFrom(const print::JobPages& pages, print::Page& into);

// All pages into one PDF, each page at its own size, written to `out`, an open file; `file` is
// its name for messages. False with the reason on failure.
bool writePdfTo(int out, const std::filesystem::path& file, const QString& title,
                const std::vector<print::Page>& pages, std::string* why);
// The same with the pages read from the spool one at a time as they are drawn.
bool writePdfTo(int out, const std::filesystem::path& file, const QString& title,
                const print::JobPages& pages, std::string* why);
// The same into a new file of that name (as print::NewFile makes one, replacing what is there).
bool writePdfFile(const std::filesystem::path& file, const QString& title,
                  const std::vector<print::Page>& pages, std::string* why);

// What an image control shows in `area`: a page drawn as a sheet of paper with a thin
// border, fitted into the area, or (fullWidth, for an image with a scroll bar) across the
// area's whole width, scrolled up by scrollY pixels; any other file as a picture scaled to fit.
// False when there is nothing to draw or it cannot be read: the caller leaves the area empty.
bool paintImageControl(QPainter& p, const QRectF& area, const std::string& image,
                       bool fullWidth = false, double scrollY = 0);
// The height in pixels a page takes when drawn across `width` pixels (0 when it cannot be
// read), for the scroll range of a full-width image.
double pageHeightAtWidth(const std::string& image, double width);
// The size in inches of what an image control names: a page its paper, any other picture
// at its own resolution. Empty when it cannot be read.
QSizeF imageInches(const std::string& image);

}  // namespace qv::ui
