/*
 * Checks scrolling, clearing, range limits and repeated writes on the in-memory text screen, with
 * letters in one column to show which rows moved.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace crv::platform {
namespace {

// Row 0 gets A, row 1 B and so on to Y in row 24.
void fill_rows(TextScreen& s) {
  for (int r = 0; r < kScreenRows; ++r) s.set_cell(r, 5, Cell{static_cast<uint8_t>('A' + r), 0x07});
}

TEST(TextScreen, ScrollUpAndDownMoveOnlyTheRectangle) {
  TextScreen s;
  fill_rows(s);
  // Row 2 takes the D of row 3, and row 21 becomes blank in the fill attribute; rows 1 and 22 lie
  // outside.
  s.scroll(2, 0, 21, 38, 1, 0x03);
  EXPECT_EQ(s.cell(2, 5).ch, 'D');
  EXPECT_EQ(s.cell(21, 5), (Cell{' ', 0x03}));
  EXPECT_EQ(s.cell(1, 5).ch, 'B');
  EXPECT_EQ(s.cell(22, 5).ch, 'W');
  s.scroll(2, 0, 21, 38, -1, 0x05);
  EXPECT_EQ(s.cell(2, 5), (Cell{' ', 0x05}));
  EXPECT_EQ(s.cell(3, 5).ch, 'D');
}

TEST(TextScreen, ScrollByZeroClearsAndOutOfRangeIsIgnored) {
  TextScreen s;
  fill_rows(s);
  s.scroll(0, 0, 24, 79, 0, 0x1F);
  EXPECT_EQ(s.cell(10, 5), (Cell{' ', 0x1F}));
  s.set_cell(25, 0, Cell{'X', 1});
  s.set_cell(0, -1, Cell{'X', 1});
  // Reading outside the screen gives a default cell.
  EXPECT_EQ(s.cell(25, 0), Cell{});
}

TEST(TextScreen, WriteCharAttrRepeatsWithoutMovingTheCursor) {
  TextScreen s;
  s.set_cursor(24, 78);
  s.write_char_attr(0xCD, 0x09, 5);  // stops at the end of the screen
  EXPECT_EQ(s.cell(24, 79), (Cell{0xCD, 0x09}));
  EXPECT_EQ(s.cursor_col(), 78);
}

}  // namespace
}  // namespace crv::platform
