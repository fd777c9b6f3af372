// Xport and Import between two computers over the emulated cable: scattered
// files gathered into the other computer's directory and taken back to
// their places, the command run for the other computer, and an Import that
// finds nothing.

#include <gtest/gtest.h>

#include "link/two_computer_fixture.h"

namespace crv::commands {
namespace {

using link::testing::Node;
using link::testing::TwoComputers;
using platform::keys::kEnter;
using platform::keys::kRight;
using shell::Computer;

bool screen_shows(Computer& c, const std::string& text) { return Node::screen_shows(c, text); }

// A key for the summary screen once it is there; then back at the main
// screen.
void close_summary(Node& n) { n.answer_when_shown("Press any key to continue", kEnter); }

bool back_at_main_screen(Node& n) {
  return n.wait_until([&](Computer& c) {
    return n.keys.pending() == 0 && screen_shows(c, "Help") &&
           !screen_shows(c, "Press any key to continue");
  }, std::chrono::seconds(60));
}

class XportTwoComputers : public ::testing::Test {
 protected:
  void SetUp() override {
    t.a.tree.make_dir("A");
    t.a.tree.make_dir("B/C");
    t.a.tree.write("A/ONE.TXT", "first file");
    t.a.tree.write("B/TWO.DOC", std::string(70000, 'x'));  // two pieces
    t.a.tree.write("B/C/THREE.DAT", "third");
    // Separators of every kind; entries that are not full file names, use
    // wildcards, climb out or name a missing file are passed over.
    t.a.tree.write("LIST.PTH",
                   "c:\\a\\one.txt\r\nC:\\B\\TWO.DOC\tC:\\B\\C\\THREE.DAT ONE.TXT A:*.TXT "
                   "C:\\A\\..\\B\\TWO.DOC C:\\A\\X:Y C:\\A\\MISSING.TXT\r\n");
    records::SettingsRecord r = Node::remote_settings();
    r.generate_report = records::kYes;
    settings = r;
  }
  void start() {
    t.a.start(settings);
    t.b.start(settings);
    for (Node* n : {&t.a, &t.b}) {
      ASSERT_TRUE(n->wait_until([](Computer& c) {
        return c.window_model.listing.has_listing(windows::Half::kRight) &&
               !c.window_model.listing_changed && !c.window_model.cursor_moved;
      }, std::chrono::seconds(30)));
    }
  }
  // Xport/Import from the main menu: the command, the choice, the name.
  void command(Node& n, char choice, const std::string& path_file) {
    n.keys.type("x");
    n.keys.type(std::string(1, choice));
    n.keys.type(path_file);
    n.keys.push(kEnter);
  }
  void TearDown() override {
    EXPECT_FALSE(t.a.keys.starved());
    EXPECT_FALSE(t.b.keys.starved());
  }

