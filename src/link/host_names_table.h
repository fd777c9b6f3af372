#pragma once
// The host names table of a batch (see commands/copy_host_names.h): sent as
// checked data blocks after the WorkList, only when both computers offered
// kFeatureHostNames and the batch-start block says so. All fields
// little-endian; docs/dev/link-extensions.md describes it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "commands/copy_host_names.h"

namespace crv::link {

namespace host_names_offset {
inline constexpr size_t kVersion = 0;     // kHostNamesVersion
inline constexpr size_t kDirCount = 1;    // records for the rel_path's parts
inline constexpr size_t kEntryCount = 2;  // 16-bit, records for the entries
inline constexpr size_t kRecords = 4;     // the directories' records, then the entries'
}  // namespace host_names_offset

// One record.
namespace host_record_offset {
inline constexpr size_t kMode = 0;         // 16-bit, rwx bits for u/g/o
inline constexpr size_t kMtimeSec = 2;     // 64-bit signed, seconds since 1970
inline constexpr size_t kMtimeNsec = 10;   // 32-bit, below 1,000,000,000
inline constexpr size_t kNameLength = 14;  // 16-bit; 0: nothing carried for it
inline constexpr size_t kName = 16;        // the host name's bytes
}  // namespace host_record_offset

inline constexpr uint8_t kHostNamesVersion = 1;
// A table longer than this is never sent (2,520 entries of 255-byte names
// fill it less than three quarters).
inline constexpr uint32_t kHostNamesMax = 1u << 20;

std::vector<uint8_t> encode_host_names(const commands::BatchHostNames& names);

// Nothing when the table is not well formed or its counts are not the
// batch's. A record whose name or time no entry may have comes as kRefused.
std::optional<commands::BatchHostNames> decode_host_names(std::span<const uint8_t> table,
                                                          size_t dir_count, size_t entry_count);

}  // namespace crv::link
