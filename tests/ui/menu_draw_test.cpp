// Drawing of descriptors: the main menu's two pages, titles, field layout,
// padding of shorter lines, highlight repair and custom draws.

#include <gtest/gtest.h>

#include "platform/bios_key.h"
#include "ui/menu_fixture.h"

namespace crv::ui::testing {
namespace {

namespace keys = platform::keys;

using H = HandlerId;
constexpr MenuId kMain = MenuId::kMainMenu;

using MenuDraw = MenuFixture;

// The attributes a row shows, one letter per cell: r reverse, h HiLight,
// l LoLight, anything else '?'.
std::string attrs(const platform::TextScreen& s, int row, int col, int count) {
  std::string out;
  for (int c = col; c < col + count; ++c) {
    uint8_t a = s.cell(row, c).attr;
    out += a == kRev ? 'r' : a == kHi ? 'h' : a == kLo ? 'l' : '?';
  }
  return out;
}

TEST_F(MenuDraw, MainMenuPageOneFillsSeventyEightColumns) {
  screen.clear(0x1E);
  engine.menu_draw(kMain);
  EXPECT_EQ(row_text(screen, 24, 0, 78),
            "Help Log Find Wildcopy Copy Erase Tag GroupTag UngroupTag AgainTag Quit More\x1A ");
  // Help highlighted; every other word has its hotkey letter in HiLight.
  std::string expected = "rrrrl";
  for (std::string word : {"Log", "Find", "Wildcopy", "Copy", "Erase", "Tag", "GroupTag",
                           "UngroupTag", "AgainTag", "Quit", "More>"}) {
    expected += "h" + std::string(word.size() - 1, 'l') + "l";
  }
  EXPECT_EQ(attrs(screen, 24, 0, 78), expected);
  EXPECT_EQ(engine[kMain].line_width, 78);
  // Columns 78 and 79 are left alone.
  EXPECT_EQ(screen.cell(24, 78).attr, 0x1E);
  EXPECT_EQ(screen.cell(24, 79).attr, 0x1E);
}

TEST_F(MenuDraw, MainMenuPageTwoIsPaddedToTheWidestPage) {
  engine.menu_draw(kMain);
  engine[kMain].highlight_index = 14;  // Rename
  engine.menu_draw(kMain);
  EXPECT_EQ(row_text(screen, 24, 0, 78),
            "Help View Rename Ztree Options Batch Dos ShowReport Xport/Import Quit More\x1A   ");
  EXPECT_EQ(attrs(screen, 24, 0, 17), "hllllhllllrrrrrrl");
  EXPECT_EQ(attrs(screen, 24, 76, 2), "ll");
  EXPECT_EQ(engine[kMain].line_width, 78);
  EXPECT_EQ(engine[kMain].committed_index, 14);
}

TEST_F(MenuDraw, PageTwoDrawnFirstIsNotPadded) {
  engine[kMain].highlight_index = 13;
  screen.clear(0x1E);
  engine.menu_draw(kMain);
  EXPECT_EQ(engine[kMain].line_width, 76);
  EXPECT_EQ(screen.cell(24, 76).attr, 0x1E);
}

TEST_F(MenuDraw, FieldLayoutAndActiveTitle) {
  constexpr MenuId kField = MenuId::kOptCopySubdirectories;
  engine[kField].highlight_index = 1;
  engine.menu_draw(kField);
  EXPECT_EQ(row_text(screen, 4, 2, 36), "Copy from Subdirectories:    No Yes ");
  EXPECT_EQ(attrs(screen, 4, 2, 25), std::string(25, 'h'));
  EXPECT_EQ(attrs(screen, 4, 31, 7), "hllrrrl");  // "No": N marked; "Yes" reversed
  engine[kField].active = 1;
  engine.menu_draw(kField);
  EXPECT_EQ(attrs(screen, 4, 2, 25), std::string(25, 'r'));
  // Menu bars never show their title in reverse, even while active.
  engine[MenuId::kOptions].active = 1;
  engine.menu_reset_highlight(MenuId::kOptions);
  EXPECT_EQ(row_text(screen, 24, 0, 32), "OPTIONS: Help Save Restore Quit ");
  EXPECT_EQ(attrs(screen, 24, 0, 8), "hhhhhhhh");
  EXPECT_EQ(attrs(screen, 24, 27, 4), "rrrr");  // the default, Quit
}

TEST_F(MenuDraw, HighlightOnAHiddenOrMissingEntryIsRepaired) {
  constexpr MenuId kField = MenuId::kOptSortBy;
  // Beyond the last entry: the default value is shown.
  engine[kField].highlight_index = 40;
  engine[kField].committed_index = 40;
  engine.menu_draw(kField);
  EXPECT_EQ(engine[kField].highlight_index, 0);
  EXPECT_EQ(attrs(screen, 11, 52, 4), "rrrr");
  // On a hidden entry (Right): the committed entry stays.
  engine[kField].committed_index = 2;
  engine[kField].highlight_index = 5;
  engine.menu_draw(kField);
  EXPECT_EQ(engine[kField].highlight_index, 2);
  EXPECT_EQ(row_text(screen, 11, 41, 35), "Sort By:   Name .Ext Size Date None");
  EXPECT_EQ(attrs(screen, 11, 62, 4), "rrrr");
}

TEST_F(MenuDraw, BaudShowsOneValueAtATimeWithoutReverse) {
  constexpr MenuId kBaud = MenuId::kOptBaud;
  engine.menu_reset_highlight(kBaud);
  EXPECT_EQ(engine[kBaud].highlight_index, 4);  // the default, 115200
  EXPECT_EQ(row_text(screen, 6, 41, 36), "Baud:                        115200 ");
  EXPECT_EQ(attrs(screen, 6, 70, 6), "llllll");
  // Right steps to the next page, wrapping to the first value.
  probe(H::kOptBaud);
  engine.menu_dispatch(kBaud, keys::kRight);
  EXPECT_EQ(engine[kBaud].highlight_index, 0);
  EXPECT_EQ(row_text(screen, 6, 70, 7), "  9600 ");
  engine.menu_dispatch(kBaud, keys::kLeft);
  engine.menu_dispatch(kBaud, keys::kLeft);
  EXPECT_EQ(engine[kBaud].highlight_index, 3);
  EXPECT_EQ(row_text(screen, 6, 70, 7), " 57600 ");
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MenuDraw, RunTimeTextsAndTitles) {
  engine.area.set_text(TextSlot::kCopyCursorName, "README.TXT  ");
  engine.menu_reset_highlight(MenuId::kCopyChoice);
  EXPECT_EQ(row_text(screen, 23, 0, 31), "Copy: README.TXT   TaggedItems ");
  EXPECT_EQ(attrs(screen, 23, 6, 12), std::string(12, 'r'));
  engine.area.set_text(TextSlot::kPortAddress, "02E8h");
  engine.menu_draw(MenuId::kOptPortSerial);
  EXPECT_EQ(row_text(screen, 5, 41, 36), "Port:     COM1 COM2 COM3 COM4 02E8h ");
  engine[MenuId::kBeLeftInclude].title = "^{Erase:";
  engine.menu_draw(MenuId::kBeLeftInclude);
  EXPECT_EQ(row_text(screen, 8, 2, 14), "Erase:        ");
}

TEST_F(MenuDraw, CustomDrawReplacesTheEngineAndMakesEveryEntryVisible) {
  constexpr MenuId kField = MenuId::kOptLoLightColor;
  probe(H::kOptionsHelp);  // stands in for the screen's own drawing routine
  engine[kField].custom_draw = H::kOptionsHelp;
  screen.clear(0x1E);
  engine.menu_draw(kField);
  EXPECT_EQ(calls, std::vector<HandlerId>{H::kOptionsHelp});
  EXPECT_EQ(screen.cell(18, 41).attr, 0x1E);
  EXPECT_TRUE(engine.entry_visible(kField, 0));
  // Without it the field has no visible entry and draws its title only.
  engine[kField].custom_draw = H::kNone;
  EXPECT_FALSE(engine.entry_visible(kField, 0));
  engine.menu_draw(kField);
  EXPECT_EQ(row_text(screen, 18, 41, 15), "LoLight Color: ");
  EXPECT_EQ(screen.cell(18, 56).attr, 0x1E);
}

TEST_F(MenuDraw, ClearLineBlanksTheWidestLine) {
  engine.menu_draw(MenuId::kOptBaud);
  int width = engine[MenuId::kOptBaud].line_width;
  EXPECT_EQ(width, 36);
  engine.menu_clear_line(MenuId::kOptBaud);
  EXPECT_EQ(row_text(screen, 6, 41, width), std::string(static_cast<size_t>(width), ' '));
}

}  // namespace
}  // namespace crv::ui::testing
