// The report printer on its own: bands flowing into pages, page headers and footers, nested
// groups with their footers' values and page-after, totals reset per group or never, tallies,
// and the faults of a layout found before anything prints.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engines/report_layout.h"

namespace qv::engines {
namespace {

// Pages as short lines: "p1 h:Page 1", "p1 d:A1/x/10"... Each text is written as its band's
// letter (from the text's own caption prefix) so that a sequence reads like the report.
class Collect : public PageSink {
 public:
  std::vector<print::Page> pages;
  bool refuse = false;
  bool take(const print::Page& page, std::string* why) override {
    if (refuse) {
      *why = "the disk is full";
      return false;
    }
    pages.push_back(page);
    return true;
  }
  // Every text of every page in the order it was drawn: "1:H1" for "H1" on page 1.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (size_t p = 0; p < pages.size(); ++p) {
      for (const print::TextRun& t : pages[p].texts) {
        out.push_back(std::to_string(p + 1) + ":" + t.text);
      }
    }
    return out;
  }
  const print::TextRun* find(size_t page, const std::string& text) const {
    for (const print::TextRun& t : pages.at(page).texts) {
      if (t.text == text) return &t;
    }
    return nullptr;
  }
};

// Report variables the layouts show: two group keys, an amount and a line name.
struct Row {
  Text<4> outer;
  Text<4> inner;
  Decimal<9, 2> amount;
  Text<8> name;
};

class Printer : public ::testing::Test {
 protected:
  Row row;
  ReportNames names;
  Collect sink;
  ReportLayout layout;

  Printer() {
    names.add("OUTER", cellOf(row.outer));
    names.add("INNER", cellOf(row.inner));
    names.add("AMOUNT", cellOf(row.amount));
    names.add("NAME", cellOf(row.name));
    layout.name = "TEST$REPORT";
    // Room for exactly three 100-high bands.
    layout.detailArea = {500, 1000, 7000, 300};
    layout.pageHeader = pageBand("page header", {500, 200, 7000, 500},
                                 {caption("Head", 0, 0), pageNumber("n2", 1000, 0)});
    layout.pageFooter = pageBand("page footer", {500, 9000, 7000, 500}, {caption("Foot", 0, 0)});
    layout.details = {band("detail", 100, {value("NAME", "s8", 10, 5)})};
  }

  void print(const char* outer, const char* inner, const char* name, double amount = 0,
             ReportPrinter* p = nullptr) {
    row.outer = outer;
    row.inner = inner;
    row.name = name;
    row.amount = amount;
    p->print();
  }
};

TEST_F(Printer, BandsFlowDownTheDetailAreaAndANewPageBeginsWhenOneNoLongerFits) {
  ReportPrinter p(layout, names, sink);
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g"}) print("", "", n, 0, &p);
  EXPECT_EQ(sink.pages.size(), 2u) << "two pages are full, the third still open";
  EXPECT_TRUE(p.pageOpen());
  p.finish();
  ASSERT_EQ(sink.pages.size(), 3u);
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{"1:Head", "1: 1", "1:a", "1:b", "1:c", "1:Foot",  //
                                      "2:Head", "2: 2", "2:d", "2:e", "2:f", "2:Foot",  //
                                      "3:Head", "3: 3", "3:g", "3:Foot"}));
  // Page bands at their own places, detail bands one below the other from the area's top.
  EXPECT_EQ(sink.find(0, "Head")->box, (print::Rect{500, 200, 0, 0}));
  EXPECT_EQ(sink.find(0, "Foot")->box, (print::Rect{500, 9000, 0, 0}));
  EXPECT_EQ(sink.find(0, "a")->box, (print::Rect{510, 1005, 0, 0}));
  EXPECT_EQ(sink.find(0, "c")->box, (print::Rect{510, 1205, 0, 0}));
  EXPECT_EQ(sink.find(1, "d")->box, (print::Rect{510, 1005, 0, 0}));
  EXPECT_EQ(p.pagesFinished(), 3);
  EXPECT_EQ(p.detailsPrinted(), 7);
}

TEST_F(Printer, NothingPrintedMakesNoPage) {
  ReportPrinter p(layout, names, sink);
  p.finish();
  EXPECT_TRUE(sink.pages.empty());
  p.endPage();
  EXPECT_TRUE(sink.pages.empty());
}

