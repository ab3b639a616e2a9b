#pragma once

// The amounts of an invoice line, by one rule for every place that shows or keeps them: the entry
// forms that total a line and the reports and invoices that print it. A quantity or unit cost
// (a real field) is taken as the decimal it was typed as, every product is exact, and each
// amount is rounded to cents, half away from zero, before the next one uses it.

#include <optional>

#include "platform/values/decimal.h"
#include "platform/values/number.h"

namespace qv::data {

// A real field as the decimal it was typed as: the shortest decimal that reads back as the same
// real. The real 0.5 x 0.99 is a hair under 0.495 and would round to 0.49; the figure a user
// checks by hand is 0.495, which rounds to 0.50. Not a number, or past what a decimal holds: the
// real itself.
Number typedFigure(double value);

// Rounded to cents, half away from zero; a real that no decimal holds stays as it is.
Number cents(const Number& amount);

// A purchase line: quantity x unit cost, to cents (3 x 1.255 = 3.77).
Number purchaseLineTotal(double quantity, double unitCost);

// A sales line: the item total (quantity x price) to cents, the discount (item total x discount)
// to cents, and what is left, the line's net.
struct SaleLineAmounts {
  Number itemTotal, discount, net;
};
SaleLineAmounts saleLineAmounts(double quantity, const Number& unitPrice, const Number& deduct);

// The total the sales invoice keeps for the line in the DTSALES buffer: its net, as the printed
// invoice has it; none when it is too large for a line total. A header's SAL:INVOICEAMOUNT is the
// sum of its lines' totals (storeSaleTotal), which the posting charges.
std::optional<Decimal<9, 2>> saleLineTotal();
// The sum of the line totals into SAL:INVOICEAMOUNT of the SALES buffer; false when it is too
// large for it, the buffer then unchanged.
bool storeSaleTotal(const Number& sum);

}  // namespace qv::data
