#pragma once

// The browse of invoices, sales and purchases alike: the headers in number order in one list,
// the lines of the highlighted header in a second list below it, in one window. Both lists are
// BrowseLists sharing the procedure's request state and refreshed as one: the upper list puts the
// highlighted header into its file's record buffer, and the lower one, ranged on the header's
// number, follows it. The header buttons start the invoice form; the lines are changed there
// only. A browse procedure is its configuration handed to RunInvoiceBrowse():
//
//   void VIEWSALES() { engines::RunInvoiceBrowse(SalesBrowse()); }
//
// As it starts, the browse sets EntryDate to today: the date a new invoice's cleared date field
// proposes until an invoice is saved with another.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engines/browse_list.h"
#include "platform/files/data_file.h"
#include "platform/runtime/window_desc.h"

namespace qv::engines {

// A button that starts a procedure of the program on a thread of its own (the print prompt of
// the highlighted invoice). Disabled while that procedure is not part of the program: never a
// button that pretends.
struct InvoiceBrowseStarter {
  std::string button;     // "?BUTTON5"
  std::string procedure;  // "SINGLEINVOICE"
  // Hands the highlighted header, then in its record buffer, to the new thread, which starts
  // with blank record buffers of its own (InvoiceNumber := SAL:INVOICENUMBER).
  std::function<void()> handOver;
};

struct InvoiceBrowseConfig {
  // Counted in, and released again, in this order.
  std::vector<files::DataFile*> files;
  BrowseConfig headers;  // in "?LIST", with the invoice form as update procedure
  BrowseConfig lines;    // ranged on the header's number; the engine takes away its buttons
  rt::WindowDesc window;
  std::optional<InvoiceBrowseStarter> starter;
};

// The whole procedure: entry protocol, EntryDate, files, window, event loop, EndProcedure.
void RunInvoiceBrowse(const InvoiceBrowseConfig& config);

}  // namespace qv::engines
