// The built-in report preview: single, facing and enlarged views over a generated queue of
// pages, the navigation rules, the jump window and the answer it leaves in ProcResponse.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engines/report_preview.h"
#include "platform/print/page.h"
#include "platform/print/spool.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "shell/globals.h"

using namespace qv;

namespace {

// A report of n pages, each saying which page it is, previewed on a thread of its own as a
// report would call it.
class PreviewRun {
 public:
  // Fills the queue before the report thread starts, so that previewPages finds the whole report
  // from its first look. The lambda keeps this, and writes response and returned through it, so a
  // PreviewRun must stay where it was built until its runtime is gone.
  explicit PreviewRun(int pages) {
    initGlobals();
    // Pages count from 1 and the text is exactly "Page " and the number, because pageShown cuts
    // off five characters and reads the rest as the page number.
    for (int i = 1; i <= pages; ++i) {
      print::Page p;
      p.text(1000, 1000, "Page " + std::to_string(i));
      std::string why;
      EXPECT_TRUE(print::addPage(queue, p, &why)) << why;
    }
    rt_ = std::make_unique<rt::Runtime>();
    rt_->start([this] {
      response = previewPages(queue);
      returned = true;
    });
    // Built last because it drives the runtime it is given by reference.
    ui_ = std::make_unique<ui::Headless>(*rt_);
  }
  // The order matters: the driver refers to the runtime, and the report's thread refers to the
  // queue and to this object. So the driver goes first, then the runtime, and the spooled pages
  // are discarded only when neither can use them.
  ~PreviewRun() {
    ui_.reset();
    rt_.reset();
    print::discardPages(queue);
  }

  ui::Headless& ui() { return *ui_; }
  rt::Runtime& runtime() { return *rt_; }

  print::PageImageQueue queue;
  // Stays -1, and returned stays false, until previewPages comes back; a test reads returned to
  // tell a preview still open from one that has answered.
  int32_t response = -1;
  bool returned = false;

