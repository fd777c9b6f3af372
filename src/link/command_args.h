#pragma once
// Argument layouts of the link commands, as offsets from the first argument
// byte (CommandBlock offset 10), and the small codecs the senders and the
// handlers share: left/right swapping, text fields, and the checks that a
// block from the other computer must pass before anything acts on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/command_block.h"
#include "records/settings_record.h"
#include "windows/listing_buffer.h"

namespace crv::link {

using Arguments = std::span<uint8_t, kCommandArgumentsSize>;
using ConstArguments = std::span<const uint8_t, kCommandArgumentsSize>;

// Paths travel in 65-byte fields: at most 64 characters and a NUL.
inline constexpr size_t kPathFieldSize = 65;
inline constexpr size_t kMaxPeerPath = kPathFieldSize - 1;
// File names: 8.3 and a NUL.
inline constexpr size_t kNameFieldSize = 13;

namespace cursor_args {
inline constexpr size_t kWindowFlag = 0;  // the sender's current_window, inverted
inline constexpr size_t kState = 1;       // 7-byte WindowState
inline constexpr size_t kReserved = 8;
}  // namespace cursor_args

namespace listing_args {
inline constexpr size_t kState = 0;   // the sender's left WindowState
inline constexpr size_t kHeader = 7;  // its 82-byte header block
}  // namespace listing_args

namespace log_args {
inline constexpr size_t kPath = 0;
}

namespace tree_args {
inline constexpr size_t kRebuild = 0;  // 0: the tree cache file may serve
}

namespace directory_args {
inline constexpr size_t kRemove = 0;  // 0 make, non-zero remove
inline constexpr size_t kPath = 1;
inline constexpr size_t kPathSize = 64;
}  // namespace directory_args

namespace erase_args {
inline constexpr size_t kPosition = 0;  // 16-bit, in the receiver's left half
inline constexpr size_t kPath = 2;
}  // namespace erase_args

namespace rename_args {
inline constexpr size_t kName = 0;
}

namespace copy_args {
inline constexpr size_t kKind = 0;  // 1 cursor entry, 2 tagged entries, 3 Wildcopy
inline constexpr size_t kSpec1 = 1;
inline constexpr size_t kSpec2 = 41;
inline constexpr size_t kSpecSize = 40;
}  // namespace copy_args

namespace tag_args {
inline constexpr size_t kPosition = 0;  // 16-bit, in the receiver's buffer
}

namespace group_tag_args {
inline constexpr size_t kTagValue = 0;
inline constexpr size_t kMode = 1;
inline constexpr size_t kList = 2;
inline constexpr size_t kListSize = 60;
}  // namespace group_tag_args

namespace settings_args {
inline constexpr size_t kRecord = 0;  // record bytes 0x00-0x15
inline constexpr size_t kRecordSize = 22;
inline constexpr size_t kBaudIndex = 22;
}  // namespace settings_args

namespace view_args {
inline constexpr size_t kName = 0;
inline constexpr size_t kOffsetHigh = 13;
inline constexpr size_t kOffsetLow = 15;
inline constexpr size_t kStatus = 17;
}  // namespace view_args

namespace value_args {  // CMD_BATCH_HOLD, CMD_PENDING, CMD_PROCEED
inline constexpr size_t kValue = 0;
}

namespace report_args {  // CMD_REPORT_LOGGED, CMD_REPORT_ERASED
inline constexpr size_t kPath = 0;
}

namespace path_file_args {
inline constexpr size_t kMode = 0;  // 2 Import, otherwise Xport
inline constexpr size_t kName = 1;
}  // namespace path_file_args

namespace path_entry_args {
inline constexpr size_t kPath = 4;
}

static_assert(listing_args::kHeader + 82 <= kCommandArgumentsSize);
static_assert(erase_args::kPath + kPathFieldSize <= kCommandArgumentsSize);
static_assert(path_entry_args::kPath + kPathFieldSize <= kCommandArgumentsSize);
static_assert(copy_args::kSpec2 + copy_args::kSpecSize <= kCommandArgumentsSize);

// --- Left and right swapped between the two computers.

// A window flag as the other computer reads it.
inline constexpr uint8_t window_flag_for_peer(bool right_current) {
  return right_current ? 0x00 : 0xFF;
}
// A listing-buffer position naming the same entry in the other half.
inline constexpr uint16_t position_for_peer(uint16_t position) {
  return static_cast<uint16_t>(position + 0x8000);
}
// A position of this computer's right half as the other computer's left one.
inline constexpr uint16_t position_in_peer_left(uint16_t position) {
  return static_cast<uint16_t>(position & 0x7FFF);
}

// --- Text fields.

// Writes `text` (cut to size - 1) and a NUL, zero-filling the field.
void put_field_text(Arguments args, size_t at, size_t size, std::string_view text);
// The text of a field, or nothing when no NUL ends it within the field.
std::optional<std::string_view> field_text(ConstArguments args, size_t at, size_t size);

// --- What a peer may name.

// A full DOS path of at most 64 characters: drive letter, colon, then
// printable characters only.
bool is_peer_path(std::string_view path);
// A plain 8.3 file name: no drive, directory, wildcard or control character,
// and not "." or "..".
bool is_plain_name(std::string_view name);
// A name as a listing from the other computer may hold: a plain name, or
// "." / "..".
bool is_listing_name(std::string_view name);

struct RecordRef {
  windows::Half half = windows::Half::kLeft;
  size_t index = 0;
};
// The entry a position names: it must start a record of a half and lie
// before that half's end marker.
std::optional<RecordRef> locate_record(const windows::ListingBuffer& listing, uint16_t position);

// --- The settings message.

void encode_settings_message(const records::SettingsRecord& source, Arguments args);
// The settings message applied to `own`: record bytes 0x00-0x15 from the
// message except the two copy_date separators, and baud_index. The caller
// keeps its own generate_report. Nothing when a value lies outside what the
// record can hold (an unknown sort, date mode or operator, a baud index past
// the table).
std::optional<records::SettingsRecord> apply_settings_message(const records::SettingsRecord& own,
                                                            ConstArguments args);

// --- Decoded arguments of the commands whose work other parts do.

struct CopyRequest {
  uint8_t kind = 0;  // 1 cursor entry, 2 tagged entries, 3 Wildcopy
  std::string spec1;
  std::string spec2;
};
std::optional<CopyRequest> decode_copy_request(ConstArguments args);

struct PathFileRequest {
  bool import = false;  // A0 = 2; otherwise Xport
  std::string name;
};
std::optional<PathFileRequest> decode_path_file_request(ConstArguments args);
void encode_path_file_request(Arguments args, bool import, std::string_view name);
// CMD_PATH_ENTRY: the full path of the file an Import asks for.
void encode_path_entry_request(Arguments args, std::string_view path);

}  // namespace crv::link
