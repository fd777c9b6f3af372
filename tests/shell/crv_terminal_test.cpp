// build/crv in a real terminal: the main screen as a user sees it, the menu
// pages, and Quit ending the program in its start-up directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/temp_tree.h"
#include "support/tmux_pane.h"

namespace crv::shell {
namespace {

using test::line_of;
using test::quote;
using test::TmuxPane;

class CrvInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    tree.make_dir("home");
    tree.make_dir("drive/WORK");
    tree.write("drive/WORK/NOTES.TXT", "notes");
  }
  // Runs crv in the pane; the shell then records the exit code and where it was.
  std::string command(const std::string& args) const {
    return "cd " + quote(tree.path("drive/WORK")) + " && " + quote(CRV_BINARY) + " --home " +
           quote(tree.path("home")) + " --drive C=" + quote(tree.path("drive")) + " " + args +
           "; echo \"EXIT=$? IN=$(basename \"$PWD\")\"; sleep 30";
  }
  test::TempTree tree;
};

TEST_F(CrvInTerminal, MainScreenMenuPagesAndQuit) {
  TmuxPane pane(80, 25, command("-l"));
  std::string screen;
  // The whole first screen: a capture may fall between two writes of it.
  ASSERT_TRUE(pane.wait_for([](const std::string& s) {
    return s.find("NOTES   .TXT") != std::string::npos && line_of(s, 24).starts_with("Help ");
  }, screen)) << screen;
  EXPECT_EQ(line_of(screen, 0).substr(0, 15), "Corvane (3.00a)");
  EXPECT_EQ(line_of(screen, 0).find(":"), 73u);  // the clock at column 60: date, blanks, " h:mm"
  EXPECT_NE(line_of(screen, 1).find("╦"), std::string::npos);
  EXPECT_NE(line_of(screen, 22).find("╩"), std::string::npos);
  EXPECT_NE(line_of(screen, 23).find("LOCAL"), std::string::npos);
  EXPECT_EQ(line_of(screen, 24).substr(0, 12), "Help Log Fin");
  // More: page 2 of the menu.
  pane.send_keys("m");
  ASSERT_TRUE(pane.wait_for_text("Help View Rename Ztree", screen)) << screen;
  // q, then n: back without a redraw.
  pane.send_keys("q");
  ASSERT_TRUE(pane.wait_for_text("Ok to quit? (Y/N) N", screen)) << screen;
  pane.send_keys("n");
  ASSERT_TRUE(pane.wait_for([](const std::string& s) { return s.find("Ok to quit") == std::string::npos; },
                            screen));
  pane.send_keys("q");
  pane.send_keys("y");
  ASSERT_TRUE(pane.wait_for_text("EXIT=0 IN=WORK", screen)) << screen;
}

TEST_F(CrvInTerminal, BatchNamesOnTheCommandLineEndWithTheirCodes) {
  struct Case {
    const char* args;
    const char* text;
    const char* exit;
  };
  const Case cases[] = {
      {"nightly", "Cannot find NIGHTLY.CVB", "EXIT=1"},
      {"a b", "Cannot find B.CVB", "EXIT=1"},
      {"verylongname.xyz", "Cannot find VERYLONG.CVB", "EXIT=1"},
      {"bad", "Error in Batchfile: BAD.CVB", "EXIT=2"},
  };
  tree.write("home/BAD.CVB", "not a batch file");
  for (const Case& c : cases) {
    TmuxPane pane(80, 25, command(c.args));
    std::string screen;
    EXPECT_TRUE(pane.wait_for_text(c.exit, screen)) << c.args << "\n" << screen;
    EXPECT_NE(screen.find(c.text), std::string::npos) << c.args << "\n" << screen;
    // The text is a line of its own, and the shell's output starts a new one.
    EXPECT_NE(screen.find(std::string(c.text) + "\n" + c.exit), std::string::npos) << c.args << "\n"
                                                                                   << screen;
    EXPECT_EQ(screen.find("◙"), std::string::npos) << c.args << "\n" << screen;
  }
}

}  // namespace
}  // namespace crv::shell
