/*
 * Turns cell values into screen text and typed text back into cell values, both steered by a short
 * picture string that is parsed once into a type, a width and flags. Numbers are formatted with
 * integer arithmetic where the cell allows it and through Number otherwise, and both ways end in
 * the same layout step. A number, date or time that cannot be shown becomes a row of # rather than
 * a wrong value. In the other direction the typed text is read and checked first, and the target
 * cell is handed a value only after those checks; a refusal returns false and fills the message if
 * one was asked for.
 */
#include "platform/values/picture.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace qv {
namespace {

constexpr int kMaxTextWidth = 9999;
constexpr int kMaxNumberWidth = 64;
constexpr int kMaxPatternDigits = 18;
constexpr int kDateWidth = 8;  // mm/dd/yy
constexpr int kTimeWidth = 7;  // hh:mmAM
constexpr int kMaxExactScale = 18;

// 10^0 .. 10^36: every power formatExact scales by.
constexpr auto kPow10 = [] {
  struct Table {
    Int128 v[37];
    constexpr Int128 operator[](int i) const { return v[i]; }
  } t{};
  Int128 p = 1;
  for (Int128& x : t.v) {
    x = p;
    // The last turn leaves 10^37 in p, which still fits 128 bits, so the multiplication after the
    // last entry does not overflow.
    p *= 10;
  }
  return t;
}();

// Returns false so that a caller can report and refuse in one return statement; a null why drops
// the text.
bool fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters: std::tolower is undefined for a negative char, which bytes above 0x7f may be.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Reads an unsigned decimal of at most `maxDigits` digits at s[i]; false if there is none.
bool readUnsigned(std::string_view s, size_t& i, int maxDigits, int* out) {
  size_t start = i;
  int v = 0;
  // The digit cap keeps v from overflowing and is not an error in itself. Further digits stay at
  // s[i] for the caller to refuse: "123:00" read with a cap of 2 gives 12 and leaves "3:00".
  while (i < s.size() && isDigit(s[i]) && static_cast<int>(i - start) < maxDigits)
    v = v * 10 + (s[i++] - '0');
  if (i == start) return false;
  *out = v;
  return true;
}

std::string nines(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), '9'); }

std::string twoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string rightAlign(std::string s, int width) {
  // Counted in characters, not bytes; a text already at or over the width comes back unchanged.
  int n = text::charCount(s);
  if (n < width) s.insert(0, static_cast<size_t>(width - n), ' ');
  return s;
}

// The value of a cell as a number for a numeric picture: nullopt for a text that is not one.
std::optional<Number> numberOf(const Cell& c) {
  if (c.kind != Kind::Text) return c.number();
  std::string_view t = text::trim(text::view(static_cast<const char*>(c.ptr), c.storageBytes()));
  // A blank text counts as zero, so it shows as an empty number or date instead of #.
  if (t.empty()) return Number();
  return Number::parse(t);
}

// The value of a cell as a whole number (a day number, a time): nullopt if it has none.
std::optional<int64_t> wholeOf(const Cell& c) {
  std::optional<Number> n = numberOf(c);
  if (!n) return std::nullopt;
  // Fractions are rounded half away from zero here, so 2.5 becomes 3; more than 18 digits, NaN and
  // infinity give nullopt.
  return n->toScaled(18, 0);
}

// Places the target keeps, or -1 for one that keeps whatever it is given (real, text).
int placesKept(const Cell& c) {
  switch (c.kind) {
    case Kind::Decimal:
      return c.places;
    case Kind::Long:
    case Kind::Date:
    case Kind::Time:
    case Kind::Byte:
    case Kind::Short:
      return 0;
    case Kind::Real:
    case Kind::Text:
      return -1;
  }
  return -1;
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// The digits of `a` with `places` of them after a point, written backwards from `end`, and
// at least one before the point; returns where they begin.
template <class U>
char* writeBody(U a, int places, char* end) {
  char* p = end;
  // When a runs out, a % 10 goes on giving 0, which fills the places: 5 with 2 places becomes
  // "0.05". a must not be negative, or the remainders would not be digits. No terminating null is
  // written.
  for (int i = 0; i < places; ++i) {
    *--p = static_cast<char>('0' + static_cast<int>(a % 10));
    a /= 10;
  }
  if (places > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + static_cast<int>(a % 10));
    a /= 10;
  } while (a != 0);
  return p;
}

}  // namespace

