// Pictures of the report preview for people to look at: the window model of REPORTPREVIEW,
// driven headlessly into its single, facing and enlarged views, drawn with the print renderer
// for its page images. Saved under shots/ in the build folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <filesystem>
#include <memory>
#include <string>

#include "engines/report_preview.h"
#include "platform/print/page.h"
#include "platform/print/spool.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/print_render.h"
#include "platform/ui_qt/print_service.h"
#include "platform/ui_qt/qt_front_end.h"
#include "platform/ui_qt/window_view.h"
#include "shell/globals.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Scales window units to pixels. The bars drawn around the client area are given in pixels and are
// not scaled.
constexpr double kPxPerDu = 3.0;
constexpr int kBarHeight = 24;

fs::path shotsDir() {
  fs::path d = QV_SHOTS_DIR;
  // Does nothing when the folder is there, so every save can go through this function.
  fs::create_directories(d);
  return d;
}

// A page of a customer list as the report engine would lay it out.
print::Page listPage(int n, int of) {
  static const char* names[] = {
      "Abbott Hardware",  "Baker & Sons",  "Carlisle Supply", "Dunmore Traders", "Eastgate Stores",
      "Fairview Farm Co", "Granger Tools", "Holloway Paints", "Ivy Lane Gifts",  "Jasper Electric"};
  print::Page p;
  print::Font title{"Arial", 14, true};
  print::Font head{"Arial", 9, true};
  print::Font body{"Arial", 9};
  p.text(1000, 600, "Customer List", title, print::Align::Center, 6500, 300);
  p.text(1000, 1050, "12/22/26", body);
  p.text(7500, 1050, "Page " + std::to_string(n) + " of " + std::to_string(of), body,
         print::Align::Right);
  p.frame({1000, 1300, 6500, 260}, 10, true);
  p.text(1100, 1340, "Number", head);
  p.text(2000, 1340, "Company", head);
  p.text(4600, 1340, "City", head);
  p.text(7400, 1340, "Balance", head, print::Align::Right);
  for (int row = 0; row < 40; ++row) {
    // Counts rows across pages, with n starting at 1. Page 2, row 0 gives k = 40: number C00041,
    // the first name again, Springfield as 40 % 3 is 1, and the balance 680.50.
    int k = (n - 1) * 40 + row;
    // The last row, 39, lands at 9500 and so stays above the closing rule at 9800.
    int y = 1700 + row * 200;
    char number[16];
    std::snprintf(number, sizeof number, "C%05d", k + 1);
    p.text(1100, y, number, body);
    p.text(2000, y, names[k % 10], body);
    p.text(4600, y, k % 3 ? "Springfield" : "Riverside", body);
    // The whole part stays within 100 to 999 and the cents within 10 to 99, so the cents need no
    // leading zero.
    p.text(7400, y, std::to_string(100 + (k * 37) % 900) + "." + std::to_string(10 + k % 90), body,
           print::Align::Right);
  }
  p.line(1000, 9800, 7500, 9800, 10);
  p.text(1000, 9900, "Quorvane", body);
  return p;
}

// The ampersand marks the shortcut key in a caption and is not part of what the user reads:
// "&File" becomes "File".
QString plain(const std::string& caption) {
  QString s = QString::fromStdString(caption);
  s.remove('&');
  return s;
}

// top is already in pixels and is added after scaling. With top at 48, a control at (10, 20)
// starts at pixel (30, 108).
QRectF rectOf(const rt::Rect& r, double top) {
  return QRectF(r.x * kPxPerDu, top + r.y * kPxPerDu, r.w * kPxPerDu, r.h * kPxPerDu);
}

