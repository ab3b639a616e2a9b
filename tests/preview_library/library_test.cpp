// The print-preview library as a shared library: its exports by name and by ordinal, no copy of
// the platform inside it, and its preview on the same run-time, spool and printer settings as the
// program's own windows.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/print/printer.h"
#include "platform/print/spool.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "preview_library/zantrp16.h"
#include "tests/engines/report_support.h"
#include "tests/support/library_preview.h"
#include "tests/support/shell_command.h"

using namespace qv;
namespace support = qv::testing;

namespace {

// The dynamic symbols the library defines, or those it leaves to the program (undefined).
std::set<std::string> dynamicSymbols(bool defined) {
  std::string out = support::run(std::string(QV_NM) + " -D " +
                                 (defined ? "--defined-only " : "--undefined-only ") +
                                 support::quoted(QV_ZANTRP16_FILE));
  std::set<std::string> names;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::string name = line.substr(line.find_last_of(' ') + 1);
    if (!name.empty()) names.insert(name.substr(0, name.find('@')));
  }
  return names;
}

TEST(Library, ExportsItsThreeFunctionsByNameAndOrdinal) {
  void* self = ::dlopen(QV_ZANTRP16_FILE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(self, nullptr) << "the library is not loaded with the program: " << ::dlerror();
  struct Expected {
    uint16_t ordinal;
    const char* name;
    void* entry;
  };
  for (Expected e : {Expected{1, "PRINTPREVIEW", reinterpret_cast<void*>(&PRINTPREVIEW)},
                     Expected{2, "SUPPORTED", reinterpret_cast<void*>(&SUPPORTED)},
                     Expected{3, "HANDLECOPIES", reinterpret_cast<void*>(&HANDLECOPIES)}}) {
    EXPECT_EQ(zantrp::byOrdinal(e.ordinal), e.entry) << e.name;
    EXPECT_EQ(::dlsym(self, e.name), e.entry) << e.name;
    EXPECT_STREQ(ZANTRP16_EXPORTS[e.ordinal - 1].name, e.name);
  }
  EXPECT_EQ(zantrp::byOrdinal(0), nullptr);
  EXPECT_EQ(zantrp::byOrdinal(4), nullptr);
  ::dlclose(self);
}

TEST(Library, HoldsNoCopyOfThePlatform) {
  std::set<std::string> defined = dynamicSymbols(true);
  defined.erase("ZANTRP16");  // the version node
  EXPECT_EQ(defined, (std::set<std::string>{"HANDLECOPIES", "PRINTPREVIEW", "SUPPORTED",
                                            "ZANTRP16_EXPORTS"}));
  // What it uses of the platform it takes from the program: the run-time, the spool and the
  // printer settings among them.
  std::set<std::string> undefined = dynamicSymbols(false);
  for (const char* s : {"_ZN2qv2rt7Runtime7currentEv", "_ZN2qv5print14currentPrinterEv",
                        "_ZN2qv5print10deletePageESt17basic_string_viewIcSt11char_traitsIcEE",
                        "_ZN2qv5print12discardPagesERNS_2rt5QueueINS_4TextILi80EEEEE"}) {
    EXPECT_TRUE(undefined.count(s)) << s << " is not taken from the program";
  }
}

TEST(Library, TheProgramLoadsItWithEverySymbolItNeedsBound) {
  // The loader binds every symbol at once here, as it would call them later: one that neither
  // the library nor the program defines would be named.
  std::string loaded = support::run("ldd -r " + support::quoted(QV_PROGRAM_FILE) + " 2>&1");
  EXPECT_THAT(loaded, ::testing::HasSubstr("libzantrp16.so => " QV_ZANTRP16_FILE));
  EXPECT_THAT(loaded, ::testing::Not(::testing::HasSubstr("undefined symbol")));
  EXPECT_THAT(loaded, ::testing::Not(::testing::HasSubstr("not found")));
}

// A window of the program's own on a thread of its own, waiting for its user.
void programWindow(bool& pressed) {
  rt::WindowDesc d;
  d.name = "PROGRAM$WINDOW";
  d.title = "Customers";
  d.controls = {rt::control(rt::ControlKind::Button, "?OK", {4, 4, 40, 14}, "OK")};
  rt::Window w(d);
  while (w.accept()) {
    if (w.event() == rt::EVENT_ACCEPTED) pressed = true;
  }
}

TEST(Library, ItsPreviewRunsOnTheProgramsRunTimeBesideTheProgramsWindows) {
  report_test::Printing printing;
  printing.service.installed = {print::PrinterInfo{"Office", "lp0", true, 0}};
  print::PageImageQueue queue;
  rt::Runtime rt;
  ui::Headless ui(rt);
  bool pressed = false;
  int program = rt.start([&pressed] { programWindow(pressed); });
  support::addNumberedPages(queue, 2);
  support::LibraryPreview preview(rt, queue, zantrp::Report{"LIST", print::currentPrinter()});
  ui.run();

  // One run-time holds both windows, each on its thread, and one front-end draws them.
  rt::Window* mine = ui.find("Customers");
  rt::Window* theirs = ui.find("PRINTPREVIEW$PREVIEWWINDOW");
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(rt.windows().size(), 2u);
  EXPECT_EQ(mine->thread(), rt.thread(program));
  EXPECT_NE(theirs->thread(), mine->thread());
  // The printer the program chose is the one the library names, and the pages it shows are
  // those of the program's spool, named by their entries.
  EXPECT_EQ(theirs->title(), "Report Preview   [Office on lp0]");
  std::string shown = theirs->control("?PAGEDISPLAY").image;
  EXPECT_EQ(shown, queue.at(1)->str());
  EXPECT_EQ(support::firstText(shown), "Page 1");

  // The program's window goes on working while the preview waits, and the other way round.
  ui.activate(*mine);
  ui.press("?OK");
  EXPECT_TRUE(pressed);
  ui.activate(*theirs);
  ui.press("?NEXTPAGE");
  EXPECT_EQ(support::firstText(theirs->control("?PAGEDISPLAY").image), "Page 2");
  ui.press("?EXIT");
  EXPECT_TRUE(preview.returned);
  EXPECT_EQ(preview.result, zantrp::kNotPrinted);
  EXPECT_NE(ui.find("Customers"), nullptr);
  ui.close();
  EXPECT_TRUE(rt.allEnded());
  print::discardPages(queue);
}

}  // namespace
