#pragma once
// One listing entry: the 23-byte record that listings hold and that travels
// over the link unchanged. Bytes 1-22 are the attribute, time, date, size and
// name exactly as a directory search leaves them.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace crv::windows {

inline constexpr size_t kDirEntrySize = 23;
inline constexpr size_t kDirNameSize = 13;
// A record swap moves the first 22 bytes; the last name byte is always zero.
inline constexpr size_t kDirEntrySwapSize = 22;

namespace dir_entry_offset {
inline constexpr size_t kTag = 0;
inline constexpr size_t kAttr = 1;
inline constexpr size_t kTime = 2;
inline constexpr size_t kDate = 4;
inline constexpr size_t kSize = 6;
inline constexpr size_t kName = 10;
}  // namespace dir_entry_offset
static_assert(dir_entry_offset::kName + kDirNameSize == kDirEntrySize);

// Values of the tag byte.
inline constexpr uint8_t kTagNone = 0x00;
inline constexpr uint8_t kTagTagged = 0xFF;
inline constexpr uint8_t kTagCopied = 0xFE;  // copied by a tag-Copy, shown as "#"

struct DirEntry {
  uint8_t tag = kTagNone;
  uint8_t attr = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  std::array<char, kDirNameSize> name{};

  friend bool operator==(const DirEntry&, const DirEntry&) = default;
};

void encode_dir_entry(const DirEntry& e, std::span<uint8_t> out);
DirEntry decode_dir_entry(std::span<const uint8_t> in);

// Builds an entry; the name is cut to 12 characters and zero-filled.
DirEntry make_dir_entry(std::string_view name, uint8_t attr, uint16_t date = 0, uint16_t time = 0,
                        uint32_t size = 0);

// Views of a record in place.
std::string_view record_name(std::span<const uint8_t> rec);
inline bool record_is_directory(std::span<const uint8_t> rec) {
  return (rec[dir_entry_offset::kAttr] & 0x10) != 0;
}
// "." and ".." (the only names that begin with a dot).
inline bool record_is_dot(std::span<const uint8_t> rec) {
  return rec[dir_entry_offset::kName] == '.';
}
inline bool record_is_parent(std::span<const uint8_t> rec) {
  return record_is_dot(rec) && rec[dir_entry_offset::kName + 1] == '.';
}
inline bool record_is_self(std::span<const uint8_t> rec) {
  return record_is_dot(rec) && rec[dir_entry_offset::kName + 1] == 0;
}

// Packed DOS date and time.
constexpr uint16_t dos_date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr uint16_t dos_time(int hour, int minute, int second = 0) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace crv::windows
