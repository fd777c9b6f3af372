// Number and date formatting, today's date and the title-row clock.

#include <string>

#include "records/settings_state.h"
#include "ui/number_format.h"
#include "ui/ui_fixture.h"

namespace crv::ui::testing {
namespace {

// The field is ten characters wide, just enough for the ten digits of 4294967295, so no value is
// cut. Zero still gives one digit, which is why there are at most nine blanks.
TEST(NumberFormat, U32RightAlignedWithAtMostNineBlanks) {
  struct Case {
    uint32_t value;
    std::string field;
    std::string digits;
  };
  const Case cases[] = {
      {0, "         0", "0"},
      {7, "         7", "7"},
      {10, "        10", "10"},
      {1000000000, "1000000000", "1000000000"},
      {4294967295u, "4294967295", "4294967295"},
      {20480, "     20480", "20480"},
  };
  for (const Case& c : cases) {
    const NumberText t = format_u32(c.value);
    EXPECT_EQ(t.field(), c.field) << c.value;
    EXPECT_EQ(t.digits(), c.digits) << c.value;
    // The terminator stands after the tenth character whatever the value, since the number is
    // filled in from the right.
    EXPECT_EQ(t.chars[10], '\0');
  }
}

// last(2) cuts from the right end of the five-character field: 5 gives " 5" with its blank, while
// 65535 loses its upper digits and gives "35".
TEST(NumberFormat, U16AndItsTwoCharacterField) {
  struct Case {
    uint16_t value;
    std::string field;
    std::string last_two;
  };
  const Case cases[] = {
      {0, "    0", " 0"},     {5, "    5", " 5"},     {12, "   12", "12"},
      {65535, "65535", "35"}, {10000, "10000", "00"},
  };
  for (const Case& c : cases) {
    const NumberText t = format_u16(c.value);
    EXPECT_EQ(t.field(), c.field) << c.value;
    EXPECT_EQ(t.last(2), c.last_two) << c.value;
    EXPECT_EQ(t.digits(), std::to_string(c.value));
  }
}

// Only the digit pairs move; the characters at positions 2 and 5 stay. With format 2, "12/25.99"
// becomes "99/12.25": the year comes first, yet the slash is still before the dot. A format
// outside 0 to 2, here 7, falls back to the stored month-first order.
TEST(DateOrder, EachCountryOrderKeepsTheSeparatorPositions) {
  const char stored[] = "12/25.99";  // month 12, day 25, year 99
  const std::pair<uint8_t, std::string> cases[] = {
      {0, "12/25.99"}, {1, "25/12.99"}, {2, "99/12.25"}, {7, "12/25.99"}};
  for (const auto& [format, shown] : cases) {
    const auto d = date_in_country_order(stored, format);
    EXPECT_EQ(std::string(d.begin(), d.end()), shown) << int{format};
  }
}

using ClockFixture = ConsoleFixture;

TEST_F(ClockFixture, FormatDatePrintsInCountryOrderInHiLight) {
  con.country_date_format = 1;
  con.set_cursor(23, 40);
  // The argument is in stored order, month first, so format 1 swaps the 03 and the 04. Printing
  // eight characters from column 40 leaves the cursor at 48.
  con.format_date("03-04-05");
  EXPECT_EQ(text_at(23, 40, 8), "04-03-05");
  EXPECT_EQ(attr_at(23, 40), kHiAttr);
  EXPECT_EQ(con.cursor_col(), 48);
}

TEST_F(ClockFixture, UpdateTodayKeepsSeparatorsAndTwoDigitYear) {
  // The text doubles as the template: update_today() overwrites the digits and leaves the slashes
  // found here. The year is taken modulo 100, so 1999 and 2099 both give "99" and 2000 gives "00".
  con.today_date_text = {'0', '0', '/', '0', '0', '/', '0', '0', '\0'};
  const std::pair<platform::DosDate, std::string> cases[] = {
      {{2026, 12, 22, 2}, "12/22/26"},
      {{1999, 1, 5, 2}, "01/05/99"},
      {{2000, 7, 31, 1}, "07/31/00"},
      {{2099, 11, 9, 1}, "11/09/99"},
  };
  for (const auto& [date, text] : cases) {
    clock.set_date(date);
    con.update_today();
    EXPECT_EQ(std::string(con.today_date_text.data()), text);
  }
}

TEST_F(ClockFixture, ClockShowsTwelveHourTimeAfterTheDate) {
  struct Case {
    uint8_t hour, minute;
    std::string time;
  };
  // Hours 0 and 12 both show as 12 and differ only in am or pm; 13 becomes 1. A one-digit hour
  // gets a leading blank, so the time is seven characters in each case.
  const Case cases[] = {
      {0, 30, "12:30am"}, {12, 5, "12:05pm"}, {13, 0, " 1:00pm"},
      {9, 59, " 9:59am"}, {23, 1, "11:01pm"},
  };
  clock.set_date({2026, 3, 7, 6});
  con.country_date_format = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    clock.set_time(c.hour, c.minute, 17);
    con.set_cursor(10, 4);
    // A block cursor away from the clock's row makes it visible if drawing the clock moved the
    // cursor or left another shape behind.
    con.show_block_cursor();
    con.update_clock(kClockRow, kClockCol);
    // Eight columns of date, three blanks and seven of time fill columns 60 to 77, so column 78
    // must stay blank.
    EXPECT_EQ(text_at(0, 60, 18), "26-03-07   " + c.time);
    EXPECT_EQ(attr_at(0, 60), kHiAttr);
    EXPECT_EQ(attr_at(0, 77), kHiAttr);
    EXPECT_EQ(ch_at(0, 78), ' ');
    // The cursor's place and shape are as they were.
    EXPECT_EQ(con.cursor_row(), 10);
    EXPECT_EQ(con.cursor_col(), 4);
    EXPECT_EQ(screen.cursor_shape(), (platform::CursorShape{1, 7}));
  }
}

TEST_F(ClockFixture, ClockRedrawsOnlyWhenTheMinuteChanges) {
  clock.set_time(8, 15, 0);
  con.update_clock(kClockRow, kClockCol);
  // The '#' is planted behind the clock's back on the first digit of the date. It survives as long
  // as the clock decides not to draw, and any redraw covers it.
  screen.set_cell(0, 60, {'#', 0x07});
  clock.advance_ms(59000);  // 08:15:59
  con.update_clock(kClockRow, kClockCol);
  EXPECT_EQ(ch_at(0, 60), '#');
  // The minute is still 08:15, so only the forced redraw can make the next update draw.
  con.force_clock_redraw();
  con.update_clock(kClockRow, kClockCol);
  EXPECT_NE(ch_at(0, 60), '#');
  screen.set_cell(0, 60, {'#', 0x07});
  clock.advance_ms(1000);  // 08:16
  con.update_clock(kClockRow, kClockCol);
  EXPECT_EQ(text_at(0, 71, 7), " 8:16am");
  EXPECT_NE(ch_at(0, 60), '#');
}

}  // namespace
}  // namespace crv::ui::testing

namespace crv::ui::testing {
namespace {

// The console works on the caller's SettingsState and not on a copy: the date it updates is read
// back from the state, and the attribute is built from the state's live colours, background 0x40
// with foreground 0x0A giving 0x4A.
TEST(ConsoleOnSettingsState, SharesTodaysDateAndTheLiveColours) {
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ManualClock clock;
  records::SettingsState state;
  state.today_date_text = {'0', '0', '.', '0', '0', '.', '0', '0', '\0'};
  state.live.hilight_color = 0x0A;
  state.live.background_color = 0x40;
  Console con{screen, display, clock, state};
  clock.set_date({2027, 2, 3, 3});
  con.update_today();
  EXPECT_EQ(std::string(state.today_date_text.data()), "02.03.27");
  con.print_text("x", Colour::kHiLight);
  EXPECT_EQ(screen.cell(0, 0).attr, 0x4A);
}

}  // namespace
}  // namespace crv::ui::testing
