#pragma once
// Division of the viewed file into screen lines of 78 columns. CR LF, a lone
// CR or a lone LF ends a line; TAB moves to the next multiple of 8 and ends
// the line before it from column 72 on; other control bytes are not shown and
// take no column; the 79th character starts a new line; the end of the file
// ends the last line.

#include <cstdint>

#include "viewer/view_window.h"

namespace crv::viewer {

inline constexpr int kViewColumns = 78;
inline constexpr int kViewTabWidth = 8;
inline constexpr int kViewLastTabColumn = 72;  // a TAB found from here on starts a new line

// A run of bytes that take no column (a binary file, the zeros of a sparse
// file) would make a line without end; a screen line ends after this many
// bytes, which keeps the 21 lines of a screen inside half a window.
inline constexpr uint64_t kViewMaxLineBytes = 1024;
// How far back a line break is looked for before a screen line; a longer
// line is divided from that point on.
inline constexpr uint64_t kViewMaxBackScan = 65536;

inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kLf = 0x0A;
inline constexpr uint8_t kTab = 0x09;

// The start of the screen line after the one starting at `start`; `start`
// itself when it is the end of the file.
uint64_t next_line_start(ViewWindow& window, uint64_t start);

// The start of the screen line before the one starting at `top` (> 0): back
// to the previous line break, then forward line by line.
uint64_t previous_line_start(ViewWindow& window, uint64_t top);

// The start of the screen line that holds the byte at `offset`.
uint64_t line_start_holding(ViewWindow& window, uint64_t offset);

// The display column of every shown byte of the line [start, end), for the
// drawing: calls `cell(offset, column, byte)` for each byte that takes a
// column; TABs only move the column.
template <class CellFn>
void layout_line(ViewWindow& window, uint64_t start, uint64_t end, CellFn&& cell) {
  int column = 0;
  for (uint64_t at = start; at < end; ++at) {
    const auto b = window.byte_at(at);
    if (!b) return;
    if (*b == kTab) {
      column = (column / kViewTabWidth + 1) * kViewTabWidth;
    } else if (*b >= 0x20 && column < kViewColumns) {
      cell(at, column, *b);
      ++column;
    }
  }
}

}  // namespace crv::viewer