// The first letter, in either case, chooses the branch, and each branch must account for the whole
// string, so trailing text is refused. A leading @ is dropped from the stored source, while
// messages quote the picture as it was written.
std::optional<Picture> Picture::parse(std::string_view written, std::string* error) {
  std::string_view s = written;
  if (!s.empty() && s.front() == '@') s.remove_prefix(1);
  auto unknown = [&](const std::string& detail) -> std::optional<Picture> {
    fail(error, quoted(written) + " is not a picture" + (detail.empty() ? "" : ": " + detail));
    return std::nullopt;
  };
  if (s.empty()) return unknown("it is empty");
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return unknown("it holds a control character");

  Picture p;
  p.source_ = std::string(s);
  size_t i = 1;
  switch (lower(s[0])) {
    case 's': {
      int w = 0;
      if (!readUnsigned(s, i, 5, &w) || i != s.size() || w < 1 || w > kMaxTextWidth)
        return unknown("a text picture is \"s\" and a width from 1 to 9999");
      p.type_ = Type::Text;
      p.width_ = w;
      return p;
    }
    case 'n': {
      for (; i < s.size() && (s[i] == '-' || s[i] == '_'); ++i) {
        // The reference picks the flag the mark belongs to, so "n-_8" and "n_-8" mean the same and
        // a repeated mark is caught by the flag already being set.
        bool& flag = s[i] == '-' ? p.sign_ : p.zeroPad_;
        if (flag) return unknown("a sign or padding mark is given twice");
        flag = true;
      }
      int w = 0;
      if (!readUnsigned(s, i, 3, &w) || w < 1 || w > kMaxNumberWidth)
        return unknown("a number picture needs a width from 1 to 64");
      int places = 0;
      if (i < s.size() && s[i] == '.') {
        ++i;
        // A point must be followed by digits: "n9." is refused, "n9.0" is accepted as no places.
        if (!readUnsigned(s, i, 2, &places) || places > Number::kMaxScale)
          return unknown("the places after the point must be 0 to 30");
      }
      if (i < s.size() && lower(s[i]) == 'b') {
        p.blank_ = true;
        ++i;
      }
      if (i != s.size()) return unknown("unexpected " + quoted(s.substr(i)));
      // The two extra characters are the point and one digit before it: n4.2 just holds "0.00".
      // The sign is not counted, so in n-4.2 a negative fraction drops its leading zero and shows
      // as "-.12".
      if (places > 0 && w < places + 2)
        return unknown("a width of " + std::to_string(w) + " has no room for " +
                       std::to_string(places) + " places");
      p.type_ = Type::Number;
      p.width_ = w;
      p.places_ = places;
      return p;
    }
    case 'd': {
      if (i >= s.size() || s[i] != '1') return unknown("the only date picture is d1 (mm/dd/yy)");
      ++i;
      if (i < s.size() && lower(s[i]) == 'b') {
        p.blank_ = true;
        ++i;
      }
      if (i != s.size()) return unknown("unexpected " + quoted(s.substr(i)));
      p.type_ = Type::Date;
      p.width_ = kDateWidth;
      return p;
    }
    case 't': {
      if (s.size() != 2 || s[1] != '3') return unknown("the only time picture is T3 (h:mmPM)");
      p.type_ = Type::Time;
      p.width_ = kTimeWidth;
      return p;
    }
    case 'p': {
      // Only the first and last characters are delimiters; a "p" between them is an ordinary
      // character of the pattern. Three characters are the least, as in "p#p".
      if (s.size() < 3 || lower(s.back()) != 'p')
        return unknown("a pattern starts and ends with \"P\"");
      p.pattern_ = std::string(s.substr(1, s.size() - 2));
      for (char c : p.pattern_) p.positions_ += c == '#' ? 1 : 0;
      if (p.positions_ < 1 || p.positions_ > kMaxPatternDigits)
        return unknown("a pattern holds 1 to 18 digit positions (#)");
      p.type_ = Type::Pattern;
      // The width counts characters while pattern_ is stored in bytes, so the two differ when the
      // pattern holds multi-byte characters.
      p.width_ = text::charCount(p.pattern_);
      return p;
    }
    default:
      return unknown("");
  }
}

