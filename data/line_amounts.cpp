/*
 * Works out line amounts as exact decimals instead of binary reals, then checks that each total
 * fits its field before it is kept.
 */
#include "data/line_amounts.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "data/dictionary.h"

namespace qv::data {

Number typedFigure(double value) {
  // Fixed notation gives plain digits without an exponent; a figure longer than 64 characters,
  // such as 1e70, does not fit and falls through to the real itself.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec == std::errc()) {
    if (std::optional<Number> n = Number::parse(std::string_view(buf, end - buf))) return *n;
  }
  return Number::fromReal(value);
}

Number cents(const Number& amount) {
  if (std::optional<Number> r = amount.rounded(2)) return *r;
  return amount;
}

Number purchaseLineTotal(double quantity, double unitCost) {
  return cents(typedFigure(quantity) * typedFigure(unitCost));
}

SaleLineAmounts saleLineAmounts(double quantity, const Number& unitPrice, const Number& deduct) {
  SaleLineAmounts a;
  a.itemTotal = cents(typedFigure(quantity) * unitPrice);
  // Taken from the rounded item total: 0.5 x 0.99 gives 0.50, a deduct of 0.1 gives 0.05, and the
  // net is 0.45.
  a.discount = cents(a.itemTotal * deduct);
  a.net = a.itemTotal - a.discount;
  return a;
}

std::optional<Decimal<9, 2>> saleLineTotal() {
  Decimal<9, 2> net;
  if (!net.trySet(
          saleLineAmounts(DTS->QUANTITY, DTS->UNITPRICE.toNumber(), DTS->DEDUCT.toNumber()).net)) {
    return std::nullopt;
  }
  return net;
}

bool storeSaleTotal(const Number& sum) { return SAL->INVOICEAMOUNT.trySet(sum); }

}  // namespace qv::data
