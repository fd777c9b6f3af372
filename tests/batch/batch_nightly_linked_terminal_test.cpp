// A nightly run as users see it: two build/crv processes in two terminals on
// one emulated cable. On computer A the batches are made in the batch editor
// by keystrokes; then `crv nightly` runs them without a key pressed on A,
// while computer B obeys the batch.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/tmux_pair.h"

namespace crv::batch {
namespace {

using test::TmuxPair;
using test::TmuxPane;

constexpr auto kBatchDeadline = std::chrono::seconds(100);

std::string patterned(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Types text into a pane as it stands (no key names).
void type(TmuxPane& p, const std::string& text) { p.send_keys("-l " + test::quote(text)); }

// Opens a text field of the form, types its value and ends the edit.
void fill(TmuxPane& p, const std::string& text) {
  p.send_keys("Right");
  type(p, text);
  p.send_keys("Enter");
}

// Waits until a message shown for the timed pause has gone (a key pressed
// while it shows would only end the pause).
bool message_shown_and_gone(TmuxPane& p, const std::string& message, std::string& screen) {
  return p.wait_for_text(message, screen) &&
         p.wait_for([&](const std::string& s) { return s.find(message) == std::string::npos; },
                    screen);
}

// Asserts that `parts` occur in `text` in this order.
void expect_in_order(const std::string& text, std::initializer_list<std::string> parts) {
  size_t at = 0;
  for (const std::string& p : parts) {
    const size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing (in order): " << p << "\nin:\n" << text;
    at = found + p.size();
  }
}

TEST(BatchNightlyLinkedTerminal, BatchesMadeInTheEditorRunUnattendedFromTheCommandLine) {
  if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TmuxPair pair;
  pair.tree.make_dir("a/drive/ADIR/SUB");
  pair.tree.write("a/drive/ADIR/README.TXT", "read me\r\n");
  pair.tree.write("a/drive/ADIR/DATA.BIN", patterned(70000));  // two pieces
  pair.tree.write("a/drive/ADIR/SUB/INNER.TXT", "inner");
  pair.tree.make_dir("b/drive/BDIR");
  pair.tree.write("b/drive/BDIR/OLD.TMP", "old");
  pair.tree.write("b/drive/BDIR/KEEP.TXT", "keep");

  std::string screen;
  TmuxPane b(80, 25, pair.command('b'), "b");
  auto a = std::make_unique<TmuxPane>(80, 25, pair.command('a'), "a");
  // Linked: A's right window lists B's drive.
  ASSERT_TRUE(a->wait_for([](const std::string& s) {
    const size_t col = test::column_of(s, "BDIR");
    return col != std::string::npos && col >= 40;
  }, screen)) << screen;

  // B keeps a report of its own: Options, Generate Report File Yes, Quit.
  b.send_keys("o");
  ASSERT_TRUE(b.wait_for_text("O P T I O N S", screen)) << screen;
  for (int i = 0; i < 7; ++i) b.send_keys("Down");
  b.send_keys("y");
  b.send_keys("q");
  ASSERT_TRUE(b.wait_for_text("Local Drive (C:)", screen)) << screen;

  // A: Batch -> Edit.
  a->send_keys("b");
  a->send_keys("e");
  ASSERT_TRUE(a->wait_for_text("B A T C H   E D I T", screen)) << screen;
  // Left window: the tree, Wildcopy of everything.
  fill(*a, "C:\\ADIR");
  a->send_keys("Down");  // Function stays Wildcopy
  a->send_keys("Down");
  fill(*a, "*.*");
  // Right window: Erase *.TMP in B's directory.
  a->send_keys("Tab");
  fill(*a, "C:\\BDIR");
  a->send_keys("Down");
  a->send_keys("Right");
  a->send_keys("Right");  // Erase
  ASSERT_TRUE(a->wait_for_text("Exclude from Erase:", screen)) << screen;
  a->send_keys("Down");
  fill(*a, "*.TMP");
  // When Batch Complete: Run-next-batch FINISH.
  a->send_keys("Tab");
  a->send_keys("Down");
  a->send_keys("Right");
  a->send_keys("Right");  // Run-next-batch
  a->send_keys("Down");
  fill(*a, "FINISH");
  // The batch's settings: Copy from Subdirectories Yes, Generate Report
  // File Yes.
  a->send_keys("o");
  ASSERT_TRUE(a->wait_for_text("O P T I O N S", screen)) << screen;
  a->send_keys("y");  // a field's hot key picks the value, whatever it was
  for (int i = 0; i < 7; ++i) a->send_keys("Down");
  a->send_keys("y");
  a->send_keys("q");
  ASSERT_TRUE(a->wait_for_text("B A T C H   E D I T", screen)) << screen;
  a->send_keys("s");
  ASSERT_TRUE(a->wait_for_text("Save-batchname:", screen)) << screen;
  type(*a, "nightly");
  a->send_keys("Enter");
  ASSERT_TRUE(message_shown_and_gone(*a, "NIGHTLY.CVB saved successfully...", screen)) << screen;

  // The second batch: the batch fields back to their defaults (the
  // settings stay), When Batch Complete Quit-Corvane.
  a->send_keys("r");
  ASSERT_TRUE(a->wait_for_text("Ok to restore Batch Edit screen", screen)) << screen;
  a->send_keys("y");
  ASSERT_TRUE(a->wait_for_text("Ok to restore Options screen", screen)) << screen;
  a->send_keys("n");
  ASSERT_TRUE(a->wait_for_text("Current Batch:  ", screen)) << screen;
  // From Next Batch to the batch group's first field, down to When Batch
  // Complete, one step on: Quit-Corvane.
  for (const char* k : {"Tab", "Tab", "Tab", "Down", "Right"}) a->send_keys(k);
  a->send_keys("s");
  ASSERT_TRUE(a->wait_for_text("Save-batchname:", screen)) << screen;
  type(*a, "finish");
  a->send_keys("Enter");
  ASSERT_TRUE(message_shown_and_gone(*a, "FINISH.CVB saved successfully...", screen)) << screen;
  a->send_keys("q");
  ASSERT_TRUE(a->wait_for_text("Local Drive (C:)", screen)) << screen;
  a->send_keys("q");
  a->send_keys("y");
  ASSERT_TRUE(a->wait_for_text("EXIT=0", screen)) << screen;
  EXPECT_TRUE(pair.tree.exists("a/home/nightly.cvb"));
  EXPECT_TRUE(pair.tree.exists("a/home/finish.cvb"));
  a.reset();

  // B sees A leave; then A runs the batch unattended.
  ASSERT_TRUE(b.wait_for_text("Remote system not active", screen)) << screen;
  a = std::make_unique<TmuxPane>(80, 25, pair.command('a', "nightly"), "a");
  // B obeys the batch: once the batch has logged B's window, keys typed
  // there are not acted on (Quit and its Y among them).
  ASSERT_TRUE(b.wait_for_text("C:\\BDIR", screen, kBatchDeadline)) << screen;
  b.send_keys("q");
  b.send_keys("y");
  ASSERT_TRUE(a->wait_for_text("EXIT=0", screen, kBatchDeadline)) << screen;
  ASSERT_TRUE(b.wait_for_text("Remote system not active", screen)) << screen;
  EXPECT_EQ(screen.find("EXIT="), std::string::npos) << screen;

  // The batch starts as the link comes up, maybe before the two have
  // offered each other the extension.
  EXPECT_EQ(pair.tree.read(pair.arrived("b/drive/BDIR/", "README.TXT")), "read me\r\n");
  EXPECT_TRUE(pair.tree.read(pair.arrived("b/drive/BDIR/", "DATA.BIN")) == patterned(70000));
  EXPECT_EQ(pair.tree.read(pair.arrived("b/drive/BDIR/", "SUB/INNER.TXT")), "inner");
  EXPECT_FALSE(pair.tree.exists("b/drive/BDIR/OLD.TMP"));
  EXPECT_EQ(pair.tree.read("b/drive/BDIR/KEEP.TXT"), "keep");

  const std::string a_report = pair.tree.read("a/home/crv.rpt");
  expect_in_order(a_report, {"Executing batch: NIGHTLY.CVB\r\n", "<- Logged: C:\\ADIR\r\n",
                             "-> Logged: C:\\BDIR\r\n", "Target: C:\\BDIR\\SUB\\\r\n",
                             "-> INNER.TXT\r\n", "Target: C:\\BDIR\\\r\n", "-> DATA.BIN\r\n",
                             "-> README.TXT\r\n",
                             "3 File(s) Containing 70014 Bytes Copied 100% Error Free.\r\n",
                             "-> Erased: C:\\BDIR\\OLD.TMP\r\n", "Executing batch: FINISH.CVB\r\n",
                             "Batch complete...\r\n", "Quit at "});
  const std::string b_report = pair.tree.read("b/home/crv.rpt");
  expect_in_order(b_report, {"<- INNER.TXT\r\n", "<- DATA.BIN\r\n", "<- README.TXT\r\n",
                             "3 File(s) Containing 70014 Bytes Copied 100% Error Free.\r\n",
                             "Copy complete. \r\n"});
  EXPECT_EQ(b_report.find("Quit at "), std::string::npos) << b_report;

  b.send_keys("q");
  b.send_keys("y");
  EXPECT_TRUE(b.wait_for_text("EXIT=0", screen)) << screen;
}

}  // namespace
}  // namespace crv::batch
