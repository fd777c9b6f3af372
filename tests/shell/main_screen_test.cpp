/*
 * Tests the main screen through the character cells it leaves behind and the passes of the main
 * loop that change it. The fixture supplies a computer with a scripted keyboard, a fixed clock and
 * a display that counts its presents. A test queues keys or changes settings, then draws directly
 * or runs main_loop_pass, and reads rows, flags and counters. A pass with an empty keyboard queue
 * is the idle pass, where the link to the other computer gets its turn.
 */
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/computer_fixture.h"
#include "shell/main_loop.h"

namespace crv::shell {
namespace {

using platform::keys::kEsc;
using testing::ComputerFixture;

class MainScreenTest : public ::testing::Test, public ComputerFixture {
 protected:
  // The time set here is what the title test reads as "1:00pm". The handlers must be bound before
  // a pass can act on a key.
  void SetUp() override {
    computer.settings.live = records::factory_settings();
    clock.set_time(13, 0);
    bind_shell_handlers(computer);
  }
};

TEST_F(MainScreenTest, TitleClockFrameAndMenuBar) {
  redraw_main_screen(computer);
  EXPECT_EQ(row_text(0, 0, 16), "Corvane (3.00a) ");
  EXPECT_EQ(row_text(0, 60, 78), "12-22-26    1:00pm");
  EXPECT_EQ(screen.cell(0, 0).attr, 0x0F);  // HiLight
  // Two double lines joined by the divider: tees at both ends of column 39.
  EXPECT_EQ(screen.cell(1, 0).ch, 0xCD);
  // In the PC character set 0xCB is the double tee pointing down, 0xCA the one pointing up and
  // 0xBA the double vertical bar.
  EXPECT_EQ(screen.cell(1, 39).ch, 0xCB);
  EXPECT_EQ(screen.cell(22, 39).ch, 0xCA);
  EXPECT_EQ(screen.cell(10, 39).ch, 0xBA);
  EXPECT_EQ(row_text(24, 0, 5), "Help ");
  EXPECT_EQ(screen.cell(24, 0).attr, 0x70);  // the highlighted entry
}

TEST_F(MainScreenTest, StatusRemindersFollowTheSettings) {
  struct Case {
    const char* what;
    void (*set)(records::SettingsRecord&);
    const char* expected;  // columns 39-79
  };
  const Case cases[] = {
      {"factory, remote COM1", [](records::SettingsRecord&) {},
       "                       COM1:  115200     "},
      {"initial, parallel LPT1",
       [](records::SettingsRecord& s) { s = records::initial_settings(); },
       "            SNOHR   T  LPT1:              "},
      {"local with a date range",
       [](records::SettingsRecord& s) {
         // LOCAL begins 23 characters into the expected text, which is screen column 39 + 23 = 62.
         s.right_window_local = records::kYes;
         s.date_mode = records::kDateGiven;
         s.date_operator = 3;
         s.generate_report = records::kYes;
       },
       ">= 01-31-80        G   LOCAL                "},
  };
  for (const Case& c : cases) {
    // Each row starts from the factory settings again, so that a change made by one row does not
    // show in the next.
    computer.settings.live = records::factory_settings();
    c.set(computer.settings.live);
    draw_status_line(computer);
    // Both sides are cut to the 41 columns from 39 to 79, so an expected text may carry extra
    // blanks at its end.
    EXPECT_EQ(row_text(23, 39, 80).substr(0, 41), std::string(c.expected).substr(0, 41)) << c.what;
  }
}

TEST_F(MainScreenTest, NumLockIndicatorFollowsTheShiftState) {
  redraw_main_screen(computer);
  keyboard.shift = platform::kShiftNumLock;
  // The queued key keeps this from being an idle pass.
  keyboard.push({'x', 0x2D});
  main_loop_pass(computer);
  EXPECT_EQ(row_text(23, 77, 80), "NUM");
  keyboard.shift = 0;
  keyboard.push({'x', 0x2D});
  main_loop_pass(computer);
  EXPECT_EQ(row_text(23, 77, 80), "   ");
}

TEST_F(MainScreenTest, QuitAsksAndOnlyYEnds) {
  redraw_main_screen(computer);
  // The key and its answer are queued together, because nothing can type while a pass is running.
  keyboard.push({'q', 0x10});
  keyboard.push({'n', 0x31});
  main_loop_pass(computer);
  main_loop_pass(computer);
  EXPECT_FALSE(computer.shell.quit);
  EXPECT_EQ(row_text(0, 0, 7), "Corvane");  // no redraw, nothing cleared
  keyboard.push(kEsc);  // Esc quits too
  keyboard.push({'y', 0x15});
  main_loop_pass(computer);
  main_loop_pass(computer);
  EXPECT_TRUE(computer.shell.quit);
  EXPECT_EQ(computer.shell.exit_code, 0);
  // A blank with attribute 0x07 in the corner shows that the screen was cleared on leaving, unlike
  // after the "n", when the title was still there.
  EXPECT_EQ(screen.cell(0, 0), (platform::Cell{' ', 0x07}));
}

// The other computer as the idle pass sees it: what was on the terminal
// when the pass began, and something drawn meanwhile.
class WatchingPeer final : public PeerLink {
 public:
  explicit WatchingPeer(ComputerFixture& f) : f_(f) {}
  bool take_control() override { return true; }
  void release_control() override {}
  void reset_link() override {}
  bool send_settings(const records::SettingsRecord&, int) override { return true; }
  bool send_pending(uint8_t) override { return true; }
  bool send_leave() override { return true; }
  bool send_proceed(uint8_t) override { return true; }
  bool send_cursor() override { return true; }
  void idle_poll() override {
    // The count is taken before anything is drawn here, so it holds only what was presented ahead
    // of the link work.
    presents_at_poll.push_back(f_.display.presents);
    // Copied during the poll because the flag is off again once the pass has ended.
    clock_in_waits = f_.computer.console.clock_in_waits;
    if (draw) f_.computer.console.print_text("*", ui::Colour::kHiLight);
  }
  // One entry for each poll, so its size also tells how many passes did link work.
  std::vector<int> presents_at_poll;
  bool clock_in_waits = false;
  bool draw = false;

