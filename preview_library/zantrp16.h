#pragma once

// ZANTRP16, the print-preview library: a shared library beside the program (libzantrp16.so) with
// three functions around a page-image queue, exported by name and by ordinal.
//
//   1 PRINTPREVIEW  the queue's pages in a preview window with zoom, page navigation, printing
//                   of the page on view, of page ranges and of copies
//   2 SUPPORTED     whether the chosen printer's driver handles a printer setting by itself
//   3 HANDLECOPIES  the queue's pages repeated for copies the printer cannot make
//
// The library has no copy of the platform: its calls into the run-time, the print layer and the
// spool are bound when it is loaded to the program's own, so its window runs on the program's
// run-time and its pages are those of the program's spool (see the README). It keeps nothing
// between calls.

#include <cstdint>
#include <string>

#include "platform/print/printer.h"
#include "platform/print/spool.h"

namespace qv::zantrp {

// The report whose pages a preview shows: the name of its print job and the printer settings it
// prints with (the printer it opened on, its paper and its number of copies).
struct Report {
  std::string name;
  print::PrinterSettings printer;
};

// Answers of PRINTPREVIEW.
constexpr int16_t kPrinted = 1;
constexpr int16_t kNotPrinted = 2;
// SUPPORTED's answer for a number that is not a printer setting it knows.
constexpr int16_t kUnknownSetting = -1;

// The longest name of another settings file PRINTPREVIEW takes.
constexpr int kSettingsNameLength = 64;

// One function of the ordinal table.
struct Export {
  uint16_t ordinal;
  const char* name;
  void* entry;
};

}  // namespace qv::zantrp

extern "C" {

// The queue's pages in the preview window, modal for the calling thread. `zoom` is the initial
// zoom percentage (0, or one below the library's lower bound: the page fitted to the window);
// `useDefaultSettings` non-zero reads the display texts from ZANTRPTS.INI beside the program,
// zero from `settingsFile` (up to 64 characters). 1 when the user printed, 2 otherwise.
int16_t PRINTPREVIEW(qv::print::PageImageQueue* queue, qv::zantrp::Report* report, int16_t zoom,
                     uint8_t useDefaultSettings, const char* settingsFile);

// 1 when the chosen printer's driver handles the setting (PROP_PAPERSIZE..PROP_TRUETYPE), 0 when
// it does not, -1 for another number.
int16_t SUPPORTED(int32_t setting);

// Below 2 copies: 0, and the queue as it was. A printer that makes copies itself: SUPPORTED's
// answer for the copies setting, and the queue as it was. Otherwise the queue's n entries are
// appended again for every further copy (1..n, 1..n, ...) and the answer is `copies`.
int16_t HANDLECOPIES(qv::print::PageImageQueue* queue, int32_t copies);

// The functions by ordinal, in ordinal order, ending with an entry of ordinal 0.
extern const qv::zantrp::Export ZANTRP16_EXPORTS[];

}  // extern "C"

namespace qv::zantrp {

// The function of an ordinal in the table; nullptr for an ordinal the library does not export.
inline void* byOrdinal(uint16_t ordinal) {
  for (const Export* e = ZANTRP16_EXPORTS; e->ordinal != 0; ++e) {
    if (e->ordinal == ordinal) return e->entry;
  }
  return nullptr;
}

}  // namespace qv::zantrp
