#pragma once

// What an invoice form (sales and purchases alike) adds to the update form engine: a header in
// one file, its lines in another, the lines entered one at a time by a line form while the
// header's form is open and written at once; the header keeps a total equal to the sum of its
// lines' totals.
//
//   struct SaleForm {
//     engines::InvoiceLines lines{...its configuration...};
//     engines::UpdateFormConfig configuration() {
//       ...window, files, lookups, c.list = the line list with its range...
//       lines.configure(c);
//       return c;
//     }
//   };
//
// The line list is filed under the number the invoice had when the form opened (Filed), until
// the form completes: the list and its totals follow that number whatever the user types into
// the header's number field, and completing moves the lines to a typed number together with the
// header (the engine's automatic numbering for a new invoice, the header file's referential
// routines for a stored one). A new invoice that does not complete goes with its lines.
//
// The header's total is worked out from every line on file after every rebuild of the list and
// every line action. When the form ends without writing the header while the header stays on
// file and its lines were changed (the close box after a line action, No to the question on
// closing a change), the stored total is brought up to its lines: posting charges from it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engines/browse_list.h"
#include "engines/update_form.h"
#include "platform/files/data_file.h"
#include "platform/values/cell.h"
#include "platform/values/decimal.h"
#include "platform/values/number.h"

namespace qv::engines {

struct InvoiceLinesConfig {
  qv::Cell number;  // the header's number: SAL:INVOICENUMBER
  // The header's date: on entering its field a cleared date becomes EntryDate, and OK makes the
  // date EntryDate.
  std::string dateControl;  // "?SAL:INVOICEDATE"
  qv::Cell date;
  std::string headerDescription;  // message 15 when the kept total cannot be written: "Sales"
  std::string linesDescription;   // message 35 when a line cannot be read for the total
  // Record buffers that totalling keeps as they were: the lines' own (the highlighted line the
  // next line action starts from) and those of files the list joins (the line form's item).
  std::vector<files::DataFile*> kept;
  // Totalling reads the lines ahead in batches ("QUICKSCAN=on" to the lines' file, then "off").
  bool quickScan = false;
  // The total of the line in the line buffer; none when it is too large for a line total.
  std::function<std::optional<Decimal<9, 2>>()> lineTotal;
  // The sum of the line totals into the header buffer; false when it is too large for it.
  std::function<bool(const Number&)> storeTotal;
  // Said when a line, or the sum, is too large: the header then keeps the total it had.
  std::string tooLarge;
  std::string tooLargeCaption;
};

class InvoiceLines {
 public:
  // How the line list's columns name the line total.
  static constexpr const char* kLineTotal = "LINETOTAL";

  explicit InvoiceLines(InvoiceLinesConfig config);
  InvoiceLines(const InvoiceLines&) = delete;
  InvoiceLines& operator=(const InvoiceLines&) = delete;

  // The form's list (c.list, ranged on the lines' invoice number field) is ranged on Filed and
  // gets the line total column; the form's start, refreshed, ending and beforeOk hooks are taken,
  // and handlers for the date field and the list's buttons added. Throws std::invalid_argument
  // for a form without a ranged list, or with one of those hooks set already.
  void configure(UpdateFormConfig& c);

  // The header's total := the sum of the totals of every line filed under Filed. False when the
  // lines cannot be read: the first time, message 35 is shown and the window told to close; after
  // that (or after the list's own read failed) nothing more is read or said.
  bool total(UpdateForm& f);

  Long Filed = 0;           // the number the invoice's lines are filed under until it completes
  Decimal<9, 2> LineTotal;  // of the row being filled

 private:
  void keepHeaderWithLines(UpdateForm& f);

  InvoiceLinesConfig config_;
  std::string position_;  // of the stored header, for a change
  bool totalled_ = false;
  bool linesChanged_ = false;  // a line form completed
  bool readFailed_ = false;    // the lines could not be read: the form is closing
};

}  // namespace qv::engines