// The window as a front-end would show it: menu bar, client area, status line.
QImage drawWindow(const rt::Window& w) {
  const rt::WindowDesc& d = w.desc();
  bool menuBar = false;
  for (const rt::Control& c : w.controls()) {
    // An item without a parent belongs on the bar; items inside a menu have one and are not drawn.
    // This has to be known before the image is made, because the bar adds to its height.
    if (c.desc.kind == rt::ControlKind::MenuItem && c.desc.parent.empty()) menuBar = true;
  }
  int width = static_cast<int>(d.at.w * kPxPerDu);
  int top = kBarHeight + (menuBar ? kBarHeight : 0);
  // With a menu bar and a status line, a window 200 units high gives 48 + 600 + 24 = 672 pixels.
  int height = top + static_cast<int>(d.at.h * kPxPerDu) + (d.statusBar ? kBarHeight : 0);
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(QColor(240, 240, 240));
  QPainter p(&img);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font(ui::faceFor(d.font), 9);
  p.setFont(font);

  // Caption.
  p.fillRect(QRectF(0, 0, width, kBarHeight), QColor(40, 70, 130));
  p.setPen(Qt::white);
  p.drawText(QRectF(8, 0, width - 16, kBarHeight), Qt::AlignVCenter,
             QString::fromStdString(w.title()));

  if (menuBar) {
    double x = 6;
    for (const rt::Control& c : w.controls()) {
      if (c.desc.kind != rt::ControlKind::MenuItem || !c.desc.parent.empty() || !c.visible)
        continue;
      QString t = plain(c.text);
      // The width comes from the text as drawn in this font, plus seven pixels on either side.
      // Hidden items are passed over before this and leave no gap.
      double tw = p.fontMetrics().horizontalAdvance(t) + 14;
      p.setPen(c.enabled ? Qt::black : QColor(150, 150, 150));
      p.drawText(QRectF(x, kBarHeight, tw, kBarHeight), Qt::AlignCenter, t);
      x += tw;
    }
    p.setPen(QColor(200, 200, 200));
    p.drawLine(0, top - 1, width, top - 1);
  }

  for (const rt::Control& c : w.controls()) {
    if (!c.visible) continue;
    QRectF r = rectOf(c.desc.at, top);
    // Pen and brush carry over from one control to the next, so every branch sets those it needs.
    // Kinds not named here are left out, among them the menu items, which are already on the bar.
    switch (c.desc.kind) {
      case rt::ControlKind::Box:
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(r);
        break;
      case rt::ControlKind::Image:
        if (c.desc.vscroll) {
          QRectF bar(r.right() - 16, r.top(), 16, r.height());
          p.fillRect(bar, QColor(225, 225, 225));
          // The thumb is a fixed picture at the top of the bar, 45 percent of its height, and does
          // not follow the real scroll position.
          p.fillRect(QRectF(bar.x() + 3, bar.y() + 3, 10, r.height() * 0.45),
                     QColor(170, 170, 170));
          // The strip for the bar comes off before the image is painted, which would otherwise
          // cover it.
          r.setRight(r.right() - 16);
          p.fillRect(r, QColor(128, 128, 128));
        }
        ui::paintImageControl(p, r, c.image, c.desc.vscroll);
        break;
      case rt::ControlKind::Prompt:
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignVCenter, plain(c.text));
        break;
      case rt::ControlKind::Spin:
      case rt::ControlKind::Entry:
        p.setPen(QColor(120, 120, 120));
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setPen(Qt::black);
        // The padding of the screen text is trimmed, as blanks at the end would push a
        // right-aligned value away from the edge. Sixteen pixels are kept free for the arrows, in
        // an Entry too, so both kinds line up.
        p.drawText(r.adjusted(3, 0, -16, 0), Qt::AlignVCenter | Qt::AlignRight,
                   QString::fromStdString(c.screen).trimmed());
        if (c.desc.kind == rt::ControlKind::Spin) {
          QRectF arrows(r.right() - 13, r.top() + 1, 12, r.height() - 2);
          p.fillRect(arrows, QColor(225, 225, 225));
          // Raising the bottom edge by half the height leaves the upper half for this arrow; the
          // next line lowers the top edge for the other.
          p.drawText(arrows.adjusted(0, 0, 0, -arrows.height() / 2), Qt::AlignCenter, "▴");
          p.drawText(arrows.adjusted(0, arrows.height() / 2, 0, 0), Qt::AlignCenter, "▾");
        }
        break;
      case rt::ControlKind::Button:
        // The thick outline marks the default button. The pen is set back to black afterwards for
        // the caption.
        p.setPen(c.feq == w.defaultButton() ? QPen(Qt::black, 2) : QPen(QColor(120, 120, 120)));
        p.setBrush(QColor(232, 232, 232));
        p.drawRoundedRect(r, 3, 3);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, plain(c.text));
        break;
      default:
        break;
    }
  }

  if (d.statusBar) {
    double y = height - kBarHeight;
    p.fillRect(QRectF(0, y, width, kBarHeight), QColor(230, 230, 230));
    double fixed = 0;
    // Positive widths are fixed, and a zone without one takes what is left. In a window 900 pixels
    // wide, zones of -1 and 100 give 300 fixed pixels and 600 for the first zone.
    for (int z : d.statusZones) fixed += z > 0 ? z * kPxPerDu : 0;
    double x = 0;
    for (size_t i = 0; i < d.statusZones.size(); ++i) {
      int z = d.statusZones[i];
      double zw = z > 0 ? z * kPxPerDu : width - fixed;
      QRectF zone(x + 2, y + 3, zw - 4, kBarHeight - 6);
      p.setPen(QColor(160, 160, 160));
      p.setBrush(Qt::NoBrush);
      p.drawRect(zone);
      // The first zone shows the status text. The others are asked for by numbers that start at 1,
      // so index 3 is statusZone(4), the zone the tests read the page number from.
      std::string text = i == 0 ? w.statusText() : w.statusZone(static_cast<int>(i + 1));
      p.setPen(Qt::black);
      p.drawText(zone.adjusted(4, 0, -4, 0), Qt::AlignVCenter, QString::fromStdString(text));
      x += zw;
    }
  }
  // The return value is made before the locals are destroyed, so the painter has to let go of the
  // image first.
  p.end();
  return img;
}

