// A Remote copy as the users at the two terminals see it while it runs: both
// copy screens move on their own (the byte counts, the whole copy's
// progress), the title clock keeps running, and Esc is answered at once.

#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "support/tmux_pair.h"

namespace crv::shell {
namespace {

using test::line_of;
using test::TmuxPane;
using test::TmuxPair;
using Ms = std::chrono::milliseconds;

// Large enough that the copy is still running when the watch ends, past the
// next minute, even on a fast machine: the emulated parallel cable moves
// several hundred KB a second.
constexpr size_t kFileBytes = 64 * 1024 * 1024;
// How long each screen is watched for changes at least (and past the next
// minute, for the clock).
constexpr auto kWatch = std::chrono::seconds(8);
// "At least once a second", plus what one look at a pane took at most on a
// busy machine (a change can only be seen at the next look).
constexpr Ms kMostBetweenChanges{1000};

bool has(const std::string& s, const std::string& text) { return s.find(text) != std::string::npos; }

// The title clock's time as the program draws it for `t`: " h:mmam".
std::string clock_text(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d%cm", hour, tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
  return text;
}

class CrvLinkedTerminalLiveCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    std::string data(kFileBytes, '\0');
    std::mt19937 gen(7);
    for (char& c : data) c = static_cast<char>(gen());
    pair.tree.write("a/drive/BIG.DAT", data);
    pair.tree.write("b/drive/OTHER.TXT", "other\r\n");
    a = std::make_unique<TmuxPane>(80, 25, pair.command('a'), "a");
    b = std::make_unique<TmuxPane>(80, 25, pair.command('b'), "b");
    ASSERT_TRUE(lists_other(*a, "OTHER   .TXT")) << screen;
    ASSERT_TRUE(lists_other(*b, "BIG     .DAT")) << screen;
  }
  bool lists_other(TmuxPane& p, const std::string& name) {
    return p.wait_for(
        [&](const std::string& s) {
          for (int row = 2; row <= 21; ++row) {
            const size_t col = test::column_of(line_of(s, row), name);
            if (col != std::string::npos && col >= 40) return true;
          }
          return false;
        },
        screen);
  }

  // Watches both panes for `how_long`: the longest time between changes,
  // the slowest look at a pane, the first and last screen.
  struct Watch {
    Ms longest_gap{0};
    Ms slowest_look{0};
    int changes = 0;
    std::string first, last;
  };
  void watch(Watch& wa, Watch& wb, std::chrono::seconds how_long) {
    struct Side {
      TmuxPane* pane;
      Watch* w;
      std::string shown;
      test::SteadyClock::time_point changed;
    };
    const auto start = test::SteadyClock::now();
    Side sides[] = {{a.get(), &wa, a->capture(), start}, {b.get(), &wb, b->capture(), start}};
    for (Side& s : sides) s.w->first = s.shown;
    while (test::SteadyClock::now() - start < how_long) {
      for (Side& s : sides) {
        const auto before = test::SteadyClock::now();
        const std::string now_shown = s.pane->capture();
        const auto after = test::SteadyClock::now();
        s.w->slowest_look = std::max(s.w->slowest_look, std::chrono::duration_cast<Ms>(after - before));
        if (now_shown == s.shown) continue;
        s.w->longest_gap =
            std::max(s.w->longest_gap, std::chrono::duration_cast<Ms>(after - s.changed));
        s.changed = after;
        s.shown = now_shown;
        ++s.w->changes;
      }
      std::this_thread::sleep_for(Ms(50));
    }
    for (Side& s : sides) {
      s.w->longest_gap = std::max(
          s.w->longest_gap, std::chrono::duration_cast<Ms>(test::SteadyClock::now() - s.changed));
      s.w->last = s.shown;
    }
  }

  // The number before "bytes copied" on row 23 (the count of the file in
  // transit), -1 when that line is not there.
  static long bytes_copied(const std::string& s) {
    const std::string row = line_of(s, 23);
    const size_t at = row.find("bytes copied");
    if (at == std::string::npos) return -1;
    return std::atol(row.substr(0, at).c_str());
  }

  TmuxPair pair;
  std::unique_ptr<TmuxPane> a;
  std::unique_ptr<TmuxPane> b;
  std::string screen;
};

TEST_F(CrvLinkedTerminalLiveCopy, BothScreensMoveWhileTheCopyRunsAndEscAnswersAtOnce) {
  a->send_keys("c");  // nothing tagged: the cursor entry, BIG.DAT
  // Each side's copy screen as it is laid out, before any file is done.
  ASSERT_TRUE(a->wait_for(
      [](const std::string& s) {
        return has(line_of(s, 0), "Target selected:C:\\") && has(s, "Ready to send C:\\BIG.DAT") &&
               bytes_copied(s) > 0;
      },
      screen))
      << screen;
  ASSERT_TRUE(b->wait_for(
      [](const std::string& s) {
        return has(s, "Ready to receive files...") && has(s, "Receiving C:\\BIG.DAT") &&
               bytes_copied(s) > 0;
      },
      screen))
      << screen;

  // Watched past the next minute, so that the title clock must have moved.
  const std::time_t next_minute = (std::time(nullptr) / 60 + 1) * 60;
  const std::string expected = clock_text(next_minute);
  Watch wa, wb;
  watch(wa, wb, std::max(kWatch, std::chrono::seconds(next_minute - std::time(nullptr) + 3)));
  for (const Watch* w : {&wa, &wb}) {
    EXPECT_LE(w->longest_gap, kMostBetweenChanges + w->slowest_look)
        << w->changes << " changes; last screen:\n" << w->last;
    EXPECT_GT(bytes_copied(w->last), bytes_copied(w->first)) << w->first << w->last;
    // The whole copy's progress at the bottom row's right end.
    EXPECT_TRUE(has(line_of(w->last, 24), "/64M ")) << w->last;
    EXPECT_TRUE(has(line_of(w->last, 24), "Press [Esc] to Abort")) << w->last;
  }
  ASSERT_FALSE(has(wa.last, "Copy complete.")) << "the copy ended too soon:\n" << wa.last;

  // The title clock ran during the copy: past the minute it shows the new
  // time on both computers, on the copy screen.
  for (const Watch* w : {&wa, &wb}) {
    const std::string title = line_of(w->last, 0);
    EXPECT_TRUE(title.size() > 60 && has(title.substr(60), expected))
        << "expected " << expected << "\n" << w->last;
  }

  // Esc on the sending computer: noticed at once, the copy ends at its next
  // step with the summary on both computers.
  const auto esc_at = test::SteadyClock::now();
  a->send_keys("Escape");
  ASSERT_TRUE(a->wait_for(
      [](const std::string& s) {
        return has(line_of(s, 24), "Esc: stopping...") || has(s, "Copy aborted...");
      },
      screen))
      << screen;
  EXPECT_LE(std::chrono::duration_cast<Ms>(test::SteadyClock::now() - esc_at), Ms(1000));
  ASSERT_TRUE(a->wait_for_text("Copy aborted... Press any key to continue...", screen)) << screen;
  EXPECT_TRUE(has(screen, "0 File(s) Containing 0 Bytes Copied 100% Error Free.")) << screen;
  ASSERT_TRUE(b->wait_for_text("Copy aborted...", screen)) << screen;
  a->send_keys("x");
  b->send_keys("x");
  ASSERT_TRUE(a->wait_for([](const std::string& s) { return has(line_of(s, 0), "Corvane"); },
                          screen))
      << screen;
}

}  // namespace
}  // namespace crv::shell