std::string Picture::format(const Cell& value) const {
  std::string out;
  format(value, out);
  return out;
}

// Whatever out held before is replaced on each path; nothing is appended to it.
void Picture::format(const Cell& value, std::string& out) const {
  switch (type_) {
    case Type::Text: {
      if (value.kind == Kind::Text) {
        std::string_view t = text::view(static_cast<const char*>(value.ptr), value.storageBytes());
        // No more bytes than the width is no more characters either.
        if (width_ != 0 && t.size() > static_cast<size_t>(width_))
          t = t.substr(0, text::prefixBytes(t, width_));
        // Text is handed back without trailing blanks and is not padded to the width, unlike a
        // number.
        out.assign(text::trimRight(t));
        return;
      }
      std::string t = value.text();
      // Width 0 means no limit. parse refuses "s0", so a parsed text picture does not get here
      // with it.
      if (width_ == 0) {
        out.assign(text::trimRight(t));
      } else if (text::charCount(t) > width_) {
        // Cutting a number's text would show a different number.
        out.assign(static_cast<size_t>(width_), '#');
      } else {
        out.assign(text::trimRight(t));
      }
      return;
    }
    case Type::Number:
      // formatExact leaves out alone when it returns false, which happens for text, reals and
      // scales beyond its bounds. For example, a 2-place decimal under a 30-place picture would
      // need a factor of 10^28 and goes to formatNumber.
      if (!formatExact(value, out)) out = formatNumber(value);
      return;
    case Type::Date:
      out = formatDate(value);
      return;
    case Type::Time:
      out = formatTime(value);
      return;
    case Type::Pattern:
      out = formatPattern(value);
      return;
  }
  out.clear();
}

// Reads the cell's integer, brings it to the picture's places and writes the digits into a stack
// buffer, without building a Number. Dates and times are treated here as their plain stored
// numbers.
bool Picture::formatExact(const Cell& value, std::string& out) const {
  Int128 v = 0;
  int scale = 0;
  switch (value.kind) {
    case Kind::Decimal: {
      int64_t raw = 0;
      // ptr is untyped, and copying the bytes puts no alignment demand on where the field lies.
      std::memcpy(&raw, value.ptr, sizeof raw);
      v = raw;
      scale = value.places;
      break;
    }
    case Kind::Long:
    case Kind::Date:
    case Kind::Time: {
      int32_t raw = 0;
      std::memcpy(&raw, value.ptr, sizeof raw);
      v = raw;
      break;
    }
    case Kind::Short: {
      int16_t raw = 0;
      std::memcpy(&raw, value.ptr, sizeof raw);
      v = raw;
      break;
    }
    case Kind::Byte:
      v = *static_cast<const uint8_t*>(value.ptr);
      break;
    case Kind::Text:
    case Kind::Real:
      return false;
  }
  // Within these bounds every intermediate fits 128 bits (|v| < 2^63, 10^18 < 2^60).
  if (scale < 0 || scale > kMaxExactScale || places_ - scale > kMaxExactScale) return false;
  // Rounded half away from zero to the picture's places.
  if (places_ >= scale) {
    // Widening only adds zeros: raw 1250 at 2 places becomes 12500 for a 3-place picture, shown as
    // 12.500.
    v *= kPow10[places_ - scale];
  } else {
    Int128 d = kPow10[scale - places_];
    Int128 q = v / d;
    Int128 rem = v % d;
    // Comparing twice the remainder with d finds the half without a fraction: 12345 at 3 places
    // going to 2 gives q 1234, remainder 5, and 10 >= 10 lifts it to 1235. The direction comes
    // from v because q may already be 0: -0.6 at no places must become -1.
    if (2 * (rem < 0 ? -rem : rem) >= d) q += v < 0 ? -1 : 1;
    v = q;
  }
  // The sign is taken after rounding, so -0.004 at 2 places shows as 0.00 without a minus, and
  // also counts as zero for the blank flag.
  bool negative = v < 0;
  Int128 a = negative ? -v : v;
  // The largest scaled value has 37 digits, so the digits and the point fit with room to spare.
  char body[80];
  char* end = body + sizeof body;
  // Nearly every value fits 64 bits, whose divisions are many times quicker.
  char* p = a <= static_cast<Int128>(UINT64_MAX) ? writeBody(static_cast<uint64_t>(a), places_, end)
                                                 : writeBody(a, places_, end);
  layNumber(std::string_view(p, static_cast<size_t>(end - p)), v == 0, negative, out);
  return true;
}

