#include "engines/report_preview.h"

#include <algorithm>
#include <string>

#include "platform/runtime/procedures.h"
#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv {

print::PageImageQueue* PreviewQueue = nullptr;

namespace {

using rt::ControlDesc;
using rt::ControlKind;
using rt::Window;
using rt::WindowDesc;

// A page group: frame, page image and the transparent click region over it, all one size.
constexpr int kPageW = 136;
constexpr int kPageH = 176;
constexpr int kPageTop = 2;
constexpr int kLeftX = 9;
constexpr int kRightX = 155;
constexpr int kSingleX = 84;
constexpr int kWindowW = kRightX + kPageW + kLeftX;
constexpr int kWindowH = kPageTop + kPageH + kPageTop;

// Status-line zones after the message zone.
constexpr int kZoomZone = 2;
constexpr int kViewZone = 3;
constexpr int kPageZone = 4;

enum ViewMode { kSingle = 0, kEnlarged = 1, kFacing = 2 };

constexpr const char* kZoomInText = "&Zoom In!";
constexpr const char* kZoomInMsg = "Zoom in on a page of this report";
constexpr const char* kFacingText = "&Facing Pages!";
constexpr const char* kFacingMsg = "View the report two pages at a time";
constexpr const char* kSingleText = "&Single Pages!";
constexpr const char* kSingleMsg = "View the report one page at a time";

ControlDesc menuButton(const char* name, const char* text, const char* msg, int key = 0) {
  ControlDesc c;
  c.kind = ControlKind::MenuItem;  // an item on the menu bar itself: it acts when chosen
  c.name = name;
  c.text = text;
  c.msg = msg;
  c.key = key;
  return c;
}

void addGroup(WindowDesc& d, const std::string& prefix, int x) {
  rt::Rect at{x, kPageTop, kPageW, kPageH};
  ControlDesc frame;
  frame.kind = ControlKind::Box;
  frame.name = "?" + prefix + "FRAME";
  frame.at = at;
  frame.hidden = true;
  // The pages grow with the window and keep their shape: they fill its height, or its width
  // when that is the narrower.
  frame.anchor = rt::ANCHOR_SCALE;
  d.controls.push_back(frame);

  ControlDesc image;
  image.kind = ControlKind::Image;
  image.name = "?" + prefix + "IMAGE";
  image.at = at;
  image.hidden = true;
  image.anchor = rt::ANCHOR_SCALE;
  d.controls.push_back(image);

  // No picture of its own: only its click region, which covers it whole.
  ControlDesc zoom = image;
  zoom.name = "?" + prefix + "ZOOM";
  zoom.disabled = true;
  d.controls.push_back(zoom);
}

struct Group {
  int frame = 0, image = 0, zoom = 0;
};

class Preview {
 public:
  Preview(Window& w, const print::PageImageQueue& q) : w_(w), queue_(q), pages_(q.records()) {
    cancel_ = w.feq("?PREVIEWCANCEL");
    print_ = w.feq("?PREVIEWPRINT");
    zoom_ = w.feq("?PREVIEWZOOM");
    previous_ = w.feq("?PREVIEWPREVIOUSPAGE");
    next_ = w.feq("?PREVIEWNEXTPAGE");
    jump_ = w.feq("?PREVIEWJUMP");
    facing_ = w.feq("?PREVIEWFACING");
    left_ = group("PAGE1");
    right_ = group("PAGE2");
    single_ = group("SINGLE");
    enlarged_ = w.feq("?SINGLEZOOMIMAGE");
    for (int f : {left_.zoom, right_.zoom, single_.zoom}) {
      rt::Control& c = w.control(f);
      c.regions = {rt::ClickRegion{rt::Rect{0, 0, c.desc.at.w, c.desc.at.h}, 1}};
    }
  }

  void run() {
    currentPage_ = 1;
    viewMode_ = kSingle;
    facingSelected_ = false;
    if (pages_ == 1) w_.disable(facing_);
    show();
    while (w_.accept()) {
      if (w_.event() != rt::EVENT_ACCEPTED) continue;
      int f = w_.field();
      if (f == cancel_) {
        w_.close();
        continue;
      }
      if (f == print_) {
        printChosen_ = true;
        w_.close();
        continue;
      }
      if (f == previous_) {
        currentPage_ -= viewMode_ == kFacing ? 2 : 1;
      } else if (f == next_) {
        currentPage_ += viewMode_ == kFacing ? 2 : 1;
      } else if (f == zoom_) {
        if (viewMode_ == kEnlarged) {
          zoomOut();
        } else {
          zoomIn();
        }
      } else if (f == facing_) {
        if (viewMode_ == kSingle) {
          facingPages();
        } else if (viewMode_ == kFacing) {
          singlePages();
        }
      } else if (f == single_.zoom || f == right_.zoom) {
        zoomIn();
      } else if (f == left_.zoom) {
        currentPage_ = leftPage_;
        zoomIn();
      } else if (f == jump_) {
        jump();
      } else {
        continue;
      }
      show();
    }
  }

