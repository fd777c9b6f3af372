// Text output: the highlight markup, control characters and blank runs.

#include <string>

#include "ui/ui_fixture.h"

namespace crv::ui::testing {
namespace {

using ConsoleText = ConsoleFixture;

// In LoLight the marks "^{" and "^}" switch the colour and take no column; in Reverse they are
// still swallowed but leave the attribute alone. "^{H^}elp" therefore fills four cells, columns 10
// to 13, and the cursor ends at 14.
TEST_F(ConsoleText, MarkupHighlightsInLoLightAndIsHiddenInReverse) {
  struct Case {
    Colour colour;
    std::string text;
    std::string shown;
    std::vector<uint8_t> attrs;
  };
  const Case cases[] = {
      {Colour::kLoLight, "^{H^}elp", "Help", {kHiAttr, kLoAttr, kLoAttr, kLoAttr}},
      {Colour::kReverse, "^{H^}elp", "Help", {kRevAttr, kRevAttr, kRevAttr, kRevAttr}},
      // The markup does not nest: "^}" returns to LoLight, not the call's colour.
      {Colour::kHiLight, "a^{b^}c", "abc", {kHiAttr, kHiAttr, kLoAttr}},
      // A "^" before anything else is printed.
      {Colour::kLoLight, "^x^", "^x^", {kLoAttr, kLoAttr, kLoAttr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    screen.clear();
    con.set_cursor(3, 10);
    con.print_text(c.text.c_str(), c.colour);
    // One column more than the text is read, so a stray mark or letter printed after it would show
    // up in place of the blank left by clear().
    EXPECT_EQ(text_at(3, 10, static_cast<int>(c.shown.size()) + 1), c.shown + " ");
    for (size_t i = 0; i < c.attrs.size(); ++i)
      EXPECT_EQ(attr_at(3, 10 + static_cast<int>(i)), c.attrs[i]) << "column " << i;
    EXPECT_EQ(con.cursor_col(), 10 + static_cast<int>(c.shown.size()));
  }
}

TEST_F(ConsoleText, MarkupOffPrintsMarkupLiterally) {
  // With the flag set, all six characters of "A^{B^}" get a cell and none of them changes the
  // colour.
  con.markup_off = true;
  con.set_cursor(0, 0);
  con.print_text("A^{B^}", Colour::kLoLight);
  EXPECT_EQ(text_at(0, 0, 6), "A^{B^}");
  for (int col = 0; col < 6; ++col) EXPECT_EQ(attr_at(0, col), kLoAttr);
}

TEST_F(ConsoleText, ReturnsPositionAfterNulForConsecutiveStrings) {
  // The NUL inside the literal sits at index 3, so "Two" starts at index 4, which is the pointer
  // print_text must hand back.
  static constexpr char kRun[] = "One\0Two";
  con.set_cursor(0, 0);
  const char* next = con.print_text(kRun, Colour::kLoLight);
  EXPECT_EQ(next, kRun + 4);
  // The second string goes on at the cursor left by the first, so its "T" lands in column 3 with
  // its own colour.
  con.print_text(next, Colour::kHiLight);
  EXPECT_EQ(text_at(0, 0, 6), "OneTwo");
  EXPECT_EQ(attr_at(0, 3), kHiAttr);
}

TEST_F(ConsoleText, TabStopsAtColumnsSevenModEight) {
  // A stop is a column that leaves 7 when divided by 8. A cursor already on a stop moves to the
  // next one, so 7 goes to 15, while 6 moves just one column.
  const std::pair<int, int> cases[] = {{0, 7}, {6, 7}, {7, 15}, {8, 15}, {15, 23}, {70, 71}};
  for (auto [from, to] : cases) {
    con.set_cursor(5, from);
    con.print_text("\t", Colour::kLoLight);
    EXPECT_EQ(con.cursor_col(), to) << "from " << from;
    EXPECT_EQ(con.cursor_row(), 5);
  }
  // Nothing is written by a TAB.
  EXPECT_EQ(text_at(5, 0, 80), std::string(80, ' '));
}

TEST_F(ConsoleText, CarriageReturnGoesToLeftMargin) {
  con.set_cursor(4, 60);
  con.print_text("\r", Colour::kLoLight);
  EXPECT_EQ(con.cursor_col(), 0);
  // CR returns to left_margin, not to column 0. Here "ab" is printed at 60, CR goes to 41, LF
  // drops to row 5 in the same column, and "x" leaves the cursor at 42.
  con.left_margin = 41;
  con.set_cursor(4, 60);
  con.print_text("ab\r\nx", Colour::kLoLight);
  EXPECT_EQ(ch_at(5, 41), 'x');
  EXPECT_EQ(con.cursor_row(), 5);
  EXPECT_EQ(con.cursor_col(), 42);
}

TEST_F(ConsoleText, LineFeedMovesDownAndScrollsOnLastRow) {
  con.set_cursor(10, 12);
  // LF alone changes the row and keeps the column; it does not imply a CR.
  con.print_text("\n", Colour::kLoLight);
  EXPECT_EQ(con.cursor_row(), 11);
  EXPECT_EQ(con.cursor_col(), 12);

  con.set_cursor(0, 0);
  con.print_text("top", Colour::kLoLight);
  con.set_cursor(1, 0);
  con.print_text("second", Colour::kLoLight);
  // On row 24 the LF scrolls the screen up by one: "top" is lost, "second" moves from row 1 to row
  // 0, and "bottom" moves to row 23 together with its attributes.
  con.set_cursor(24, 0);
  con.print_text("bottom\n", Colour::kHiLight);
  EXPECT_EQ(text_at(0, 0, 6), "second");
  EXPECT_EQ(text_at(23, 0, 6), "bottom");
  EXPECT_EQ(attr_at(23, 0), kHiAttr);
  // The row that scrolls in is filled with attribute 0x07, not with the HiLight colour of the text
  // that caused the scroll.
  for (int col = 0; col < 80; ++col) EXPECT_EQ(screen.cell(24, col), (platform::Cell{' ', 0x07}));
  EXPECT_EQ(con.cursor_row(), 24);
  EXPECT_EQ(con.cursor_col(), 6);
}

TEST_F(ConsoleText, BackspaceBellAndControlGlyphs) {
  con.set_cursor(2, 0);
  // Backspace at column 0 stays there instead of going to the row above.
  con.print_text("\b", Colour::kLoLight);
  EXPECT_EQ(con.cursor_col(), 0);
  con.print_text("ab\b\b", Colour::kLoLight);
  EXPECT_EQ(con.cursor_col(), 0);
  EXPECT_EQ(text_at(2, 0, 2), "ab");  // nothing is erased

  con.print_text("\a\a", Colour::kLoLight);
  EXPECT_EQ(display.beeps, 2);

  con.set_cursor(3, 0);
  // Vertical tab (0x0B), form feed (0x0C) and the other codes here have no cursor action: each is
  // put on the screen as a glyph and takes one cell.
  con.print_text("\x1a\x01\x0b\x0c\x1f", Colour::kLoLight);
  EXPECT_EQ(text_at(3, 0, 5), "\x1a\x01\x0b\x0c\x1f");
  EXPECT_EQ(con.cursor_col(), 5);
}

TEST_F(ConsoleText, PutCharInLastColumnLeavesCursorPastRowEnd) {
  // "x" fills the last cell and moves the console's column to 80, one past the row. The next
  // character must not spill into row 7, and the screen's own cursor stays at 79, so the two
  // columns differ here.
  con.set_cursor(6, 79);
  con.print_text("xy", Colour::kLoLight);
  EXPECT_EQ(ch_at(6, 79), 'x');
  EXPECT_EQ(con.cursor_col(), 80);
  EXPECT_EQ(ch_at(7, 0), ' ');  // not wrapped
  EXPECT_EQ(screen.cursor_col(), 79);
}

TEST_F(ConsoleText, BlanksClearsAndMessageLine) {
  // The odd attribute 0x4F marks cells that nothing has written since, which shows exactly where
  // each call below stops.
  screen.clear(0x4F);
  con.set_cursor(8, 5);
  // put_blanks fills columns 5 to 7 and leaves the cursor at 5, unlike put_blank further down,
  // which moves it on by one.
  con.put_blanks(3);
  EXPECT_EQ(con.cursor_col(), 5);
  EXPECT_EQ(screen.cell(8, 4).attr, 0x4F);
  for (int col = 5; col < 8; ++col) EXPECT_EQ(screen.cell(8, col), (platform::Cell{' ', kLoAttr}));
  EXPECT_EQ(screen.cell(8, 8).attr, 0x4F);

  con.set_cursor(8, 20);
  con.print_text("x", Colour::kReverse);
  con.put_blank();  // LoLight whatever the last colour was
  EXPECT_EQ(screen.cell(8, 21), (platform::Cell{' ', kLoAttr}));
  EXPECT_EQ(con.cursor_col(), 22);

  // The bottom and right edges belong to the rectangle: cell (11, 4) is cleared and (11, 5) is
  // not. The fill uses foreground 0x0F on the set background, not LoLight.
  con.clear_rect({.top = 10, .left = 2, .bottom = 11, .right = 4});
  EXPECT_EQ(screen.cell(10, 2), (platform::Cell{' ', kTestBackground | 0x0F}));
  EXPECT_EQ(screen.cell(11, 4).attr, kTestBackground | 0x0F);
  EXPECT_EQ(screen.cell(11, 5).attr, 0x4F);

  con.set_cursor(23, 0);
  con.print_text("message", Colour::kHiLight);
  // The message line is row 23. Its whole width is cleared in LoLight, and the cursor is left at
  // its start, ready for the next message.
  con.clear_message_line();
  EXPECT_EQ(text_at(23, 0, 80), std::string(80, ' '));
  EXPECT_EQ(attr_at(23, 79), kLoAttr);
  EXPECT_EQ(con.cursor_row(), 23);
  EXPECT_EQ(con.cursor_col(), 0);

  con.set_cursor(9, 9);
  con.clear_screen();
  EXPECT_EQ(screen.cell(24, 79), (platform::Cell{' ', kLoAttr}));
  EXPECT_EQ(con.cursor_row(), 0);
  EXPECT_EQ(con.cursor_col(), 0);
}

TEST_F(ConsoleText, ColoursFollowTheLiveSettings) {
  // The settings change after the console exists, so the colours must be read when text is
  // printed. The attribute joins background and colour: 0x20 | 0x0C = 0x2C.
  settings.hilight_color = 0x0C;
  settings.background_color = 0x20;
  con.set_cursor(0, 0);
  con.print_text("^{x", Colour::kLoLight);
  EXPECT_EQ(attr_at(0, 0), 0x2C);
}

TEST_F(ConsoleText, CursorShapesForColourAndMonochrome) {
  struct Case {
    uint8_t mode;
    platform::CursorShape underline, block;
  };
  const Case cases[] = {{platform::kVideoModeColour, {6, 7}, {1, 7}},
                        {platform::kVideoModeMono, {11, 12}, {6, 12}}};
  for (const Case& c : cases) {
    // The shape depends on the mode in force when the cursor is shown, so the mode is set before
    // the calls.
    screen.set_video_mode(c.mode);
    con.show_cursor();
    EXPECT_EQ(screen.cursor_shape(), c.underline);
    con.show_block_cursor();
    EXPECT_EQ(screen.cursor_shape(), c.block);
    con.hide_cursor();
    // Hiding uses the same shape in both modes, and hidden() must recognise it.
    EXPECT_EQ(screen.cursor_shape(), (platform::CursorShape{0x36, 7}));
    EXPECT_TRUE(screen.cursor_shape().hidden());
  }
}

}  // namespace
}  // namespace crv::ui::testing
