#pragma once
// The Copy Date as the Options screen shows and edits it: the stored
// month-day-year text reordered into the country's date order, with the
// stored first separator in both separator places.

#include <array>
#include <cstddef>
#include <cstdint>

namespace crv::options {

// Eight characters and a NUL, as copy_date and the screen's date text.
using DateChars = std::array<char, 9>;

inline constexpr int kDateLength = 8;
inline constexpr int kDateSeparatorA = 2;
inline constexpr int kDateSeparatorB = 5;

// country_date_format: 1 day-month-year, 2 year-month-day, else month-day-year.
DateChars date_for_display(const DateChars& stored, uint8_t country_date_format);
// The displayed date back in month-day-year order; separators as displayed.
DateChars date_from_display(const DateChars& display, uint8_t country_date_format);
// Month 01 to 12 and day 01 to 31 (whatever the month); any year digits.
bool date_valid(const DateChars& stored);

// Cursor moves over the eight characters, skipping the separators: the next
// position (8 when it passes the last character) and the previous one (-1
// when it goes below the first).
int next_date_position(int position);
int previous_date_position(int position);

}  // namespace crv::options
