/*
 * Turns one 23-byte listing record into the fixed 38-byte text line of a window, and picks the
 * attribute that line is drawn with. The line starts out blank and each field is laid over it at a
 * fixed column, so a field that is absent simply stays blank. Numbers go through small digit
 * helpers that write into the caller's bytes, and the packed date and time words are split into
 * fields first. Nothing is kept between calls; the result depends only on the record, the country
 * data and the settings.
 */
#include "windows/entry_line.h"

#include <algorithm>

#include "platform/le_bytes.h"
#include "windows/dir_entry.h"

namespace crv::windows {
namespace {

namespace off = dir_entry_offset;

// The columns tile the line: mark 0-1, name 2-9, extension with its dot 10-13, size 14-21, date
// 23-30, time 32-37. Columns 22 and 31 stay blank, and the time ends exactly at the line's 38th
// byte.
constexpr size_t kTagCol = 0;
constexpr size_t kNameCol = 2;
constexpr size_t kNameWidth = 8;
constexpr size_t kExtCol = 10;
constexpr size_t kExtWidth = 4;
constexpr size_t kSizeCol = 14;
constexpr size_t kSizeWidth = 8;
constexpr size_t kDateCol = 23;
constexpr size_t kTimeCol = 32;

// There is no bounds check: `col` plus the text length must not pass 38.
void put(EntryLine& line, size_t col, std::string_view text) {
  std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(col));
}

// Two digits, with a leading zero or, for `blank_tens`, a leading blank.
void put_two(uint8_t* out, unsigned value, bool blank_tens) {
  value %= 100;
  out[0] = (value < 10 && blank_tens) ? ' ' : static_cast<uint8_t>('0' + value / 10);
  out[1] = static_cast<uint8_t>('0' + value % 10);
}

// Ten right-aligned digits with leading zeros as blanks (at most nine).
std::array<uint8_t, 10> ten_digits(uint32_t v) {
  std::array<uint8_t, 10> d{};
  for (int i = 9; i >= 0; --i) {
    d[static_cast<size_t>(i)] = static_cast<uint8_t>('0' + v % 10);
    v /= 10;
  }
  // The loop stops before the last digit, so a value of 0 still shows one "0".
  for (size_t i = 0; i < 9 && d[i] == '0'; ++i) d[i] = ' ';
  return d;
}

}  // namespace

std::array<uint8_t, 2> format_tag_mark(std::span<const uint8_t> rec) {
  const uint8_t tag = rec[off::kTag];
  const bool hidden = (rec[off::kAttr] & 0x06) != 0;
  // The tagged value 0xFF also has bit 7 set, so it must be tested before the "#" case below,
  // which drops the "*" of hidden entries.
  if (tag == kTagTagged) return {kTagArrowGlyph, static_cast<uint8_t>(hidden ? '*' : ' ')};
  if ((tag & 0x80) != 0) return {'#', ' '};
  return {' ', static_cast<uint8_t>(hidden ? '*' : ' ')};
}

std::array<uint8_t, 8> format_entry_date(uint16_t date, const platform::CountryInfo& country) {
  // The month field has four bits and can hold up to 15.
  unsigned month = (date >> 5) & 0x0F;
  if (month > 12) month = 12;
  const unsigned day = date & 0x1F;
  // `y` counts from 1980: 0-19 become 80-99 and 20-118 become 0-98, so 2005 (y = 25) gives 5,
  // printed with a leading blank. Larger values keep the preset 80.
  const unsigned y = date >> 9;
  unsigned year = 80;
  if (y < 20) {
    year = y + 80;
  } else if (y - 20 < 99) {
    year = y - 20;
  }
  uint8_t m[2], d[2], yy[2];
  put_two(m, month, false);
  put_two(d, day, false);
  put_two(yy, year, true);
  const uint8_t* fields[3] = {m, d, yy};
  if (country.date_order == platform::DateOrder::kDayMonthYear) {
    fields[0] = d;
    fields[1] = m;
  } else if (country.date_order == platform::DateOrder::kYearMonthDay) {
    fields[0] = yy;
    fields[1] = m;
    fields[2] = d;
  }
  const auto sep = static_cast<uint8_t>(country.date_separator);
  return {fields[0][0], fields[0][1], sep,          fields[1][0],
          fields[1][1], sep,          fields[2][0], fields[2][1]};
}

std::array<uint8_t, 6> format_entry_time(uint16_t time) {
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  // Midnight and noon both show as 12 and differ only in the last letter: 00:05 gives "12:05a",
  // 13:05 gives " 1:05p".
  unsigned shown = hour;
  if (hour == 0) {
    shown = 12;
  } else if (hour > 12) {
    shown = hour - 12;
  }
  std::array<uint8_t, 6> t{};
  put_two(t.data(), shown, true);
  t[2] = ':';
  put_two(t.data() + 3, minute, false);
  t[5] = hour < 12 ? 'a' : 'p';
  return t;
}

EntryLine format_entry_line(std::span<const uint8_t> rec, const platform::CountryInfo& country) {
  EntryLine line;
  line.fill(' ');
  const auto mark = format_tag_mark(rec);
  line[kTagCol] = mark[0];
  line[kTagCol + 1] = mark[1];

  const std::string_view name = record_name(rec);
  // The dot entries are handled before the split below, which would cut ".." at its first dot and
  // leave the name column empty.
  if (record_is_parent(rec)) {
    put(line, kNameCol, "..");
    put(line, kExtCol, "<PARENT DIR>");
  } else if (record_is_self(rec)) {
    put(line, kExtCol, "<ROOT   DIR>");
  } else {
    // Without a dot `find` gives npos, and the minimum falls back to 8 characters. "README.TXT"
    // puts "README" at column 2 and ".TXT" at column 10.
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, std::min(dot, kNameWidth));
    put(line, kNameCol, base);
    if (dot != std::string_view::npos) {
      const std::string_view ext = name.substr(dot, kExtWidth);
      put(line, kExtCol, ext);
    }
    if (record_is_directory(rec)) {
      put(line, kSizeCol, "   <DIR>");
    } else {
      // Only the last eight of the ten digits are copied, to fit the size column: 1234 becomes
      // four blanks and "1234".
      const auto digits = ten_digits(get_u32le(rec, off::kSize));
      std::copy(digits.begin() + 2, digits.end(), line.begin() + kSizeCol);
    }
  }
  static_assert(kSizeCol + kSizeWidth + 1 == kDateCol);
  const auto date = format_entry_date(get_u16le(rec, off::kDate), country);
  std::copy(date.begin(), date.end(), line.begin() + kDateCol);
  const auto time = format_entry_time(get_u16le(rec, off::kTime));
  std::copy(time.begin(), time.end(), line.begin() + kTimeCol);
  return line;
}

uint8_t entry_line_attr(std::span<const uint8_t> rec, const records::SettingsRecord& s) {
  const bool hidden = (rec[off::kAttr] & 0x06) != 0;
  // The two colours are ORed into one attribute, so the background must use bits that the text
  // colours leave clear.
  return static_cast<uint8_t>(s.background_color | (hidden ? s.hilight_color : s.lolight_color));
}

}  // namespace crv::windows