// Both number paths end here. body must already carry the picture's places and no sign, and zero
// and negative must describe the rounded value.
void Picture::layNumber(std::string_view body, bool zero, bool negative, std::string& out) const {
  const size_t width = static_cast<size_t>(width_);
  if (blank_ && zero) {
    out.assign(width, ' ');
    return;
  }
  // Without the sign flag a negative is hidden even if it would fit, since leaving off the minus
  // would show a different value.
  if (negative && !sign_) {
    out.assign(width, '#');
    return;
  }
  size_t used = body.size() + (negative ? 1 : 0);
  // Short of room, a fraction gives up its leading zero before the value gives up: "-.1234".
  if (used > width && places_ > 0 && body.size() > 1 && body[0] == '0' && body[1] == '.') {
    body.remove_prefix(1);
    --used;
  }
  if (used > width) {
    out.assign(width, '#');
    return;
  }
  size_t pad = width - used;
  out.clear();
  // Blanks go before the sign and zeros after it: -12 in width 6 is "   -12" or "-00012".
  if (!zeroPad_) out.append(pad, ' ');
  if (negative) out.push_back('-');
  if (zeroPad_) out.append(pad, '0');
  out.append(body);
}

// The general path, through Number, for cells formatExact turns down. Text that is not a number,
// NaN, infinity and values too large to hold exactly show as #.
std::string Picture::formatNumber(const Cell& value) const {
  const std::string hashes(static_cast<size_t>(width_), '#');
  std::optional<Number> n = numberOf(value);
  if (!n) return hashes;
  std::optional<Number> r = n->rounded(places_);
  if (!r) return hashes;
  bool negative = r->isNegative();
  std::string digits = (negative ? -*r : *r).toString();
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string frac = point == std::string::npos ? "" : digits.substr(point + 1);
  // toString drops trailing zeros, so they are put back: 12.5 at 2 places has the fraction "5" and
  // gets "50". rounded() leaves no more than places_ digits, which keeps the subtraction from
  // going below zero.
  frac.append(static_cast<size_t>(places_) - frac.size(), '0');
  std::string out;
  layNumber(places_ > 0 ? whole + "." + frac : whole, r->isZero(), negative, out);
  return out;
}

std::string Picture::formatDate(const Cell& value) const {
  std::optional<int64_t> day = wholeOf(value);
  if (!day) return std::string(kDateWidth, '#');
  // Day 0 means no date; it shows as an empty mask, or as plain blanks with the b flag.
  if (*day == 0) return blank_ ? std::string(kDateWidth, ' ') : "  /  /  ";
  Date d{static_cast<int32_t>(*day)};
  // The range is tested on the 64-bit value because the narrowed one may have wrapped: 4294967300
  // would turn into day 4 and show as a real date.
  if (*day < 0 || *day > Date::lastNumber() || !d.valid()) return std::string(kDateWidth, '#');
  std::chrono::year_month_day ymd = d.ymd();
  // The century is lost here: 1924 and 2024 both end in 24. Typing the text back picks the year by
  // the window in deformatDate.
  return twoDigits(static_cast<int>(static_cast<unsigned>(ymd.month()))) + "/" +
         twoDigits(static_cast<int>(static_cast<unsigned>(ymd.day()))) + "/" +
         twoDigits(static_cast<int>(ymd.year()) % 100);
}

