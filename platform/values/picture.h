#pragma once

// Pictures: the display formats of window controls, list columns and report fields. A picture
// turns a value into the text shown (format) and a text typed by the user back into a value
// (deformat). Pictures are case-insensitive and may be written with a leading "@" ("@n-11.2"),
// as list formats carry them; control characters are never part of one.
//
//   sN        text, N characters ("s30", "S40")
//   n[-][_]W[.P][B]
//             number, W characters in all, P decimal places. "-": negatives allowed, shown with
//             a leading minus. "_": padded on the left with zeros instead of blanks. "B": blank
//             when the value (rounded to P places) is zero. ("n-11.2", "n_8", "n-10.2B", "N3")
//   d1[B]     date as mm/dd/yy; "B": blank when there is no date
//   T3        time of day as h:mmAM / h:mmPM
//   P...P     pattern: each "#" one digit, every other character shown as it is ("P(###)P",
//             "P###-####P", "P(###)###-####P")
//
// Formatting: the result never throws and never shows a wrong value.
//   - Text pictures give the text cut to N characters, trailing blanks removed (a number too
//     long for them shows as "#", never cut). Every other picture gives exactly its width:
//     numbers right-aligned, dates "mm/dd/yy", times " 1:05PM" (hour without a leading zero).
//   - No digit grouping. Values below one show a leading zero ("0.50"), unless only dropping it
//     makes the value fit ("n-6.4" shows -0.1234 as "-.1234").
//   - A value too wide for the picture, a negative value in a picture without "-", a number
//     that is not finite, a text that is not a number under a number picture and a day number
//     that is not a date all show as the picture's width of "#".
//   - A number picture rounds half away from zero to its places.
//   - "d1" shows "no date" as "  /  /  " (the empty field, so an entry shows what to type);
//     "d1B" shows it as blanks. "T3" shows "no time" as blanks.
//   - A pattern shows a number as a whole number, its digits right-aligned in the "#" positions
//     with leading zeros; 0 (an unset telephone part) shows as blanks. A text that holds only
//     digits, blanks and the pattern's own characters is shown through the pattern ("#" when it
//     has more digits than positions); any other text is shown as it stands, cut or padded
//     with blanks to the width.
//   - Any kind of value goes through any picture: a text under a number or date picture is
//     read as a number (an empty text is 0); a number under a text picture shows its plain text.
//
// Deformatting: on failure the target keeps its value and *why says what is wrong in plain
// words; nothing unreadable is ever taken as 0.
//   - Text pictures take the text as typed, cut to N characters (a text target keeps leading
//     blanks; a numeric target reads the text as a number).
//   - Number pictures accept blanks around, a leading "+", a leading "-" where the picture has
//     "-", digits with at most one decimal point. A blank entry is 0. More decimals than the
//     picture shows are rounded half away from zero (once: a field that keeps fewer places
//     than the picture rounds the typed value itself). Letters, grouping commas and a second
//     point are refused, and so is a value wider than the picture can show.
//   - Date pictures accept m/d/yy or m/d/yyyy with "/", "-" or "." between the parts, or the
//     digits alone ("123124", "12312024"); month/day alone is in the current year. A two-digit
//     year is the one nearest the current year: from 50 years before it to 49 years after. A
//     blank entry (or just the slashes) is "no date". A day that does not exist is refused,
//     naming the reason; so are years before 1801.
//   - "T3" accepts h:mm, h:mm:ss or h alone, with an optional AM/PM (or A/P, any case, blanks
//     allowed before it); without one the hour is read as 0..23. A blank entry is "no time".
//   - Patterns accept the digits with or without the pattern's other characters and blanks
//     ("(555)", "555", "555-1234", "5551234"); fewer digits than positions are taken as the
//     trailing digits. A blank entry is 0 or a blank text. A text target stores the value as
//     the pattern shows it ("(555)123-4567"); a numeric target stores the whole number.
//   - Whatever the picture, the target then stores the value as Cell::setNumber/setText do, and
//     refuses it with its own reason if the field cannot hold it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/values/cell.h"
#include "platform/values/date_time.h"

namespace qv {

class Picture {
 public:
  enum class Type { Text, Number, Date, Time, Pattern };

  // No picture: a value's plain text, uncut, and a text taken as typed.
  Picture() = default;
  // nullopt (with the reason in *error) for a picture this program does not know.
  static std::optional<Picture> parse(std::string_view written, std::string* error = nullptr);

  std::string format(const Cell& value) const;
  // The same into `out`, whose storage is reused: a report formats every field of every row.
  void format(const Cell& value, std::string& out) const;
  bool deformat(std::string_view typed, Cell target, std::string* why = nullptr) const;
  // As deformat, with two-digit years placed around the year of `today`.
  bool deformat(std::string_view typed, Cell target, std::string* why, Date today) const;

  Type type() const { return type_; }
  // Characters shown (for a text picture, at most; 0 for no picture).
  int width() const { return width_; }
  int places() const { return places_; }
  bool allowsNegative() const { return sign_; }
  bool zeroPadded() const { return zeroPad_; }
  bool blankWhenZero() const { return blank_; }
  // The pattern between the P's, for a pattern picture.
  const std::string& pattern() const { return pattern_; }
  // The picture as it was written, without a leading "@".
  const std::string& source() const { return source_; }

 private:
  Type type_ = Type::Text;
  int width_ = 0;
  int places_ = 0;
  int positions_ = 0;  // "#" in a pattern
  bool sign_ = false;
  bool zeroPad_ = false;
  bool blank_ = false;
  std::string pattern_;
  std::string source_;

  std::string formatNumber(const Cell& value) const;
  // formatNumber for a whole number or a decimal, in integers alone; false for any other value.
  bool formatExact(const Cell& value, std::string& out) const;
  // The unsigned digits of a rounded number, with its point, laid out in the picture's width:
  // blank, signed, zero-padded or all '#' where it does not fit.
  void layNumber(std::string_view body, bool zero, bool negative, std::string& out) const;
  std::string formatDate(const Cell& value) const;
  std::string formatTime(const Cell& value) const;
  std::string formatPattern(const Cell& value) const;
  std::string fillPattern(std::string_view digits) const;
  // The digits of a text written through the pattern; false if it holds anything else.
  bool readPattern(std::string_view text, std::string* digits) const;
  bool deformatNumber(std::string_view text, Cell target, std::string* why) const;
  bool deformatDate(std::string_view text, Cell target, std::string* why, Date today) const;
  bool deformatTime(std::string_view text, Cell target, std::string* why) const;
  bool deformatPattern(std::string_view text, Cell target, std::string* why) const;
};

}  // namespace qv
