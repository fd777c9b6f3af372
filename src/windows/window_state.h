#pragma once
// The 7-byte state of one window (bar cursor and listing size) and the 84-byte
// window header (path and free-space text). Both travel over the link.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace crv::windows {

inline constexpr int kWindowLines = 20;
inline constexpr int kWindowTopRow = 2;
inline constexpr int kWindowBottomRow = kWindowTopRow + kWindowLines - 1;
inline constexpr int kLineWidth = 38;
inline constexpr uint8_t kLeftWindowCol = 0;
inline constexpr uint8_t kRightWindowCol = 41;

struct WindowState {
  uint8_t page_row = 0;                // row of the bar within the window, 0-19
  uint16_t last_index = 0;             // entry count - 1; 0 when empty or unreadable
  uint16_t cursor_index = 0;           // entry under the bar
  uint8_t screen_col = 0;              // 0 left, 41 right
  uint8_t screen_row = kWindowTopRow;  // always page_row + 2

  // The entry on the window's top line.
  size_t top_index() const { return static_cast<size_t>(cursor_index - page_row); }
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

inline constexpr WindowState kInitialLeftState{0, 0, 0, kLeftWindowCol, kWindowTopRow};
inline constexpr WindowState kInitialRightState{0, 0, 0, kRightWindowCol, kWindowTopRow};

inline constexpr size_t kWindowStateSize = 7;
namespace window_state_offset {
inline constexpr size_t kPageRow = 0;
inline constexpr size_t kLastIndex = 1;
inline constexpr size_t kCursorIndex = 3;
inline constexpr size_t kScreenCol = 5;
inline constexpr size_t kScreenRow = 6;
}  // namespace window_state_offset

void encode_window_state(const WindowState& s, std::span<uint8_t> out);
WindowState decode_window_state(std::span<const uint8_t> in);

// The header: one blank printed before the path, the 82-byte header block
// that travels with a listing, one zero byte.
inline constexpr size_t kWindowHeaderSize = 84;
inline constexpr size_t kHeaderBlockSize = 82;
inline constexpr size_t kHeaderBlockAt = 1;
namespace header_block_offset {
inline constexpr size_t kPath = 0;
inline constexpr size_t kPathSize = 65;
inline constexpr size_t kReserved = 65;
inline constexpr size_t kReservedSize = 8;
inline constexpr size_t kFreeText = 73;
inline constexpr size_t kFreeTextSize = 9;
}  // namespace header_block_offset
static_assert(header_block_offset::kFreeText + header_block_offset::kFreeTextSize ==
              kHeaderBlockSize);
static_assert(kHeaderBlockAt + kHeaderBlockSize + 1 == kWindowHeaderSize);

class WindowHeader {
 public:
  explicit WindowHeader(std::string_view path = "C:\\");

  std::string_view path() const;
  void set_path(std::string_view path);  // cut to 64 characters
  // Free bytes as digits; a 9-digit text runs into the zero byte after it.
  std::string_view free_text() const;
  void set_free_text(std::string_view digits);  // cut to 9 digits
  char drive_letter() const { return static_cast<char>(bytes_[kHeaderBlockAt]); }

  std::span<uint8_t> block() {
    return std::span<uint8_t>(bytes_).subspan(kHeaderBlockAt, kHeaderBlockSize);
  }
  std::span<const uint8_t> block() const {
    return std::span<const uint8_t>(bytes_).subspan(kHeaderBlockAt, kHeaderBlockSize);
  }
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::array<uint8_t, kWindowHeaderSize> bytes_{};
};

}  // namespace crv::windows
