#pragma once
// The input of the link fuzz target (tools/fuzz/link_dispatch_fuzz.cpp,
// whose head describes it) and what the seed generator needs to write one:
// the flags, the offsets of the header and the bursts of the line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "link/command_block.h"

namespace crv::fuzz {

// Byte 0: how this computer stands.
namespace flag {
inline constexpr uint8_t kLocal = 0x01;         // right window Local
inline constexpr uint8_t kRightCurrent = 0x02;  // the right window is current
inline constexpr uint8_t kRightListing = 0x04;  // a listing of the other computer is held
inline constexpr uint8_t kReport = 0x08;        // generate_report Yes
inline constexpr uint8_t kBatch = 0x10;         // a batch runs
inline constexpr uint8_t kHeld = 0x20;          // remote_in_control
inline constexpr uint8_t kInTable = 0x40;       // the code is taken modulo kCodesInTable
inline constexpr uint8_t kSubsystems = 0x80;    // copy, view, tree and path files installed
}  // namespace flag

// Byte 1: the extension.
namespace ext_flag {
inline constexpr uint8_t kPeerSpeaks = 0x01;    // the other's offer was seen: sends go checked
inline constexpr uint8_t kBlockOnLine = 0x02;   // the command block crosses the cable
inline constexpr uint8_t kCheckedBlock = 0x04;  // ... as a checked frame
inline constexpr uint8_t kNoExtensions = 0x08;  // as with --no-extensions
inline constexpr uint8_t kPicky = 0x10;         // the other asks for first chunks again
}  // namespace ext_flag

// The dispatched codes and CMD_EXTENSIONS.
inline constexpr uint8_t kCodesInTable = 0x1E;

inline constexpr size_t kFlagsAt = 0;
inline constexpr size_t kExtFlagsAt = 1;
inline constexpr size_t kCodeAt = 2;
inline constexpr size_t kArgsAt = 3;
inline constexpr size_t kArgsSize = 90;
inline constexpr size_t kFieldsAt = kArgsAt + kArgsSize;  // listing length, chunk size
inline constexpr size_t kLineAt = kFieldsAt + 4;
static_assert(kArgsSize == link::kCommandArgumentsSize);

// What a burst of the line is.
enum class BurstKind : uint8_t {
  kRaw = 0,             // the bytes as they are
  kBlock = 1,           // a command block: "B", the bytes, the sum
  kCheckedBlock = 2,    // "b", the bytes, the sum, the next sequence number, the CRC
  kBlockAgain = 3,      // the last checked block sent again (same sequence number)
  kData = 4,            // a data block: "E", then chunks of 512 with their sums
  kCheckedData = 5,     // a checked data block: the request, then the chunks asked for
  kDamagedData = 6,     // the same, the first chunk served with a bad CRC
  kCollidingBlock = 7,  // a checked block that crosses this computer's own request
};
inline constexpr uint8_t kBurstKinds = 8;
inline constexpr size_t kBurstHeaderSize = 3;  // kind, 16-bit length

struct Burst {
  BurstKind kind = BurstKind::kRaw;
  std::vector<uint8_t> bytes;  // blocks: laid over the initial command block
};

// The bursts of a line. A length past the end takes what is left; a header
// cut short ends the line.
inline std::vector<Burst> parse_bursts(std::span<const uint8_t> line) {
  std::vector<Burst> out;
  size_t at = 0;
  while (line.size() - at >= kBurstHeaderSize) {
    const auto kind = static_cast<BurstKind>(line[at] % kBurstKinds);
    const size_t length = line[at + 1] | line[at + 2] << 8;
    at += kBurstHeaderSize;
    const size_t n = std::min(length, line.size() - at);
    out.push_back({kind, std::vector<uint8_t>(line.begin() + static_cast<ptrdiff_t>(at),
                                              line.begin() + static_cast<ptrdiff_t>(at + n))});
    at += n;
  }
  return out;
}

// An input as the seed generator writes it.
struct Input {
  uint8_t flags = 0;
  uint8_t ext_flags = 0;
  link::CommandBlock block;  // its command, arguments and the two listing fields
  std::vector<Burst> line;

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(kLineAt);
    out[kFlagsAt] = flags;
    out[kExtFlagsAt] = ext_flags;
    out[kCodeAt] = block.command();
    const auto args = block.arguments();
    std::copy(args.begin(), args.begin() + kArgsSize, out.begin() + kArgsAt);
    std::copy_n(block.bytes.begin() + link::command_block_offset::kListingLength, 4,
                out.begin() + kFieldsAt);
    for (const Burst& b : line) {
      out.push_back(static_cast<uint8_t>(b.kind));
      out.push_back(static_cast<uint8_t>(b.bytes.size()));
      out.push_back(static_cast<uint8_t>(b.bytes.size() >> 8));
      out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    }
    return out;
  }
};

inline Burst block_burst(BurstKind kind, const link::CommandBlock& block) {
  return {kind, std::vector<uint8_t>(block.bytes.begin(), block.bytes.end())};
}

}  // namespace crv::fuzz