TEST_F(Printer, ABandTallerThanTheWholeAreaStillPrintsOnAPageOfItsOwn) {
  layout.details.push_back(band("tall", 1000, {caption("tall", 0, 0)}));
  ReportPrinter p(layout, names, sink);
  print("", "", "a", 0, &p);
  p.print("tall");
  print("", "", "b", 0, &p);
  p.finish();
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{"1:Head", "1: 1", "1:a", "1:Foot", "2:Head", "2: 2", "2:tall",
                                      "2:Foot", "3:Head", "3: 3", "3:b", "3:Foot"}));
}

// Nested groups: headers outermost first, footers innermost first; an outer break closes and
// reopens the inner group even when its own variable did not change; the end of the report
// closes what is open; footers show the last detail's values.
TEST_F(Printer, NestedGroupsBreakInOrderAndFootersShowTheirLastDetail) {
  layout.detailArea.h = 5000;
  layout.pageHeader.reset();
  layout.pageFooter.reset();
  ReportGroup outer{
      "outer", "OUTER",
      band("outer header", 100, {caption("OH", 0, 0), value("OUTER", "s4", 50, 0)}),
      band("outer footer", 100,
           {caption("OF", 0, 0), value("OUTER", "s4", 50, 0), value("NAME", "s8", 100, 0)}),
      false};
  ReportGroup inner{
      "inner", "INNER",
      band("inner header", 100, {caption("IH", 0, 0), value("INNER", "s4", 50, 0)}),
      band("inner footer", 100,
           {caption("IF", 0, 0), value("INNER", "s4", 50, 0), value("NAME", "s8", 100, 0)}),
      false};
  layout.groups = {outer, inner};
  ReportPrinter p(layout, names, sink);
  print("A", "x", "d1", 0, &p);
  print("A", "x", "d2", 0, &p);
  print("A", "y", "d3", 0, &p);
  print("B", "y", "d4", 0, &p);
  row.name = "after";  // changed after the last detail: the closing footers do not show it
  row.outer = "Z";
  p.finish();
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{
                "1:OH", "1:A", "1:IH", "1:x",  "1:d1", "1:d2",  // A opens, then x
                "1:IF", "1:x", "1:d2",                          // x closes with d2's values
                "1:IH", "1:y", "1:d3",                          // y opens within A
                "1:IF", "1:y", "1:d3", "1:OF", "1:A",  "1:d3",  // B: inner, then outer close
                "1:OH", "1:B", "1:IH", "1:y",  "1:d4",          // and both open again
                "1:IF", "1:y", "1:d4", "1:OF", "1:B",  "1:d4",  // the end closes both
            }));
}

TEST_F(Printer, AGroupWithPageAfterStartsTheNextGroupOnANewPageAndLeavesNoBlankPageAtTheEnd) {
  layout.detailArea.h = 5000;
  layout.groups = {ReportGroup{"outer", "OUTER", std::nullopt,
                               band("footer", 100, {caption("end", 0, 0)}), true}};
  ReportPrinter p(layout, names, sink);
  print("A", "", "a1", 0, &p);
  print("A", "", "a2", 0, &p);
  print("B", "", "b1", 0, &p);
  p.finish();
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{"1:Head", "1: 1", "1:a1", "1:a2", "1:end", "1:Foot", "2:Head",
                                      "2: 2", "2:b1", "2:end", "2:Foot"}));
}

// A page footer shows the values of its page's last detail: the page that a group's page-after
// or a band that no longer fits ends is finished only once the next row is in the variables, and
// the end of the report comes after a row read past the last one printed.
TEST_F(Printer, APageFooterShowsTheValuesOfItsPagesLastDetail) {
  layout.pageFooter = pageBand("page footer", {500, 9000, 7000, 500}, {value("OUTER", "s4", 0, 0)});
  layout.groups = {ReportGroup{"outer", "OUTER", std::nullopt, std::nullopt, true}};
  ReportPrinter p(layout, names, sink);
  print("A", "", "a1", 0, &p);
  print("B", "", "b1", 0, &p);  // ends A's page
  print("B", "", "b2", 0, &p);
  print("B", "", "b3", 0, &p);
  print("B", "", "b4", 0, &p);  // no room left: ends the page of b1..b3
  row.outer = "Z";              // a row read past the end, never printed
  p.finish();
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                              "1:Head", "1: 1", "1:a1", "1:A",                  //
                              "2:Head", "2: 2", "2:b1", "2:b2", "2:b3", "2:B",  //
                              "3:Head", "3: 3", "3:b4", "3:B",                  //
                          }));
}