void save(const QImage& img, const std::string& name) {
  fs::path file = shotsDir() / name;
  // A failed assertion leaves this function but not the test that called it, so the remaining
  // pictures are still tried.
  ASSERT_TRUE(img.save(QString::fromStdString(file.string()))) << file;
}

}  // namespace

TEST(PreviewShots, SingleFacingEnlargedAndJump) {
  initGlobals();
  print::PageImageQueue queue;
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(print::addPage(queue, listPage(i, 5)));
  {
    rt::Runtime rt;
    // The preview runs as the runtime's procedure on the queue captured by reference. The inner
    // block ends the runtime and its front-end before the pages are discarded below.
    rt.start([&] { previewPages(queue); });
    ui::Headless ui(rt);

    save(drawWindow(ui.top()), "preview-single.png");
    EXPECT_EQ(ui.statusZone(4), "Page 1 of 5");

    // Moving to page 2 first makes the facing view show pages 2 and 3; the status zone below
    // checks that pairing.
    ui.chooseMenu("?PREVIEWNEXTPAGE");
    ui.chooseMenu("?PREVIEWFACING");
    save(drawWindow(ui.top()), "preview-facing.png");
    EXPECT_EQ(ui.statusZone(4), "Pages 2 and 3 of 5");

    // The right-hand page of the pair is clicked, at a point inside its image.
    ui.clickImage("?PAGE2ZOOM", 50, 50);
    save(drawWindow(ui.top()), "preview-enlarged.png");
    EXPECT_EQ(ui.statusZone(2), "ZOOM");

    ui.chooseMenu("?PREVIEWJUMP");
    save(drawWindow(ui.top()), "preview-jump.png");
    // The jump question is answered with its own Cancel before the preview is left by its menu, so
    // the procedure has ended when the runtime goes.
    ui.press("?CANCELBUTTON");
    ui.chooseMenu("?PREVIEWCANCEL");
  }
  print::discardPages(queue);
}

// The same views as the program's own front-end draws them, when it can be built here.
TEST(PreviewShots, AsTheQtFrontEndDrawsThem) {
  initGlobals();
  // Sets hooks and a print service that belong to the whole process. The last three lines of the
  // test take them out again, or later tests would run with them.
  ui::installQtPrinting();
  print::PageImageQueue queue;
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(print::addPage(queue, listPage(i, 5)));
  {
    rt::Runtime rt;
    ui::QtFrontEnd fe(rt);
    fe.mainWindow()->resize(1100, 900);
    fe.mainWindow()->show();
    rt.start([&] { previewPages(queue); });
    // The windows opened by the procedure are looked up after this, and the preview is the last of
    // them.
    fe.settle();
    ASSERT_FALSE(rt.windows().empty());
    rt::Window& w = *rt.windows().back();
    ASSERT_EQ(w.title(), "Print Preview");
    // Pending work is finished before the grab, so the picture shows the state after the latest
    // choice and not the one before. The assertion about the view leaves the lambda only.
    auto shot = [&](const std::string& name) {
      fe.settle();
      QCoreApplication::processEvents();
      ui::WindowView* v = fe.view(w);
      ASSERT_NE(v, nullptr);
      save(v->outer()->grab().toImage(), name);
    };
    shot("preview-qt-single.png");
    // These calls report whether the choice was taken. A refused one would leave the old view on
    // screen and save it under the wrong name, so the test stops there.
    ASSERT_TRUE(w.userChooseMenu(w.feq("?PREVIEWNEXTPAGE")));
    ASSERT_TRUE(w.userChooseMenu(w.feq("?PREVIEWFACING")));
    shot("preview-qt-facing.png");
    ASSERT_TRUE(w.userClickImage(w.feq("?PAGE2ZOOM"), 50, 50));
    shot("preview-qt-enlarged.png");
    EXPECT_EQ(w.statusZone(2), "ZOOM");
    ASSERT_TRUE(w.userChooseMenu(w.feq("?PREVIEWCANCEL")));
    fe.settle();
  }
  print::discardPages(queue);
  ui::setPrintSetupOpener({});
  ui::setImagePainter({});
  print::setPrintService(nullptr);
}