std::string Picture::formatTime(const Cell& value) const {
  std::optional<int64_t> v = wholeOf(value);
  if (!v || *v < 0 || *v > Time::kLast) return std::string(kTimeWidth, '#');
  // 0 is no time and shows blank; midnight is 1 and shows as 12:00AM.
  if (*v == 0) return std::string(kTimeWidth, ' ');
  Time t{static_cast<int32_t>(*v)};
  // Hours 0 and 12 both show as 12, with AM or PM telling them apart. Seconds are dropped, not
  // rounded: 13:05:59 shows as " 1:05PM".
  int h = t.hours() % 12 == 0 ? 12 : t.hours() % 12;
  return rightAlign(
      std::to_string(h) + ":" + twoDigits(t.minutes()) + (t.hours() < 12 ? "AM" : "PM"),
      kTimeWidth);
}

std::string Picture::fillPattern(std::string_view digits) const {
  std::string out;
  size_t k = 0;
  // Missing digits become zeros on the left: "123" in "##-##" has lead 1 and gives "01-23".
  // Callers must have checked that there are no more digits than positions, or this subtraction
  // wraps.
  size_t lead = static_cast<size_t>(positions_) - digits.size();
  for (char c : pattern_) {
    if (c != '#') {
      out += c;
    } else {
      out += k < lead ? '0' : digits[k - lead];
      ++k;
    }
  }
  return out;
}

bool Picture::readPattern(std::string_view raw, std::string* digits) const {
  digits->clear();
  // Exactly the pattern's shape: the digits in its positions, whatever its other characters
  // are (they may be digits themselves).
  for (std::string_view t : {raw, text::trim(raw)}) {
    // The strict match has to come before the loose one below. With the pattern "1-###", "1-234"
    // yields 234 here, while collecting all digits would yield 1234. The untrimmed text is tried
    // first because a pattern may begin or end with blanks.
    if (t.size() != pattern_.size()) continue;
    bool same = true;
    for (size_t i = 0; i < t.size() && same; ++i)
      same = pattern_[i] == '#' ? isDigit(t[i]) : pattern_[i] == t[i];
    if (!same) continue;
    for (size_t i = 0; i < t.size(); ++i)
      if (pattern_[i] == '#') *digits += t[i];
    return true;
  }
  // Otherwise the digits, passing over blanks and the pattern's other characters ("#" stands for
  // a digit and is none of them: typed, it is refused rather than read as a separator).
  for (char c : text::trim(raw)) {
    if (isDigit(c))
      *digits += c;
    else if (c == '#' || (c != ' ' && pattern_.find(c) == std::string::npos))
      return false;
  }
  // The result may still be empty or hold more digits than the pattern has positions; both are
  // left to the caller.
  return true;
}

std::string Picture::formatPattern(const Cell& value) const {
  const std::string hashes(static_cast<size_t>(width_), '#');
  if (value.kind != Kind::Text) {
    std::optional<Number> r = value.number().rounded(0);
    // A pattern has no place for a sign, so a negative number shows as #; zero is taken as nothing
    // entered and shows blank.
    if (!r || r->isNegative()) return hashes;
    if (r->isZero()) return std::string(static_cast<size_t>(width_), ' ');
    std::string digits = r->toString();
    if (static_cast<int>(digits.size()) > positions_) return hashes;
    return fillPattern(digits);
  }
  std::string t = value.text();
  std::string_view shown = text::trim(t);
  if (shown.empty()) return std::string(static_cast<size_t>(width_), ' ');
  std::string digits;
  // The untrimmed text is passed on, so that blanks belonging to the pattern can still match.
  if (readPattern(t, &digits) && !digits.empty()) {
    if (static_cast<int>(digits.size()) > positions_) return hashes;
    return fillPattern(digits);
  }
  // Not something the pattern can show: the text as it stands, in the pattern's width.
  std::string cut(shown.substr(0, text::prefixBytes(shown, width_)));
  cut.append(static_cast<size_t>(width_ - text::charCount(cut)), ' ');
  return cut;
}

