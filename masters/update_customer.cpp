// UPDATECUSTOMER: the customer form, started by the customer browse to add, change or delete a
// customer, with the customer's telephone numbers in a list of their own. Besides name, address
// and the rates invoices use, it shows the running totals that posting keeps, as plain fields.

#include "data/dictionary.h"
#include "data/keep_record.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "masters/telephone_list.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "shell/globals.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

using data::CUS;
using data::CUSTOMER;
using data::PHO;
using data::PHONES;

// The balance forward typed into the form is added to the current receivable each time the user
// enters it. OK's validate-all pass visits the field once more as if it had been entered; adding
// it there would count every balance twice and raise the receivable again at every later save,
// so the pass leaves the receivable alone.
void addBalanceForward(engines::UpdateForm& form) {
  rt::Window& w = form.window();
  if (w.validating()) return;
  const Number sum = CUS->CURRREC + CUS->DAY30;
  if (!CUS->CURRREC.trySet(sum)) {
    // Refused as a value a picture refuses, in plain words; the balance forward goes back to
    // what the record held when the form opened, the receivable stays as it is.
    const Decimal<9, 2> typed = CUS->DAY30;
    Decimal<9, 2> before;
    {
      data::KeepRecord keep(CUSTOMER);
      CUSTOMER.restore(form.SavedRecord);
      before = CUS->DAY30;
    }
    CUS->DAY30 = before;
    rt::Runtime::current().message(
        "A balance forward of " + typed.toString() + " cannot be added: the current receivable " +
            "would be " + decimal::fixedText(sum.toScaled(18, 2).value_or(0), 2) +
            ", and it holds at most " + decimal::largest(9, 2) + ".",
        "Balance Forward", rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
    w.select(form.field());
    form.CycleFlag = 1;
  }
  w.display();
}

rt::WindowDesc window() {
  rt::WindowDesc d;
  d.name = "UPDATECUSTOMER$FORMWINDOW";
  d.title = "Customer Update";
  d.at = {0, 0, 330, 246};
  // Name and address on the left, the discount beside the address.
  labelled(d, "?CUS:CUSTNUMBER", "&Cust-No", cellOf(CUS->CUSTNUMBER), "s7", {6, 7, 48, 10},
           {58, 6, 36, 12});
  labelled(d, "?CUS:COMPANY", "&Name:", cellOf(CUS->COMPANY), "s30", {6, 21, 48, 10},
           {58, 20, 124, 12});
  labelled(d, "?CUS:ADDRESS", "&Address", cellOf(CUS->ADDRESS), "s30", {6, 35, 48, 10},
           {58, 34, 124, 12});
  labelled(d, "?CUS:ADDRESS2", "&Address:", cellOf(CUS->ADDRESS2), "s30", {6, 49, 48, 10},
           {58, 48, 124, 12});
  labelled(d, "?CUS:DEDUCT", "Discount Rate:", cellOf(CUS->DEDUCT), "n-6.4", {194, 49, 60, 10},
           {258, 48, 36, 12});
  labelled(d, "?CUS:CITYSTZIP", "&City-St-Zip", cellOf(CUS->CITYSTZIP), "s30", {6, 63, 48, 10},
           {58, 62, 124, 12});
  labelled(d, "?CUS:DEDUCTDESC", "Desc:", cellOf(CUS->DEDUCTDESC), "s12", {194, 63, 60, 10},
           {258, 62, 58, 12});
  // The three taxes in rows: rate, description, taxable sales of the period.
  labelled(d, "?CUS:TAX1", "Tax Rate 1:", cellOf(CUS->TAX1), "n-6.4", {6, 83, 48, 10},
           {58, 82, 36, 12});
  labelled(d, "?CUS:TAX2", "Tax Rate 2:", cellOf(CUS->TAX2), "n-6.4", {6, 97, 48, 10},
           {58, 96, 36, 12});
  labelled(d, "?CUS:TAX3", "Tax Rate 3:", cellOf(CUS->TAX3), "n-6.4", {6, 111, 48, 10},
           {58, 110, 36, 12});
  labelled(d, "?CUS:TAX1DESC", "Descs:", cellOf(CUS->TAX1DESC), "s15", {102, 83, 26, 10},
           {130, 82, 66, 12});
  labelled(d, "?CUS:TAX2DESC", "Desc", cellOf(CUS->TAX2DESC), "s15", {102, 97, 26, 10},
           {130, 96, 66, 12});
  labelled(d, "?CUS:TAX3DESC", "Desc", cellOf(CUS->TAX3DESC), "s15", {102, 111, 26, 10},
           {130, 110, 66, 12});
  labelled(d, "?CUS:PDTAX1", "Tax Sales", cellOf(CUS->PDTAX1), "n-11.2", {206, 83, 40, 10},
           {250, 82, 66, 12}, "Period Tax 1");
  labelled(d, "?CUS:PDTAX2", "Tax Sales", cellOf(CUS->PDTAX2), "n-11.2", {206, 97, 40, 10},
           {250, 96, 66, 12}, "Pd Tax2");
  labelled(d, "?CUS:PDTAX3", "Tax Sales", cellOf(CUS->PDTAX3), "n-11.2", {206, 111, 40, 10},
           {250, 110, 66, 12});
  labelled(d, "?CUS:PDSALES", "Period Sales:", cellOf(CUS->PDSALES), "n-11.2", {6, 129, 48, 10},
           {58, 128, 66, 12}, "Period Sales");
  labelled(d, "?CUS:TOTALSALES", "Sales To Date:", cellOf(CUS->TOTALSALES), "n-11.2",
           {194, 129, 52, 10}, {250, 128, 66, 12});
  // The telephone numbers, with the receivables settings beside them.
  d.controls.push_back(pagedList("?LIST",
                                 "32L|M~Cust-No~@s7@20L~Area~@P(###)P@40L|M~Phone~@P###-####P@"
                                 "40L|M~Description~@s20@",
                                 {6, 146, 212, 62}, "Browsing Records"));
  labelled(d, "?CUS:AREC", "Account Rec?  Y/N", cellOf(CUS->AREC), "s1", {226, 149, 70, 10},
           {302, 148, 14, 12});
  labelled(d, "?CUS:DAY30", "Balance Forward:", cellOf(CUS->DAY30), "n-11.2", {226, 167, 90, 10},
           {250, 178, 66, 12});
  d.controls.push_back(button("?OK", "OK", {226, 212, 44, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {274, 212, 44, 14}));
  d.controls.push_back(button("?INSERT", "&Insert", {6, 212, 44, 14}));
  d.controls.push_back(button("?CHANGE", "&Change", {54, 212, 44, 14}));
  d.controls.push_back(button("?DELETE", "&Delete", {102, 212, 44, 14}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {6, 232, 200, 10}));
  return d;
}

engines::BrowseConfig telephones() {
  engines::BrowseConfig c;
  c.file = &PHONES;
  c.fileDescription = "Phones";
  c.columns = {"PHO:CUSTNUMBER", "PHO:AREA", "PHO:PHONE", "PHO:DESCRIPTION"};
  c.orders = {{"PHO:KEYCUSTNUMBER", "", "PHO:CUSTNUMBER"}};
  c.range = engines::BrowseRange{cellOf(CUS->CUSTNUMBER),
                                 "PHO:CUSTNUMBER",
                                 "BRW4::Sort1:Reset:CUS:CustNumber",
                                 "UPPER(PHO:CustNumber) = UPPER(BRW4::Sort1:Reset:CUS:CustNumber)",
                                 {}};
  c.updateProcedure = "UPDATEPHONES";
  return c;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &CUSTOMER;
  c.files = {&CUSTOMER, &PHONES};
  c.duplicateKey = "CUS:KeyCustNumber";
  c.prime = [](engines::UpdateForm&) { CUS->AREC = "Y"; };
  addTelephoneList(c, telephones(),
                   {cellOf(CUS->CUSTNUMBER), "?CUS:CUSTNUMBER", cellOf(PHO->CUSTNUMBER)});
  // A customer whose account flag was cleared buys for cash.
  c.handlers.push_back({"?CUS:CUSTNUMBER", rt::EVENT_ACCEPTED, [](engines::UpdateForm&) {
                          if (CUS->AREC.blank()) CUS->AREC = "N";
                        }});
  c.handlers.push_back({"?CUS:DAY30", rt::EVENT_ACCEPTED, addBalanceForward});
  return c;
}

}  // namespace

void UPDATECUSTOMER() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATECUSTOMER);

}  // namespace qv::masters
