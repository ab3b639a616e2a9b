// VIEWPAYMENTS and UPDREC: the receivables entries of every customer in one list, and the form in
// which an entry is added, changed or deleted by hand (payments received, manual charges,
// corrections). The charges of invoices are written by the sales posting with type "C"; an entry
// made here keeps a blank type, which the form has no control for.

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "entry/entry.h"
#include "platform/files/error.h"
#include "platform/runtime/procedures.h"

namespace qv::entry {

namespace {

using namespace engines::parts;
using data::CUS;
using data::CUSTOMER;
using data::REC;
using data::RECEIVE;

const engines::BrowseConfig& entries() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &RECEIVE;
    c.fileDescription = "Receive";
    c.columns = {"REC:CUSTNUMBER", "REC:INVOICEDATE", "REC:INVOICENUMBER", "REC:COMMENT",
                 "REC:CREDITS",    "REC:CHARGES",     "REC:TYPE"};
    // Each row carries its customer, though no column shows it.
    c.joins = {{&CUSTOMER, "CUS:KEYCUSTNUMBER", {"REC:CUSTNUMBER"}}};
    // A typed character finds the first entry of the first customer at or after it.
    c.orders = {{"REC:RECCUSTNOKEY", "", "REC:CUSTNUMBER"}};
    c.updateProcedure = "UPDREC";
    c.quickScan = true;
    return c;
  }();
  return config;
}

const rt::WindowDesc& entriesWindow() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWPAYMENTS$BROWSEWINDOW";
    d.title = "Current Receivable Detail";
    d.at = {0, 0, 291, 145};
    // A little wider than the list's columns strictly need, so that the Type heading is read
    // in full beside a comment of twenty characters.
    d.controls.push_back(pagedList("?LIST",
                                   "31L|~Cust #~@s7@36L|~Date~@d1@36L|~Invoice #~@s9@"
                                   "68L|~Comment~@s20@44R|~Credits~L@n-11.2B@"
                                   "44R|~Charges~L@n-11.2B@22R|~Type~@s1@/",
                                   {3, 5, 285, 119}));
    // The buttons in a row under the list, Select (shown only to pick an entry) among them.
    d.controls.push_back(button("?INSERT", "&Insert", {4, 129, 40, 12}));
    d.controls.push_back(button("?CHANGE", "&Change", {50, 129, 40, 12}));
    d.controls.push_back(button("?DELETE", "&Delete", {95, 129, 40, 12}));
    d.controls.push_back(button("?SELECT", "&Select", {154, 129, 40, 12}));
    d.controls.push_back(button("?CLOSE", "Close", {248, 129, 40, 12}));
    resizableBrowse(d, {"?LIST"}, {"?CLOSE"},
                    {"?INSERT", "?CHANGE", "?DELETE", "?SELECT", "?CLOSE"});
    return d;
  }();
  return desc;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig entryForm() {
  engines::UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = "UPDREC$FORMWINDOW";
  d.title = "CURRENT STATEMENT ENTRY";
  d.at = {0, 0, 251, 107};
  struct Line {
    const char* name;
    Cell use;
    const char* picture;
    const char* label;
    int y;
    int width;
  };
  const Line lines[] = {
      {"?REC:CUSTNUMBER", cellOf(REC->CUSTNUMBER), "s7", "Cust Number:", 2, 40},
      {"?REC:INVOICEDATE", cellOf(REC->INVOICEDATE), "d1", "Date:", 15, 40},
      {"?REC:INVOICENUMBER", cellOf(REC->INVOICENUMBER), "s9", "Invoice Number:", 28, 44},
      {"?REC:COMMENT", cellOf(REC->COMMENT), "s20", "Comment:", 41, 88},
      {"?REC:CREDITS", cellOf(REC->CREDITS), "n-11.2", "Payments", 54, 52},
      {"?REC:CHARGES", cellOf(REC->CHARGES), "n-11.2", "Charges:", 67, 52},
  };
  for (const Line& l : lines) {
    d.controls.push_back(engines::parts::entry(l.name, l.use, l.picture, {77, l.y, l.width, 12}));
    // The charges' prompt sits a unit lower than the others do beside their entries.
    const int promptY = l.y + (l.y == 67 ? 2 : 1);
    d.controls.push_back(prompt(std::string(l.name) + ":PROMPT", l.label, {5, promptY, 70, 10}));
    if (l.y == 2) {
      d.controls.push_back(display("?CUS:COMPANY", cellOf(CUS->COMPANY), "s30", {126, 3, 122, 10}));
    }
  }
  d.controls.push_back(button("?OK", "OK", {5, 88, 40, 12}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {53, 88, 40, 12}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {106, 90, 142, 10}));

  c.file = &RECEIVE;
  c.files = {&CUSTOMER, &RECEIVE};
  // The customer the entry names, whose name the form shows; a number that names none leaves
  // the name blank.
  c.refresh = [](engines::UpdateForm&) {
    CUS->CUSTNUMBER = REC->CUSTNUMBER;
    if (CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")) != files::kOk) CUSTOMER.clear();
  };
  engines::FormLookup customer;
  customer.when = engines::FormLookup::When::OnAccepted;
  customer.control = "?REC:CUSTNUMBER";
  customer.field = cellOf(REC->CUSTNUMBER);
  customer.file = &CUSTOMER;
  customer.key = "CUS:KEYCUSTNUMBER";
  customer.keyField = "CUS:CUSTNUMBER";
  customer.browse = "VIEWCUSTOMERS";
  customer.fieldName = "REC:CustNumber";
  customer.fileDescription = "Customer";
  c.lookups.push_back(std::move(customer));
  return c;
}

}  // namespace

void VIEWPAYMENTS() { engines::RunBrowse(entries(), entriesWindow()); }
void UPDREC() { engines::RunForm(entryForm()); }

QV_PROCEDURE(VIEWPAYMENTS);
QV_PROCEDURE(UPDREC);

}  // namespace qv::entry