// Two-digit and missing years are worked out from the local calendar date; the overload taking
// today lets the caller fix that reference instead.
bool Picture::deformat(std::string_view typed, Cell target, std::string* why) const {
  return deformat(typed, target, why, Date::today());
}

bool Picture::deformat(std::string_view typed, Cell target, std::string* why, Date today) const {
  switch (type_) {
    case Type::Text:
      if (width_ == 0) return target.setText(typed, why);
      // Typed text beyond the width is cut without complaint before the cell sees it.
      return target.setText(typed.substr(0, text::prefixBytes(typed, width_)), why);
    case Type::Number:
      return deformatNumber(typed, target, why);
    case Type::Date:
      return deformatDate(typed, target, why, today);
    case Type::Time:
      return deformatTime(typed, target, why);
    case Type::Pattern:
      return deformatPattern(typed, target, why);
  }
  return fail(why, "unknown picture");
}

bool Picture::deformatNumber(std::string_view input, Cell target, std::string* why) const {
  std::string_view t = text::trim(input);
  // An emptied numeric entry stores zero rather than being refused.
  if (t.empty()) return target.setNumber(Number(), why);
  bool negative = false;
  std::string_view body = t;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    // The sign is split off here so that "- 5" is accepted; Number::parse itself takes no blanks.
    body = text::trim(body.substr(1));
  }
  std::optional<Number> n;
  // A second sign must be stopped before parse, which takes one of its own: "+-5" would otherwise
  // be read as -5.
  if (!body.empty() && body.front() != '+' && body.front() != '-') n = Number::parse(body);
  if (!n) {
    if (t.find(',') != std::string_view::npos)
      return fail(why, quoted(t) + " is not a number: type it without commas");
    return fail(why, quoted(t) + " is not a number: type only digits and a decimal point");
  }
  // "-0" passes even without the sign flag, since it stores plain zero.
  if (negative && !sign_ && !n->isZero())
    return fail(why, "this field does not take negative numbers");
  Number value = negative ? -*n : *n;
  // The width check works on the rounded value, because rounding can add a digit: 999.996 becomes
  // 1000 at 2 places and no longer fits n6.2.
  std::optional<Number> shown = value.rounded(places_);
  if (!shown) return fail(why, quoted(t) + " is too large for this field");

  bool neg = shown->isNegative();
  std::string digits = (neg ? -*shown : *shown).toString();
  int wholeDigits =
      static_cast<int>(digits.find('.') == std::string::npos ? digits.size() : digits.find('.'));
  // A fraction below one can be shown without its leading zero.
  if (places_ > 0 && digits.compare(0, 2, "0.") == 0) wholeDigits = 0;
  if (digits == "0") wholeDigits = 0;
  // What is left for whole digits once the point, the places and a minus are taken off. n-6.2
  // leaves 3 for positive values (up to 999.99) and 2 for negative ones (down to -99.99).
  int room = width_ - (places_ > 0 ? places_ + 1 : 0) - (neg ? 1 : 0);
  if (wholeDigits > room) {
    std::string bound =
        room < 1 ? "." + nines(places_) : nines(room) + (places_ > 0 ? "." + nines(places_) : "");
    return fail(why, quoted(t) + (neg ? " is too small for this field (smallest is -" + bound + ")"
                                      : " is too large for this field (largest is " + bound + ")"));
  }
  // A target that keeps fewer places than the picture rounds the value itself, once.
  int kept = placesKept(target);
  // Rounding twice could give another result: 1.449 under a 2-place picture shows as 1.45, which a
  // 1-place field would store as 1.5, while rounding 1.449 directly gives 1.4. In the other cases
  // the cell gets the value as the picture shows it.
  return target.setNumber(kept >= 0 && kept < places_ ? value : *shown, why);
}

