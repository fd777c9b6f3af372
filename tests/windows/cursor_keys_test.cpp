#include "windows/cursor_keys.h"

#include "window_fixture.h"

namespace crv::windows {
namespace {

using testing::WindowFixture;
namespace t = testing;

// Leading zeros make name order equal number order, so the entry at index 7 is F0007.TXT.
std::string file(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%04d.TXT", i);
  return name;
}

class CursorKeys : public WindowFixture {
 protected:
  // The window's 20 lines start at screen row 2, so page row 19 is screen row 21. The stored copy
  // compared is the left one, so this fits only while the left window is current.
  void expect_at(uint16_t index, uint8_t page_row) {
    EXPECT_EQ(model.state.cursor_index, index);
    EXPECT_EQ(model.state.page_row, page_row);
    EXPECT_EQ(model.state.screen_row, page_row + 2);
    EXPECT_EQ(model.left_state, model.state);  // stored
    EXPECT_EQ(bar_row(), page_row + 2);
    EXPECT_EQ(shown_name(page_row + 2), file(index));
  }
};

TEST_F(CursorKeys, EdgesOfAShortListing) {
  make_files(5);
  start();
  expect_at(0, 0);
  press(t::kScanUp);
  expect_at(0, 0);
  press(t::kScanEnd);
  expect_at(4, 4);
  press(t::kScanDown);
  expect_at(4, 4);
  press(t::kScanHome);
  expect_at(0, 0);
  press(t::kScanCtrlEnd);  // fewer than 20 entries: single steps
  expect_at(4, 4);
  press(t::kScanCtrlHome);
  expect_at(0, 0);
  EXPECT_TRUE(model.cursor_moved);
  // The frame line stands where the scroll bar would be.
  EXPECT_EQ(screen.cell(1, 39).ch, 0xCB);
  EXPECT_EQ(screen.cell(5, 39).ch, 0xBA);
  EXPECT_EQ(screen.cell(22, 39).ch, 0xCA);
}

TEST_F(CursorKeys, PageDownScrollsLineByLineAtTheEdge) {
  make_files(100);
  start();
  // A page is 19 entries. From index 0 that reaches the last line without scrolling; the next
  // press goes to 38 and scrolls 19 lines, which brings the old bottom entry, 19, to the top.
  press(t::kScanPgDn);
  expect_at(19, 19);
  EXPECT_EQ(shown_name(2), file(0));
  press(t::kScanPgDn);
  expect_at(38, 19);
  EXPECT_EQ(shown_name(2), file(19));
  EXPECT_EQ(shown_name(20), file(37));
  EXPECT_EQ(attr_at(20, 5), t::kLo);  // the bar left the line above
  // Going back 19 from index 38 lands on the top line, so the bar moves but the window does not
  // scroll.
  press(t::kScanPgUp);
  expect_at(19, 0);
  EXPECT_EQ(shown_name(21), file(38));
  press(t::kScanUp);  // one line up at the top scrolls the window down
  expect_at(18, 0);
  EXPECT_EQ(shown_name(3), file(19));
  EXPECT_EQ(shown_name(21), file(37));
  // End goes to the last visible line, not to the end of the listing: top entry 18 plus 19 is 37.
  press(t::kScanEnd);
  expect_at(37, 19);
}

TEST_F(CursorKeys, CtrlEndAndCtrlHomeRedrawTheWindow) {
  make_files(21);
  start();
  press(t::kScanCtrlEnd);
  expect_at(20, 19);
  // With 21 entries the last one, 20, sits on page row 19, so the top line shows index 20 - 19 =
  // 1.
  for (int line = 0; line < 20; ++line) EXPECT_EQ(shown_name(2 + line), file(1 + line));
  press(t::kScanCtrlHome);
  expect_at(0, 0);
  EXPECT_EQ(shown_name(21), file(19));

  make_files(100);
  start();
  press(t::kScanCtrlEnd);
  expect_at(99, 19);
  EXPECT_EQ(shown_name(2), file(80));
  press(t::kScanCtrlHome);
  expect_at(0, 0);
  EXPECT_EQ(shown_name(21), file(19));
}

TEST_F(CursorKeys, ScrollBarThumbFollowsTheCursor) {
  make_files(21);
  start();
  // More than 20 entries replace the frame line in column 39 with a scroll bar: arrows on rows 2
  // and 21, and between them 18 track cells, where cell n is on row 2 + n.
  EXPECT_EQ(screen.cell(2, 39).ch, 0x18);
  EXPECT_EQ(attr_at(2, 39), 0x70);
  EXPECT_EQ(screen.cell(21, 39).ch, 0x19);
  EXPECT_EQ(screen.cell(3, 39).ch, 0xDB);
  EXPECT_EQ(attr_at(3, 39), t::kHi);
  EXPECT_EQ(screen.cell(4, 39).ch, 0xB0);
  press(t::kScanCtrlEnd);
  EXPECT_EQ(screen.cell(20, 39).ch, 0xDB);
  EXPECT_EQ(screen.cell(3, 39).ch, 0xB0);

  make_files(100);
  start();
  for (int i = 0; i < 50; ++i) press(t::kScanDown);
  EXPECT_EQ(screen.cell(2 + 10, 39).ch, 0xDB);  // track cell 10
}

TEST_F(CursorKeys, TheBarTogglesAndKeepsIntensity) {
  make_files(3);
  start();
  EXPECT_EQ(attr_at(2, 0), t::kBar);
  EXPECT_EQ(attr_at(2, 37), t::kBar);
  toggle_bar(*ctx);
  EXPECT_EQ(attr_at(2, 0), t::kLo);
  // Only column 0 is changed, yet column 37 turns 0x78 below: the toggle takes the line's
  // attribute from its first cell and writes it across. Bit 0x08 survives, so toggling again gives
  // back kHi instead of kLo.
  screen.set_attr(2, 0, t::kHi);  // a hidden entry's line
  toggle_bar(*ctx);
  EXPECT_EQ(attr_at(2, 37), 0x78);
  toggle_bar(*ctx);
  EXPECT_EQ(attr_at(2, 37), t::kHi);
}

TEST_F(CursorKeys, LeftAndRightSwitchWindows) {
  make_files(30);
  start();
  press(t::kScanDown);
  press(t::kScanRight);
  EXPECT_TRUE(model.right_current);
  EXPECT_EQ(bar_row(Half::kRight), 2);
  EXPECT_EQ(bar_row(Half::kLeft), -1);
  // The left window's position must be stored on leaving, since the right one now uses the current
  // state; the way back restores index 1, on screen row 3.
  EXPECT_EQ(model.left_state.cursor_index, 1);
  press(t::kScanPgDn);
  EXPECT_EQ(model.right_state.cursor_index, 19);
  EXPECT_EQ(shown_name(21, Half::kRight), file(19));
  press(t::kScanLeft);
  EXPECT_FALSE(model.right_current);
  EXPECT_EQ(bar_row(Half::kLeft), 3);
  EXPECT_EQ(bar_row(Half::kRight), -1);
  EXPECT_EQ(model.state, model.left_state);
  EXPECT_GE(shell.status_lines, 2);
}

// A link that has not heard from the other computer.
struct SilentLink final : WindowLink {
  bool take_control() override { return true; }
  void release_control() override {}
  void reset_link() override {}
  void send_pending(uint8_t) override {}
  bool send_tag(uint16_t) override { return true; }
  bool send_group_tag(uint8_t, char, std::span<const uint8_t>) override { return true; }
  bool send_again_tag() override { return true; }
  // Requests are counted but no listing is ever delivered, so the switch to the right window has
  // nothing to show.
  void request_listing() override { ++requests; }
  void draw_link_message(uint8_t attr) override { message_attrs.push_back(attr); }
  RemoteResult remote_log(std::string_view, bool) override { return RemoteResult::kNotSent; }
  bool remote_erase(uint16_t, std::string_view) override { return false; }
  bool remote_rename(std::string_view) override { return false; }
  void report_logged(std::string_view) override {}
  void report_erased(std::string_view) override {}
  int requests = 0;
  std::vector<uint8_t> message_attrs;
};

TEST_F(CursorKeys, RightWithoutARemoteListingShowsTheLinkMessage) {
  make_files(3);
  settings.right_window_local = records::kNo;
  start();
  SilentLink silent;
  WindowContext remote_ctx{screen, keys,  *fs,   settings, console, input,
                           menus,  shell, model, silent,   pending};
  model.listing.put_marker(Half::kRight, 0, kNoListing);
  keys.push_char('x', 500);  // a key ends the wait early and is taken
  run_cursor_key(remote_ctx, t::kScanRight);
  EXPECT_FALSE(model.right_current);
  EXPECT_EQ(silent.requests, 1);
  EXPECT_EQ(silent.message_attrs, (std::vector<uint8_t>{t::kHi, t::kLo}));
  EXPECT_EQ(keys.pending(), 0u);
  EXPECT_EQ(bar_row(), 2);
}

TEST(PlaceCursorAt, MiddleRowWhenItCan) {
  struct Case {
    uint16_t last, cursor, target;
    uint8_t row;
    bool changed;
  };
  // Rows are last index, old cursor, target, expected row and whether the cursor moved. The row is
  // 10 unless an end of the listing is nearer: target 5 stays on row 5, and 95 of 99 has four
  // entries below it, so row 19 - 4 = 15. Listings of up to 20 entries never scroll, so there the
  // row equals the index.
  const Case cases[] = {
      {99, 0, 5, 5, true},     {99, 0, 10, 10, true}, {99, 0, 50, 10, true}, {99, 0, 89, 10, true},
      {99, 0, 95, 15, true},   {99, 0, 99, 19, true}, {15, 0, 12, 12, true}, {15, 0, 15, 15, true},
      {99, 50, 50, 10, false}, {20, 0, 20, 19, true},
  };
  for (const Case& c : cases) {
    WindowState s{10, c.last, c.cursor, 0, 12};
    EXPECT_EQ(place_cursor_at(s, c.target), c.changed) << c.target;
    EXPECT_EQ(s.page_row, c.row) << c.target;
    EXPECT_EQ(s.screen_row, c.row + 2) << c.target;
  }
}

}  // namespace
}  // namespace crv::windows