 private:
  std::unique_ptr<rt::Runtime> rt_;
  std::unique_ptr<ui::Headless> ui_;
};

// The page an image control shows, loaded through the entry it names (0: none).
int pageShown(const rt::Control& c) {
  // Reads the number back from the page itself rather than from the control, so a wrong entry name
  // shows up as a wrong page: "Page 12" cut at 5 gives "12", hence 12. A page that cannot be
  // loaded or has no text records a failure and gives -1, which no expected description contains.
  if (c.image.empty()) return 0;
  print::Page p;
  std::string why;
  if (!print::loadPage(c.image, p, &why) || p.texts.empty()) {
    ADD_FAILURE() << c.desc.name << " names no readable page: " << why;
    return -1;
  }
  return std::stoi(p.texts.front().text.substr(5));
}

// Which of a group is shown; a group is always shown or hidden whole, with its click region.
int groupPage(rt::Window& w, const std::string& prefix) {
  // The prefix makes the three control names, "PAGE1" giving ?PAGE1FRAME, ?PAGE1IMAGE and
  // ?PAGE1ZOOM. The checks do not stop the test, so the result still follows the image alone. A
  // hidden image counts as 0 whatever entry it may still name.
  const rt::Control& frame = w.control("?" + prefix + "FRAME");
  const rt::Control& image = w.control("?" + prefix + "IMAGE");
  const rt::Control& zoom = w.control("?" + prefix + "ZOOM");
  EXPECT_EQ(frame.visible, image.visible) << prefix;
  EXPECT_EQ(zoom.enabled, image.visible) << prefix << ": the click region follows its page";
  EXPECT_EQ(zoom.visible, image.visible) << prefix;
  return image.visible ? pageShown(image) : 0;
}

// "single 2", "facing 2+3", "facing _+1", "facing 4+_" or "zoom 3", then the three status zones
// and the navigation items that are enabled.
std::string describe(ui::Headless& ui) {
  // Needs the preview itself on top: with the jump window open the title check fails and the
  // control lookups would go to the wrong window.
  rt::Window& w = ui.top();
  EXPECT_EQ(w.title(), "Print Preview");
  int left = groupPage(w, "PAGE1");
  int right = groupPage(w, "PAGE2");
  int single = groupPage(w, "SINGLE");
  const rt::Control& big = w.control("?SINGLEZOOMIMAGE");
  std::ostringstream s;
  // A facing pair counts once, whether one or both of its sides are filled, so 2+3 and _+1 each
  // add 1. A group that is visible but has no image gives 0 and counts as not shown, so an empty
  // view fails here too.
  int shownKinds = (left || right) + (single != 0) + big.visible;
  EXPECT_EQ(shownKinds, 1) << "exactly one view at a time";
  if (big.visible) {
    s << "zoom " << pageShown(big);
  } else if (single) {
    // Facing is what remains when neither of the other views is up. With nothing shown at all this
    // would read "facing _+_", alongside the failed count above.
    s << "single " << single;
  } else {
    s << "facing " << (left ? std::to_string(left) : "_") << "+"
      << (right ? std::to_string(right) : "_");
  }
  // An empty zoom zone leaves two spaces between its bars, as in "single 1 |  | Single Page". Each
  // enabled item brings its own leading space, so with none enabled the text ends at the last bar,
  // as the one-page report expects.
  s << " | " << ui.statusZone(2) << " | " << ui.statusZone(3) << " | " << ui.statusZone(4) << " |";
  if (ui.enabled("?PREVIEWPREVIOUSPAGE")) s << " prev";
  if (ui.enabled("?PREVIEWNEXTPAGE")) s << " next";
  if (ui.enabled("?PREVIEWFACING")) s << " facing";
  return s.str();
}

// Turns a script's word into one user action on the top window. The function returns void because
// FAIL() returns from the function it stands in; such a failure leaves only act, and the calling
// test goes on to its next check.
void act(ui::Headless& ui, const std::string& action) {
  if (action == "next") return ui.chooseMenu("?PREVIEWNEXTPAGE");
  if (action == "prev") return ui.chooseMenu("?PREVIEWPREVIOUSPAGE");
  if (action == "pgdn") return ui.shortcut(rt::KEY_PGDN);
  if (action == "pgup") return ui.shortcut(rt::KEY_PGUP);
  if (action == "zoom") return ui.chooseMenu("?PREVIEWZOOM");
  if (action == "facing") return ui.chooseMenu("?PREVIEWFACING");
  if (action == "click single") return ui.clickImage("?SINGLEZOOM", 60, 80);
  if (action == "click left") return ui.clickImage("?PAGE1ZOOM", 60, 80);
  if (action == "click right") return ui.clickImage("?PAGE2ZOOM", 60, 80);
  // Matches only at the very start of the action; what follows the five characters of "jump " is
  // typed as it stands, so "jump 99" types 99 and leaves any limiting to the entry.
  if (action.rfind("jump ", 0) == 0) {
    // The menu item has to come first: it opens the jump window, and the typing and the button
    // press are meant for that window. After OK the preview is on top again, which describe relies
    // on.
    ui.chooseMenu("?PREVIEWJUMP");
    ui.type("?PREVIEW:JUMP", action.substr(5));
    ui.press("?OKBUTTON");
    return;
  }
  FAIL() << "unknown action " << action;
}

// The expected text is compared whole with what describe returns, spaces included. An empty action
// does nothing and only checks the view as it stands.
struct Step {
  std::string action;
  std::string expect;
};
// The name also becomes the last part of the test's name, so it must be unique among the scripts
// and made of letters and digits only.
struct Script {
  const char* name;
  int pages;
  std::vector<Step> steps;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Script. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

}  // namespace

TEST(ReportPreview, OpensOnPageOneInSingleView) {
  PreviewRun run(3);
  EXPECT_EQ(describe(run.ui()), "single 1 |  | Single Page | Page 1 of 3 | next facing");
  // The answer is Cancelled from the start, while the preview is still open, so every way out
  // other than Print can leave it alone.
  EXPECT_EQ(ProcResponse, ResponseCancelled);  // set as it opens
  EXPECT_FALSE(run.returned);
}

TEST(ReportPreview, AOnePageReportCanNeitherPageNorFace) {
  PreviewRun run(1);
  auto& ui = run.ui();
  EXPECT_EQ(describe(ui), "single 1 |  | Single Page | Page 1 of 1 |");
  // The headless driver throws when asked to use a disabled item or its key, so these lines prove
  // that the item refuses the user, beyond being left out of the description.
  EXPECT_THROW(ui.chooseMenu("?PREVIEWFACING"), std::logic_error);
  EXPECT_THROW(ui.shortcut(rt::KEY_PGDN), std::logic_error);
  // Zooming out gives back Facing Pages only to a report that has two pages to face.
  act(ui, "zoom");
  act(ui, "zoom");
  EXPECT_EQ(describe(ui), "single 1 |  | Single Page | Page 1 of 1 |");
}

class PreviewScripts : public ::testing::TestWithParam<Script> {};

// Each script gets a fresh preview, opening on page 1 in single view, and its steps build on one
// another. A wrong step does not stop the loop, so the first failure reported is the one to look
// at; later ones may only follow from it.
TEST_P(PreviewScripts, EachStepShowsTheRightPages) {
  const Script& script = GetParam();
  PreviewRun run(script.pages);
  for (size_t i = 0; i < script.steps.size(); ++i) {
    const Step& step = script.steps[i];
    if (!step.action.empty()) act(run.ui(), step.action);
    EXPECT_EQ(describe(run.ui()), step.expect) << "step " << i << ": " << step.action;
  }
}

// Facing pairs put the even page on the left: page 2 or 3 gives 2+3, page 4 gives 4+5, and page 1
// stands alone on the right. Leaving a pair for single view, or enlarging it from the menu, takes
// the right page, so 2+3 becomes 3, unless that page lies beyond the report: 4+_ of 4 becomes 4. A
// click enlarges the side clicked. Enlarged pages step by one, and zooming out returns to the
// earlier view at the page reached, so zoom 4 of 5 comes back as 4+5. The facing item is off while
// enlarged.
INSTANTIATE_TEST_SUITE_P(
    States, PreviewScripts,
    ::testing::Values(
        Script{"SinglePagesStepByOne",
               4,
               {{"next", "single 2 |  | Single Page | Page 2 of 4 | prev next facing"},
                {"pgdn", "single 3 |  | Single Page | Page 3 of 4 | prev next facing"},
                {"next", "single 4 |  | Single Page | Page 4 of 4 | prev facing"},
                {"pgup", "single 3 |  | Single Page | Page 3 of 4 | prev next facing"},
                {"prev", "single 2 |  | Single Page | Page 2 of 4 | prev next facing"},
                {"prev", "single 1 |  | Single Page | Page 1 of 4 | next facing"}}},
        Script{"FacingFromPageTwoShowsTwoAndThree",
               5,
               {{"next", "single 2 |  | Single Page | Page 2 of 5 | prev next facing"},
                {"facing", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 5 | prev next facing"},
                {"facing", "single 3 |  | Single Page | Page 3 of 5 | prev next facing"}}},
        Script{"FacingFromPageOneStandsAloneOnTheRight",
               5,
               {{"facing", "facing _+1 |  | Facing Pages | Page 1 of 5 | next facing"},
                {"next", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 5 | prev next facing"},
                {"next", "facing 4+5 |  | Facing Pages | Pages 4 and 5 of 5 | prev facing"},
                {"prev", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 5 | prev next facing"},
                {"pgup", "facing _+1 |  | Facing Pages | Page 1 of 5 | next facing"}}},
        Script{"LastPairOfAnEvenReportShowsTheLeftPageOnly",
               4,
               {{"facing", "facing _+1 |  | Facing Pages | Page 1 of 4 | next facing"},
                {"next", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 4 | prev next facing"},
                {"next", "facing 4+_ |  | Facing Pages | Page 4 of 4 | prev facing"},
                // Back to single pages: the page beyond the report gives way to the left one.
                {"facing", "single 4 |  | Single Page | Page 4 of 4 | prev facing"}}},
        Script{"EnlargingFromFacingReturnsToFacing",
               5,
               {{"facing", "facing _+1 |  | Facing Pages | Page 1 of 5 | next facing"},
                {"next", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 5 | prev next facing"},
                {"zoom", "zoom 3 | ZOOM | Single Page | Page 3 of 5 | prev next"},
                {"next", "zoom 4 | ZOOM | Single Page | Page 4 of 5 | prev next"},
                {"zoom", "facing 4+5 |  | Facing Pages | Pages 4 and 5 of 5 | prev facing"}}},
        Script{"EnlargingFromSingleReturnsToSingle",
               3,
               {{"zoom", "zoom 1 | ZOOM | Single Page | Page 1 of 3 | next"},
                {"next", "zoom 2 | ZOOM | Single Page | Page 2 of 3 | prev next"},
                {"zoom", "single 2 |  | Single Page | Page 2 of 3 | prev next facing"}}},
        Script{"ClickingAPageEnlargesIt",
               5,
               {{"click single", "zoom 1 | ZOOM | Single Page | Page 1 of 5 | next"},
                {"zoom", "single 1 |  | Single Page | Page 1 of 5 | next facing"},
                {"facing", "facing _+1 |  | Facing Pages | Page 1 of 5 | next facing"},
                {"click right", "zoom 1 | ZOOM | Single Page | Page 1 of 5 | next"},
                {"zoom", "facing _+1 |  | Facing Pages | Page 1 of 5 | next facing"},
                {"next", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 5 | prev next facing"},
                {"click left", "zoom 2 | ZOOM | Single Page | Page 2 of 5 | prev next"},
                {"zoom", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 5 | prev next facing"},
                {"click right", "zoom 3 | ZOOM | Single Page | Page 3 of 5 | prev next"}}},
        Script{"ZoomInOnALoneLeftPageEnlargesIt",
               4,
               {{"facing", "facing _+1 |  | Facing Pages | Page 1 of 4 | next facing"},
                {"next", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 4 | prev next facing"},
                {"next", "facing 4+_ |  | Facing Pages | Page 4 of 4 | prev facing"},
                {"zoom", "zoom 4 | ZOOM | Single Page | Page 4 of 4 | prev"},
                {"zoom", "facing 4+_ |  | Facing Pages | Page 4 of 4 | prev facing"}}},
        Script{"JumpingInEachView",
               6,
               {{"jump 4", "single 4 |  | Single Page | Page 4 of 6 | prev next facing"},
                {"facing", "facing 4+5 |  | Facing Pages | Pages 4 and 5 of 6 | prev next facing"},
                {"jump 2", "facing 2+3 |  | Facing Pages | Pages 2 and 3 of 6 | prev next facing"},
                {"jump 1", "facing _+1 |  | Facing Pages | Page 1 of 6 | next facing"},
                {"jump 6", "facing 6+_ |  | Facing Pages | Page 6 of 6 | prev facing"},
                {"zoom", "zoom 6 | ZOOM | Single Page | Page 6 of 6 | prev"},
                {"jump 3", "zoom 3 | ZOOM | Single Page | Page 3 of 6 | prev next"},
                // Typed beyond the report, the entry holds the last page; below it, the first.
                {"jump 99", "zoom 6 | ZOOM | Single Page | Page 6 of 6 | prev"},
                {"jump 0", "zoom 1 | ZOOM | Single Page | Page 1 of 6 | next"}}}),
    [](const ::testing::TestParamInfo<Script>& info) { return info.param.name; });

TEST(ReportPreview, ButtonTextsAndMessagesFollowTheView) {
  PreviewRun run(5);
  auto& ui = run.ui();
  // Looks the control up afresh at each call, so it reports the text and message of that moment;
  // the message is read from the control's description, which the preview must therefore change
  // along with the text.
  auto textAndMsg = [&](const char* name) {
    const rt::Control& c = ui.top().control(name);
    return c.text + " / " + c.desc.msg;
  };
  EXPECT_EQ(textAndMsg("?PREVIEWZOOM"), "&Zoom In! / Zoom in on a page of this report");
  EXPECT_EQ(textAndMsg("?PREVIEWFACING"), "&Facing Pages! / View the report two pages at a time");
  act(ui, "zoom");
  EXPECT_EQ(textAndMsg("?PREVIEWZOOM"), "&Zoom Out! / Zoom out to full page mode");
  act(ui, "zoom");
  EXPECT_EQ(textAndMsg("?PREVIEWZOOM"), "&Zoom In! / Zoom in on a page of this report");
  act(ui, "facing");
  EXPECT_EQ(textAndMsg("?PREVIEWFACING"), "&Single Pages! / View the report one page at a time");
  act(ui, "click right");
  // The message names the view that zooming out returns to: "full page mode" after enlarging from
  // single view, "facing page mode" here because the click came from a facing pair.
  EXPECT_EQ(textAndMsg("?PREVIEWZOOM"), "&Zoom Out! / Zoom out to facing page mode");
  EXPECT_FALSE(ui.enabled("?PREVIEWFACING"));
  act(ui, "zoom");
  EXPECT_TRUE(ui.enabled("?PREVIEWFACING"));
  act(ui, "facing");
  EXPECT_EQ(textAndMsg("?PREVIEWFACING"), "&Facing Pages! / View the report two pages at a time");
}

TEST(ReportPreview, OnlyVisiblePagesTakeClicks) {
  PreviewRun run(5);
  auto& ui = run.ui();
  // In single view both facing groups are hidden, and their click regions must be disabled with
  // them; a region left enabled would enlarge a page the user cannot see.
  EXPECT_THROW(ui.clickImage("?PAGE1ZOOM", 10, 10), std::logic_error);
  EXPECT_THROW(ui.clickImage("?PAGE2ZOOM", 10, 10), std::logic_error);
  act(ui, "facing");  // page 1 alone on the right: no left page to click
  EXPECT_THROW(ui.clickImage("?PAGE1ZOOM", 10, 10), std::logic_error);
  EXPECT_THROW(ui.clickImage("?SINGLEZOOM", 10, 10), std::logic_error);
  // Clicking the page under a region does nothing by itself.
  ui.clickImage("?PAGE2IMAGE", 10, 10);
  EXPECT_EQ(describe(ui), "facing _+1 |  | Facing Pages | Page 1 of 5 | next facing");
}

TEST(ReportPreview, JumpWindowStartsAtTheShownPageAndIsBoundedByTheReport) {
  PreviewRun run(5);
  auto& ui = run.ui();
  act(ui, "next");
  act(ui, "next");
  ui.chooseMenu("?PREVIEWJUMP");
  EXPECT_EQ(ui.top().title(), "Jump to a Report Page");
  EXPECT_EQ(ui.top().desc().font, "MS Sans Serif");
  EXPECT_EQ(ui.text("?JUMPPROMPT"), "Page:");
  // The picture n5 right-aligns the number in five places, so page 3 shows as four spaces and a 3.
  EXPECT_EQ(ui.text("?PREVIEW:JUMP"), "    3");
  EXPECT_EQ(ui.focusName(), "?PREVIEW:JUMP");
  EXPECT_EQ(ui.status(), "Select a page of the report");
  const rt::Control& spin = ui.top().control("?PREVIEW:JUMP");
  EXPECT_EQ(spin.desc.picture, "n5");
  // The upper bound is this report's page count, not the width of the picture, which happens to be
  // 5 as well.
  EXPECT_EQ(spin.desc.high, 5);
  // From 3, ten up stops at the bound of 5, and one down then gives 4, the page the preview shows
  // after OK.
  ui.spin("?PREVIEW:JUMP", 10);
  EXPECT_EQ(ui.text("?PREVIEW:JUMP"), "    5");
  ui.spin("?PREVIEW:JUMP", -1);
  ui.focus("?OKBUTTON");
  EXPECT_EQ(ui.status(), "Jump to the selected page");
  ui.press("?OKBUTTON");
  EXPECT_EQ(describe(ui), "single 4 |  | Single Page | Page 4 of 5 | prev next facing");
}

TEST(ReportPreview, JumpFromBeyondTheLastPageStartsAtTheLeftPage) {
  PreviewRun run(4);
  auto& ui = run.ui();
  act(ui, "facing");
  act(ui, "next");
  act(ui, "next");  // pages 4 and "5" of 4
  ui.chooseMenu("?PREVIEWJUMP");
  // The pair's right side would be page 5, which a report of four does not have, so the entry
  // offers 4. Pressing OK without typing must then leave the same pair on view.
  EXPECT_EQ(ui.text("?PREVIEW:JUMP"), "    4");
  ui.press("?OKBUTTON");
  EXPECT_EQ(describe(ui), "facing 4+_ |  | Facing Pages | Page 4 of 4 | prev facing");
}

// Both ways out come after a different page was typed, so the test fails if the entry's value
// reaches the preview before OK is pressed.
TEST(ReportPreview, CancellingOrClosingTheJumpWindowChangesNothing) {
  PreviewRun run(5);
  auto& ui = run.ui();
  act(ui, "next");
  ui.chooseMenu("?PREVIEWJUMP");
  ui.type("?PREVIEW:JUMP", "5");
  ui.press("?CANCELBUTTON");
  EXPECT_EQ(describe(ui), "single 2 |  | Single Page | Page 2 of 5 | prev next facing");
  ui.chooseMenu("?PREVIEWJUMP");
  ui.type("?PREVIEW:JUMP", "4");
  ui.close();
  EXPECT_EQ(describe(ui), "single 2 |  | Single Page | Page 2 of 5 | prev next facing");
  // While the jump window is open the preview under it takes no input.
  ui.chooseMenu("?PREVIEWJUMP");
  // The preview is found by its title because the jump window is now on top, and the choice is
  // sent straight to that window object. False means it refused, even though its Next Page item
  // would be usable at page 2 of 5.
  rt::Window* preview = ui.find("Print Preview");
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->userChooseMenu(preview->feq("?PREVIEWNEXTPAGE")));
  ui.press("?CANCELBUTTON");
}

TEST(ReportPreview, PrintAnswersCompletedAndLeavesTheQueueAsItWas) {
  PreviewRun run(3);
  std::vector<std::string> before;
  // Queue records count from 1 and the vector from 0, hence the i - 1 in the comparison below. The
  // entries are kept as strings of their own, so a later change to the queue would show.
  for (int i = 1; i <= 3; ++i) before.push_back(run.queue.at(i)->str());
  act(run.ui(), "facing");
  run.ui().chooseMenu("?PREVIEWPRINT");
  EXPECT_TRUE(run.returned);
  EXPECT_EQ(run.response, ResponseCompleted);
  EXPECT_EQ(ProcResponse, ResponseCompleted);
  EXPECT_FALSE(run.ui().hasWindow());
  // Fatal on purpose: the loop below dereferences record i, so all three must still be there.
  ASSERT_EQ(run.queue.records(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(run.queue.at(i)->str(), before[static_cast<size_t>(i - 1)]);
    print::Page kept;
    // The preview discards nothing when it ends; the spooled pages belong to whoever filled the
    // queue, here PreviewRun, which drops them in its destructor.
    EXPECT_TRUE(print::loadPage(run.queue.at(i)->view(), kept)) << "the pages stay spooled";
  }
  EXPECT_EQ(PreviewQueue, nullptr);  // handed back
}

TEST(ReportPreview, CancelOrTheCloseBoxAnswersCancelled) {
  // A new preview for each way out, since the first round ends its report. Moving to page 2 first
  // shows that the answer does not depend on the page in view.
  for (bool closeBox : {false, true}) {
    PreviewRun run(2);
    act(run.ui(), "next");
    if (closeBox) {
      run.ui().close();
    } else {
      run.ui().chooseMenu("?PREVIEWCANCEL");
    }
    EXPECT_TRUE(run.returned) << closeBox;
    EXPECT_EQ(run.response, ResponseCancelled) << closeBox;
    EXPECT_FALSE(run.ui().hasWindow());
    EXPECT_EQ(run.queue.records(), 2);
  }
}

TEST(ReportPreview, NothingToShowAnswersCancelledWithoutAWindow) {
  initGlobals();
  rt::Runtime rt;
  print::PageImageQueue empty;
  int32_t response = -1;
  bool windowSeen = false;
  // Uses a runtime of its own instead of PreviewRun so that the window list can be read on the
  // report's thread, right after the call returns.
  rt.start([&] {
    response = previewPages(empty);
    windowSeen = !rt::Runtime::current().windows().empty();
  });
  ui::Headless ui(rt);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_FALSE(windowSeen);
  EXPECT_FALSE(ui.hasWindow());
}

// Two reports previewed at once on two threads, the first closed first: no queue of an ended
// report is left behind for a later preview to find.
TEST(ReportPreview, TwoPreviewsAtOnceLeaveNoQueueBehind) {
  initGlobals();
  // On the heap so that it can be destroyed while the other preview is still open; a pointer to it
  // kept anywhere after that would dangle.
  auto first = std::make_unique<print::PageImageQueue>();
  print::PageImageQueue second;
  for (print::PageImageQueue* q : {first.get(), &second}) {
    print::Page p;
    p.text(1000, 1000, "Page 1");
    ASSERT_TRUE(print::addPage(*q, p));
  }
  rt::Runtime rt;
  // Discarding reads the queue, so it comes before the reset. Both run on the report's own thread
  // as soon as its preview returns, while the second report may still be waiting for its user.
  rt.start([&] {
    previewPages(*first);
    print::discardPages(*first);
    first.reset();
  });
  rt.start([&] { previewPages(second); });
  ui::Headless ui(rt);
  ASSERT_EQ(rt.windows().size(), 2u);
  // Index 0 serves both rounds because a cancelled window leaves the list and the other moves up.
  // Each must be activated first: the two have the same title and item names, so nothing else says
  // which one the menu choice is for.
  for (int i = 0; i < 2; ++i) {
    ui.activate(*rt.windows()[0]);
    ui.chooseMenu("?PREVIEWCANCEL");
  }
  EXPECT_FALSE(ui.hasWindow());
  EXPECT_EQ(PreviewQueue, nullptr);
  // The second report only previews, so its spooled pages are dropped here, after its window has
  // closed.
  print::discardPages(second);
}

TEST(ReportPreview, WindowHasItsButtonsPagesAndZonesInOrder) {
  // Checks the description alone, with no runtime or open window, so these are the texts and
  // places before any view has changed them.
  rt::WindowDesc d = reportPreviewWindow();
  EXPECT_EQ(d.title, "Print Preview");
  // Guards the indexing of the seven menu items below.
  ASSERT_GE(d.controls.size(), 7u);
  // The three arrays run in parallel: entry i of each describes control i, so a new button needs a
  // line in all of them and moves the index where the page groups start.
  const char* names[] = {"?PREVIEWCANCEL",       "?PREVIEWPRINT",    "?PREVIEWZOOM",
                         "?PREVIEWPREVIOUSPAGE", "?PREVIEWNEXTPAGE", "?PREVIEWJUMP",
                         "?PREVIEWFACING"};
  const char* texts[] = {"&Cancel!",    "&Print!", "&Zoom In!",     "&Previous Page!",
                         "&Next Page!", "&Jump!",  "&Facing Pages!"};
  const char* msgs[] = {
      "Cancel the printing of this report",   "Print this report",
      "Zoom in on a page of this report",     "View the previous page(s) of this report",
      "View the next page(s) of this report", "Jump to a selected page of the report",
      "View the report two pages at a time"};
  for (size_t i = 0; i < 7; ++i) {
    const rt::ControlDesc& c = d.controls[i];
    EXPECT_EQ(c.kind, rt::ControlKind::MenuItem) << names[i];
    EXPECT_EQ(c.name, names[i]);
    EXPECT_EQ(c.text, texts[i]);
    EXPECT_EQ(c.msg, msgs[i]);
    EXPECT_TRUE(c.parent.empty()) << names[i] << " sits on the menu bar itself";
  }
  // Indexes 3 and 4 are Previous Page and Next Page in the list above; these keys are what the
  // scripts' "pgup" and "pgdn" rely on.
  EXPECT_EQ(d.controls[3].key, rt::KEY_PGUP);
  EXPECT_EQ(d.controls[4].key, rt::KEY_PGDN);

  struct G {
    const char* prefix;
    int x;
  };
  // The page groups follow directly after the seven menu items, and at moves one control at a time
  // through three groups of three, from 7 to 16.
  size_t at = 7;
  // The facing pages stand side by side: the left one ends at 9 + 136 = 145, ten short of the
  // right one at 155. The single page spans 84 to 220 and overlaps both, so the views cannot be
  // shown together.
  for (G g : {G{"PAGE1", 9}, G{"PAGE2", 155}, G{"SINGLE", 84}}) {
    // All three parts share one rectangle, so the click region covers exactly the page it
    // enlarges.
    for (const char* part : {"FRAME", "IMAGE", "ZOOM"}) {
      ASSERT_LT(at, d.controls.size());
      const rt::ControlDesc& c = d.controls[at++];
      EXPECT_EQ(c.name, std::string("?") + g.prefix + part);
      EXPECT_EQ(c.at.x, g.x) << c.name;
      EXPECT_EQ(c.at.y, 2) << c.name;
      EXPECT_EQ(c.at.w, 136) << c.name;
      EXPECT_EQ(c.at.h, 176) << c.name;
    }
  }
  // With at now 16 this asks for 17 controls: the enlarged image is the last, and nothing may
  // follow it.
  ASSERT_EQ(d.controls.size(), at + 1);
  EXPECT_EQ(d.controls[at].name, "?SINGLEZOOMIMAGE");
  EXPECT_TRUE(d.statusBar);
  // describe reads zones 2 to 4 counting from 1, so adding a zone before them would shift every
  // expected text.
  EXPECT_EQ(d.statusZones.size(), 4u);  // the message zone, then zoom, view and page
}
