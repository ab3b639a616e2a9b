// The prompt forms of the inventory reports: one family of update forms with no record request.
// Each asks for a location range (the price list also for a price factor) or for a supplier, looks
// a typed value up when the field is accepted, and on Print runs its report and stays open.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/dictionary.h"
#include "platform/files/error.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/window.h"
#include "reports/inv_common.h"
#include "reports/inv_reports.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::reports {

namespace {

using engines::FormFieldHandler;
using engines::UpdateForm;
using engines::UpdateFormConfig;
using rt::control;
using rt::ControlDesc;
using rt::ControlKind;

enum class Asks { Range, RangeAndFactor, Supplier };

struct Prompt {
  const char* procedure;
  const char* title;
  Asks asks;
  void (*report)();
};

const Prompt kPrompts[] = {
    {"INVBYNBRPR", "DETAIL INVENTORY REPORT", Asks::Range, DETINVREPORT},
    {"INVBYLOCPR", "INVENTORY BY LOCATIONS", Asks::Range, INVBYLOCREPORT},
    {"REORDERPR", "MINIMUM RE-ORDER REPORT", Asks::Range, REORDERREPORT},
    {"PRICELISTPR", "INVENTORY PRICE LIST", Asks::RangeAndFactor, PRICELISTREPORT},
    {"INVSALEPR", "DETAILED INVENTORY SALES", Asks::Range, INVSALESREPORT},
    {"INVPURCHPR", "DETAILED PURCHASES", Asks::Range, INVPURCHREPORT},
    {"INVBYSUPLPR", "INVENTORY BY SUPPLIER", Asks::Supplier, INVBYSUPLREPORT},
};

bool blank(const Cell& c) { return c.text().find_first_not_of(' ') == std::string::npos; }

// A typed value is looked up when its field is accepted by the user, not in the validate-all
// pass, and a blank one is taken as it is (the blank location is a range end like any other).
// A value that names no record offers the browse in select mode: a choice replaces the value; a
// cancelled browse leaves it, with the focus back on the field and no message, so that the user
// may keep a value that exists nowhere.
struct Lookup {
  const char* control;
  Cell value;
  files::DataFile* file;
  const char* key;
  const char* keyField;
  const char* browse;

