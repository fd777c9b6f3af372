/*
 * Translates file metadata between host and DOS forms. Attribute bytes pass through a short hex
 * text and are masked on both encoding and decoding, so foreign bits neither get out nor come in.
 * Time stamps go through the host's local time zone, with out-of-range values pulled to the
 * nearest limit instead of failing. The functions share no state.
 */
#include "platform/dos_attributes.h"

#include <algorithm>
#include <ctime>

namespace crv::platform {
namespace {

constexpr int kDosEpochYear = 1980;
constexpr int kDosLastYear = 2107;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string encode_dos_attrib(uint8_t attr) {
  constexpr char kHex[] = "0123456789abcdef";
  // Read-only and directory bits are dropped here: 0x33 is written as "0x22".
  uint8_t v = attr & kStoredAttrBits;
  return std::string("0x") + kHex[v >> 4] + kHex[v & 0xF];
}

std::optional<uint8_t> decode_dos_attrib(std::string_view value) {
  while (!value.empty() && value.back() == '\0') value.remove_suffix(1);
  if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
    return std::nullopt;
  unsigned v = 0;
  for (size_t i = 2; i < value.size(); ++i) {
    int d = hex_digit(value[i]);
    // Index 9 is the eighth digit, the most that 32 bits hold; a ninth refuses the value.
    if (d < 0 || i > 9) return std::nullopt;
    v = v << 4 | static_cast<unsigned>(d);
  }
  return static_cast<uint8_t>(v & kStoredAttrBits);
}

uint8_t default_stored_attributes(bool directory, std::string_view host_name) {
  uint8_t attr = 0;
  if (!host_name.empty() && host_name.front() == '.') attr |= kAttrHidden;
  if (!directory) attr |= kAttrArchive;
  return attr;
}

bool admitted_by_mask(uint8_t attr, uint8_t mask) {
  if (attr & kAttrVolume) return false;
  constexpr uint8_t kSelective = kAttrHidden | kAttrSystem | kAttrDirectory;
  // Leaves the selective bits the mask lacks: a hidden directory (0x12) under mask 0x10 leaves
  // 0x02 and is refused.
  return (attr & kSelective & ~mask) == 0;
}

DosStamp dos_stamp_from_unix(int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  // Conversion fails when the year does not fit, so the sign picks the limit.
  if (!localtime_r(&t, &tm)) return unix_seconds < 0 ? kEarliestStamp : kLatestStamp;
  int year = tm.tm_year + 1900;
  if (year < kDosEpochYear) return kEarliestStamp;
  if (year > kDosLastYear) return kLatestStamp;
  DosStamp s;
  s.date = static_cast<uint16_t>((year - kDosEpochYear) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  // A leap second shows as second 58.
  int sec = std::min(tm.tm_sec, 59);
  s.time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | sec / 2);
  return s;
}

int64_t unix_from_dos_stamp(DosStamp stamp) {
  std::tm tm{};
  tm.tm_year = (stamp.date >> 9) + kDosEpochYear - 1900;
  tm.tm_mon = std::clamp((stamp.date >> 5) & 0xF, 1, 12) - 1;
  // Day 31 passes for shorter months too; mktime then carries it into the next month.
  tm.tm_mday = std::clamp(stamp.date & 0x1F, 1, 31);
  tm.tm_hour = std::min(stamp.time >> 11, 23);
  tm.tm_min = std::min((stamp.time >> 5) & 0x3F, 59);
  tm.tm_sec = std::min((stamp.time & 0x1F) * 2, 58);
  // Lets mktime work out whether daylight saving applied on that date.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace crv::platform
