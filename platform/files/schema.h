#pragma once

#include <string>
#include <vector>

namespace qv::files {

// How a field is stored. Every backend keeps the values in typed columns so that ordinary tools
// of that database can read them.
enum class ColumnType {
  Text,     // trimmed of trailing blanks; compared without regard to ASCII letter case
  Long,     // signed 32-bit integer
  Date,     // day number, 0 = no date
  Decimal,  // exact decimal, stored as an integer scaled by 10^places
  Real,     // 8-byte floating point
};

struct ColumnDef {
  std::string name;  // field name without the file prefix ("CUSTNUMBER")
  ColumnType type = ColumnType::Text;
  int width = 0;   // characters for text, digits for decimal
  int places = 0;  // decimal places
};

// The name of a column's kind as every engine records it in its layout ("TEXT(30)",
// "SCALED_INT(9,2)"), so that layouts read alike whichever engine holds the data.
inline std::string columnKindName(const ColumnDef& c) {
  switch (c.type) {
    case ColumnType::Text:
      return "TEXT(" + std::to_string(c.width) + ")";
    case ColumnType::Long:
      return "INTEGER";
    case ColumnType::Date:
      return "DAY_INT";
    case ColumnType::Decimal:
      return "SCALED_INT(" + std::to_string(c.width) + "," + std::to_string(c.places) + ")";
    case ColumnType::Real:
      return "REAL";
  }
  return "BLOB";
}

struct KeyDef {
  std::string name;             // as the program names it, "CUS:KEYCUSTNUMBER"
  std::vector<int> components;  // column indexes, in key order; all ascending
  bool unique = false;
};

// The layout of one data file as the dictionary declares it.
struct TableDef {
  std::string label;  // table name, "CUSTOMER"
  std::vector<ColumnDef> columns;
  std::vector<KeyDef> keys;
};

}  // namespace qv::files
