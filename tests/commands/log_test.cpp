/*
 * Drives the log command through typed keys and checks that the window path, the listing, the
 * cursor and the system's current directory move together, or all stay put on failure.
 * WindowFixture holds the shared tree, fs, model, keys and display. A test calls start() for its
 * first directory, queues keys, then runs log_command(), which reads them. Enter alone accepts the
 * proposed target, which follows the cursor; LogProposal checks that proposal by itself.
 */
#include "commands/log.h"

#include "windows/listing_fixture.h"
#include "windows/window_fixture.h"

namespace crv::commands {
namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using windows::Half;
using windows::testing::WindowFixture;
namespace t = windows::testing;
using Names = std::vector<std::string>;

class Log : public WindowFixture {
 protected:
  // Only the tree is built here. start() is left to the tests because they begin in different
  // directories.
  void SetUp() override {
    tree.make_dir("dos/bin");
    tree.make_dir("util");
    tree.write("dos/bin/tool.exe", "x");
    tree.write("dos/readme.txt", "x");
    tree.write("util/u.com", "x");
    tree.write("root.txt", "x");
  }
  // Drive 0 means the current drive, while the "C:\" is fixed text, so the result is a true path
  // only as long as C: is current. A failed query gives "C:\?", which matches no expected path.
  std::string os_dir() { return "C:\\" + fs->current_dir(0).value_or("?"); }
  void log_with(std::initializer_list<platform::BiosKey> ks) {
    for (auto k : ks) keys.push(k);
    log_command(*ctx);
    // An empty queue shows that the command consumed its whole answer and left no key for the next
    // call.
    EXPECT_EQ(keys.pending(), 0u);
  }
  void log_typed(const char* text) {
    type(text);
    keys.push(kEnter);
    log_command(*ctx);
    EXPECT_EQ(keys.pending(), 0u);
  }
};

TEST_F(Log, EnterOnParentGoesUpOneLevelAndResetsTheCursor) {
  start("\\DOS\\BIN");
  press(t::kScanDown);
  press(t::kScanUp);  // back on ".."
  log_with({kEnter});
  EXPECT_EQ(model.left_header.path(), "C:\\DOS");
  EXPECT_EQ(os_dir(), "C:\\DOS");
  EXPECT_EQ(names(), (Names{"..", ".", "BIN", "README.TXT"}));
  EXPECT_EQ(model.state.cursor_index, 0);
  EXPECT_EQ(bar_row(), 2);
  // Entries start at screen row 2, so row 4 shows index 2, BIN.
  EXPECT_EQ(row_text(4, 2, 8), "BIN     ");
  EXPECT_GE(shell.frames, 1);

  log_with({kEnter});
  EXPECT_EQ(model.left_header.path(), "C:\\");
  EXPECT_EQ(names(), (Names{"DOS", "UTIL", "ROOT.TXT"}));

  log_with({kEnter});  // the cursor is on DOS: into it
  EXPECT_EQ(model.left_header.path(), "C:\\DOS");
  cursor_to(".");
  log_with({kEnter});
  EXPECT_EQ(model.left_header.path(), "C:\\");
  EXPECT_FALSE(display.shown("Cannot find"));
}

TEST_F(Log, TypedTargets) {
  start("\\DOS");
  log_typed("\\util");
  EXPECT_EQ(model.left_header.path(), "C:\\UTIL");
  EXPECT_EQ(names(), (Names{"..", ".", "U.COM"}));
  log_typed("..");
  EXPECT_EQ(model.left_header.path(), "C:\\");
  log_typed("dos\\bin");
  EXPECT_EQ(model.left_header.path(), "C:\\DOS\\BIN");
  // From C:\DOS\BIN, ".." would give C:\DOS, but "." goes straight to the root. Starting two
  // levels deep is what tells the two apart.
  log_typed(".");
  EXPECT_EQ(model.left_header.path(), "C:\\");
}

TEST_F(Log, ADriveLetterSelectsTheDriveWithoutChangingItsDirectory) {
  test::TempTree other;
  other.make_dir("deep");
  other.write("deep/d.txt", "x");
  start();
  platform::DriveMap map = tree.drives();
  map.set('D', other.root());
  fs = std::make_unique<platform::HostDosFs>(map);
  // The context was built around the old file system, which the assignment above destroyed, so it
  // has to be rebuilt before the next command runs.
  ctx = std::make_unique<windows::WindowContext>(windows::WindowContext{
      screen, keys, *fs, settings, console, input, menus, shell, model, link, pending});
  // Sets the current directory of D: in advance; "d:" without a path must land there and not in
  // the root.
  ASSERT_TRUE(fs->change_dir("D:\\DEEP"));
  log_typed("d:");
  EXPECT_EQ(model.left_header.path(), "D:\\DEEP");
  EXPECT_EQ(names(), (Names{"..", ".", "D.TXT"}));
  log_typed("c:");
  EXPECT_EQ(model.left_header.path(), "C:\\");
}

TEST_F(Log, FailuresKeepTheWindowAndSayCannotFind) {
  start("\\DOS");
  const Names before = names();
  struct Case {
    const char* typed;
    const char* message;
  };
  // Needs to outlive cases, which keeps only its c_str(). The expected message shows the overlong
  // text without the "C:\DOS\" that "nope" gets in front.
  const std::string too_long(62, 'X');
  const Case cases[] = {
      {"nope", "Cannot find C:\\DOS\\NOPE"},
      {"q:", "Cannot find Q:"},
      {"q:\\x", "Cannot find Q:\\X"},
      {too_long.c_str(), "Cannot find XXXX"},
  };
  for (const Case& c : cases) {
    // Cleared so that a message from an earlier case cannot satisfy the check.
    display.messages.clear();
    const int beeps = display.beeps;
    log_typed(c.typed);
    EXPECT_TRUE(display.shown(c.message)) << c.typed;
    EXPECT_EQ(display.beeps, beeps + 1);
    EXPECT_EQ(model.left_header.path(), "C:\\DOS");
    EXPECT_EQ(os_dir(), "C:\\DOS");
    // Drives count from A = 0, so 2 is C:. The tries with Q: must not leave another drive
    // selected.
    EXPECT_EQ(fs->current_drive(), 2);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(row_text(2, 2, 2), "..");
    EXPECT_EQ(bar_row(), 2);
  }
}

TEST_F(Log, EscapeAndEmptyTextCancel) {
  start("\\DOS");
  log_with({kEsc});
  type("abc");
  keys.push(kEsc);
  log_command(*ctx);
  // Text erased down to nothing cancels, unlike an immediate Enter, which would accept the
  // proposal.
  log_with({{'x', 0x2D}, {0x08, 0x0E}, kEnter});  // typed, then erased
  EXPECT_EQ(model.left_header.path(), "C:\\DOS");
  EXPECT_FALSE(display.shown("Cannot find"));
}

TEST_F(Log, CtrlEnterLogsIntoTheCursorDirectoryOnly) {
  start("\\DOS");
  cursor_to("README.TXT");
  log_cursor_directory(*ctx);
  EXPECT_EQ(model.left_header.path(), "C:\\DOS");
  cursor_to("BIN");
  log_cursor_directory(*ctx);
  EXPECT_EQ(model.left_header.path(), "C:\\DOS\\BIN");
  cursor_to(".");
  log_cursor_directory(*ctx);
  EXPECT_EQ(model.left_header.path(), "C:\\");
}

TEST_F(Log, TheRightWindowLogsWhileTheSystemStaysOnTheLeftDirectory) {
  settings.generate_report = records::kYes;
  start("\\DOS");
  press(t::kScanRight);
  log_typed("\\util");
  EXPECT_EQ(model.right_header.path(), "C:\\UTIL");
  EXPECT_EQ(names(Half::kRight), (Names{"..", ".", "U.COM"}));
  EXPECT_EQ(model.left_header.path(), "C:\\DOS");
  EXPECT_EQ(os_dir(), "C:\\DOS");
  EXPECT_EQ(shown_name(4, Half::kRight), "U.COM");
  EXPECT_EQ(shown_name(4, Half::kLeft), "BIN");
  EXPECT_EQ(shell.report, Names{"-> Logged: C:\\UTIL"});
  press(t::kScanLeft);
  log_typed("bin");
  EXPECT_EQ(shell.report.back(), "<- Logged: C:\\DOS\\BIN");
}

TEST(LogProposal, FollowsTheCursorDirectory) {
  windows::WindowModel m;
  m.left_header.set_path("C:\\DOS");
  windows::testing::fill_half(
      m.listing, Half::kLeft,
      {windows::make_dir_entry("..", 0x10), windows::make_dir_entry(".", 0x10),
       windows::make_dir_entry("BIN", 0x10), windows::make_dir_entry("A.TXT", 0)});
  m.left_state.last_index = 3;
  // In listing order: ".." gives the parent, "." the root, BIN its own path, and a file the
  // directory being shown.
  const char* want[] = {"C:\\", "C:\\", "C:\\DOS\\BIN", "C:\\DOS"};
  for (uint16_t i = 0; i < 4; ++i) {
    m.state.cursor_index = i;
    EXPECT_EQ(propose_log_target(m), want[i]) << i;
  }
}

}  // namespace
}  // namespace crv::commands
