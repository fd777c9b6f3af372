/*
 * Packs and unpacks a window's state as seven bytes and keeps the path and free-space text inside
 * a header's fixed byte array. Writing and reading take their positions from the same offsets, so
 * a field moved there moves for both.
 */
#include "windows/window_state.h"

#include "platform/le_bytes.h"

namespace crv::windows {

namespace so = window_state_offset;
namespace ho = header_block_offset;

void encode_window_state(const WindowState& s, std::span<uint8_t> out) {
  put_u8(out, so::kPageRow, s.page_row);
  put_u16le(out, so::kLastIndex, s.last_index);
  put_u16le(out, so::kCursorIndex, s.cursor_index);
  put_u8(out, so::kScreenCol, s.screen_col);
  put_u8(out, so::kScreenRow, s.screen_row);
}

WindowState decode_window_state(std::span<const uint8_t> in) {
  WindowState s;
  s.page_row = get_u8(in, so::kPageRow);
  s.last_index = get_u16le(in, so::kLastIndex);
  s.cursor_index = get_u16le(in, so::kCursorIndex);
  s.screen_col = get_u8(in, so::kScreenCol);
  s.screen_row = get_u8(in, so::kScreenRow);
  return s;
}

WindowHeader::WindowHeader(std::string_view path) {
  // Index 0 lies before the block, which starts at 1, so set_path() cannot overwrite this blank.
  bytes_[0] = ' ';
  set_path(path);
}

std::string_view WindowHeader::path() const { return get_text(block(), ho::kPath, ho::kPathSize); }

void WindowHeader::set_path(std::string_view path) {
  // One of the 65 bytes stays free for the ending zero: a 70-character path keeps its first 64.
  if (path.size() > ho::kPathSize - 1) path = path.substr(0, ho::kPathSize - 1);
  put_text(block(), ho::kPath, ho::kPathSize, path);
}

std::string_view WindowHeader::free_text() const {
  // The field plus the zero byte that ends the block, so nine digits read whole.
  return get_text(std::span<const uint8_t>(bytes_), kHeaderBlockAt + ho::kFreeText,
                  ho::kFreeTextSize + 1);
}

void WindowHeader::set_free_text(std::string_view digits) {
  if (digits.size() > ho::kFreeTextSize) digits = digits.substr(0, ho::kFreeTextSize);
  put_text(block(), ho::kFreeText, ho::kFreeTextSize, digits);
  // free_text() reads one byte past its field and needs a zero there to end a text such as
  // 123456789.
  bytes_[kWindowHeaderSize - 1] = 0;
}

}  // namespace crv::windows
