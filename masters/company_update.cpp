// COMPANYUPDATE: the form of one selling company, started by the company browse to add, change
// or delete it: the letterhead of invoices and statements, the two document titles and corner
// notes, and whether new invoice lines are priced at cost. Every save writes the program's foot
// lines, whatever the record held before.

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

using data::COM;
using data::COMPANY;

rt::WindowDesc window() {
  rt::WindowDesc d;
  d.name = "COMPANYUPDATE$FORMWINDOW";
  d.title = "Company Format";
  d.at = {0, 0, 252, 188};
  const rt::Rect label{6, 0, 74, 10};
  auto row = [&](const char* name, const char* text, Cell use, const char* picture, int y, int w,
                 const char* msg = "") {
    labelled(d, name, text, use, picture, {label.x, y + 1, label.w, label.h}, {84, y, w, 12}, msg);
  };
  row("?COM:CONO", "Number:", cellOf(COM->CONO), "s1", 6, 14, "NUMBER");
  row("?COM:INVTITLE", "Invoice Title:", cellOf(COM->INVTITLE), "s15", 20, 80);
  row("?COM:STMTTITLE", "Statement Title:", cellOf(COM->STMTTITLE), "s15", 34, 80);
  row("?COM:CO1", "Name:", cellOf(COM->CO1), "s40", 48, 160);
  row("?COM:CO2", "Address:", cellOf(COM->CO2), "s40", 62, 160, "ADD1");
  row("?COM:CO3", "Address:", cellOf(COM->CO3), "s40", 76, 160, "ADD2");
  row("?COM:CO4", "Address:", cellOf(COM->CO4), "s40", 90, 160, "Add3");
  row("?COM:CO5", "City, State & Zip:", cellOf(COM->CO5), "s40", 104, 160, "Add3");
  row("?COM:COL", "Left Note:", cellOf(COM->COL), "s25", 118, 104, "Column Left");
  row("?COM:COR", "Right Note:", cellOf(COM->COR), "s25", 132, 104, "Column Right");
  labelled(d, "?COM:INV", "Use cost for sales price? Y/N", cellOf(COM->INV), "s1",
           {6, 151, 118, 10}, {128, 150, 14, 12}, "Price Choice");
  d.controls.push_back(button("?OK", "OK", {146, 168, 46, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {198, 168, 46, 14}));
  return d;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &COMPANY;
  c.files = {&COMPANY};
  // COM:COMKEY allows duplicates: an add never meets a duplicate key.
  c.prime = [](engines::UpdateForm&) {
    COM->INVTITLE = "INVOICE";
    COM->INV = "N";
    COM->ANSWER = "N";
  };
  c.beforeOk = [](engines::UpdateForm&) {
    COM->INVBOTTOMCOMMENT = "Quorvane Invoice";
    COM->STMTBOTTOMCOMMENT = "Quorvane Statement";
  };
  return c;
}

}  // namespace

void COMPANYUPDATE() { engines::RunForm(configuration()); }

QV_PROCEDURE(COMPANYUPDATE);

}  // namespace qv::masters
