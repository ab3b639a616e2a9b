#pragma once

// Two small data files with their own record buffers, shaped like the program's: a parts file
// with every kind of field and three keys, and a lines file that refers to parts.

#include <memory>
#include <string>

#include "platform/expr/expr.h"
#include "platform/files/data_file.h"
#include "platform/files/location/data_location.h"
#include "platform/values/values.h"

namespace qv::files::testing {

struct PartRecord {
  qv::Text<10> CODE;
  qv::Text<20> NAME;
  qv::Long QTY = 0;
  qv::Date DAY;
  qv::Text<9> REF;
  qv::Decimal<9, 2> PRICE;
  qv::Decimal<5, 4> RATE;
  qv::Real WEIGHT = 0;
};

struct LineRecord {
  qv::Text<10> PART;
  qv::Long SEQ = 0;
  qv::Text<10> NOTE;
};

inline std::unique_ptr<DataFile> makeParts(PartRecord& r) {
  return std::make_unique<DataFile>(
      "PARTS", "PRT", 70,
      std::vector<Field>{{"PRT:CODE", qv::cellOf(r.CODE)},
                         {"PRT:NAME", qv::cellOf(r.NAME)},
                         {"PRT:QTY", qv::cellOf(r.QTY)},
                         {"PRT:DAY", qv::cellOf(r.DAY)},
                         {"PRT:REF", qv::cellOf(r.REF)},
                         {"PRT:PRICE", qv::cellOf(r.PRICE)},
                         {"PRT:RATE", qv::cellOf(r.RATE)},
                         {"PRT:WEIGHT", qv::cellOf(r.WEIGHT)}},
      std::vector<KeySpec>{{"PRT:CODEKEY", {"CODE"}, true},
                           {"PRT:NAMEKEY", {"NAME"}, false},
                           {"PRT:DAYREFKEY", {"PRT:DAY", "PRT:REF"}, false}});
}

inline std::unique_ptr<DataFile> makeLines(LineRecord& r) {
  return std::make_unique<DataFile>("LINES", "LIN", 24,
                                    std::vector<Field>{{"LIN:PART", qv::cellOf(r.PART)},
                                                       {"LIN:SEQ", qv::cellOf(r.SEQ)},
                                                       {"LIN:NOTE", qv::cellOf(r.NOTE)}},
                                    std::vector<KeySpec>{{"LIN:PARTKEY", {"PART", "SEQ"}, false}});
}

// A station: its storage and its two files over its own buffers, on the data of a location (a
// folder or a server's connection text). A location that cannot be opened, or none (a place whose
// engine is not available here), leaves the files unattached: every operation then fails with the
// driver's error.
struct Station {
  PartRecord part;
  LineRecord line;
  std::unique_ptr<Storage> storage;
  std::unique_ptr<DataFile> parts = makeParts(part);
  std::unique_ptr<DataFile> lines = makeLines(line);

  explicit Station(const std::string& location, int busyTimeoutMs = 5000) {
    if (!location.empty()) {
      [[maybe_unused]] Status s =
          openDataLocation(location, storage, LocationOptions{busyTimeoutMs});
    }
    parts->attach(storage.get());
    lines->attach(storage.get());
  }
  // Opens both files, creating them when missing.
  void openAll() {
    for (DataFile* f : {parts.get(), lines.get()}) {
      if (f->open() == kNoSuchFile) {
        f->create();
        f->open();
      }
    }
  }
  int addPart(std::string code, std::string name = "", int qty = 0) {
    parts->clear();
    part.CODE = code;
    part.NAME = name;
    part.QTY = qty;
    return parts->add();
  }
  int addLine(std::string partCode, int seq, std::string note = "") {
    lines->clear();
    line.PART = partCode;
    line.SEQ = seq;
    line.NOTE = note;
    return lines->add();
  }
};

// Reads a cell for filter expressions, as the run-time's name binding does.
class CellSource : public qv::expr::Source {
 public:
  explicit CellSource(qv::Cell c) : cell_(c) {}
  qv::expr::Value read() const override {
    return cell_.isText() ? qv::expr::Value::ofText(cell_.text())
                          : qv::expr::Value::ofNumber(cell_.number());
  }

 private:
  qv::Cell cell_;
};

// Every field of the given files under its full name.
class FieldScope : public qv::expr::Scope {
 public:
  void add(const DataFile& f) {
    for (const Field& field : f.fields()) {
      sources_.push_back(std::make_unique<CellSource>(field.cell));
      table_.add(field.name, sources_.back().get());
    }
  }
  void add(std::string_view name, qv::Cell c) {
    sources_.push_back(std::make_unique<CellSource>(c));
    table_.add(name, sources_.back().get());
  }
  const qv::expr::Source* find(std::string_view name) const override { return table_.find(name); }

 private:
  std::vector<std::unique_ptr<CellSource>> sources_;
  qv::expr::NameTable table_;
};

}  // namespace qv::files::testing
