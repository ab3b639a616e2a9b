/*
 * Routes print setup, image drawing and image measuring either to a replacement installed by the
 * print layer or to a built-in version based on Qt's dialogs and QImage. Each replacement sits in
 * a process-wide static that starts empty, and the public functions test it on every call, so a
 * setter takes effect from the next call on. There is no locking, and the built-in image functions
 * load the file anew each time.
 */
#include "platform/ui_qt/hooks.h"

#include <QImage>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace qv::ui {

namespace {
// A static inside a function is built on first use, so a setter works even during another file's
// static initialisation.
PrintSetupOpener& printSetupOpener() {
  static PrintSetupOpener opener;
  return opener;
}
ImagePainter& imagePainter() {
  static ImagePainter painter;
  return painter;
}
ScrollingImagePainter& scrollingPainter() {
  static ScrollingImagePainter painter;
  return painter;
}
ImageSizer& imageSizer() {
  static ImageSizer sizer;
  return sizer;
}
}  // namespace

void setPrintSetupOpener(PrintSetupOpener opener) { printSetupOpener() = std::move(opener); }

void openPrintSetup(QWidget* frame) {
  if (printSetupOpener()) {
    printSetupOpener()(frame);
  } else {
    openSystemPrintSetup(frame);
  }
}

void openSystemPrintSetup(QWidget* frame) {
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    auto* box =
        new QMessageBox(QMessageBox::Information, "Print Setup",
                        "No printer is installed on this computer.", QMessageBox::Ok, frame);
    box->setObjectName("qvPrintSetup");
    // open() returns at once and no pointer is kept, so the box must delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return;
  }
  // The choice made here is the printer every later print job of this run uses.
  static QPrinter printer(QPrinter::HighResolution);
  // The dialog keeps a pointer to the printer and is answered after this function has returned,
  // which is why the printer is static.
  auto* dialog = new QPrintDialog(&printer, frame);
  dialog->setObjectName("qvPrintSetup");
  dialog->setWindowTitle("Print Setup");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void setImagePainter(ImagePainter painter) { imagePainter() = std::move(painter); }

bool paintImage(QPainter& painter, const QRect& target, const QString& image) {
  // Tested before the hook, so an installed painter never receives an empty name.
  if (image.isEmpty()) return false;
  if (imagePainter()) return imagePainter()(painter, target, image);
  return paintImageFile(painter, target, image);
}

bool paintImageFile(QPainter& painter, const QRect& target, const QString& image) {
  QImage img(image);
  if (img.isNull()) return false;
  // Keeps the proportions, enlarging small images too: 400 by 200 into a 100 by 100 target gives
  // 100 by 50, with 25 pixels free above and below.
  QSize size = img.size().scaled(target.size(), Qt::KeepAspectRatio);
  QRect at(QPoint(0, 0), size);
  at.moveCenter(target.center());
  painter.drawImage(at, img);
  return true;
}

void setScrollingImagePainter(ScrollingImagePainter painter) {
  scrollingPainter() = std::move(painter);
}

bool paintScrollingImage(QPainter& painter, const QRect& target, const QString& image,
                         int scrollY) {
  if (image.isEmpty()) return false;
  if (scrollingPainter().paint) return scrollingPainter().paint(painter, target, image, scrollY);
  QImage img(image);
  if (img.isNull() || img.width() <= 0) return false;
  // Multiplies before dividing, as integer division would lose the ratio: 800 by 1000 at width 400
  // gives 1000 * 400 / 800 = 500.
  int h = img.height() * target.width() / img.width();
  painter.save();
  // The image starts scrollY above the target and may end below it; the clip keeps it off its
  // neighbours, and restore() brings back the caller's clip.
  painter.setClipRect(target);
  painter.drawImage(QRect(target.left(), target.top() - scrollY, target.width(), h), img);
  painter.restore();
  return true;
}

int scrollingImageHeight(const QString& image, int width) {
  if (image.isEmpty() || width <= 0) return 0;
  if (scrollingPainter().height) return scrollingPainter().height(image, width);
  QImage img(image);
  if (img.isNull() || img.width() <= 0) return 0;
  // Must stay the same formula as in paintScrollingImage(), or the scroll range would not match
  // what is drawn.
  return img.height() * width / img.width();
}

void setImageSizer(ImageSizer sizer) { imageSizer() = std::move(sizer); }

QSizeF imageSize(const QString& image) {
  if (image.isEmpty()) return {};
  if (imageSizer()) return imageSizer()(image);
  return imageFileSize(image);
}

QSizeF imageFileSize(const QString& image) {
  QImage img(image);
  if (img.isNull()) return {};
  constexpr double kMetresPerInch = 0.0254;
  // Each axis has its own resolution: 11811 dots a metre is about 300 an inch, so 2400 pixels
  // measure about 8 inches. The fallback also avoids dividing by zero.
  double dpiX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * kMetresPerInch : 96;
  double dpiY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * kMetresPerInch : 96;
  return {img.width() / dpiX, img.height() / dpiY};
}

}  // namespace qv::ui
