#pragma once
// The link command codes: the command byte of a CommandBlock sent to the
// other computer, and the result codes its replies carry.

#include <cstddef>
#include <cstdint>

namespace crv::link {

enum CommandCode : uint8_t {
  CMD_CURSOR = 0x00,
  CMD_LISTING = 0x01,
  CMD_HOLD = 0x02,
  CMD_RELEASE = 0x03,
  CMD_LEAVE = 0x04,
  CMD_LOG = 0x05,
  CMD_TREE = 0x06,
  CMD_DIRECTORY = 0x07,
  CMD_TREE_DATA = 0x08,
  CMD_ERASE = 0x09,
  CMD_RENAME = 0x0A,
  CMD_FILES = 0x0B,
  CMD_COPY = 0x0C,
  CMD_COPY_ALT = 0x0D,
  CMD_TAG = 0x0E,
  CMD_GROUP_TAG = 0x0F,
  CMD_TAG_DIRECTORIES = 0x10,
  CMD_SETTINGS = 0x11,
  CMD_VIEW = 0x12,
  CMD_AGAIN_TAG = 0x13,
  CMD_SEND_LISTING = 0x14,
  CMD_BATCH_HOLD = 0x15,
  CMD_REPORT_LOGGED = 0x16,
  CMD_REPORT_ERASED = 0x17,
  CMD_PENDING = 0x18,
  CMD_PROCEED = 0x19,
  CMD_PATH_FILE = 0x1A,
  CMD_PATH_ENTRY = 0x1B,
  CMD_STORE_TREE = 0x1C,
};

// Codes 0x00 to 0x1C are dispatched; anything above is ignored.
inline constexpr size_t kCommandCount = 29;
inline constexpr uint8_t kLastCommand = CMD_STORE_TREE;
static_assert(kLastCommand + 1u == kCommandCount);

// Results in a reply's command byte (or first argument).
inline constexpr uint8_t kResultOk = 0x00;
inline constexpr uint8_t kResultFailed = 0xFF;

inline constexpr bool is_dispatchable(uint8_t code) { return code <= kLastCommand; }

}  // namespace crv::link
