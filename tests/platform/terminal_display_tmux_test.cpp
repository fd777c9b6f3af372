// The terminal renderer seen from outside: crv_screen_demo runs in a detached
// tmux pane, and the pane's contents show what a user would see.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/terminal_display.h"
#include "support/tmux_pane.h"

namespace crv::platform {
namespace {

using namespace crv::test;  // NOLINT: the pane helpers
namespace fs = std::filesystem;

// The demo is looked up beside the main binary, in the tools directory next to it, so both must
// come from the same build tree.
fs::path demo_path() { return fs::path(CRV_BINARY).parent_path() / "tools" / "crv_screen_demo"; }

// The terminal modes after the program ended, as `stty -a` printed them in
// the pane: canonical input and echo are back.
void expect_modes_restored(const std::string& capture) {
  // Whole words are compared, because stty prints a mode that is off with a leading minus. "-echo"
  // thus never counts as "echo", and neither does a longer name such as "echoe".
  std::istringstream in(capture);
  std::string word;
  bool icanon = false, echo = false;
  while (in >> word) {
    if (word == "icanon") icanon = true;
    if (word == "echo") echo = true;
    EXPECT_NE(word, "-icanon");
    EXPECT_NE(word, "-echo");
  }
  EXPECT_TRUE(icanon && echo) << capture;
}

// The pane's command: a marker on the normal screen, the demo, then its exit
// status and the terminal modes.
std::string demo_command(const std::string& env, const std::string& args = "") {
  // The exit status must be printed straight after the demo, as any command between them would
  // replace $?. Semicolons let the later commands run even when the demo fails or is killed, and
  // env sets the variables for the demo alone, not for stty.
  return "echo crv-before; env " + env + " " + quote(demo_path().string()) + " " + args +
         "; echo crv-exit=$?; stty -a";
}

class TerminalDemo : public ::testing::Test {
 protected:
  // A machine without tmux skips these tests, but a demo that was not built is a failure. Either
  // way the test body does not run.
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(fs::exists(demo_path())) << demo_path();
  }
};

// One terminal type to run the demo under, and what the pane must then show.
struct Variant {
  const char* name;
  const char* env;
  const char* bright_escape;  // how the pane shows a bright foreground
  const char* video_mode;
  bool alternate_screen;  // the terminal type has one
  // GoogleTest finds this by argument-dependent lookup and prints the environment as the parameter
  // in its messages.
  friend void PrintTo(const Variant& v, std::ostream* os) { *os << v.env; }
};

class TerminalDemoShows : public TerminalDemo, public ::testing::WithParamInterface<Variant> {};

TEST_P(TerminalDemoShows, PictureThenRestoredTerminal) {
  TmuxPane pane(80, 25, demo_command(GetParam().env));
  std::string screen;
  // The checks below read the capture that this wait leaves in screen, so it has to come first.
  ASSERT_TRUE(pane.wait_for_text("Press Q to quit", screen)) << screen;

  // Double lines with their junctions, where the demo put them.
  EXPECT_EQ(line_of(screen, 1).rfind("╔══", 0), 0u) << line_of(screen, 1);
  // Only the left corner is tied to the start of its row, by rfind at position 0. The other
  // junctions may stand in any column.
  EXPECT_NE(line_of(screen, 1).find("═╦═"), std::string::npos) << line_of(screen, 1);
  EXPECT_NE(line_of(screen, 1).find("═╗"), std::string::npos);
  EXPECT_NE(line_of(screen, 3).find("╠═"), std::string::npos) << line_of(screen, 3);
  EXPECT_NE(line_of(screen, 3).find("═╬═"), std::string::npos);
  EXPECT_NE(line_of(screen, 3).find("═╣"), std::string::npos);
  EXPECT_NE(line_of(screen, 22).find("╚═"), std::string::npos) << line_of(screen, 22);
  EXPECT_NE(line_of(screen, 22).find("═╩═"), std::string::npos);
  EXPECT_NE(line_of(screen, 2).find("║ Glyphs"), std::string::npos) << line_of(screen, 2);
  // These rows are the same for all variants, so the C locale and the vt100 must give the same
  // characters as the UTF-8 terminal.
  EXPECT_NE(line_of(screen, 5).find("↑ ↓ → ← ► ◄"), std::string::npos) << line_of(screen, 5);
  EXPECT_NE(line_of(screen, 7).find("░ ▒ ▓ █ ▄ ▀"), std::string::npos) << line_of(screen, 7);
  EXPECT_NE(line_of(screen, 11).find("é ü Ç £"), std::string::npos) << line_of(screen, 11);
  EXPECT_EQ(screen.find("crv-before"), std::string::npos);  // the program has the whole screen

  EXPECT_NE(screen.find(GetParam().video_mode), std::string::npos);
  // The plain capture has no colours, so a second one is taken with its escape sequences. Code 44
  // sets background 4, the terminal's blue; the monochrome variant can only show its bar with code
  // 7, reverse.
  const std::string coloured = pane.capture(true);
  if (std::string_view(GetParam().video_mode) == "Video mode 3")
    EXPECT_NE(coloured.find("\x1b[44m"), std::string::npos) << "blue background";
  else
    EXPECT_NE(coloured.find("\x1b[7m"), std::string::npos) << "reverse video";
  EXPECT_NE(coloured.find(GetParam().bright_escape), std::string::npos) << "bright foreground";

  // A key reaches the program as its BIOS code.
  pane.send_keys("F1");
  // F1 has no character, so its code is char 00 with the scan code 3B.
  ASSERT_TRUE(pane.wait_for_text("Last key: char 00 scan 3B", screen)) << screen;

  pane.send_keys("q");
  ASSERT_TRUE(pane.wait_for_text("crv-exit=0", screen)) << screen;
  // stty runs after the exit line is printed, so a capture taken at that moment could lack the
  // modes. The wait also ends on "-icanon", which contains the text; expect_modes_restored then
  // tells the two apart.
  ASSERT_TRUE(pane.wait_for_text("icanon", screen)) << screen;
  expect_modes_restored(screen);
  // Leaving the alternate screen brings back the normal one, with the marker and without the
  // picture. A terminal type without one draws over the normal screen, so neither can be asked of
  // it.
  if (GetParam().alternate_screen) {
    EXPECT_NE(pane.capture_with_history().find("crv-before"), std::string::npos)
        << "back on the normal screen";
    EXPECT_EQ(screen.find("╔"), std::string::npos);
  }
}

// The last argument names each case after its variant, which gives test names ending in
// /Colours16, /Colours8 and /Mono.
INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalDemoShows,
    ::testing::Values(Variant{"Colours16", "TERM=tmux-256color LC_ALL=C.UTF-8", "\x1b[93m",
                              "Video mode 3", true},
                      // 8 colours (bright is bold) and a C locale
                      Variant{"Colours8", "TERM=screen LC_ALL=C", "\x1b[1m", "Video mode 3", true},
                      // no colours: the monochrome attributes
                      Variant{"Mono", "TERM=vt100", "\x1b[1m", "Video mode 7", false}),
    [](const ::testing::TestParamInfo<Variant>& p) { return std::string(p.param.name); });

