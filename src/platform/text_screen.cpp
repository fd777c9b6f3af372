/*
 * Keeps the screen in one row-major cell array, so a position is row * 80 + column. Bad positions
 * are treated in two ways: single-cell access drops the write or reads a default cell, while the
 * cursor and the scroll rectangle are clamped to the screen. Changes made here raise the shared
 * generation counter after the data is written; a rejected call leaves it alone.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace crv::platform {
namespace {
bool in_range(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
}
}  // namespace

Cell TextScreen::cell(int row, int col) const {
  if (!in_range(row, col)) return Cell{};
  return cells_[static_cast<size_t>(row * kScreenCols + col)];
}

void TextScreen::set_cell(int row, int col, Cell c) {
  if (!in_range(row, col)) return;
  cells_[static_cast<size_t>(row * kScreenCols + col)] = c;
  ++generation_;
}

void TextScreen::set_attr(int row, int col, uint8_t attr) {
  if (!in_range(row, col)) return;
  cells_[static_cast<size_t>(row * kScreenCols + col)].attr = attr;
  ++generation_;
}

void TextScreen::set_cursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, kScreenRows - 1);
  cursor_col_ = std::clamp(col, 0, kScreenCols - 1);
  ++generation_;
}

void TextScreen::write_char_attr(uint8_t ch, uint8_t attr, int count) {
  int pos = cursor_row_ * kScreenCols + cursor_col_;
  // The run carries on into the next row and stops at the end of the screen: from row 24, column
  // 78, a count of 5 writes 2 cells.
  for (int i = 0; i < count && pos < kScreenRows * kScreenCols; ++i, ++pos) {
    cells_[static_cast<size_t>(pos)] = Cell{ch, attr};
  }
  ++generation_;
}

void TextScreen::scroll(int top, int left, int bottom, int right, int lines, uint8_t fill_attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenCols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const Cell blank{' ', fill_attr};
  auto at = [this](int r, int c) -> Cell& {
    return cells_[static_cast<size_t>(r * kScreenCols + c)];
  };
  if (lines == 0 || lines >= height || -lines >= height) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) at(r, c) = blank;
  } else if (lines > 0) {
    // Top row first, so a row is read before it is overwritten.
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) at(r, c) = (r + lines <= bottom) ? at(r + lines, c) : blank;
  } else {
    // Moving down needs the reverse order, or the top row would be copied over the rows below it.
    const int n = -lines;
    for (int r = bottom; r >= top; --r)
      for (int c = left; c <= right; ++c) at(r, c) = (r - n >= top) ? at(r - n, c) : blank;
  }
  ++generation_;
}

void TextScreen::clear(uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  ++generation_;
}

}  // namespace crv::platform
