/*
 * Runs one failure notice against an in-memory screen, a manual clock and scripted keys. The call
 * must beep, show its message on row 23, wait out the pause, blank the row and then have the
 * status line redrawn through the callback.
 */
#include "report/report_notice.h"

#include <gtest/gtest.h>

#include "ui/ui_fixture.h"

namespace crv::report {
namespace {

// Keeps what row 23 showed each time the screen was presented.
struct MessageDisplay final : platform::Display {
  void present(const platform::TextScreen& s) override {
    std::string row;
    // The row is copied at each presentation because it is blank again by the time the notice
    // returns.
    for (int c = 0; c < platform::kScreenCols; ++c) row += static_cast<char>(s.cell(23, c).ch);
    shown.push_back(row);
  }
  void beep() override { ++beeps; }
  void suspend() override {}
  void resume() override {}
  bool has_colours() const override { return true; }
  std::vector<std::string> shown;
  int beeps = 0;
};

TEST(ReportNotice, BeepsShowsTheMessageForThePauseThenClearsAndRedrawsTheStatusLine) {
  platform::TextScreen screen;
  MessageDisplay display;
  platform::ManualClock clock;
  records::SettingsRecord settings;
  ui::Console console{screen, display, clock, settings};
  ui::testing::TimedKeyboard keys{clock};
  ui::Input input{console, keys};
  keys.push_char('x');  // typed before the message: must not shorten it
  int status_redraws = 0;
  MessageLineReportNotice notice{console, input, [&] { ++status_redraws; }};

  const uint64_t start = clock.monotonic_ms();
  notice.report_failed();

  EXPECT_EQ(display.beeps, 1);
  ASSERT_FALSE(display.shown.empty());
  // The first presentation must already carry the message; a later one shows the cleared row.
  EXPECT_EQ(display.shown.front().substr(0, kReportFailedMessage.size()), kReportFailedMessage);
  // The clock is manual, so the elapsed time is what the notice's own wait has let pass.
  EXPECT_GE(clock.monotonic_ms() - start, ui::kTimedPauseMs);
  EXPECT_EQ(screen.cell(23, 0).ch, ' ');
  EXPECT_EQ(status_redraws, 1);
}

}  // namespace
}  // namespace crv::report