TEST_F(TerminalDemo, SmallTerminalShowsTheNoticeUntilResized) {
  TmuxPane pane(70, 20, demo_command("TERM=tmux-256color"));
  std::string screen;
  // The expected text comes from the program's own function, so the test follows its wording and
  // checks that the size in it is the pane's.
  ASSERT_TRUE(pane.wait_for_text(terminal_size_notice(70, 20), screen)) << screen;
  EXPECT_EQ(screen.find("╔"), std::string::npos);

  pane.resize(80, 25);
  ASSERT_TRUE(pane.wait_for_text("Press Q to quit", screen)) << screen;
  EXPECT_EQ(line_of(screen, 1).rfind("╔══", 0), 0u) << line_of(screen, 1);
  EXPECT_EQ(screen.find("Corvane needs"), std::string::npos);

  // One missing column is enough to bring the notice back, while a pane larger than 80 by 25 shows
  // the picture again.
  pane.resize(79, 25);
  ASSERT_TRUE(pane.wait_for_text(terminal_size_notice(79, 25), screen)) << screen;
  pane.resize(100, 30);
  ASSERT_TRUE(pane.wait_for_text("Press Q to quit", screen)) << screen;
  EXPECT_EQ(screen.find("Corvane needs"), std::string::npos);

  pane.send_keys("q");
  ASSERT_TRUE(pane.wait_for_text("crv-exit=0", screen)) << screen;
}

