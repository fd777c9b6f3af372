// Boxes with joining, the saved area and path fields.

#include <string>

#include "ui/box_glyphs.h"
#include "ui/ui_fixture.h"

namespace crv::ui::testing {
namespace {

using ConsoleBox = ConsoleFixture;

// A glyph drawn over another box glyph becomes the one having the arms of both: a vertical (up,
// down) under a top-left corner (right, down) gives the left tee. Over anything else the new glyph
// simply replaces the old character.
TEST(BoxGlyphs, JoiningTable) {
  struct Case {
    uint8_t old_ch, glyph, shown;
  };
  const Case cases[] = {
      {' ', kBoxVertical, kBoxVertical},           // blank cell
      {'A', kBoxVertical, kBoxVertical},           // not a box glyph
      {0xC4, kBoxVertical, kBoxVertical},          // a single-line glyph is not joined
      {kBoxVertical, kBoxVertical, kBoxVertical},  // the same glyph
      {kBoxHorizontal, kBoxVertical, kBoxCross},
      {kBoxHorizontal, kBoxTopTee, kBoxTopTee},
      {kBoxHorizontal, kBoxBottomTee, kBoxBottomTee},
      {kBoxVertical, kBoxTopLeft, kBoxLeftTee},
      {kBoxVertical, kBoxBottomRight, kBoxRightTee},
      {kBoxTopLeft, kBoxBottomRight, kBoxCross},
      {kBoxTopRight, kBoxTopLeft, kBoxTopTee},
      {kBoxBottomLeft, kBoxBottomRight, kBoxBottomTee},
      {kBoxLeftTee, kBoxRightTee, kBoxCross},
      {kBoxCross, kBoxHorizontal, kBoxCross},
  };
  for (const Case& c : cases)
    EXPECT_EQ(join_box_glyph(c.old_ch, c.glyph), c.shown)
        << std::hex << int{c.old_ch} << " + " << int{c.glyph};
}

TEST(BoxGlyphs, EveryPairJoinsToTheUnionOfItsArms) {
  // Four corners, two lines, four tees and the cross are the 11 ways to have two or more of four
  // arms. The union of any two is therefore in the list again, and each of the 121 pairs has an
  // exact answer.
  const uint8_t glyphs[] = {kBoxTopLeft,     kBoxHorizontal, kBoxTopRight, kBoxVertical,
                            kBoxBottomRight, kBoxBottomLeft, kBoxLeftTee,  kBoxRightTee,
                            kBoxTopTee,      kBoxBottomTee,  kBoxCross};
  for (uint8_t a : glyphs)
    for (uint8_t b : glyphs)
      EXPECT_EQ(box_arms(join_box_glyph(a, b)), box_arms(a) | box_arms(b))
          << std::hex << int{a} << " + " << int{b};
}

TEST_F(ConsoleBox, VerticalDividerAcrossTwoLinesMakesTees) {
  // The main screen's frame: two full lines and the divider between them.
  con.set_cursor(1, 0);
  con.draw_hline(80);
  con.set_cursor(22, 0);
  con.draw_hline(80);
  // Equal left and right make a one-column divider. Its end cells may add only the arm pointing
  // inwards: a full vertical on the horizontal line would join to a cross, not a tee. The lines
  // must be there first for the ends to join them.
  con.draw_box({.top = 1, .left = 39, .bottom = 22, .right = 39});
  EXPECT_EQ(ch_at(1, 39), kBoxTopTee);
  EXPECT_EQ(ch_at(22, 39), kBoxBottomTee);
  for (int row = 2; row < 22; ++row) EXPECT_EQ(ch_at(row, 39), kBoxVertical) << row;
  EXPECT_EQ(ch_at(1, 38), kBoxHorizontal);
  EXPECT_EQ(ch_at(22, 79), kBoxHorizontal);
  EXPECT_EQ(attr_at(12, 39), kHiAttr);
  EXPECT_EQ(attr_at(1, 0), kHiAttr);
}

TEST_F(ConsoleBox, BoxOverAnotherBoxEdgeMerges) {
  con.draw_box({.top = 2, .left = 10, .bottom = 6, .right = 20});
  EXPECT_EQ(ch_at(2, 10), kBoxTopLeft);
  EXPECT_EQ(ch_at(2, 20), kBoxTopRight);
  EXPECT_EQ(ch_at(6, 10), kBoxBottomLeft);
  EXPECT_EQ(ch_at(6, 20), kBoxBottomRight);
  EXPECT_EQ(ch_at(4, 10), kBoxVertical);
  EXPECT_EQ(ch_at(4, 15), ' ');  // the inside is left alone
  // Drawing leaves the cursor just right of the bottom-right corner: row 6, column 20 + 1.
  EXPECT_EQ(con.cursor_row(), 6);
  EXPECT_EQ(con.cursor_col(), 21);

  // The new left edge runs down column 20, the first box's right edge. At row 4 its corner meets a
  // vertical, at row 5 two verticals coincide, at row 6 it passes the old corner, and row 8 lies
  // below the first box, so the corner there stays plain.
  con.draw_box({.top = 4, .left = 20, .bottom = 8, .right = 30});
  EXPECT_EQ(ch_at(4, 20), kBoxLeftTee);
  EXPECT_EQ(ch_at(5, 20), kBoxVertical);
  EXPECT_EQ(ch_at(6, 20), kBoxRightTee);  // a bottom-right corner joined by a vertical
  EXPECT_EQ(ch_at(8, 20), kBoxBottomLeft);

  // A one-row divider across the first box's sides.
  con.draw_box({.top = 3, .left = 10, .bottom = 3, .right = 20});
  // The divider's ends point inwards, right at column 10 and left at column 20, so the sides
  // become tees and nothing sticks out of the box.
  EXPECT_EQ(ch_at(3, 10), kBoxLeftTee);
  EXPECT_EQ(ch_at(3, 15), kBoxHorizontal);
  EXPECT_EQ(ch_at(3, 20), kBoxRightTee);
}

TEST_F(ConsoleBox, InvalidBoxesDrawNothing) {
  const Rect invalid[] = {
      {.top = 2, .left = 2, .bottom = 3, .right = 10},   // two rows
      {.top = 2, .left = 2, .bottom = 10, .right = 3},   // two columns
      {.top = 2, .left = 2, .bottom = 2, .right = 3},    // a divider of two cells
      {.top = 2, .left = 2, .bottom = 2, .right = 2},    // one cell
      {.top = 20, .left = 2, .bottom = 25, .right = 9},  // below the screen
      {.top = 2, .left = 75, .bottom = 5, .right = 80},  // past column 79
      {.top = 5, .left = 2, .bottom = 2, .right = 9},    // upside down
  };
  // A full copy of the screen, because a refused box must leave every cell alone, not just those
  // on its outline.
  const platform::TextScreen before = screen;
  for (const Rect& r : invalid) con.draw_box(r);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(screen.cell(row, col), before.cell(row, col));
}

TEST_F(ConsoleBox, SaveAndRestoreOneRectangle) {
  for (int row = 0; row < 25; ++row) {
    con.set_cursor(row, 0);
    // Each row has its own letter, A for row 0 to Y for row 24, so a rectangle restored to the
    // wrong row would not match.
    con.print_text(std::string(80, static_cast<char>('A' + row)), Colour::kHiLight);
  }
  const platform::TextScreen original = screen;
  const Rect box{.top = 4, .left = 15, .bottom = 19, .right = 63};  // 16 x 49 cells
  con.save_rect(box);
  con.clear_rect(box);
  con.draw_box(box);
  // The cursor is moved away so that the next checks prove restore_rect() puts it at the saved
  // rectangle's top-left corner.
  con.set_cursor(0, 0);
  con.restore_rect();
  EXPECT_EQ(con.cursor_row(), 4);
  EXPECT_EQ(con.cursor_col(), 15);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(screen.cell(row, col), original.cell(row, col));

  // An invalid or oversized rectangle saves nothing: the slot keeps the box.
  con.save_rect({.top = 5, .left = 5, .bottom = 4, .right = 5});
  con.save_rect({.top = 0, .left = 0, .bottom = 10, .right = 79});  // 880 cells
  // Clearing the box again makes the second restore do real work. It shows that the slot survives
  // both a restore and a refused save; 784 cells fit, 880 do not.
  con.clear_rect(box);
  con.restore_rect();
  EXPECT_EQ(screen.cell(4, 15), original.cell(4, 15));
  EXPECT_EQ(screen.cell(19, 63), original.cell(19, 63));
}

TEST_F(ConsoleBox, OwnSavedAreaLeavesTheSlotAlone) {
  con.set_cursor(5, 5);
  con.print_text("outer", Colour::kLoLight);
  // Saves the five cells of "outer" in the console's single slot before "popup" is printed over
  // them.
  con.save_rect({.top = 5, .left = 5, .bottom = 5, .right = 9});
  con.set_cursor(5, 5);
  con.print_text("popup", Colour::kLoLight);

  SavedArea inner;
  con.save_rect({.top = 5, .left = 0, .bottom = 7, .right = 12}, inner);
  con.clear_rect({.top = 5, .left = 0, .bottom = 7, .right = 12});
  // Undone in reverse order: the caller's own area brings back "popup", and the slot, untouched by
  // the inner save, then brings back "outer".
  con.restore_rect(inner);
  EXPECT_EQ(text_at(5, 5, 5), "popup");
  con.restore_rect();
  EXPECT_EQ(text_at(5, 5, 5), "outer");
}

TEST_F(ConsoleBox, PathFields) {
  struct Case {
    std::string path;
    int width;
    bool single_blank;
    std::string shown;
  };
  const std::string forty = "C:\\ALPHA\\BRAVO\\CHARLIE\\DELTA\\ECHO\\FOXTRT";
  ASSERT_EQ(forty.size(), 40u);
  const Case cases[] = {
      {forty, 29, false, "..." + forty.substr(15) + " "},
      {"C:\\", 10, false, "C:\\" + std::string(8, ' ')},
      {"C:\\", 10, true, "C:\\ "},
      {"ABCDEFGHIJ", 10, false, "...EFGHIJ "},                    // exactly W characters
      {"C:\\A^{B", 12, false, "C:\\A^{B" + std::string(6, ' ')},  // shown literally
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Fills the screen with an attribute the field does not use, so the cell after the field can
    // be checked for being untouched.
    screen.clear(0x4F);
    // The flag holds for one field: printing clears it, even when it was already false, so it has
    // to be set anew before each call.
    con.single_blank_after_path = c.single_blank;
    con.set_cursor(22, 1);
    con.print_path_field(c.path, c.width);
    EXPECT_FALSE(con.single_blank_after_path);
    const int shown = static_cast<int>(c.shown.size());
    EXPECT_EQ(text_at(22, 1, shown), c.shown);
    EXPECT_EQ(con.cursor_col(), 1 + shown);
    for (int col = 1; col <= shown; ++col) EXPECT_EQ(attr_at(22, col), kLoAttr);
    EXPECT_EQ(attr_at(22, 1 + shown), 0x4F);
  }
}

}  // namespace
}  // namespace crv::ui::testing
