#pragma once

#include <QPainter>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>

// Where the printing side of the desktop plugs into the front-end. The front-end works without
// it: Print Setup then offers the system's printers, or says that none is installed, and image
// controls draw image files. The print layer replaces both to offer its PDF folder and to draw
// spooled page images.

namespace qv::ui {

// Opens the Print Setup dialog over the frame and returns at once (no nested event loop): the
// dialog is answered later, by the user, through its own signals.
using PrintSetupOpener = std::function<void(QWidget* frame)>;
void setPrintSetupOpener(PrintSetupOpener opener);  // an empty one restores the built-in dialog
void openPrintSetup(QWidget* frame);
// The built-in dialog: the system's print dialog when a printer exists, else a note saying
// that no printer is installed.
void openSystemPrintSetup(QWidget* frame);

// Draws what an image control names (Control::image) into target; false when it cannot, and
// the control then stays empty.
using ImagePainter =
    std::function<bool(QPainter& painter, const QRect& target, const QString& image)>;
void setImagePainter(ImagePainter painter);  // an empty one restores the built-in painter
bool paintImage(QPainter& painter, const QRect& target, const QString& image);
// The built-in painter: an image file, scaled to fit and centred.
bool paintImageFile(QPainter& painter, const QRect& target, const QString& image);

// An image control with a vertical scroll bar shows what it names at the control's full width,
// scrolled down by scrollY pixels; its painter also says how tall that is at a width (0 when it
// cannot tell: the image is then drawn to fit, without scrolling).
struct ScrollingImagePainter {
  std::function<bool(QPainter& painter, const QRect& target, const QString& image, int scrollY)>
      paint;
  std::function<int(const QString& image, int width)> height;
};
void setScrollingImagePainter(ScrollingImagePainter painter);  // empty: the built-in one
bool paintScrollingImage(QPainter& painter, const QRect& target, const QString& image, int scrollY);
int scrollingImageHeight(const QString& image, int width);

// The natural size of what an image control names, in inches (empty when it cannot tell): an
// image drawn at a zoom takes that size times the zoom. It is drawn with the scrolling painter
// across the zoomed width.
using ImageSizer = std::function<QSizeF(const QString& image)>;
void setImageSizer(ImageSizer sizer);  // an empty one restores the built-in one
QSizeF imageSize(const QString& image);
// The built-in one: an image file at the resolution it was saved with (96 dots an inch when it
// does not say).
QSizeF imageFileSize(const QString& image);

}  // namespace qv::ui