// The terminal goes to a child program and comes back, as for the DOS shell.
TEST_F(TerminalDemo, ShellGetsTheTerminalAndGivesItBack) {
  // A fixed shell and a prompt of its own make the child's start recognisable, whatever shell the
  // user has.
  TmuxPane pane(80, 25, demo_command("TERM=tmux-256color SHELL=/bin/sh PS1=crv-prompt:"));
  std::string screen;
  ASSERT_TRUE(pane.wait_for_text("Press Q to quit", screen)) << screen;
  pane.send_keys("d");
  ASSERT_TRUE(pane.wait_for_text("crv-prompt:", screen)) << screen;
  EXPECT_EQ(screen.find("╔"), std::string::npos);
  // The child does the sum, so "child-42" can only come from its output and not from the echo of
  // the typed line. The single quotes keep the whole command one argument.
  pane.send_keys("'echo child-$((6*7)); stty -a' Enter");
  ASSERT_TRUE(pane.wait_for_text("child-42", screen)) << screen;
  ASSERT_TRUE(pane.wait_for_text("icanon", screen)) << screen;
  expect_modes_restored(screen);  // the child has the user's terminal modes
  // The child's exit status has to travel back through the demo, which shows it once it has the
  // terminal again.
  pane.send_keys("'exit 5' Enter");
  ASSERT_TRUE(pane.wait_for_text("Shell ended: 5", screen)) << screen;
  EXPECT_EQ(line_of(screen, 1).rfind("╔══", 0), 0u) << screen;
  EXPECT_NE(screen.find("Press Q to quit"), std::string::npos);
  // Keys reach the program again.
  pane.send_keys("F10");
  ASSERT_TRUE(pane.wait_for_text("Last key: char 00 scan 44", screen)) << screen;
  pane.send_keys("q");
  ASSERT_TRUE(pane.wait_for_text("crv-exit=0", screen)) << screen;
}

TEST_F(TerminalDemo, CrashRestoresTheTerminal) {
  TmuxPane pane(80, 25, demo_command("TERM=tmux-256color", "--abort"));
  std::string screen;
  // A shell reports 128 plus the signal number for a process killed by a signal: SIGABRT is 6, so
  // 134.
  ASSERT_TRUE(pane.wait_for_text("crv-exit=134", screen)) << screen;
  ASSERT_TRUE(pane.wait_for_text("icanon", screen)) << screen;
  expect_modes_restored(screen);
  EXPECT_NE(pane.capture_with_history().find("crv-before"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("╔"), std::string::npos);
}

TEST_F(TerminalDemo, TermSignalRestoresTheTerminal) {
  // The test's own process number in the name keeps runs at the same time apart.
  const fs::path pid_file =
      fs::temp_directory_path() / ("crvp" + std::to_string(getpid()) + ".pid");
  // A file left by an earlier process with the same number would make the test signal a stale
  // process.
  fs::remove(pid_file);
  TmuxPane pane(80, 25,
                demo_command("TERM=tmux-256color", "--pid-file " + quote(pid_file.string())));
  std::string screen;
  ASSERT_TRUE(pane.wait_for_text("Press Q to quit", screen)) << screen;
  pid_t pid = 0;
  const auto end = SteadyClock::now() + kDeadline;
  // The picture may be up before the file is written. A missing or empty file leaves pid at 0, and
  // each turn opens the file afresh until the deadline.
  while (pid == 0 && SteadyClock::now() < end) {
    std::ifstream(pid_file) >> pid;
    if (pid == 0) std::this_thread::sleep_for(kPollInterval);
  }
  fs::remove(pid_file);
  // This must stop the test before kill, because a process number of 0 would send the signal to
  // the test's own process group.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // SIGTERM is 15, so the shell reports 128 + 15 = 143; a normal exit with status 0 would not
  // pass.
  ASSERT_TRUE(pane.wait_for_text("crv-exit=143", screen)) << screen;
  ASSERT_TRUE(pane.wait_for_text("icanon", screen)) << screen;
  expect_modes_restored(screen);
  EXPECT_EQ(screen.find("╔"), std::string::npos);
}

}  // namespace
}  // namespace crv::platform
