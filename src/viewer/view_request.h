#pragma once
// CMD_VIEW (link command 0x12): the request for one window of a file of the
// other computer and its answer, encoded in the 100-byte command block.
//
// Request arguments (from block offset 10): the file name, NUL-terminated, in
// 13 bytes; the 32-bit file offset as its high word, then its low word, each
// little-endian. Answer: the command byte and the first argument byte carry
// the count of bytes read as a little-endian word, and argument 17 is 0x00
// (read done, a data block of that many bytes follows) or 0xFF (the file
// cannot be opened).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace crv::viewer {

inline constexpr uint8_t kCmdView = 0x12;

namespace view_block {
inline constexpr size_t kBlockSize = 100;
inline constexpr size_t kCommand = 9;     // the command byte
inline constexpr size_t kArguments = 10;  // argument 0
inline constexpr size_t kName = kArguments + 0;
inline constexpr size_t kNameSize = 13;
inline constexpr size_t kOffsetHigh = kArguments + 13;
inline constexpr size_t kOffsetLow = kArguments + 15;
inline constexpr size_t kCount = kCommand;  // the command byte and argument 0
inline constexpr size_t kStatus = kArguments + 17;
}  // namespace view_block

inline constexpr uint8_t kViewReadDone = 0x00;
inline constexpr uint8_t kViewCannotOpen = 0xFF;

using ViewBlock = std::span<uint8_t, view_block::kBlockSize>;
using ConstViewBlock = std::span<const uint8_t, view_block::kBlockSize>;

struct ViewRequest {
  std::string name;
  uint32_t offset = 0;
};

struct ViewAnswer {
  bool opened = false;
  uint16_t count = 0;
};

// Writes the command code and the request arguments; the other bytes of the
// block are left as they are. A name longer than 12 characters is cut.
void encode_view_request(ViewBlock block, std::string_view name, uint32_t offset);
// The request as received; nothing when the name field holds no NUL.
std::optional<ViewRequest> decode_view_request(ConstViewBlock block);

void encode_view_answer(ViewBlock block, const ViewAnswer& answer);
ViewAnswer decode_view_answer(ConstViewBlock block);

}  // namespace crv::viewer