  TwoComputers t;
  records::SettingsRecord settings;
};

TEST_F(XportTwoComputers, ScatteredFilesGoIntoTheOtherDirectoryAndImportPutsThemBack) {
  start();
  command(t.a, 'x', "LIST.PTH");
  close_summary(t.a);
  close_summary(t.b);
  ASSERT_TRUE(back_at_main_screen(t.a));
  ASSERT_TRUE(back_at_main_screen(t.b));
  EXPECT_EQ(t.b.tree.read("ONE.TXT"), "first file");
  EXPECT_TRUE(t.b.tree.read("TWO.DOC") == std::string(70000, 'x'));
  EXPECT_EQ(t.b.tree.read("THREE.DAT"), "third");
  EXPECT_EQ(t.a.run([](Computer& c) { return c.shell.pending_operation; }), 0);
  const std::string a_report = t.a.tree.read("crv.rpt");
  EXPECT_NE(a_report.find("Source: C:\\B\\C\\\r\n"), std::string::npos) << a_report;
  EXPECT_NE(a_report.find("3 File(s) Containing 70015 Bytes Copied 100% Error Free."),
            std::string::npos) << a_report;

  // The copies change on B; Import takes them back where the path file says.
  t.b.tree.write("ONE.TXT", "edited first");
  t.b.tree.write("THREE.DAT", "edited third");
  t.a.tree.write("A/ONE.TXT", "stale");
  std::filesystem::remove(t.a.tree.path("B/C/THREE.DAT"));
  std::filesystem::last_write_time(
      t.b.tree.path("ONE.TXT"),
      std::filesystem::last_write_time(t.a.tree.path("A/ONE.TXT")) + std::chrono::hours(1));
  command(t.a, 'i', "LIST.PTH");
  close_summary(t.a);
  close_summary(t.b);
  ASSERT_TRUE(back_at_main_screen(t.a));
  ASSERT_TRUE(back_at_main_screen(t.b));
  EXPECT_EQ(t.a.tree.read("A/ONE.TXT"), "edited first");
  EXPECT_EQ(t.a.tree.read("B/C/THREE.DAT"), "edited third");
  EXPECT_TRUE(t.a.tree.read("B/TWO.DOC") == std::string(70000, 'x'));
  // Nothing landed in the importing computer's current directory.
  EXPECT_FALSE(t.a.tree.exists("ONE.TXT"));
  EXPECT_FALSE(t.a.tree.exists("THREE.DAT"));
  const std::string b_report = t.b.tree.read("crv.rpt");
  EXPECT_NE(b_report.find("Target: C:\\B\\C\\\r\n"), std::string::npos) << b_report;
}

TEST_F(XportTwoComputers, WithTheRightWindowCurrentTheOtherComputerRunsItOnItsOwnFiles) {
  t.b.tree.make_dir("NOTES");
  t.b.tree.write("NOTES/MEMO.TXT", "memo");
  t.b.tree.write("B.PTH", "C:\\NOTES\\MEMO.TXT\r\n");
  start();
  t.a.keys.push(kRight);
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.window_model.right_current; }));
  command(t.a, 'x', "B.PTH");
  close_summary(t.b);
  close_summary(t.a);
  ASSERT_TRUE(back_at_main_screen(t.a));
  ASSERT_TRUE(back_at_main_screen(t.b));
  EXPECT_EQ(t.a.tree.read("MEMO.TXT"), "memo");
}

TEST_F(XportTwoComputers, ImportOfFilesTheOtherComputerDoesNotHaveCopiesNothingAndEnds) {
  t.b.tree.write("UNRELATED.TXT", "u");
  start();
  command(t.a, 'i', "LIST.PTH");
  close_summary(t.a);
  close_summary(t.b);
  // Both are back at the main screen and still linked.
  ASSERT_TRUE(back_at_main_screen(t.a));
  ASSERT_TRUE(back_at_main_screen(t.b));
  EXPECT_TRUE(t.a.run([](Computer& c) {
    return c.window_model.listing.has_listing(windows::Half::kRight);
  }));
  EXPECT_EQ(t.a.tree.read("A/ONE.TXT"), "first file");
  EXPECT_FALSE(t.a.tree.exists("UNRELATED.TXT"));
}

TEST_F(XportTwoComputers, WithoutTheOtherComputerTheCommandSaysSo) {
  settings.right_window_local = records::kYes;
  t.a.start(settings);
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.window_model.listing.has_listing(windows::Half::kRight);
  }));
  // The message is up while the command pauses: a key given only then ends
  // the pause.
  t.a.answer_when_shown("Remote system not available...", {' ', 0x39});
  t.a.keys.type("x");
  EXPECT_TRUE(t.a.wait_until([&](Computer& c) {
    return t.a.keys.pending() == 0 && !screen_shows(c, "Remote system not available...");
  }));
  EXPECT_FALSE(t.a.tree.exists("ONE.TXT"));
}

}  // namespace
}  // namespace crv::commands