TEST_F(Printer, GroupHeadersKeepWithTheDetailTheyOpen) {
  layout.groups = {ReportGroup{"outer", "OUTER", band("header", 100, {value("OUTER", "s4", 0, 0)}),
                               std::nullopt, false}};
  ReportPrinter p(layout, names, sink);
  print("A", "", "a1", 0, &p);
  print("A", "", "a2", 0, &p);  // one row left on the page: B's header would stand there alone
  print("B", "", "b1", 0, &p);
  p.finish();
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{"1:Head", "1: 1", "1:A", "1:a1", "1:a2", "1:Foot", "2:Head",
                                      "2: 2", "2:B", "2:b1", "2:Foot"}));
}

// A total reset per group shows the group's sum in its footer; one never reset shows, in the page
// footer, the sum up to the end of each page (a detail that moves to the next page is not in the
// page it left) and on the last page the grand total.
TEST_F(Printer, TotalsPerGroupAndRunningInThePageFooter) {
  layout.details = {band("detail", 100, {value("AMOUNT", "n-9.2", 10, 5)})};
  layout.pageFooter =
      pageBand("page footer", {500, 9000, 7000, 500}, {total("AMOUNT", "n-10.2", 0, 0)});
  layout.groups = {ReportGroup{
      "outer", "OUTER", std::nullopt,
      band("footer", 100,
           {caption("sum", 0, 0), total("AMOUNT", "n-10.2", 100, 0, TotalReset::Group)}),
      false}};
  ReportPrinter p(layout, names, sink);
  print("A", "", "", 1.25, &p);
  print("A", "", "", 2.50, &p);
  print("B", "", "", 0.10, &p);  // A's footer goes on page 1, B's detail starts page 2
  print("B", "", "", 0.20, &p);
  p.finish();
  EXPECT_EQ(sink.texts(),
            (std::vector<std::string>{"1:Head", "1: 1", "1:     1.25", "1:     2.50", "1:sum",
                                      "1:      3.75", "1:      3.75",  // A's sum; page total
                                      "2:Head", "2: 2", "2:     0.10", "2:     0.20", "2:sum",
                                      "2:      0.30", "2:      4.05"}));
}

TEST_F(Printer, ATotalWithATallyAddsOnlyTheDetailBandsItNames) {
  layout.detailArea.h = 5000;
  layout.details = {band("line", 100, {}), band("note", 100, {})};
  layout.pageFooter =
      pageBand("page footer", {500, 9000, 7000, 500},
               {total("AMOUNT", "n4", 0, 0).tallied({"line"}), total("AMOUNT", "n4", 500, 0)});
  ReportPrinter p(layout, names, sink);
  row.amount = 5;
  p.print("line");
  p.print("note");
  p.print("line");
  p.finish();
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"1:Head", "1: 1", "1:  10", "1:  15"}));
}

TEST_F(Printer, FieldsKeepTheirAlignmentBoxAndFontAndBlankValuesLeaveNoText) {
  layout.details = {band("detail", 100,
                         {value("NAME", "s8", 10, 5).right(600),
                          caption("Title", 20, 30).in(arial(12, true)).centred(),
                          value("AMOUNT", "n-9.2B", 700, 5), rule(0, 90, 4000)})};
  ReportPrinter p(layout, names, sink);
  print("", "", "abc", 0, &p);
  p.finish();
  const print::TextRun* name = sink.find(0, "abc");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->box, (print::Rect{510, 1005, 600, 0}));
  EXPECT_EQ(name->align, print::Align::Right);
  EXPECT_EQ(name->font, arial(10));
  const print::TextRun* title = sink.find(0, "Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font, arial(12, true));
  EXPECT_EQ(title->align, print::Align::Center);
  for (const print::TextRun& t : sink.pages[0].texts) {
    EXPECT_NE(t.text.find_first_not_of(' '), std::string::npos) << "a blank text was drawn";
  }
  ASSERT_EQ(sink.pages[0].lines.size(), 1u);
  EXPECT_EQ(sink.pages[0].lines[0], (print::Line{500, 1090, 4500, 1090, 10}));
}

