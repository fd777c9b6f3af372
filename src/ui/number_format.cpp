#include "ui/number_format.h"

namespace crv::ui {
namespace {

// Counts each power of ten into its position by repeated subtraction, then
// blanks the leading zeros but the last digit.
NumberText format_digits(uint32_t value, size_t width) {
  NumberText out;
  out.width = width;
  uint32_t power = 1;
  for (size_t i = 1; i < width; ++i) power *= 10;
  for (size_t pos = 0; pos < width; ++pos, power /= 10) {
    char digit = '0';
    while (value >= power) {
      value -= power;
      ++digit;
    }
    out.chars[pos] = digit;
  }
  out.chars[width] = '\0';
  size_t first = 0;
  while (first + 1 < width && out.chars[first] == '0') out.chars[first++] = ' ';
  out.first = first;
  return out;
}

}  // namespace

NumberText format_u32(uint32_t value) { return format_digits(value, 10); }

NumberText format_u16(uint16_t value) { return format_digits(value, 5); }

std::array<char, 8> date_in_country_order(const char* date, uint8_t country_date_format) {
  // Positions of the three fields in the stored text.
  constexpr size_t kMonth = 0, kDay = 3, kYear = 6;
  size_t first = kMonth, second = kDay, third = kYear;
  if (country_date_format == 1) {
    first = kDay;
    second = kMonth;
  } else if (country_date_format == 2) {
    first = kYear;
    second = kMonth;
    third = kDay;
  }
  return {date[first],      date[first + 1], date[2],     date[second],
          date[second + 1], date[5],         date[third], date[third + 1]};
}

}  // namespace crv::ui