  bool printChosen() const { return printChosen_; }

 private:
  Group group(const std::string& prefix) {
    return Group{w_.feq("?" + prefix + "FRAME"), w_.feq("?" + prefix + "IMAGE"),
                 w_.feq("?" + prefix + "ZOOM")};
  }

  void setImage(int f, int page) {
    const print::PageImageEntry* e = queue_.at(page);
    w_.control(f).image = e ? e->str() : std::string();
  }

  // The click region goes with the page under it: only visible pages react to clicks. It is
  // hidden as well as disabled, so that no front-end lets a region over a hidden page catch
  // the clicks meant for a page shown beside it.
  void showGroup(const Group& g, int page) {
    setImage(g.image, page);
    w_.unhide(g.frame);
    w_.unhide(g.image);
    w_.unhide(g.zoom);
    w_.enable(g.zoom);
  }
  void hideGroup(const Group& g) {
    w_.hide(g.frame);
    w_.hide(g.image);
    w_.hide(g.zoom);
    w_.disable(g.zoom);
  }

  std::string pageOf(int page) const {
    return "Page " + std::to_string(page) + " of " + std::to_string(pages_);
  }

  void show() {
    leftPage_ = currentPage_ - 1;
    switch (viewMode_) {
      case kSingle:
        w_.hide(enlarged_);
        hideGroup(left_);
        hideGroup(right_);
        showGroup(single_, currentPage_);
        zones("", "Single Page", pageOf(currentPage_));
        break;
      case kFacing: {
        // A pair is an even page on the left and the odd page after it; page 1 stands alone
        // on the right.
        if (currentPage_ % 2 == 0) {
          ++currentPage_;
          ++leftPage_;
        }
        w_.hide(enlarged_);
        hideGroup(single_);
        bool leftShown = leftPage_ != 0;
        bool rightShown = leftPage_ != pages_;
        if (leftShown) {
          showGroup(left_, leftPage_);
        } else {
          hideGroup(left_);
        }
        if (rightShown) {
          showGroup(right_, currentPage_);
        } else {
          hideGroup(right_);
        }
        std::string page;
        if (leftShown && rightShown) {
          page = "Pages " + std::to_string(leftPage_) + " and " + std::to_string(currentPage_) +
                 " of " + std::to_string(pages_);
        } else {
          page = pageOf(leftShown ? leftPage_ : currentPage_);
        }
        zones("", "Facing Pages", page);
        break;
      }
      case kEnlarged:
        hideGroup(left_);
        hideGroup(right_);
        hideGroup(single_);
        setImage(enlarged_, currentPage_);
        w_.unhide(enlarged_);
        zones("ZOOM", "Single Page", pageOf(currentPage_));
        break;
    }
    w_.enable(previous_, currentPage_ > 1);
    w_.enable(next_, currentPage_ < pages_);
  }

  void zones(const std::string& zoom, const std::string& view, const std::string& page) {
    w_.setStatusZone(kZoomZone, zoom);
    w_.setStatusZone(kViewZone, view);
    w_.setStatusZone(kPageZone, page);
  }

  void zoomIn() {
    // The right-hand page of the last pair may lie beyond the report (pages 4 and "5" of 4):
    // then the page that is actually shown, the left one, is enlarged.
    if (currentPage_ > pages_) currentPage_ = leftPage_;
    viewMode_ = kEnlarged;
    w_.disable(facing_);
    w_.setText(zoom_, "&Zoom Out!");
    w_.setMessage(zoom_,
                  facingSelected_ ? "Zoom out to facing page mode" : "Zoom out to full page mode");
  }

  void zoomOut() {
    w_.enable(facing_, pages_ > 1);
    w_.setText(zoom_, kZoomInText);
    w_.setMessage(zoom_, kZoomInMsg);
    viewMode_ = facingSelected_ ? kFacing : kSingle;
  }

  void facingPages() {
    if (currentPage_ % 2 == 0) ++currentPage_;
    facingSelected_ = true;
    viewMode_ = kFacing;
    w_.setText(facing_, kSingleText);
    w_.setMessage(facing_, kSingleMsg);
  }

  void singlePages() {
    if (currentPage_ > pages_) currentPage_ = leftPage_;
    viewMode_ = kSingle;
    facingSelected_ = false;
    w_.setText(facing_, kFacingText);
    w_.setMessage(facing_, kFacingMsg);
  }

  void jump() {
    Long page = currentPage_ > pages_ ? leftPage_ : currentPage_;
    WindowDesc d = reportPreviewJumpWindow();
    for (ControlDesc& c : d.controls) {
      if (c.name == "?PREVIEW:JUMP") c.use = cellOf(page);
    }
    Window j(d);
    int entry = j.feq("?PREVIEW:JUMP");
    int ok = j.feq("?OKBUTTON");
    int cancel = j.feq("?CANCELBUTTON");
    // The window sets the upper bound; page 1 is the natural lower one.
    j.setRange(entry, 1, pages_);
    auto bounded = [&] {
      page = std::clamp<Long>(page, 1, pages_);
      j.display(entry);
    };
    while (j.accept()) {
      if (j.event() != rt::EVENT_ACCEPTED) continue;
      if (j.field() == entry) {
        bounded();
      } else if (j.field() == ok) {
        bounded();
        currentPage_ = page;
        j.close();
      } else if (j.field() == cancel) {
        j.close();
      }
    }
  }

