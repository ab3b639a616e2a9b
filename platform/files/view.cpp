/*
 * Reads rows from a primary file and the files joined to it as nested loops, one Level with its
 * own cursor per file, the primary at index 0. open() resolves field names and configures the
 * cursors; set(), setAtValue(), reset() and resetPast() place the primary's cursor and mark the
 * view fresh, and step() does the reading. A fresh step reads level 0 and fills the inner levels
 * through enterLevels(); a later one asks advance() for the next match, innermost level first.
 * Records read are loaded into their files' buffers, from which link values and the filter are
 * taken.
 */
#include "platform/files/view.h"

#include <algorithm>

#include "platform/files/record_values.h"

namespace qv::files {

View::View(DataFile& primary) : primary_(primary) {
  auto level = std::make_unique<Level>();
  level->file = &primary;
  level->key = primary.keys().empty() ? kFileOrder : 0;
  levels_.push_back(std::move(level));
}

View::~View() = default;

void View::setOrder(const Key& key) { levels_[0]->key = key.index(); }
void View::setFileOrder() { levels_[0]->key = kFileOrder; }
void View::project(std::vector<std::string> fieldNames) {
  levels_[0]->fieldNames = std::move(fieldNames);
  levels_[0]->resolved = false;
}

void View::join(DataFile& file, const Key& key, std::vector<qv::Cell> links,
                std::vector<std::string> fieldNames) {
  auto level = std::make_unique<Level>();
  level->file = &file;
  level->key = key.index();
  level->links = std::move(links);
  // Surplus links are dropped, because linkValues() pairs link i with key component i and would
  // index past the components.
  if (level->links.size() > key.components().size()) level->links.resize(key.components().size());
  level->single = key.unique() && level->links.size() == key.components().size();
  level->fieldNames = std::move(fieldNames);
  levels_.push_back(std::move(level));
}

// Parses and binds into a local expression first. A failure removes an earlier filter too, so the
// view then passes every row.
bool View::setFilter(std::string_view text, const qv::expr::Scope& scope, std::string* error) {
  qv::expr::Error err;
  qv::expr::Expression e = qv::expr::Expression::parse(text, &err);
  if (!e.valid() || !e.bind(scope, &err)) {
    if (error) *error = err.message;
    filter_ = qv::expr::Expression();
    filterText_.clear();
    return false;
  }
  filter_ = std::move(e);
  filterText_ = std::string(text);
  return true;
}

int View::fail(Status s) {
  setLastError(s);
  return s.code;
}

int View::open() {
  for (auto& l : levels_) {
    if (!l->file->isOpen()) return fail(Status::of(kNotOpen));
    if (!l->resolved) {
      // The fields of a file never change: they are looked up by name once, not on every open.
      l->columns.clear();
      for (const std::string& n : l->fieldNames) {
        int f = l->file->fieldIndex(n);
        if (f < 0) return fail(Status{kBadLayout, "view", l->file->label() + " has no field " + n});
        l->columns.push_back(f);
      }
      if (l->columns.empty())
        for (int i = 0; i < int(l->file->fields().size()); ++i) l->columns.push_back(i);
      l->resolved = true;
    }
    // A joined level holds one component per link. The primary holds what holdKeyPrefix() asked
    // for, capped at the key's length: 3 asked of a two-component key gives 2, and file order
    // gives 0.
    size_t prefix = l->links.size();
    if (&l == &levels_[0]) {
      prefix = l->key == kFileOrder
                   ? 0
                   : std::min(holdPrefix_, l->file->keys()[size_t(l->key)].components().size());
    }
    l->cursor.configure(l->file->table(), &l->file->readContext(), l->key, l->columns, prefix);
    l->blank = false;
    l->haveRow = false;
    l->anchored = false;
  }
  open_ = true;
  fresh_ = true;
  skip_ = false;
  return fail(Status{});
}

void View::close() {
  for (auto& l : levels_) l->cursor.close();
  open_ = false;
}

// Takes the values now in the primary buffer, so the caller must have filled it. Does nothing in
// file order or when no prefix is held.
void View::holdBufferPrefix() {
  Level& p = *levels_[0];
  if (holdPrefix_ == 0 || p.key == kFileOrder) return;
  std::vector<Datum> values = primary_.keyValues(primary_.keys()[size_t(p.key)]);
  values.resize(std::min(values.size(), holdPrefix_));
  p.cursor.setPrefix(std::move(values));
}

int View::set() {
  if (!open_) return fail(Status::of(kNotOpen));
  skip_ = false;
  holdBufferPrefix();
  levels_[0]->cursor.toStart();
  for (auto& l : levels_) l->anchored = false;
  fresh_ = true;
  return fail(Status{});
}

int View::setAtValue() {
  if (!open_) return fail(Status::of(kNotOpen));
  skip_ = false;
  Level& p = *levels_[0];
  holdBufferPrefix();
  if (p.key == kFileOrder)
    p.cursor.toStart();
  else
    p.cursor.toValue(primary_.keyValues(primary_.keys()[size_t(p.key)]));
  for (auto& l : levels_) l->anchored = false;
  fresh_ = true;
  return fail(Status{});
}

// Accepts one part per level, the primary's not blank, and each part that is not blank with its
// level's key and key length. Callers can then use decoded_ without further checks.
bool View::decodeForThisView(std::string_view position) {
  if (!decodePositionInto(position, decoded_) || decoded_.size() != levels_.size() ||
      decoded_[0].blank || decoded_[0].order != levels_[0]->key)
    return false;
  for (size_t i = 0; i < levels_.size(); ++i) {
    const RecordPosition& rp = decoded_[i];
    Level& l = *levels_[i];
    size_t keyLength = l.key == kFileOrder ? 0 : l.file->keys()[size_t(l.key)].components().size();
    if (!rp.blank && (rp.order != l.key || rp.key.size() != keyLength)) return false;
  }
  return true;
}

int View::reset(std::string_view position) {
  if (!open_) return fail(Status::of(kNotOpen));
  skip_ = false;
  if (!decodeForThisView(position)) return fail(Status::of(kBadPosition));
  // Parts for joined files are kept as anchors until enterLevels() reaches their level; a blank
  // part gives nothing to resume at.
  for (size_t i = 0; i < levels_.size(); ++i) {
    levels_[i]->anchor = decoded_[i];
    levels_[i]->anchored = !decoded_[i].blank;
  }
  holdAnchorPrefix(levels_[0]->anchor.key);
  levels_[0]->cursor.toRecord(levels_[0]->anchor.key, levels_[0]->anchor.id);
  levels_[0]->anchored = false;
  fresh_ = true;
  return fail(Status{});
}

void View::holdAnchorPrefix(const std::vector<Datum>& key) {
  if (holdPrefix_ > 0 && levels_[0]->key != kFileOrder) {
    levels_[0]->cursor.setPrefix(
        std::vector<Datum>(key.begin(), key.begin() + long(std::min(key.size(), holdPrefix_))));
  }
}

int View::resetPast(std::string_view position) {
  if (levels_.size() > 1) {
    // Rows of joined files have no keyset of their own to go on from: the position's row is read
    // again and skipped.
    int rc = reset(position);
    if (rc != kOk) return rc;
    // Set after reset(), which clears it. The skipped row costs one read more, so a read-ahead of
    // 20 becomes 21.
    skip_ = true;
    if (readAhead_ > 0) levels_[0]->cursor.setReadAhead(readAhead_ + 1);
    return rc;
  }
  if (!open_) return fail(Status::of(kNotOpen));
  skip_ = false;
  Level& l = *levels_[0];
  if (!decodeForThisView(position)) return fail(Status::of(kBadPosition));
  holdAnchorPrefix(decoded_[0].key);
  l.cursor.pastRecord(decoded_[0].key, decoded_[0].id);
  l.anchored = false;
  fresh_ = true;
  return fail(Status{});
}

// Compares record ids level by level; a blank level matches only a blank part. Another match under
// the same primary record is therefore another row.
bool View::atSkippedRow() const {
  for (size_t i = 0; i < levels_.size(); ++i) {
    const Level& l = *levels_[i];
    const RecordPosition& skipped = decoded_[i];
    if (l.blank != skipped.blank || (!l.blank && l.at.id != skipped.id)) return false;
  }
  return true;
}

// Reads the link cells as they are now, so the files they belong to must already hold this row's
// records.
std::vector<Datum> View::linkValues(const Level& level) const {
  std::vector<Datum> values;
  const Key& key = level.file->keys()[size_t(level.key)];
  for (size_t i = 0; i < level.links.size(); ++i) {
    const ColumnDef& col = level.file->layout().columns[size_t(key.components()[i])];
    values.push_back(toDatumFor(level.links[i], col));
  }
  return values;
}

Status View::readLevel(size_t i, bool forward) {
  Level& l = *levels_[i];
  Row& row = l.row;
  Status s = forward ? l.cursor.next(row) : l.cursor.previous(row);
  if (!s.ok()) return s;
  l.file->load(l.cursor, row);
  l.file->currentPosition(l.at);
  l.blank = false;
  l.haveRow = true;
  if (l.anchored && row.id != l.anchor.id) {
    // The anchored record has gone: what follows it starts afresh.
    for (size_t k = i + 1; k < levels_.size(); ++k) levels_[k]->anchored = false;
  }
  l.anchored = false;
  return {};
}

// Works inward, since the links of a level may depend on the levels before it. With no level at or
// after from it does nothing and succeeds, as in a view without joins.
Status View::enterLevels(size_t from, bool forward) {
  for (size_t j = from; j < levels_.size(); ++j) {
    Level& l = *levels_[j];
    l.cursor.setPrefix(linkValues(l));
    bool resumed = l.anchored;
    if (resumed) l.cursor.toRecord(l.anchor.key, l.anchor.id);
    Status s = readLevel(j, forward);
    if (s.code == kNoRecord && resumed) {
      // The row resumed at has gone and no match follows it: the row after it belongs to the
      // next record of the file this one joins.
      l.anchored = false;
      return advance(j - 1, forward);
    }
    if (s.code == kNoRecord) {
      // No match still makes a row: the buffer is cleared so that later links see a blank record,
      // and haveRow lets positionInto() write the level as '-'.
      l.blank = true;
      l.haveRow = true;
      l.anchored = false;
      l.file->clear();
      l.file->dropCurrent();
      continue;
    }
    if (!s.ok()) return s;
  }
  return {};
}

// Asks level j for another match and, when it has none, the level outside it. Say record A has
// matches a1 and a2, and B has none: the rows are A/a1, A/a2, B/-. After a2, level 1 gives
// kNoRecord, level 0 reads B, and enterLevels() leaves level 1 blank. kNoRecord from level 0 is
// the end of the view.
Status View::advance(size_t j, bool forward) {
  if (j == 0) {
    Status s = readLevel(0, forward);
    if (!s.ok()) return s;
    return enterLevels(1, forward);
  }
  Level& l = *levels_[j];
  // A blank level has no match to follow and a single one has had its only match, so both go
  // straight outward.
  if (!l.blank && !l.single) {
    Status s = readLevel(j, forward);
    if (s.ok()) return enterLevels(j + 1, forward);
    if (s.code != kNoRecord) return s;
  }
  return advance(j - 1, forward);
}

int View::step(bool forward) {
  if (!open_) return fail(Status::of(kNotOpen));
  Status s;
  if (fresh_) {
    s = readLevel(0, forward);
    if (s.ok()) s = enterLevels(1, forward);
    // Cleared only on success, so after a failed first read the next call starts at level 0 again.
    if (s.ok()) fresh_ = false;
    if (s.ok() && skip_ && atSkippedRow()) s = advance(levels_.size() - 1, forward);
    skip_ = false;
  } else {
    s = advance(levels_.size() - 1, forward);
  }
  while (s.ok() && !filter_.empty() && !filter_.test()) s = advance(levels_.size() - 1, forward);
  return fail(s);
}

int View::next() { return step(true); }
int View::previous() { return step(false); }

std::string View::position() const {
  std::string out;
  positionInto(out);
  return out;
}

// Gives an empty text when any level has yet to read a row, so that no partial position is handed
// out.
void View::positionInto(std::string& out) const {
  out.clear();
  for (size_t i = 0; i < levels_.size(); ++i) {
    const auto& l = levels_[i];
    if (!l->haveRow) {
      out.clear();
      return;
    }
    if (i) out += '/';
    if (l->blank) {
      out += '-';
    } else {
      appendPosition(l->at, out);
    }
  }
}

// Decodes into a local, leaving decoded_ to a skip still pending from resetPast(). Only the
// primary part is read; the others just have to be there in the right number.
int View::reget(std::string_view position) {
  if (!open_) return fail(Status::of(kNotOpen));
  auto decoded = decodePosition(position);
  if (!decoded || decoded->size() != levels_.size() || (*decoded)[0].blank)
    return fail(Status::of(kBadPosition));
  return primary_.readById((*decoded)[0].id, (*decoded)[0].order);
}

}  // namespace qv::files