 private:
  ComputerFixture& f_;
};

TEST_F(MainScreenTest, TheIdlePassShowsTheScreenBeforeLinkWorkAndWhatItDrewAfter) {
  WatchingPeer peer(*this);
  computer.peer = &peer;
  redraw_main_screen(computer);
  const int before = display.presents;
  main_loop_pass(computer);  // no key: the idle pass
  ASSERT_EQ(peer.presents_at_poll.size(), 1u);
  EXPECT_EQ(peer.presents_at_poll[0], before + 1) << "the redrawn screen went out first";
  EXPECT_TRUE(peer.clock_in_waits) << "the clock runs in the link's waits";
  EXPECT_FALSE(computer.console.clock_in_waits);
  EXPECT_EQ(display.presents, before + 1) << "nothing changed during the pass";

  peer.draw = true;
  main_loop_pass(computer);
  // The first pass left the count at before + 1, so this one presented twice.
  EXPECT_EQ(display.presents, before + 3) << "before the link work, and what it drew";

  computer.settings.live.right_window_local = records::kYes;
  main_loop_pass(computer);
  // The two entries come from the two earlier passes; this third pass added none.
  EXPECT_EQ(peer.presents_at_poll.size(), 2u) << "no link work with the right window Local";
}

TEST_F(MainScreenTest, KeysAreLostWhileTheOtherComputerHoldsThisOne) {
  redraw_main_screen(computer);
  computer.shell.remote_in_control = true;
  keyboard.push({'q', 0x10});
  main_loop_pass(computer);
  // The key is taken from the queue and dropped, so it cannot act later when control comes back.
  EXPECT_EQ(keyboard.pending(), 0u);
  EXPECT_FALSE(computer.shell.quit);
  EXPECT_EQ(row_text(23, 0, 4), "    ");  // no question was asked
}

TEST_F(MainScreenTest, PendingOperationIsOfferedOnlyWithoutABatch) {
  computer.shell.pending_operation = 0x42;  // Copy, started here, left window
  draw_status_line(computer);
  EXPECT_EQ(row_text(23, 0, 30), "Press [P] to proceed with Copy");
  // A batch name hides the offer although the operation is still pending, and the redraw must also
  // wipe the text drawn before.
  computer.shell.batch_name = "NIGHTLY";
  draw_status_line(computer);
  EXPECT_EQ(row_text(23, 0, 5), "     ");
}

TEST(MainScreenKeys, OnlyTheCursorKeysF10AndCtrlHomeEndAreTaken) {
  // The counter is an int because a uint8_t would wrap from 0xFF to 0 and never reach 0x100.
  for (int scan = 0; scan < 0x100; ++scan) {
    // 0x44 is F10, 0x75 Ctrl-End and 0x77 Ctrl-Home. The run from 0x47 (Home) to 0x51 (PgDn) is
    // taken whole, including codes between the arrows such as 0x4C, the keypad 5.
    const bool expected =
        scan == 0x44 || scan == 0x75 || scan == 0x77 || (scan >= 0x47 && scan <= 0x51);
    EXPECT_EQ(main_screen_takes_extended(static_cast<uint8_t>(scan)), expected) << scan;
  }
}

}  // namespace
}  // namespace crv::shell
