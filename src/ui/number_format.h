#pragma once
// Right-aligned decimal numbers and the reordering of stored dates for the
// country's date order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crv::ui {

// Digits right-aligned in a field with leading blanks (never all blank: 0
// shows as blanks and a "0").
struct NumberText {
  std::array<char, 11> chars{};  // the field, then a NUL
  size_t width = 0;              // 10 for format_u32, 5 for format_u16
  size_t first = 0;              // position of the first significant digit

  // The whole right-aligned field.
  std::string_view field() const { return {chars.data(), width}; }
  // From the first significant digit on, without the leading blanks.
  std::string_view digits() const { return {chars.data() + first, width - first}; }
  // The last `n` positions (format_u16's two-character field for times and
  // dates has a blank tens digit below 10).
  std::string_view last(size_t n) const { return {chars.data() + width - n, n}; }
};

NumberText format_u32(uint32_t value);  // ten positions
NumberText format_u16(uint16_t value);  // five positions

// A stored date (month-day-year in positions 0-1, 3-4, 6-7, separators in 2
// and 5) in display order: format 1 day-month-year, 2 year-month-day, anything
// else month-day-year. The separators stay in their positions.
std::array<char, 8> date_in_country_order(const char* date, uint8_t country_date_format);

}  // namespace crv::ui
