/*
 * Moves a copy date between its stored month-day-year text and the country's order on screen, two
 * characters at a time, and checks and walks such text. Both conversions take their offsets from
 * order_for, so going out and back with the same country format returns each pair to its own
 * place.
 */
#include "options/options_date.h"

namespace crv::options {
namespace {

// Where the stored date's two-digit parts go on the screen.
struct Order {
  int month;
  int day;
  int year;
};

// With format 1, stored 12-31-99 has its month copied to offset 3 and its day to 0, which shows
// 31-12-99.
Order order_for(uint8_t country_date_format) {
  switch (country_date_format) {
    case 1:
      return {3, 0, 6};
    case 2:
      return {3, 6, 0};
    default:
      return {0, 3, 6};
  }
}

constexpr int kStoredMonth = 0;
constexpr int kStoredDay = 3;
constexpr int kStoredYear = 6;

void copy_pair(const DateChars& from, int from_at, DateChars& to, int to_at) {
  to[static_cast<size_t>(to_at)] = from[static_cast<size_t>(from_at)];
  to[static_cast<size_t>(to_at) + 1] = from[static_cast<size_t>(from_at) + 1];
}

// A non-digit gives -1, which is below the lower bounds in date_valid and so fails there.
int two_digits(const DateChars& d, int at) {
  const char hi = d[static_cast<size_t>(at)];
  const char lo = d[static_cast<size_t>(at) + 1];
  if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return -1;
  return (hi - '0') * 10 + (lo - '0');
}

bool is_separator(int position) {
  return position == kDateSeparatorA || position == kDateSeparatorB;
}

}  // namespace

DateChars date_for_display(const DateChars& stored, uint8_t country_date_format) {
  const Order o = order_for(country_date_format);
  // Zero-filled, so the ninth character stays NUL and ends the text.
  DateChars shown{};
  copy_pair(stored, kStoredMonth, shown, o.month);
  copy_pair(stored, kStoredDay, shown, o.day);
  copy_pair(stored, kStoredYear, shown, o.year);
  shown[kDateSeparatorA] = stored[kDateSeparatorA];
  shown[kDateSeparatorB] = stored[kDateSeparatorA];
  return shown;
}

DateChars date_from_display(const DateChars& display, uint8_t country_date_format) {
  const Order o = order_for(country_date_format);
  DateChars stored{};
  copy_pair(display, o.month, stored, kStoredMonth);
  copy_pair(display, o.day, stored, kStoredDay);
  copy_pair(display, o.year, stored, kStoredYear);
  stored[kDateSeparatorA] = display[kDateSeparatorA];
  stored[kDateSeparatorB] = display[kDateSeparatorB];
  return stored;
}

// Displayed text must go through date_from_display first, or day and month may be read swapped.
bool date_valid(const DateChars& stored) {
  const int month = two_digits(stored, kStoredMonth);
  const int day = two_digits(stored, kStoredDay);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// From 1 the step meets the separator at 2 and goes on to 3.
int next_date_position(int position) {
  ++position;
  if (is_separator(position)) ++position;
  return position;
}

int previous_date_position(int position) {
  --position;
  if (is_separator(position)) --position;
  return position;
}

}  // namespace crv::options
