#pragma once
// The command block: a 100-byte frame followed by a 16-bit checksum. One
// buffer per computer serves for sending and receiving; a received block
// overwrites it entirely, and bytes a command does not set go out with
// whatever the buffer last held.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace crv::link {

namespace command_block_offset {
inline constexpr size_t kStart = 0;
inline constexpr size_t kZero = 1;
inline constexpr size_t kFf = 2;
inline constexpr size_t kListingLength = 3;     // 16-bit
inline constexpr size_t kListingChunkSize = 5;  // 16-bit
inline constexpr size_t kReserved = 7;          // 16-bit
inline constexpr size_t kCommand = 9;
inline constexpr size_t kArguments = 10;
}  // namespace command_block_offset

inline constexpr size_t kCommandBlockSize = 100;
inline constexpr size_t kCommandArgumentsSize =
    kCommandBlockSize - command_block_offset::kArguments;
inline constexpr uint8_t kCommandBlockStart = 0x01;

using CommandBlockBytes = std::array<uint8_t, kCommandBlockSize>;

// The 16-bit sum of the 100 bytes, modulo 65,536.
uint16_t command_block_checksum(std::span<const uint8_t, kCommandBlockSize> bytes);

// The frame as it starts out: start byte, 0x00, 0xFF, the rest zero.
constexpr CommandBlockBytes initial_command_block() {
  CommandBlockBytes b{};
  b[command_block_offset::kStart] = kCommandBlockStart;
  b[command_block_offset::kZero] = 0x00;
  b[command_block_offset::kFf] = 0xFF;
  return b;
}

struct CommandBlock {
  CommandBlockBytes bytes = initial_command_block();

  uint8_t command() const { return bytes[command_block_offset::kCommand]; }
  void set_command(uint8_t code) { bytes[command_block_offset::kCommand] = code; }
  uint16_t listing_length() const;
  void set_listing_length(uint16_t length);
  uint16_t listing_chunk_size() const;
  void set_listing_chunk_size(uint16_t size);
  // A0 is arguments()[0], at block offset 10.
  std::span<uint8_t, kCommandArgumentsSize> arguments() {
    return std::span<uint8_t, kCommandBlockSize>(bytes).subspan<command_block_offset::kArguments>();
  }
  std::span<const uint8_t, kCommandArgumentsSize> arguments() const {
    return std::span<const uint8_t, kCommandBlockSize>(bytes)
        .subspan<command_block_offset::kArguments>();
  }
  uint16_t checksum() const { return command_block_checksum(bytes); }
};

}  // namespace crv::link