  Window& w_;
  const print::PageImageQueue& queue_;
  const int pages_;
  // A report longer than a 16-bit page number allows still pages correctly: plain ints.
  int currentPage_ = 1;
  int leftPage_ = 0;
  int viewMode_ = kSingle;
  bool facingSelected_ = false;
  bool printChosen_ = false;
  int cancel_ = 0, print_ = 0, zoom_ = 0, previous_ = 0, next_ = 0, jump_ = 0, facing_ = 0;
  Group left_, right_, single_;
  int enlarged_ = 0;
};

}  // namespace

WindowDesc reportPreviewWindow() {
  WindowDesc d;
  d.name = "REPORTPREVIEW$WINDOW";
  d.title = "Print Preview";
  d.at = {0, 0, kWindowW, kWindowH};
  d.statusBar = true;
  d.resizable = true;
  d.statusZones = {-1, 28, 52, 84};
  d.controls = {
      menuButton("?PREVIEWCANCEL", "&Cancel!", "Cancel the printing of this report"),
      menuButton("?PREVIEWPRINT", "&Print!", "Print this report"),
      menuButton("?PREVIEWZOOM", kZoomInText, kZoomInMsg),
      menuButton("?PREVIEWPREVIOUSPAGE", "&Previous Page!",
                 "View the previous page(s) of this report", rt::KEY_PGUP),
      menuButton("?PREVIEWNEXTPAGE", "&Next Page!", "View the next page(s) of this report",
                 rt::KEY_PGDN),
      menuButton("?PREVIEWJUMP", "&Jump!", "Jump to a selected page of the report"),
      menuButton("?PREVIEWFACING", kFacingText, kFacingMsg),
  };
  addGroup(d, "PAGE1", kLeftX);
  addGroup(d, "PAGE2", kRightX);
  addGroup(d, "SINGLE", kSingleX);
  ControlDesc zoomed;
  zoomed.kind = ControlKind::Image;
  zoomed.name = "?SINGLEZOOMIMAGE";
  zoomed.at = {0, 0, kWindowW, kWindowH};
  zoomed.hidden = true;
  zoomed.vscroll = true;  // an image with a scroll bar: the page at the window's full width
  zoomed.anchor = rt::ANCHOR_ALL;
  d.controls.push_back(zoomed);
  return d;
}

WindowDesc reportPreviewJumpWindow() {
  WindowDesc d;
  d.name = "REPORTPREVIEW$JUMPWINDOW";
  d.title = "Jump to a Report Page";
  d.font = "MS Sans Serif";
  d.fontSize = 8;
  d.modal = true;
  d.at = {0, 0, 118, 48};

  ControlDesc prompt;
  prompt.kind = ControlKind::Prompt;
  prompt.name = "?JUMPPROMPT";
  prompt.text = "Page:";
  prompt.at = {10, 10, 24, 10};

  ControlDesc spin;
  spin.kind = ControlKind::Spin;
  spin.name = "?PREVIEW:JUMP";
  spin.picture = "n5";
  spin.msg = "Select a page of the report";
  spin.at = {38, 8, 44, 12};
  spin.low = 1;

  ControlDesc ok;
  ok.kind = ControlKind::Button;
  ok.name = "?OKBUTTON";
  ok.text = "OK";
  ok.msg = "Jump to the selected page";
  ok.isDefault = true;
  ok.at = {8, 28, 48, 14};

  ControlDesc cancel = ok;
  cancel.name = "?CANCELBUTTON";
  cancel.text = "Cancel";
  cancel.msg = "Cancel this selection";
  cancel.isDefault = false;
  cancel.at = {62, 28, 48, 14};

  d.controls = {prompt, spin, ok, cancel};
  return d;
}

void REPORTPREVIEW() {
  ProcedureFrame frame;
  ProcResponse = ResponseCancelled;
  // A report with no pages never gets here; one that calls anyway has nothing to show.
  if (!PreviewQueue || PreviewQueue->empty()) return;
  Window w(reportPreviewWindow());
  Preview preview(w, *PreviewQueue);
  preview.run();
  if (preview.printChosen()) frame.LocalResponse = ResponseCompleted;
}
QV_PROCEDURE(REPORTPREVIEW);

int32_t previewPages(print::PageImageQueue& queue) {
  PreviewQueue = &queue;
  // Each preview holds its queue from the moment it opens; afterwards the global names none, so
  // it can never point at the queue of a report that has ended, whichever preview closes first.
  struct Clear {
    ~Clear() { PreviewQueue = nullptr; }
  } clear;
  return ProcedureFrame::call(REPORTPREVIEW, RequestNone);
}

}  // namespace qv
