// Feeds arbitrary pictures and typed texts through the value layer: parse the picture, deformat
// the text into a cell of every kind, format the result again. Beyond "no crash, no sanitizer
// report" it checks the promises callers rely on: a refused text leaves the target as it was,
// a formatted value has the picture's width and shows as its own text would, and texts stay
// canonical.
//
// Input: the picture, a newline, the text. Without a newline the whole input is tried as a
// picture and as a number.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/values.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

template <int N>
void checkCanonical(const qv::Text<N>& t) {
  std::string_view v = t.view();
  check(v.empty() || v.back() != ' ');
  for (size_t i = v.size(); i < qv::Text<N>::capacity; ++i) check(t.data()[i] == 0);
  check(qv::text::charCount(v) <= N);
}

struct Targets {
  qv::Text<20> text;
  qv::Text<1> letter;
  qv::Decimal<9, 2> money;
  qv::Decimal<5, 4> rate;
  qv::Decimal<18, 0> wide;
  qv::Decimal<18, 18> fraction;
  qv::Real real = 0;
  qv::Long whole = 0;
  qv::Date date;
  qv::Time time;
  qv::Byte byte = 0;
  qv::Short small = 0;

  std::vector<qv::Cell> cells() {
    return {qv::cellOf(text), qv::cellOf(letter),   qv::cellOf(money), qv::cellOf(rate),
            qv::cellOf(wide), qv::cellOf(fraction), qv::cellOf(real),  qv::cellOf(whole),
            qv::cellOf(date), qv::cellOf(time),     qv::cellOf(byte),  qv::cellOf(small)};
  }
};

void exercisePicture(const qv::Picture& p, std::string_view typed) {
  const qv::Date today = qv::Date::fromNumber(81818);
  Targets t;
  t.text = "seed";
  t.money = qv::Number::fromLong(7);
  t.date = qv::Date::fromNumber(81818);
  std::vector<qv::Cell> cells = t.cells();
  for (size_t i = 0; i < cells.size(); ++i) {
    qv::Cell cell = cells[i];
    std::vector<char> before(static_cast<const char*>(cell.ptr),
                             static_cast<const char*>(cell.ptr) + cell.storageBytes());
    std::string why;
    bool ok = p.deformat(typed, cell, &why, today);
    if (!ok) {
      check(!why.empty());
      check(std::memcmp(before.data(), cell.ptr, before.size()) == 0);
    }
    std::string shown = p.format(cell);
    std::string into(100, 'x');
    p.format(cell, into);
    check(into == shown);
    // Whole numbers and decimals take a quicker way than the general one, which their own
    // text takes: both must show alike.
    if (p.type() == qv::Picture::Type::Number && cell.kind != qv::Kind::Text &&
        cell.kind != qv::Kind::Real) {
      qv::Text<64> written(cell.text());
      check(p.format(qv::cellOf(written)) == shown);
    }
    if (p.type() == qv::Picture::Type::Text)
      check(qv::text::charCount(shown) <= p.width());
    else
      check(qv::text::charCount(shown) == p.width());
    // What the picture shows reads back to a value that shows the same, except where a
    // two-digit year shown reads back into the century around today rather than the stored
    // one: then a narrow target may rightly refuse the other day number.
    bool sameDay = true;
    if (ok && p.type() == qv::Picture::Type::Date) {
      qv::Date back;
      sameDay = p.deformat(shown, qv::cellOf(back), &why, today) &&
                qv::Number::fromLong(back.number()) == cell.number();
    }
    if (ok && sameDay && shown.find_first_not_of('#') != std::string::npos) {
      Targets again;
      qv::Cell twin = again.cells()[i];
      check(p.deformat(shown, twin, &why, today));
      check(p.format(twin) == shown);
    }
    (void)cell.number();
    (void)cell.text();
  }
  checkCanonical(t.text);
  checkCanonical(t.letter);
}

void exerciseNumber(std::string_view s) {
  std::optional<qv::Number> n = qv::Number::parse(s);
  if (!n) return;
  check(n->isExact());
  // Its own text reads back to the same value.
  std::optional<qv::Number> back = qv::Number::parse(n->toString());
  check(back && *back == *n);
  qv::Number other = qv::Number::fromScaled(-12345, 3);
  qv::Number sum = *n + other;
  qv::Number product = *n * other;
  (void)(sum - *n);
  (void)product.toString();
  try {
    (void)(*n / other);
    (void)(other / *n);
  } catch (const qv::ValueError&) {
    check(n->isZero());
  }
  for (int places = 0; places <= 18; places += 3) (void)n->toScaled(18, places);
  (void)n->toReal();
  qv::Decimal<9, 2> d;
  if (d.trySet(*n)) check(qv::Number::fromScaled(d.raw(), 2) == n->rounded(2).value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  std::string_view pictureText = input.substr(0, newline);
  std::string_view typed = newline == std::string_view::npos ? input : input.substr(newline + 1);

  std::string error;
  std::optional<qv::Picture> picture = qv::Picture::parse(pictureText, &error);
  if (picture) {
    exercisePicture(*picture, typed);
  } else {
    check(!error.empty());
  }
  exerciseNumber(typed);

  qv::Text<5> t(typed);
  checkCanonical(t);
  (void)qv::compareKeyText(pictureText, typed);
  return 0;
}
