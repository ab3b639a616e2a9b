#pragma once

// What the period-end runs share when they store what a row computes: a value that does not fit
// its field is refused with a text naming the record and the field (the run's tick is then
// undone), never stored cut short; and the texts that say why a write failed.

#include <cmath>
#include <string>

#include "platform/files/error.h"
#include "platform/values/cell.h"
#include "platform/values/decimal.h"
#include "platform/values/number.h"

namespace qv::posting {

// Stores a value into a decimal field, or says which field of which record it does not fit.
template <int D, int P>
bool store(Decimal<D, P>& field, const Number& value, const std::string& record, const char* name,
           std::string& why) {
  if (field.trySet(value)) return true;
  why = "the " + std::string(name) + " of " + record + " would become " + value.toString() +
        ", past its largest value " + decimal::largest(D, P) + ".";
  return false;
}

// The same for a real field: a result that is not a finite number is refused.
inline bool store(Real& field, double value, const std::string& record, const char* name,
                  std::string& why) {
  if (std::isfinite(value)) {
    field = value;
    return true;
  }
  why = "the " + std::string(name) + " of " + record + " would not be a number.";
  return false;
}

// The driver's text of the last failure, with the storage engine's own words when it has some.
inline std::string lastErrorText() {
  const files::Status& s = files::lastError();
  std::string t(files::errorText(s.code));
  if (!s.driverMessage.empty()) t += ": " + s.driverMessage;
  return t;
}

inline std::string writeFailed(const std::string& what) {
  return what + " could not be written (" + lastErrorText() + ").";
}

}  // namespace qv::posting
