// Key waits, the timed message pause and the yes/no convention.

#include <string>

#include "ui/ui_fixture.h"

namespace crv::ui::testing {
namespace {

using platform::BiosKey;
using platform::keys::kEnter;
using platform::keys::kEsc;

TEST(YesNo, OnlyTheOtherLetterChangesTheDefault) {
  struct Case {
    char default_letter;
    bool esc_is_no;
    BiosKey key;
    bool yes;
  };
  // With default N only Y, in either case, gives yes; with default Y only N gives no. Enter, other
  // letters and keys without a character keep the default. Esc does so too unless esc_is_no is
  // set, which turns it into no even when the default is Y.
  const Case cases[] = {
      {'N', false, {'Y', 0x15}, true},  {'N', false, {'y', 0x15}, true},
      {'N', false, {'N', 0x31}, false}, {'N', false, {'x', 0x2D}, false},
      {'N', false, kEnter, false},      {'N', false, kEsc, false},
      {'N', false, {0, 0x48}, false},   {'Y', false, {'n', 0x31}, false},
      {'Y', false, {'N', 0x31}, false}, {'Y', false, {'x', 0x2D}, true},
      {'Y', false, kEsc, true},         {'Y', true, kEsc, false},
      {'Y', true, kEnter, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(yes_no_answer(c.key, c.default_letter, c.esc_is_no), c.yes)
        << c.default_letter << " key " << int{c.key.ch};
}

using Prompts = ConsoleFixture;

TEST_F(Prompts, QuestionLeavesTheCursorOnTheDefaultLetter) {
  // The key arrives later, so the wait presents the screen and blocks first.
  keys.push({'n', 0x31}, 300);
  con.clear_message_line();
  const int presents_before = display.presents;
  // No default is passed: it is the last letter of the question, here N. That letter has index 18
  // in the text, which is where the cursor is expected below.
  const bool yes = input.ask_yes_no("Ok to quit? (Y/N) N");
  EXPECT_FALSE(yes);
  EXPECT_GT(display.presents, presents_before);
  EXPECT_EQ(text_at(23, 0, 20), "Ok to quit? (Y/N) N ");
  EXPECT_EQ(attr_at(23, 0), kHiAttr);
  EXPECT_EQ(con.cursor_row(), 23);
  EXPECT_EQ(con.cursor_col(), 18);  // on the N
  EXPECT_TRUE(screen.cursor_shape().hidden());

  keys.push({'y', 0x15});
  con.clear_message_line();
  EXPECT_TRUE(input.ask_yes_no("Ok to erase tagged items? (Y/N) N"));

  keys.push(kEsc);
  con.clear_message_line();
  // The question ends in Y, so Esc would mean yes; the last argument makes it no.
  EXPECT_FALSE(input.ask_yes_no(
      "This batch cannot be run unless the changes are saved.  Ok to save? (Y/N) Y",
      Colour::kHiLight, true));
}

TEST_F(Prompts, WaitKeyUpperCasesAndKeepsTheClockRunning) {
  clock.set_time(9, 58, 30);
  // 150.5 seconds after 9:58:30 is half a second past 10:01, so the minute changes while the wait
  // is still running and the clock on the top row has to be redrawn from inside it.
  keys.push({'q', 0x10}, 150500);  // just after 10:01
  const BiosKey key = input.wait_key();
  // Only the character is changed to upper case; the scan code stays.
  EXPECT_EQ(key, (BiosKey{'Q', 0x10}));
  EXPECT_EQ(text_at(0, 71, 7), "10:01am");
  EXPECT_TRUE(screen.cursor_shape().hidden());
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(Prompts, WaitKeyShowsTheCursorWhileItWaits) {
  // A display that records the cursor shape each time the screen is shown.
  struct ShapeDisplay final : platform::Display {
    void present(const platform::TextScreen& s) override { shapes.push_back(s.cursor_shape()); }
    void beep() override {}
    void suspend() override {}
    void resume() override {}
    bool has_colours() const override { return true; }
    std::vector<platform::CursorShape> shapes;
  } shapes;
  // The fixture's console is tied to its own display, so the recording display needs a console and
  // an input of its own. Screen, clock, settings and keyboard are shared.
  Console console{screen, shapes, clock, settings};
  Input in{console, keys};
  keys.push({'a', 0x1E}, 5000);
  in.wait_key();
  // A loop over an empty list would pass without checking anything, so at least one recorded shape
  // is required first.
  ASSERT_FALSE(shapes.shapes.empty());
  for (const auto& s : shapes.shapes) EXPECT_EQ(s, (platform::CursorShape{6, 7}));

  shapes.shapes.clear();
  keys.push({'a', 0x1E}, 5000);
  in.wait_key_quiet();
  ASSERT_FALSE(shapes.shapes.empty());
  for (const auto& s : shapes.shapes) EXPECT_TRUE(s.hidden());
}

TEST_F(Prompts, WaitThenPeekLeavesTheKey) {
  keys.push({'v', 0x2F}, 2000);
  // The key comes back as typed, in lower case, and stays in the queue for the next read.
  EXPECT_EQ(input.wait_then_peek(), (BiosKey{'v', 0x2F}));
  EXPECT_EQ(keys.pending(), 1u);
}

TEST_F(Prompts, TimedPauseEndsOnTimeOrOnAKey) {
  const uint64_t start = clock.monotonic_ms();
  input.timed_pause();
  const uint64_t waited = clock.monotonic_ms() - start;
  // The pause may end up to 50 ms short of two seconds but not later. The time is that of the
  // manual clock.
  EXPECT_GE(waited, 1950u);
  EXPECT_LE(waited, 2000u);

  const uint64_t second = clock.monotonic_ms();
  keys.push({'x', 0x2D}, 400);
  keys.push({'y', 0x15}, 5000);
  input.timed_pause();
  EXPECT_EQ(clock.monotonic_ms() - second, 400u);
  EXPECT_EQ(keys.pending(), 1u);  // the key that ended it was taken
}

TEST_F(Prompts, PauseKeepEscLeavesOnlyEsc) {
  keys.push(kEsc, 100);
  input.pause_keep_esc();
  // This has to be an ASSERT: the read below needs a key in the queue.
  ASSERT_EQ(keys.pending(), 1u);
  EXPECT_EQ(keys.read(), kEsc);

  keys.push({'x', 0x2D}, 100);
  input.pause_keep_esc();
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(Prompts, FlushThenPauseIgnoresKeysTypedBefore) {
  keys.push({'a', 0x1E});
  keys.push({'b', 0x30});
  const uint64_t start = clock.monotonic_ms();
  // Both keys are already waiting and are thrown away first, so neither cuts the pause short.
  input.flush_then_pause();
  EXPECT_EQ(keys.pending(), 0u);
  EXPECT_GE(clock.monotonic_ms() - start, 1950u);

  keys.push({'c', 0x2E});
  keys.push({'d', 0x20}, 700);
  const uint64_t second = clock.monotonic_ms();
  // The c is dropped by the flush; the d arrives 700 ms into the pause, ends it and is taken, so
  // the queue is empty afterwards.
  input.flush_then_pause();
  EXPECT_EQ(clock.monotonic_ms() - second, 700u);
  EXPECT_EQ(keys.pending(), 0u);
}

}  // namespace
}  // namespace crv::ui::testing
