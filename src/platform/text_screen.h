#pragma once
// The 80 x 25 text screen: character and attribute cells, the cursor and its
// shape, and the video mode. This is the program's "text screen memory" and the
// state the BIOS video services act on; renderers only ever read it.

#include <array>
#include <cstdint>

namespace crv::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr uint8_t kVideoModeColour = 3;
inline constexpr uint8_t kVideoModeMono = 7;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorShape {
  uint8_t start_line = 6;  // bit 0x20 set hides the cursor
  uint8_t end_line = 7;
  bool hidden() const { return (start_line & 0x20) != 0; }
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

class TextScreen {
 public:
  explicit TextScreen(uint8_t video_mode = kVideoModeColour) : video_mode_(video_mode) { clear(); }

  uint8_t video_mode() const { return video_mode_; }
  void set_video_mode(uint8_t mode) { video_mode_ = mode; }

  // Direct cell access (the text screen memory). Out-of-range positions are
  // ignored on write and read back as a blank.
  Cell cell(int row, int col) const;
  void set_cell(int row, int col, Cell c);
  void set_attr(int row, int col, uint8_t attr);

  // BIOS-style services.
  void set_cursor(int row, int col);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  void set_cursor_shape(CursorShape shape) {
    if (shape == shape_) return;
    shape_ = shape;
    ++generation_;
  }
  CursorShape cursor_shape() const { return shape_; }
  // Write `count` copies of a character with an attribute from the cursor on,
  // without moving the cursor (INT 10h function 09h).
  void write_char_attr(uint8_t ch, uint8_t attr, int count = 1);
  // Scroll the rectangle up (lines > 0) or down (lines < 0), filling the new
  // lines with blanks of `fill_attr`; lines == 0 clears the rectangle.
  void scroll(int top, int left, int bottom, int right, int lines, uint8_t fill_attr);
  void clear(uint8_t attr = 0x07);

  // Incremented on every change (cells, cursor, its shape), so renderers can
  // skip unchanged frames.
  uint64_t generation() const { return generation_; }

 private:
  std::array<Cell, kScreenRows * kScreenCols> cells_{};
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  CursorShape shape_{};
  uint8_t video_mode_;
  uint64_t generation_ = 0;
};

}  // namespace crv::platform
