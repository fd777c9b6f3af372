// build/crv in a terminal that is made too small and then large again: the
// size notice while it is small, keys held meanwhile (acted on only once the
// screen fits, never lost), and the whole screen back as soon as it fits.
// Also: Corvane terminated while its DOS shell runs ends that shell.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/temp_tree.h"
#include "support/tmux_pane.h"

namespace crv::shell {
namespace {

using test::line_of;
using test::quote;
using test::TmuxPane;

constexpr const char* kSmallNotice =
    "Corvane needs a terminal of at least 80 x 25; this one is 70 x 20.";

class CrvResize : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    tree.make_dir("home");
    tree.make_dir("drive/WORK");
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    tree.write("drive/WORK/NOTES.TXT", text);
  }
  // crv in the pane, its process id in crv.pid; then the exit code.
  std::string command() const {
    return "cd " + quote(tree.path("drive/WORK")) + " && export SHELL=/bin/sh && sh -c " +
           quote("echo $$ > " + quote(tree.path("crv.pid")) + "; exec " + quote(CRV_BINARY) +
                 " --home " + quote(tree.path("home")) + " --drive C=" + quote(tree.path("drive")) +
                 " -l") +
           "; echo \"EXIT=$?\"; sleep 30";
  }
  // Makes the terminal too small, checks that the notice alone is shown, sends
  // `keys`, and checks that the notice stays (nothing acted on) for a while.
  void shrink_and_press(TmuxPane& pane, const std::string& keys) {
    std::string screen;
    pane.resize(70, 20);
    ASSERT_TRUE(pane.wait_for_text(kSmallNotice, screen)) << screen;
    pane.send_keys(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    screen = pane.capture();
    EXPECT_EQ(line_of(screen, 0), kSmallNotice) << screen;
    for (int r = 1; r < 20; ++r) EXPECT_EQ(line_of(screen, r), "") << r << "\n" << screen;
  }
  test::TempTree tree;
};

// Each screen (Options, Help, View, Ztree, the batch editor), shrunk with a key pressed, grown back
// without another key: the whole screen is there, with the held key's effect.
TEST_F(CrvResize, EachScreenHoldsKeysAndComesBackWhole) {
  struct Case {
    const char* name;
    const char* open_key;
    const char* opened;    // on row 24 once the screen is open
    const char* held_key;  // pressed while the terminal is too small
    const char* shows;     // after growing back: the key's effect on the screen
    const char* bar;       // and row 24
  };
  const Case cases[] = {
      {"Options", "o", "OPTIONS:", "h", "--COPY OPTIONS--", "Press any key"},
      // A key turns the help page: only once the page can be seen.
      {"Help", "h", "Press any key", "x", "--MORE PRIMARY COMMANDS--", "Press any key"},
      {"View", "End m v", "VIEW:", "End", "line 60", "VIEW:"},
      {"Ztree", "m z", "ZTREE:", "h", "--COMMANDS IN ZTREE SCREEN--", "Press any key"},
      {"Batch editor", "m b e", "BATCH-EDIT:", "h", "--COMMANDS IN BATCH EDIT SCREEN--",
       "Press any key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxPane pane(80, 25, command(), c.name);
    std::string screen;
    ASSERT_TRUE(pane.wait_for_text("NOTES   .TXT", screen)) << screen;
    pane.send_keys(c.open_key);
    ASSERT_TRUE(pane.wait_for(
        [&](const std::string& s) { return line_of(s, 24).find(c.opened) != std::string::npos; },
        screen))
        << screen;
    const std::string before = screen;
    shrink_and_press(pane, c.held_key);
    pane.resize(80, 25);
    // Back without another key, whole, with the held key's effect.
    ASSERT_TRUE(pane.wait_for(
        [&](const std::string& s) {
          return line_of(s, 24).find(c.bar) != std::string::npos &&
                 s.find(c.shows) != std::string::npos && s != before &&
                 s.find("Corvane needs") == std::string::npos;
        },
        screen))
        << screen;
    pane.send_keys("Escape");
  }
}

TEST_F(CrvResize, QuitTypedWhileTooSmallWaitsUntilTheScreenFits) {
  TmuxPane pane(80, 25, command());
  std::string screen;
  ASSERT_TRUE(pane.wait_for_text("NOTES   .TXT", screen)) << screen;
  shrink_and_press(pane, "q y");
  EXPECT_EQ(screen.find("EXIT="), std::string::npos);
  pane.resize(80, 25);
  // The keys were kept: once the screen is back, they quit.
  ASSERT_TRUE(pane.wait_for_text("EXIT=0", screen)) << screen;
}

bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

pid_t read_pid(const std::string& path) {
  pid_t pid = 0;
  std::ifstream(path) >> pid;
  return pid;
}

TEST_F(CrvResize, TerminatedDuringTheDosShellEndsTheShell) {
  TmuxPane pane(80, 25, command());
  std::string screen;
  ASSERT_TRUE(pane.wait_for_text("NOTES   .TXT", screen)) << screen;
  pane.send_keys("d");
  pane.send_keys("y");
  ASSERT_TRUE(pane.wait_for_text("Type \"EXIT\" to return", screen)) << screen;
  const std::string child_file = tree.path("child.pid");
  pane.send_keys(quote("echo $$ > " + child_file) + " Enter");
  const auto end = std::chrono::steady_clock::now() + test::kDeadline;
  while (read_pid(child_file) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(test::kPollInterval);
  const pid_t child = read_pid(child_file);
  const pid_t crv = read_pid(tree.path("crv.pid"));
  ASSERT_GT(child, 0);
  ASSERT_GT(crv, 0);
  ASSERT_EQ(::kill(crv, SIGTERM), 0);
  ASSERT_TRUE(pane.wait_for_text("EXIT=143", screen)) << screen;
  EXPECT_TRUE(gone(child)) << "the shell outlived Corvane";
}

}  // namespace
}  // namespace crv::shell
