#pragma once
// DOS attributes and time stamps of host files: the packed DOS date and time
// from and to host time, the text kept in the user.DOSATTRIB extended
// attribute, and the attribute-mask rule of find first / find next.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"

namespace crv::platform {

// The extended attribute that keeps hidden, system and archive. Its value is
// the text "0x" and two hex digits ("0x22": hidden and archive); readers also
// take one or more digits and a trailing NUL. Other bits in it are ignored.
inline constexpr const char* kDosAttribXattr = "user.DOSATTRIB";
inline constexpr uint8_t kStoredAttrBits = kAttrHidden | kAttrSystem | kAttrArchive;

std::string encode_dos_attrib(uint8_t attr);
std::optional<uint8_t> decode_dos_attrib(std::string_view value);

// Hidden, system and archive of an entry that has no stored value: a name
// beginning with "." reads hidden, a file reads archive.
uint8_t default_stored_attributes(bool directory, std::string_view host_name);

// Find first / next take normal files always, and hidden, system and
// directory entries only when the mask holds those bits. The volume label is
// never an entry of a host directory.
bool admitted_by_mask(uint8_t attr, uint8_t mask);

// The earliest and latest times DOS can stamp: 1980-01-01 00:00:00 and
// 2107-12-31 23:59:58.
inline constexpr DosStamp kEarliestStamp{0x0021, 0x0000};
inline constexpr DosStamp kLatestStamp{0xFF9F, 0xBF7D};

// Local time of a host time in DOS form (seconds rounded down to even),
// held to the range DOS can show.
DosStamp dos_stamp_from_unix(int64_t unix_seconds);
// The host time of a DOS stamp read as local time. Out-of-range fields are
// clamped (month 1-12, day 1-31, hour 0-23, minute 0-59, seconds 0-58).
int64_t unix_from_dos_stamp(DosStamp stamp);

}  // namespace crv::platform