// Splits the text into one to three digit runs, assigns them to month, day and year, settles the
// century, then checks month, year and day in that order so that each message can name what is
// wrong.
bool Picture::deformatDate(std::string_view input, Cell target, std::string* why,
                           Date today) const {
  std::string_view t = text::trim(input);
  const std::string notDate =
      quoted(t) + " is not a date: type it as month/day/year, for example 12/31/24";
  // Empty input and the untouched mask "  /  /  " both clear the date, so an empty date formatted
  // and entered again stays empty.
  if (t.find_first_not_of(" /-.") == std::string_view::npos) return target.setNumber(Number(), why);

  // Runs of digits, split by one separator (with blanks around it, or blanks alone).
  std::string_view parts[3];
  int count = 0;
  size_t i = 0;
  while (i < t.size()) {
    size_t start = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    // Catches a letter, a doubled separator as in "1//2", and a fourth run of digits.
    if (i == start || count == 3) return fail(why, notDate);
    parts[count++] = t.substr(start, i - start);
    if (i == t.size()) break;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size() && (t[i] == '/' || t[i] == '-' || t[i] == '.')) ++i;
    while (i < t.size() && t[i] == ' ') ++i;
    // A separator with nothing after it, as in "1/2/", is refused instead of being read as a date
    // without a year.
    if (i == t.size()) return fail(why, notDate);
  }

  std::string_view m, d, y;
  // Digits run together need two for the month and two for the day: 123124 and 12312024 are both
  // split as 12, 31 and the rest.
  if (count == 1 && (parts[0].size() == 6 || parts[0].size() == 8)) {
    m = parts[0].substr(0, 2);
    d = parts[0].substr(2, 2);
    y = parts[0].substr(4);
  } else if (count == 2 || count == 3) {
    m = parts[0];
    d = parts[1];
    if (count == 3) y = parts[2];
  } else {
    return fail(why, notDate);
  }
  // Three-digit years are refused as ambiguous in length, and these limits also keep the
  // conversion below within an int.
  if (m.size() > 2 || d.size() > 2 ||
      (count == 3 && y.size() != 1 && y.size() != 2 && y.size() != 4))
    return fail(why, notDate);

  auto value = [](std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
  };
  int month = value(m);
  int day = value(d);
  // An invalid today falls back to the local date, because ymd() means something only for a valid
  // date.
  int reference = today.valid() ? static_cast<int>(today.ymd().year())
                                : static_cast<int>(Date::today().ymd().year());
  int year = reference;
  if (!y.empty()) {
    year = value(y);
    if (y.size() <= 2) {
      // The two-digit year nearest the reference year: 50 years back to 49 ahead.
      int base = reference - 50;
      // Adding 100 before the second remainder is needed because C++ remainders keep the sign.
      // With reference 2024 the base is 1974: 74 gives offset 0 and 1974, while 73 gives -1901 %
      // 100 = -1, offset 99 and 2073.
      year = base + ((year - base) % 100 + 100) % 100;
    }
  }
  if (month < 1 || month > 12)
    return fail(why, quoted(t) + " is not a date: there is no month " + std::to_string(month));
  if (year < Date::kFirstYear || year > Date::kLastYear)
    return fail(why, quoted(t) + " is not a date: the year must be from 1801 to 9999");
  // The month must have been checked by now: it selects the last day here and indexes the month
  // names in the message. The year decides whether February has 28 or 29 days.
  auto last = static_cast<unsigned>(
      std::chrono::year_month_day_last(
          std::chrono::year{year},
          std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month)}})
          .day());
  if (day < 1 || day > static_cast<int>(last))
    return fail(why, quoted(t) + " is not a date: " + kMonthNames[month - 1] + " " +
                         std::to_string(year) + " has " + std::to_string(last) + " days");
  std::optional<Date> date = Date::fromYmd(year, month, day);
  if (!date) return fail(why, notDate);
  return target.setNumber(Number::fromLong(date->day), why);
}

