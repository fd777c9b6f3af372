// The frame clock on the console: what frame() presents, how often, and the
// clock and painter it runs while a FrameScope holds.

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace crv::ui {
namespace {

using testing::ConsoleFixture;

// Each call leaves a mark in the bottom right cell, far from the clock on row 0, so a test can see
// from the screen as well as from the count that the painter ran.
struct CountingPainter final : FramePainter {
  void paint(Console& console) override {
    ++paints;
    console.screen().set_cell(24, 79, {'*', 0x07});
  }
  int paints = 0;
};

using ConsoleFrame = ConsoleFixture;

TEST_F(ConsoleFrame, PresentsAChangeAtMostEveryIntervalAndAnUnchangedScreenRarely) {
  con.present();
  const int base = display.presents;
  con.frame();
  EXPECT_EQ(display.presents, base) << "nothing changed since the last present";

  con.set_cursor(5, 5);
  con.print_text("a", Colour::kLoLight);
  clock.advance_ms(kFrameIntervalMs);
  con.frame();
  EXPECT_EQ(display.presents, base + 1);
  con.print_text("b", Colour::kLoLight);
  // One millisecond short of the interval the "b" is held back but not lost: the frame a
  // millisecond later presents it.
  clock.advance_ms(kFrameIntervalMs - 1);
  con.frame();
  EXPECT_EQ(display.presents, base + 1) << "too soon after the last frame";
  clock.advance_ms(1);
  con.frame();
  EXPECT_EQ(display.presents, base + 2);

  // Unchanged: only every kUnchangedPresentMs (the display notices a resize).
  for (uint64_t ms = 0; ms + kFrameIntervalMs < kUnchangedPresentMs; ms += kFrameIntervalMs) {
    clock.advance_ms(kFrameIntervalMs);
    con.frame();
  }
  EXPECT_EQ(display.presents, base + 2);
  // The loop stops while less than kUnchangedPresentMs has passed since the last present, and this
  // one further interval reaches or passes it, whatever the ratio of the two constants.
  clock.advance_ms(kFrameIntervalMs);
  con.frame();
  EXPECT_EQ(display.presents, base + 3);
}

TEST_F(ConsoleFrame, PresentIfChangedSkipsAnUnchangedScreen) {
  con.present();
  const int base = display.presents;
  con.present_if_changed();
  EXPECT_EQ(display.presents, base);
  // Hiding the cursor alters no cell, so the comparison has to cover the cursor as well as the
  // text.
  con.hide_cursor();
  con.present_if_changed();
  EXPECT_EQ(display.presents, base + 1);
}

TEST_F(ConsoleFrame, ScopeRunsTheClockAndPainterAndRestoresTheStateBefore) {
  clock.set_time(9, 41);
  CountingPainter painter;
  con.frame();
  EXPECT_EQ(text_at(0, 60 + 11, 7), std::string(7, ' ')) << "no clock outside a scope";
  {
    const FrameScope scope(con, &painter);
    clock.advance_ms(kFrameIntervalMs);
    con.frame();
    EXPECT_EQ(text_at(0, 60 + 11, 7), " 9:41am");
    EXPECT_EQ(painter.paints, 1);
    EXPECT_EQ(ch_at(24, 79), '*');
    {
      // A null painter in the inner scope silences the outer one, and leaving the scope must put
      // back the outer pointer, not null.
      const FrameScope inner(con, nullptr);
      clock.advance_ms(kFrameIntervalMs);
      con.frame();
      EXPECT_EQ(painter.paints, 1);
    }
    EXPECT_EQ(con.frame_painter, &painter);
  }
  EXPECT_EQ(con.frame_painter, nullptr);
  EXPECT_FALSE(con.clock_in_waits);
  // A whole minute would turn 9:41 into 9:42 if the clock still ran.
  clock.advance_ms(60000);
  con.frame();
  EXPECT_EQ(text_at(0, 60 + 11, 7), " 9:41am") << "the clock stays where the scope left it";
  EXPECT_EQ(painter.paints, 1);
}

}  // namespace
}  // namespace crv::ui
