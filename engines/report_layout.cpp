/*
 * Turns a declared layout into finished pages. The ReportPrinter constructor binds the fields to
 * cells once; printing then reads the caller's variables through those cells, so they must stay in
 * place and hold the row's values when print() is called. print() closes and opens groups, makes
 * room, adds to the totals, draws, and last copies the values the footers will show; that order
 * keeps the next row out of a footer. Bands share one cursor, y_, and one page buffer, which
 * endPage() passes to the sink. Once error_ is set, no further page is handed over.
 */
#include "engines/report_layout.h"
#include "platform/values/text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "data/dictionary.h"

namespace qv::engines {

// ---- builders ----

ReportField caption(std::string text, int x, int y) {
  ReportField f;
  f.kind = FieldKind::Text;
  f.text = std::move(text);
  f.x = x;
  f.y = y;
  return f;
}

ReportField value(std::string name, std::string picture, int x, int y) {
  ReportField f;
  f.kind = FieldKind::Variable;
  f.text = std::move(name);
  f.picture = std::move(picture);
  f.x = x;
  f.y = y;
  return f;
}

ReportField pageNumber(std::string picture, int x, int y) {
  ReportField f;
  f.kind = FieldKind::PageNumber;
  f.picture = std::move(picture);
  f.x = x;
  f.y = y;
  return f;
}

// h stays 0, and draw() ends a line at y + h, which keeps the rule horizontal.
ReportField rule(int x, int y, int length) {
  ReportField f;
  f.kind = FieldKind::Line;
  f.x = x;
  f.y = y;
  f.w = length;
  return f;
}

// The tally stays empty, so every detail band adds to the total until tallied() narrows it.
ReportField total(std::string name, std::string picture, int x, int y, TotalReset reset) {
  ReportField f = value(std::move(name), std::move(picture), x, y);
  f.kind = FieldKind::Total;
  f.reset = reset;
  return f;
}

print::Font arial(int points, bool bold) {
  print::Font f;
  f.name = "Arial";
  f.points = points;
  f.bold = bold;
  return f;
}

ReportBand band(std::string name, int height, std::vector<ReportField> fields) {
  return ReportBand{std::move(name), print::Rect{0, 0, 0, height}, std::move(fields)};
}

ReportBand pageBand(std::string name, print::Rect at, std::vector<ReportField> fields) {
  return ReportBand{std::move(name), at, std::move(fields)};
}

// ---- names ----

namespace {}  // namespace

ReportNames::ReportNames() = default;

// Adding a name again replaces its cell. Only printers built afterwards see the new one, since a
// printer keeps its own copy of each cell it found.
void ReportNames::add(std::string_view name, Cell cell) {
  std::string key = text::upperAscii(name);
  for (auto& [n, c] : own_) {
    if (n == key) {
      c = cell;
      return;
    }
  }
  own_.emplace_back(std::move(key), cell);
}

std::optional<Cell> ReportNames::find(std::string_view name) const {
  std::string key = text::upperAscii(name);
  for (const auto& [n, c] : own_) {
    if (n == key) return c;
  }
  // A field of a data file, by its full name only: "COMPANY" alone names no field.
  size_t colon = key.find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string_view prefix = std::string_view(key).substr(0, colon);
  for (files::DataFile* f : data::dataFiles()) {
    // For "cus:company" the key is "CUS:COMPANY" and the prefix "CUS". A file with that prefix but
    // without the field does not end the search, so two files may share a prefix.
    if (text::upperAscii(f->prefix()) != prefix) continue;
    if (const files::Field* field = f->field(key)) return field->cell;
  }
  return std::nullopt;
}

bool QueueSink::take(const print::Page& page, std::string* why) {
  return print::addPage(queue_, page, why);
}

// ---- the printer ----

struct ReportPrinter::Placed {
  FieldKind kind = FieldKind::Text;
  int x = 0, y = 0, w = 0, h = 0;
  print::Align align = print::Align::Left;
  print::Font font;
  std::string text;
  std::optional<Picture> picture;
  Cell cell;                        // Variable: the value, or its copy in a group footer
  std::vector<unsigned char> copy;  // group footers: the value at the group's last detail
  Cell source;                      // ... copied from here
  int total = -1;                   // Total: index into totals_
  int lineWidth = 10;
};

struct ReportPrinter::Band {
  std::string name;
  print::Rect at;
  std::vector<Placed> fields;
};

// Each Total field has a sum of its own, even when two of them add up the same value, since their
// resets and tallies may differ.
struct ReportPrinter::Total {
  Cell source;
  Number sum;
  int group = -1;          // reset when this group opens; -1 never
  std::vector<int> tally;  // detail indexes that add to it; empty: all
};

// lastCell points into the bytes of last, so last may be written over but not resized.
struct ReportPrinter::Group {
  Cell variable;
  std::vector<unsigned char> last;  // its value when the group opened
  Cell lastCell;
  std::unique_ptr<Band> header, footer;
  bool pageAfter = false;
};

namespace {

// A copy of a value that formats like the value itself.
Cell copyCell(const Cell& of, std::vector<unsigned char>& storage) {
  // Only the pointer and the read-only mark differ from the original cell. The result is good as
  // long as storage keeps its buffer: moving the vector keeps it, resizing may not.
  storage.assign(of.storageBytes(), 0);
  Cell c = of;
  c.readOnly = true;
  c.ptr = storage.data();
  return c;
}

// The target decides how many bytes are copied, so it must have been sized by copyCell() for the
// same cell.
void copyValue(const Cell& from, std::vector<unsigned char>& into) {
  std::memcpy(into.data(), from.ptr, into.size());
}

// An empty text counts as blank too, since all_of over nothing is true.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

// layout_ and sink_ are references and must outlive the printer; names is only read during
// construction.
ReportPrinter::ReportPrinter(const ReportLayout& layout, const ReportNames& names, PageSink& sink)
    : layout_(layout), sink_(sink) {
  if (layout.pageHeader) pageHeader_ = resolve(*layout.pageHeader, -1, names);
  if (layout.pageFooter) {
    pageFooter_ = resolve(*layout.pageFooter, -1, names);
    // The footer belongs to its page: it shows the values of the page's last detail, not those
    // of the row whose group break or band ended the page.
    for (Placed& p : pageFooter_->fields) {
      if (p.kind != FieldKind::Variable) continue;
      p.source = p.cell;
      p.cell = copyCell(p.source, p.copy);
      // Copied at once, because a page can end before the first detail has printed, when the
      // opening group headers alone overfill it. Without this the footer would show zeroed
      // storage.
      copyValue(p.source, p.copy);
    }
  }
  for (const ReportBand& d : layout.details) details_.push_back(resolve(d, -1, names));
  // print() without a name takes band 0, so there has to be one.
  if (details_.empty()) throw std::invalid_argument(layout.name + " has no detail band");
  for (size_t g = 0; g < layout.groups.size(); ++g) {
    const ReportGroup& rg = layout.groups[g];
    auto group = std::make_unique<Group>();
    std::optional<Cell> v = names.find(rg.variable);
    if (!v) {
      throw std::invalid_argument(layout.name + ": the group " + rg.name + " is on " + rg.variable +
                                  ", which names no value");
    }
    group->variable = *v;
    group->lastCell = copyCell(*v, group->last);
    // The index g is recorded in the per-group totals of both bands; openGroups() finds by it the
    // sums to reset.
    if (rg.header) group->header = resolve(*rg.header, static_cast<int>(g), names);
    if (rg.footer) {
      group->footer = resolve(*rg.footer, static_cast<int>(g), names);
      // Footers show the values of the group's last detail, not those of the row that closed it.
      for (Placed& p : group->footer->fields) {
        if (p.kind != FieldKind::Variable) continue;
        p.source = p.cell;
        // No first copy is needed here: a footer prints only after a detail of its group has, and
        // snapshot() has filled the storage by then.
        p.cell = copyCell(p.source, p.copy);
      }
    }
    group->pageAfter = rg.pageAfter;
    groups_.push_back(std::move(group));
  }
}

ReportPrinter::~ReportPrinter() = default;

// Looks up names and parses pictures ahead of time, so that draw() does neither per row. A throw
// from here leaves the constructor, so a printer with an unresolved field never exists.
std::unique_ptr<ReportPrinter::Band> ReportPrinter::resolve(const ReportBand& b, int group,
                                                            const ReportNames& names) {
  auto out = std::make_unique<Band>();
  out->name = b.name;
  out->at = b.at;
  auto where = [&](const ReportField& f) {
    return layout_.name + ", " + b.name + " at " + std::to_string(f.x) + "," + std::to_string(f.y);
  };
  for (const ReportField& f : b.fields) {
    Placed p;
    p.kind = f.kind;
    p.x = f.x;
    p.y = f.y;
    p.w = f.w;
    p.h = f.h;
    p.align = f.align;
    p.font = f.font ? *f.font : layout_.font;
    p.lineWidth = f.lineWidth;
    if (f.kind == FieldKind::Text) p.text = f.text;
    if (!f.picture.empty()) {
      std::string why;
      p.picture = Picture::parse(f.picture, &why);
      if (!p.picture) {
        throw std::invalid_argument(where(f) + ": the picture " + f.picture + " cannot be used (" +
                                    why + ")");
      }
    }
    if (f.kind == FieldKind::Variable || f.kind == FieldKind::Total) {
      std::optional<Cell> c = names.find(f.text);
      if (!c) throw std::invalid_argument(where(f) + ": " + f.text + " names no value");
      p.cell = *c;
    }
    if (f.kind == FieldKind::Total) {
      auto t = std::make_unique<Total>();
      t->source = p.cell;
      if (f.reset == TotalReset::Group) {
        if (group < 0) {
          throw std::invalid_argument(where(f) +
                                      ": a total reset per group belongs in a group's "
                                      "header or footer");
        }
        t->group = group;
      }
      for (const std::string& name : f.tally) {
        auto it =
            std::find_if(layout_.details.begin(), layout_.details.end(), [&](const ReportBand& d) {
              return text::upperAscii(d.name) == text::upperAscii(name);
            });
        if (it == layout_.details.end()) {
          throw std::invalid_argument(where(f) + ": the total tallies " + name +
                                      ", which is no detail band");
        }
        // The position in the layout is also the index in details_, which print() compares with.
        // With the details "sale" and "credit", a tally of "CREDIT" is stored as 1.
        t->tally.push_back(static_cast<int>(it - layout_.details.begin()));
      }
      p.total = static_cast<int>(totals_.size());
      totals_.push_back(std::move(t));
    }
    out->fields.push_back(std::move(p));
  }
  return out;
}

int ReportPrinter::detailIndex(std::string_view name) const {
  if (name.empty()) return 0;
  // Reports that choose their band by name do so for every row: nothing is copied to compare.
  for (size_t i = 0; i < layout_.details.size(); ++i) {
    if (text::sameName(layout_.details[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

void ReportPrinter::print(std::string_view detail) {
  int i = detailIndex(detail);
  if (i < 0) {
    throw std::invalid_argument(layout_.name + " has no detail band " + std::string(detail));
  }
  print(i);
}

void ReportPrinter::print(int detailIndex) {
  if (failed()) return;
  // An index outside the layout, -1 included, makes at() throw std::out_of_range before anything
  // is printed.
  Band& d = *details_.at(static_cast<size_t>(detailIndex));
  // The outermost group to break; groups_.size() means none. With the groups customer and invoice,
  // a new invoice gives 1 and a new customer gives 0, which also closes the invoice group, even if
  // its own variable kept its value.
  size_t breakAt = groups_.size();
  if (!groupsOpen_) {
    breakAt = 0;
  } else {
    for (size_t g = 0; g < groups_.size(); ++g) {
      if (groups_[g]->variable.compare(groups_[g]->lastCell) != 0) {
        breakAt = g;
        break;
      }
    }
  }
  if (groupsOpen_ && breakAt < groups_.size()) closeGroups(breakAt);
  if (!groupsOpen_ || breakAt < groups_.size()) {
    // The headers go with the detail they open: none is left alone at the foot of a page.
    int needed = d.at.h;
    for (size_t g = breakAt; g < groups_.size(); ++g) {
      if (groups_[g]->header) needed += groups_[g]->header->at.h;
    }
    const print::Rect& area = layout_.detailArea;
    // With an area from 1000 to 9000 and y_ at 8600, a header of 200 and a detail of 250 would
    // reach 9050, so the page ends first. When they need more than the whole area, a fresh page
    // would not hold them either, and the bands flow on from where they are.
    if (pageOpen_ && placedOnPage_ && y_ + needed > area.y + area.h && needed <= area.h) endPage();
    if (failed()) return;
    openGroups(breakAt);
  }
  groupsOpen_ = true;

  // The page break comes first, so that the footer of the page it ends leaves this detail out.
  room(d.at.h);
  if (failed()) return;
  for (auto& t : totals_) {
    if (!t->tally.empty() &&
        std::find(t->tally.begin(), t->tally.end(), detailIndex) == t->tally.end()) {
      continue;
    }
    t->sum += t->source.number();
  }
  draw(d, layout_.detailArea.x, y_);
  y_ += d.at.h;
  ++detailCount_;
  // Comes last: the footers drawn above, by a group or page break, still had to show the previous
  // detail.
  snapshot();
}

// The constructor sizes copy only for the Variable fields of footers. An empty copy marks a
// caption, line, page number or total, which has no source to copy from.
void ReportPrinter::snapshot() {
  for (auto& g : groups_) {
    if (!g->footer) continue;
    for (Placed& p : g->footer->fields) {
      if (!p.copy.empty()) copyValue(p.source, p.copy);
    }
  }
  if (pageFooter_) {
    for (Placed& p : pageFooter_->fields) {
      if (!p.copy.empty()) copyValue(p.source, p.copy);
    }
  }
}

// The sums are reset before the header is placed, so a per-group total in a header is still zero
// when drawn. The stored value is what the following details are compared with.
void ReportPrinter::openGroups(size_t from) {
  for (size_t g = from; g < groups_.size(); ++g) {
    Group& group = *groups_[g];
    for (auto& t : totals_) {
      if (t->group == static_cast<int>(g)) t->sum = Number();
    }
    copyValue(group.variable, group.last);
    if (group.header) placeBand(*group.header);
  }
}

void ReportPrinter::closeGroups(size_t from) {
  // The test comes before the decrement, so the body can reach group 0 with an unsigned g. With
  // three groups and from at 1, it takes 2 and then 1.
  for (size_t g = groups_.size(); g-- > from;) {
    Group& group = *groups_[g];
    if (group.footer) placeBand(*group.footer);
    // When an inner group ends the page, the footers of the groups around it go on a new one.
    if (group.pageAfter) endPage();
  }
}

// Clearing groupsOpen_ keeps a second call from printing the footers again. If nothing was
// printed, no page is open and the sink gets none.
void ReportPrinter::finish() {
  if (groupsOpen_) {
    closeGroups(0);
    groupsOpen_ = false;
  }
  endPage();
}

void ReportPrinter::room(int height) {
  const print::Rect& area = layout_.detailArea;
  if (!pageOpen_) {
    // Only a page that already holds a band is ended, so a band taller than the area does not end
    // one page after another. A band that just reaches the edge fits: with the area ending at
    // 9000, 200 at 8800 stays.
    beginPage();
  } else if (placedOnPage_ && y_ + height > area.y + area.h) {
    endPage();
    if (failed()) return;
    beginPage();
  }
  placedOnPage_ = true;
}

void ReportPrinter::placeBand(Band& b) {
  if (failed()) return;
  room(b.at.h);
  // room() may have ended a page the sink refused; the band then has no page to go on.
  if (failed()) return;
  draw(b, layout_.detailArea.x, y_);
  y_ += b.at.h;
}

void ReportPrinter::beginPage() {
  page_.width = layout_.pageWidth;
  page_.height = layout_.pageHeight;
  page_.frames.clear();
  page_.lines.clear();
  // Only the count goes back to 0; the runs stay in page_.texts for nextText() to hand out again.
  texts_ = 0;
  pageOpen_ = true;
  // Raised before the header is drawn, so that the header shows the number of its own page.
  ++pageNumber_;
  y_ = layout_.detailArea.y;
  placedOnPage_ = false;
  if (pageHeader_) draw(*pageHeader_, pageHeader_->at.x, pageHeader_->at.y);
}

void ReportPrinter::endPage() {
  if (!pageOpen_) return;
  if (pageFooter_) draw(*pageFooter_, pageFooter_->at.x, pageFooter_->at.y);
  // Cleared before the sink is asked, so that a refused page is not offered again by finish().
  pageOpen_ = false;
  placedOnPage_ = false;
  // Runs left over from a fuller page are no part of this one.
  page_.texts.resize(texts_);
  std::string why;
  if (failed()) return;
  if (!sink_.take(page_, &why)) {
    // failed() tests whether error_ is empty, so a sink that gives no reason still needs a text
    // here.
    error_ = why.empty() ? "page " + std::to_string(pageNumber_) + " could not be kept" : why;
    return;
  }
  ++finished_;
}

// The reference holds only until the next call, since emplace_back may move the runs. A reused run
// still carries its old content, so draw() sets text, box, font and alignment each time.
print::TextRun& ReportPrinter::nextText() {
  if (texts_ == page_.texts.size()) page_.texts.emplace_back();
  return page_.texts[texts_++];
}

void ReportPrinter::draw(const Band& b, int x, int y) {
  for (const Placed& p : b.fields) {
    int px = x + p.x, py = y + p.y;
    if (p.kind == FieldKind::Line) {
      page_.line(px, py, px + p.w, py + p.h, p.lineWidth);
      continue;
    }
    // The text is formatted straight into the run that shows it.
    print::TextRun& run = nextText();
    std::string& s = run.text;
    switch (p.kind) {
      case FieldKind::Line:
        break;
      case FieldKind::Text:
        s = p.text;
        break;
      case FieldKind::Variable:
        if (p.picture) {
          p.picture->format(p.cell, s);
        } else {
          s = p.cell.text();
        }
        break;
      case FieldKind::PageNumber: {
        Long n = pageNumber_;
        if (p.picture) {
          p.picture->format(cellOf(n), s);
        } else {
          s = std::to_string(n);
        }
        break;
      }
      case FieldKind::Total: {
        const Number& sum = totals_[static_cast<size_t>(p.total)]->sum;
        // Formatted from an exact copy at the picture's places, so that a sum of decimals shows
        // exactly; a sum too large for that, or of reals, goes through a real.
        int places =
            p.picture && p.picture->type() == Picture::Type::Number ? p.picture->places() : -1;
        std::optional<int64_t> scaled =
            places >= 0 && sum.isExact() ? sum.toScaled(18, places) : std::nullopt;
        int64_t raw = scaled ? *scaled : 0;
        double real = sum.toReal();
        // A sum of 1234.5 under a picture with two places is held in raw as 123450. The cell
        // points at raw or real, so it must not leave this case.
        Cell c = scaled ? Cell{Kind::Decimal, true, 18, static_cast<int16_t>(places), &raw}
                        : Cell{Kind::Real, true, 0, 0, &real};
        if (p.picture) {
          p.picture->format(c, s);
        } else {
          s = sum.toString();
        }
        break;
      }
    }
    // Nothing to draw: a blank value leaves no text behind on the page.
    if (blank(s)) {
      // Giving the index back is enough: the next field gets the same run and writes over it.
      --texts_;
      continue;
    }
    run.box = print::Rect{px, py, p.w, p.h};
    run.font = p.font;
    run.align = p.align;
  }
}

}  // namespace qv::engines