// The printer writes each page over the runs of the one before: a page after a fuller one, with
// other bands, fonts and a blank value, holds its own texts and nothing of the other's.
TEST_F(Printer, APageAfterAFullerOneHoldsOnlyItsOwnTexts) {
  layout.details = {band("detail", 100,
                         {value("NAME", "s8", 10, 5).in(arial(12, true)).right(600),
                          value("AMOUNT", "n-9.2B", 700, 5)}),
                    band("note", 100, {caption("note", 20, 30).centred(300)})};
  ReportPrinter p(layout, names, sink);
  print("", "", "a", 1.5, &p);
  print("", "", "b", 2, &p);
  print("", "", "c", 3, &p);
  p.print("note");
  print("", "", "d", 0, &p);
  p.finish();
  ASSERT_EQ(sink.pages.size(), 2u);
  print::Page first, second;
  first.text(500, 200, "Head");
  first.text(1500, 200, " 1");
  second.texts = first.texts;
  second.texts[1].text = " 2";
  for (int i = 0; i < 3; ++i) {
    const char* shown[][2] = {{"a", "1.50"}, {"b", "2.00"}, {"c", "3.00"}};
    first.text(510, 1005 + 100 * i, shown[i][0], arial(12, true), print::Align::Right, 600);
    first.text(1200, 1005 + 100 * i, std::string(5, ' ') + shown[i][1]);
  }
  second.text(520, 1030, "note", arial(10), print::Align::Center, 300);
  second.text(510, 1105, "d", arial(12, true), print::Align::Right, 600);
  for (print::Page* page : {&first, &second}) page->text(500, 9000, "Foot");
  EXPECT_EQ(sink.pages[0].texts, first.texts);
  EXPECT_EQ(sink.pages[1].texts, second.texts);
}

TEST_F(Printer, APageTheSinkCannotKeepStopsThePrinting) {
  sink.refuse = true;
  ReportPrinter p(layout, names, sink);
  for (const char* n : {"a", "b", "c", "d"}) print("", "", n, 0, &p);
  EXPECT_TRUE(p.failed());
  EXPECT_EQ(p.error(), "the disk is full");
  EXPECT_EQ(p.pagesFinished(), 0);
  EXPECT_EQ(p.detailsPrinted(), 3) << "nothing printed after the page that was lost";
}

// Every name, picture and tally of a layout is checked when the report opens.
TEST_F(Printer, FaultsOfALayoutAreFoundBeforeAnythingPrints) {
  struct Case {
    const char* what;
    std::function<void(ReportLayout&)> spoil;
    const char* message;
  } cases[] = {
      {"unknown value",
       [](ReportLayout& l) { l.details[0].fields.push_back(value("NOSUCH", "s4", 0, 0)); },
       "NOSUCH names no value"},
      {"a field name without its prefix",
       [](ReportLayout& l) { l.details[0].fields.push_back(value("COMPANY", "s4", 0, 0)); },
       "COMPANY names no value"},
      {"bad picture",
       [](ReportLayout& l) { l.details[0].fields.push_back(value("NAME", "q9", 0, 0)); },
       "the picture q9 cannot be used"},
      {"group reset outside a group",
       [](ReportLayout& l) {
         l.details[0].fields.push_back(total("AMOUNT", "n4", 0, 0, TotalReset::Group));
       },
       "a total reset per group belongs in a group's header or footer"},
      {"unknown tally",
       [](ReportLayout& l) {
         l.pageFooter->fields.push_back(total("AMOUNT", "n4", 0, 0).tallied({"nothing"}));
       },
       "the total tallies nothing, which is no detail band"},
      {"group on nothing",
       [](ReportLayout& l) {
         l.groups.push_back(ReportGroup{"g", "NOSUCH", {}, {}, false});
       },
       "the group g is on NOSUCH, which names no value"},
      {"no detail band", [](ReportLayout& l) { l.details.clear(); }, "has no detail band"},
  };
  for (const Case& c : cases) {
    ReportLayout spoilt = layout;
    c.spoil(spoilt);
    try {
      ReportPrinter p(spoilt, names, sink);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

TEST_F(Printer, DataFileFieldsAreKnownByTheirFullNames) {
  layout.details = {band("detail", 100, {value("cus:company", "s30", 0, 0)})};
  EXPECT_NO_THROW({ ReportPrinter p(layout, names, sink); });
}

}  // namespace
}  // namespace qv::engines