// Reads the hour, then optional minutes and seconds, then an optional AM or PM mark, so "5PM" and
// "13" are complete times.
bool Picture::deformatTime(std::string_view input, Cell target, std::string* why) const {
  std::string_view t = text::trim(input);
  if (t.empty()) return target.setNumber(Number(), why);
  const std::string notTime = quoted(t) + " is not a time: type it as h:mm, for example 1:05PM";
  size_t i = 0;
  int h = 0;
  int m = 0;
  int s = 0;
  if (!readUnsigned(t, i, 2, &h)) return fail(why, notTime);
  int* next[] = {&m, &s};
  for (int* field : next) {
    // The first missing separator ends the loop and leaves the remaining fields at 0; what follows
    // must then be a half-day mark or the end.
    if (i >= t.size() || (t[i] != ':' && t[i] != '.')) break;
    ++i;
    size_t start = i;
    // Minutes and seconds need exactly two digits, so "1:5" is refused rather than guessed to be
    // 1:05 or 1:50.
    if (!readUnsigned(t, i, 2, field) || i - start != 2) return fail(why, notTime);
  }
  while (i < t.size() && t[i] == ' ') ++i;
  int half = 0;  // 1 = AM, 2 = PM
  if (i < t.size()) {
    char c = lower(t[i]);
    if (c != 'a' && c != 'p') return fail(why, notTime);
    half = c == 'a' ? 1 : 2;
    ++i;
    // The "m" is optional: "1:05p" is the same as "1:05PM".
    if (i < t.size() && lower(t[i]) == 'm') ++i;
    if (i != t.size()) return fail(why, notTime);
  }
  if (half != 0) {
    if (h < 1 || h > 12)
      return fail(why, quoted(t) + " is not a time: with AM or PM the hour is 1 to 12");
    // The remainder turns 12 into 0 before the half day is added: 12AM is hour 0, 12PM is 12 and
    // 1PM is 13.
    h = h % 12 + (half == 2 ? 12 : 0);
  } else if (h > 23) {
    return fail(why, quoted(t) + " is not a time: the hour is 0 to 23");
  }
  if (m > 59 || s > 59)
    return fail(why, quoted(t) + " is not a time: minutes and seconds are 00 to 59");
  std::optional<Time> time = Time::fromHms(h, m, s);
  if (!time) return fail(why, notTime);
  return target.setNumber(Number::fromLong(time->value), why);
}

bool Picture::deformatPattern(std::string_view input, Cell target, std::string* why) const {
  std::string_view t = text::trim(input);
  std::string digits;
  if (!readPattern(input, &digits))
    return fail(why, quoted(t) + " cannot be read: type only digits, in the form " + pattern_);
  // Nothing but blanks or separators clears the field: empty text for a text cell, zero for the
  // rest.
  if (digits.empty()) {
    if (target.kind == Kind::Text) return target.setText("", why);
    return target.setNumber(Number(), why);
  }
  if (static_cast<int>(digits.size()) > positions_)
    return fail(why, quoted(t) + " has too many digits: the form is " + pattern_);
  // A text cell keeps the filled pattern, separators and leading zeros included; other cells get
  // the digits alone. With "##-##", typing 123 stores "01-23" in the one and 123 in the other.
  if (target.kind == Kind::Text) {
    std::string shown = fillPattern(digits);
    if (text::charCount(shown) > target.width)
      return fail(why, shown + " does not fit in " + std::to_string(target.width) + " characters");
    return target.setText(shown, why);
  }
  // The result can be used unchecked: digits holds 1 to 18 digits and nothing else, which parse
  // accepts.
  return target.setNumber(*Number::parse(digits), why);
}

}  // namespace qv
