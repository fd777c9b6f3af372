#pragma once
// The command table: for each of the 29 link commands its name, how many
// argument bytes it carries, what follows it on the cable and how it is
// answered. The dispatch runs the handlers in the same order.

#include <array>
#include <cstdint>
#include <string_view>

#include "link/command_codes.h"

namespace crv::link {

enum class Reply : uint8_t {
  kNone,               // nothing comes back
  kResultInCommand,    // command byte 0x00 success, 0xFF failure
  kResultInFirstArg,   // the same code with A0 0x00 / 0xFF; a listing follows a success
  kTreeThenData,       // the same code with A0 0x00, then the tree as a data block
  kViewAnswer,         // the count read in block offsets 9-10 and a status in A17
  kFoundThenTransfer,  // 0x00 found (a one-file transfer follows) or 0xFF not found
  kTransfer,           // the file transfer's own exchange
};

enum class Follows : uint8_t { kNothing, kListing, kTree };

struct CommandInfo {
  uint8_t code;
  std::string_view name;
  uint8_t argument_bytes;  // A0 up to the last byte the command sets
  Follows follows;         // what the sender sends after the block
  Reply reply;
  bool ever_sent;  // some codes are only ever received
};

inline constexpr std::array<CommandInfo, kCommandCount> kCommandTable = {{
    {CMD_CURSOR, "CMD_CURSOR", 9, Follows::kNothing, Reply::kNone, true},
    {CMD_LISTING, "CMD_LISTING", 89, Follows::kListing, Reply::kNone, true},
    {CMD_HOLD, "CMD_HOLD", 0, Follows::kNothing, Reply::kNone, true},
    {CMD_RELEASE, "CMD_RELEASE", 0, Follows::kNothing, Reply::kNone, true},
    {CMD_LEAVE, "CMD_LEAVE", 0, Follows::kNothing, Reply::kNone, true},
    {CMD_LOG, "CMD_LOG", 65, Follows::kNothing, Reply::kResultInFirstArg, true},
    {CMD_TREE, "CMD_TREE", 1, Follows::kNothing, Reply::kTreeThenData, true},
    {CMD_DIRECTORY, "CMD_DIRECTORY", 65, Follows::kNothing, Reply::kResultInCommand, true},
    {CMD_TREE_DATA, "CMD_TREE_DATA", 0, Follows::kTree, Reply::kNone, false},
    {CMD_ERASE, "CMD_ERASE", 67, Follows::kNothing, Reply::kResultInCommand, true},
    {CMD_RENAME, "CMD_RENAME", 13, Follows::kNothing, Reply::kResultInCommand, true},
    {CMD_FILES, "CMD_FILES", 0, Follows::kNothing, Reply::kTransfer, true},
    {CMD_COPY, "CMD_COPY", 81, Follows::kNothing, Reply::kNone, true},
    {CMD_COPY_ALT, "CMD_COPY_ALT", 81, Follows::kNothing, Reply::kNone, false},
    {CMD_TAG, "CMD_TAG", 2, Follows::kNothing, Reply::kNone, true},
    {CMD_GROUP_TAG, "CMD_GROUP_TAG", 62, Follows::kNothing, Reply::kNone, true},
    {CMD_TAG_DIRECTORIES, "CMD_TAG_DIRECTORIES", 1, Follows::kNothing, Reply::kNone, false},
    {CMD_SETTINGS, "CMD_SETTINGS", 23, Follows::kNothing, Reply::kNone, true},
    {CMD_VIEW, "CMD_VIEW", 17, Follows::kNothing, Reply::kViewAnswer, true},
    {CMD_AGAIN_TAG, "CMD_AGAIN_TAG", 0, Follows::kNothing, Reply::kNone, true},
    {CMD_SEND_LISTING, "CMD_SEND_LISTING", 0, Follows::kNothing, Reply::kNone, true},
    {CMD_BATCH_HOLD, "CMD_BATCH_HOLD", 1, Follows::kNothing, Reply::kNone, true},
    {CMD_REPORT_LOGGED, "CMD_REPORT_LOGGED", 65, Follows::kNothing, Reply::kNone, true},
    {CMD_REPORT_ERASED, "CMD_REPORT_ERASED", 65, Follows::kNothing, Reply::kNone, true},
    {CMD_PENDING, "CMD_PENDING", 1, Follows::kNothing, Reply::kNone, true},
    {CMD_PROCEED, "CMD_PROCEED", 1, Follows::kNothing, Reply::kNone, true},
    {CMD_PATH_FILE, "CMD_PATH_FILE", 14, Follows::kNothing, Reply::kNone, true},
    {CMD_PATH_ENTRY, "CMD_PATH_ENTRY", 69, Follows::kNothing, Reply::kFoundThenTransfer, true},
    {CMD_STORE_TREE, "CMD_STORE_TREE", 0, Follows::kTree, Reply::kNone, true},
}};

// The entry of a code, or nullptr for codes outside the table (0x1D and up,
// the result code 0xFF).
constexpr const CommandInfo* command_info(uint8_t code) {
  return is_dispatchable(code) ? &kCommandTable[code] : nullptr;
}

}  // namespace crv::link