  void operator()(UpdateForm& form) const {
    rt::Window& w = form.window();
    if (w.validating() || blank(value)) return;
    const Cell keyCell = file->field(keyField)->cell;
    keyCell.copyFrom(value);
    if (file->get(file->key(key)) != files::kOk) {
      if (form.CallProcedure(browse, RequestSelect) != ResponseCompleted) {
        form.LocalRequest = form.EntryRequest;
        w.select(w.feq(control));
        return;
      }
      value.copyFrom(keyCell);
    }
    form.LocalRequest = form.EntryRequest;
    form.RefreshWindow();
  }
};

Lookup locationLookup(const char* control, Text<12>& value) {
  return {control, cellOf(value), &data::QVLOCS, "LOC:LOCNDX", "LOC:LOCNO", "VIEWLOCATIONS"};
}

// Print: the form's OK step has run (with no record request it only posts the completed event,
// which writes nothing); then the range is put in order and the report runs on this thread while
// the prompt waits. The prompt stays open with its values, ready for another run.
FormFieldHandler printButton(const Prompt& p) {
  return {"?OK", rt::EVENT_ACCEPTED, [&p](UpdateForm& form) {
            if (p.asks != Asks::Supplier) orderLocationRange();
            form.LocalRequest = RequestNone;
            form.LocalResponse = ProcedureFrame::call(p.report, RequestNone);
            form.LocalRequest = form.EntryRequest;
            form.RefreshWindow();
          }};
}

ControlDesc promptText(std::string name, std::string text, int y) {
  return control(ControlKind::Prompt, std::move(name), {8, y + 1, 76, 10}, std::move(text));
}

ControlDesc entryField(std::string name, Cell use, std::string picture, int y, int width) {
  return rt::field(ControlKind::Entry, std::move(name), use, std::move(picture),
                   {88, y, width, 12});
}

UpdateFormConfig configure(const Prompt& p) {
  UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = std::string(p.procedure) + "$FORMWINDOW";
  d.title = p.title;
  int y = 10;
  if (p.asks == Asks::Supplier) {
    d.controls.push_back(promptText("?SUPPLIER1:PROMPT", "Supplier:", y));
    d.controls.push_back(entryField("?SUPPLIER1", cellOf(SUPPLIER1), "s7", y, 40));
    y += 18;
    c.file = &data::QVVENDOR;
    c.firstField = "?SUPPLIER1";
    c.handlers.push_back({"?SUPPLIER1", rt::EVENT_ACCEPTED,
                          Lookup{"?SUPPLIER1", cellOf(SUPPLIER1), &data::QVVENDOR, "VEN:VNUMNDX",
                                 "VEN:VNUM", "VIEWSUPPLIERS"}});
  } else {
    d.controls.push_back(promptText("?LOCATION1:PROMPT", "From Location:", y));
    d.controls.push_back(entryField("?LOCATION1", cellOf(LOCATION1), "s12", y, 60));
    y += 18;
    d.controls.push_back(promptText("?LOCATION2:PROMPT", "To Location:", y));
    d.controls.push_back(entryField("?LOCATION2", cellOf(LOCATION2), "s12", y, 60));
    y += 18;
    if (p.asks == Asks::RangeAndFactor) {
      d.controls.push_back(promptText("?PRICEFACT:PROMPT", "Price Factor to Use:", y));
      d.controls.push_back(entryField("?PRICEFACT", cellOf(PRICEFACT), "n_6.4", y, 36));
      y += 18;
    }
    c.file = &data::QVLOCS;
    c.firstField = "?LOCATION1";
    c.handlers.push_back(
        {"?LOCATION1", rt::EVENT_ACCEPTED, locationLookup("?LOCATION1", LOCATION1)});
    c.handlers.push_back(
        {"?LOCATION2", rt::EVENT_ACCEPTED, locationLookup("?LOCATION2", LOCATION2)});
  }
  y += 4;
  ControlDesc print = control(ControlKind::Button, "?OK", {40, y, 45, 14}, "Print");
  print.isDefault = true;
  d.controls.push_back(print);
  d.controls.push_back(control(ControlKind::Button, "?CANCEL", {95, y, 45, 14}, "Cancel"));
  d.at = {0, 0, 180, y + 22};

  c.files = {c.file};
  c.actionMessage.clear();
  c.handlers.push_back(printButton(p));
  return c;
}

const Prompt& promptNamed(std::string_view procedure) {
  for (const Prompt& p : kPrompts) {
    if (procedure == p.procedure) return p;
  }
  throw std::invalid_argument(std::string(procedure) + " is no inventory report prompt");
}

void runPrompt(const char* procedure) { engines::RunForm(inventoryPrompt(procedure)); }

}  // namespace

const UpdateFormConfig& inventoryPrompt(std::string_view procedure) {
  static const std::vector<UpdateFormConfig> configs = [] {
    std::vector<UpdateFormConfig> out;
    for (const Prompt& p : kPrompts) out.push_back(configure(p));
    return out;
  }();
  const Prompt& p = promptNamed(procedure);
  return configs[static_cast<size_t>(&p - kPrompts)];
}

void orderLocationRange() {
  // The filter compares UPPER() of the padded texts byte by byte: so does this.
  if (text::compareBlankPadded(text::upperAscii(LOCATION2.view()),
                               text::upperAscii(LOCATION1.view())) < 0) {
    LOCATION2 = LOCATION1;
  }
}

void INVBYNBRPR() { runPrompt("INVBYNBRPR"); }
void INVBYLOCPR() { runPrompt("INVBYLOCPR"); }
void REORDERPR() { runPrompt("REORDERPR"); }
void PRICELISTPR() { runPrompt("PRICELISTPR"); }
void INVSALEPR() { runPrompt("INVSALEPR"); }
void INVPURCHPR() { runPrompt("INVPURCHPR"); }
void INVBYSUPLPR() { runPrompt("INVBYSUPLPR"); }

QV_PROCEDURE(INVBYNBRPR);
QV_PROCEDURE(INVBYLOCPR);
QV_PROCEDURE(REORDERPR);
QV_PROCEDURE(PRICELISTPR);
QV_PROCEDURE(INVSALEPR);
QV_PROCEDURE(INVPURCHPR);
QV_PROCEDURE(INVBYSUPLPR);

}  // namespace qv::reports
