#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/expr/expr.h"
#include "platform/values/cell.h"

// Name binding: record fields and program variables made known under their full names
// ("INV:LOC", "Location1", "BRW4::Sort1:Reset:CUS:CustNumber") so that filter expressions can
// read them. Names are matched without regard to case.

namespace qv::rt {

// Where a value lies for the thread that reads it: a record field is in the running thread's
// record buffer, so its cell is looked up at each read.
using CellLookup = std::function<Cell()>;

// A source that reads a value cell afresh each time a filter is evaluated.
class CellSource : public expr::Source {
 public:
  explicit CellSource(Cell c) : cell_(c) {}
  expr::Value read() const override;
  Cell cell() const { return lookup_ ? lookup_() : cell_; }
  void point(Cell c) {
    cell_ = c;
    lookup_ = nullptr;
  }
  void point(CellLookup lookup) {
    cell_ = Cell{};
    lookup_ = std::move(lookup);
  }
  bool bound() const { return lookup_ || cell_.ptr; }

 private:
  Cell cell_;
  CellLookup lookup_;
};

class Bindings : public expr::Scope {
 public:
  // Binding a name again points it at the new cell, for expressions bound earlier too. Sources
  // are never freed while the table lives, so no expression is left with a dangling one.
  void bind(std::string_view name, Cell c);
  void bind(std::string_view name, CellLookup lookup);
  void unbind(std::string_view name);
  bool has(std::string_view name) const { return find(name) != nullptr; }
  const expr::Source* find(std::string_view name) const override;

 private:
  std::map<std::string, std::unique_ptr<CellSource>, std::less<>> names_;  // upper case
};

// The program's one table of bound names.
Bindings& bindings();

}  // namespace qv::rt
