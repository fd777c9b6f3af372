// Unattended batch runs that copy between two computers over the emulated
// cable: a Wildcopy of a tree to the other computer and back, an Erase on the
// other computer, a chained batch that quits, and an interrupted copy that
// [P] resumes to the end of the batch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "batch/batch_record.h"
#include "batch/batch_runner.h"
#include "batch/nightly_batch.h"
#include "link/two_computer_fixture.h"
#include "platform/host_directory.h"
#include "records/pending_operation.h"

namespace crv::batch {
namespace {

using link::testing::Node;
using link::testing::TwoComputers;
using shell::Computer;

constexpr auto kRunLimit = std::chrono::seconds(90);

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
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

// Batch -> Run with a typed name.
void run_batch_on(Node& n, const std::string& name) {
  n.keys.push({'b', 0x30});
  n.keys.push({'r', 0x13});
  n.keys.type(name);
  n.keys.push({0x0D, 0x1C});
}

// Waits (bounded) until a file is being received in `dir` of a computer's
// drive and its partial file has reached `size` bytes.
bool partial_reached(const test::TempTree& tree, const std::string& dir, uintmax_t size) {
  namespace fs = std::filesystem;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tree.path(dir), ec)) {
      const std::string name = e.path().filename().string();
      if (platform::is_temp_file_name(name) && e.file_size(ec) >= size) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool linked(Node& n) {
  return n.wait_until(
      [](Computer& c) { return c.window_model.listing.has_listing(windows::Half::kRight); },
      std::chrono::seconds(30));
}

class BatchNightlyTwoComputerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A's tree: two files, one of them crossing as two pieces, and a
    // subdirectory with a file of exactly one piece.
    t.a.tree.make_dir("ADIR/SUB");
    t.a.tree.write("ADIR/SMALL.TXT", "small file\r\n");
    t.a.tree.write("ADIR/BIG.DAT", patterned(70000, 1));
    t.a.tree.write("ADIR/SUB/PIECE.BIN", patterned(65535, 2));
    // B's directory: files to erase and files to keep.
    t.b.tree.make_dir("BDIR");
    t.b.tree.write("BDIR/OLD.TMP", "old");
    t.b.tree.write("BDIR/SCRATCH.TMP", "scratch");
    t.b.tree.write("BDIR/KEEP.TXT", "keep");
  }
  void TearDown() override {
    EXPECT_FALSE(t.a.keys.starved());
    EXPECT_FALSE(t.b.keys.starved());
  }
  void start_with_reports() {
    t.a.start(batch_settings());
    t.b.start(batch_settings());
  }

  TwoComputers t;
};

TEST_F(BatchNightlyTwoComputerTest, WildcopyToTheOtherComputerEraseThereThenAChainedQuit) {
  write_batch(t.a, "NIGHTLY.CVB", {"C:\\ADIR", kFunctionWildcopy, "*.*", ""},
              {"C:\\BDIR", kFunctionErase, "*.TMP", ""}, kRunNextBatch, "FINISH");
  write_quit_batch(t.a, "FINISH.CVB");
  // As `crv nightly`: the program file has reporting off, the batch's
  // settings (reporting on) are read at start-up. No key is typed on A.
  t.a.set_command_tail(" nightly");
  t.a.start(Node::remote_settings());
  t.b.start(batch_settings());

  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.shell.quit; }, kRunLimit));
  EXPECT_EQ(t.a.run([](Computer& c) { return c.shell.exit_code; }), 0);
  // B learns that A left.
  EXPECT_TRUE(t.b.wait_until([](Computer& c) {
    return !c.window_model.listing.has_listing(windows::Half::kRight) &&
           c.shell.remote_batch_hold == 0;
  }));

  // Files arrive whole, the tree included; B's *.TMP are gone, nothing else.
  EXPECT_TRUE(holds(t.b.tree, "BDIR/SMALL.TXT", "small file\r\n"));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/BIG.DAT", patterned(70000, 1)));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/SUB/PIECE.BIN", patterned(65535, 2)));
  EXPECT_FALSE(t.b.tree.exists("BDIR/OLD.TMP"));
  EXPECT_FALSE(t.b.tree.exists("BDIR/SCRATCH.TMP"));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/KEEP.TXT", "keep"));
  EXPECT_TRUE(holds(t.a.tree, "ADIR/BIG.DAT", patterned(70000, 1)));

  const std::string a_report = t.a.tree.read("crv.rpt");
  expect_in_order(a_report, {"Executing batch: NIGHTLY.CVB\r\n\r\n",
                             "Source: C:\\ADIR\\SUB\\\r\n", "Target: C:\\BDIR\\SUB\\\r\n",
                             "Files Copied:\r\n", "-> PIECE.BIN\r\n",
                             "Source: C:\\ADIR\\\r\n", "Target: C:\\BDIR\\\r\n",
                             "Files Copied:\r\n", "-> BIG.DAT\r\n", "-> SMALL.TXT\r\n",
                             "3 File(s) Containing 135547 Bytes Copied 100% Error Free.\r\n",
                             "Copy complete. \r\n",
                             "-> Erased: C:\\BDIR\\OLD.TMP\r\n",
                             "-> Erased: C:\\BDIR\\SCRATCH.TMP\r\n",
                             "Executing batch: FINISH.CVB\r\n\r\n",
                             "Batch complete...\r\n\r\n", "Quit at "});
  EXPECT_EQ(count_of(a_report, "Erased:"), 2u) << a_report;
  // Chaining ends the first batch without a line of its own.
  EXPECT_EQ(count_of(a_report, "Batch complete..."), 1u) << a_report;
  EXPECT_EQ(a_report.back(), '\x1A');

  // B's side of the copy: the same lists, the files coming into its left
  // window.
  const std::string b_report = t.b.tree.read("crv.rpt");
  expect_in_order(b_report, {"Source: C:\\ADIR\\SUB\\\r\n", "Target: C:\\BDIR\\SUB\\\r\n",
                             "Files Copied:\r\n", "<- PIECE.BIN\r\n",
                             "Source: C:\\ADIR\\\r\n", "Target: C:\\BDIR\\\r\n",
                             "<- BIG.DAT\r\n", "<- SMALL.TXT\r\n",
                             "3 File(s) Containing 135547 Bytes Copied 100% Error Free.\r\n",
                             "Copy complete. \r\n"});
}

TEST_F(BatchNightlyTwoComputerTest, RightWindowWildcopyBringsTheOtherComputersTreeHere) {
  // B holds the tree this time; A's batch copies it from its right window.
  t.b.tree.make_dir("SRC/DEEP");
  t.b.tree.write("SRC/NOTES.TXT", "notes");
  t.b.tree.write("SRC/DEEP/LARGE.BIN", patterned(100000, 3));
  t.b.tree.write("SRC/SKIP.TMP", "not wanted");
  t.a.tree.make_dir("INBOX");
  write_batch(t.a, "FETCH.CVB", {"C:\\INBOX", kFunctionWildcopy, "", ""},
              {"C:\\SRC", kFunctionWildcopy, "*.*", "*.TMP"}, kQuitCorvane);
  start_with_reports();
  ASSERT_TRUE(linked(t.a));
  run_batch_on(t.a, "fetch");

  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.shell.quit; }, kRunLimit));
  EXPECT_EQ(t.a.run([](Computer& c) { return c.shell.exit_code; }), 0);
  EXPECT_TRUE(holds(t.a.tree, "INBOX/NOTES.TXT", "notes"));
  EXPECT_TRUE(holds(t.a.tree, "INBOX/DEEP/LARGE.BIN", patterned(100000, 3)));
  EXPECT_FALSE(t.a.tree.exists("INBOX/SKIP.TMP"));

  const std::string a_report = t.a.tree.read("crv.rpt");
  expect_in_order(a_report, {"Executing batch: FETCH.CVB\r\n\r\n",
                             "Source: C:\\SRC\\DEEP\\\r\n", "Target: C:\\INBOX\\DEEP\\\r\n",
                             "<- LARGE.BIN\r\n", "Source: C:\\SRC\\\r\n",
                             "Target: C:\\INBOX\\\r\n", "<- NOTES.TXT\r\n",
                             "2 File(s) Containing 100005 Bytes Copied 100% Error Free.\r\n",
                             "Batch complete...\r\n\r\n", "Quit at "});
  const std::string b_report = t.b.tree.read("crv.rpt");
  expect_in_order(b_report, {"Source: C:\\SRC\\DEEP\\\r\n", "-> LARGE.BIN\r\n",
                             "-> NOTES.TXT\r\n", "2 File(s) Containing 100005 Bytes"});
}

TEST_F(BatchNightlyTwoComputerTest, EscDuringAFileOfManyPiecesAbortsTheBatchAndPResumesItToItsEnd) {
  const std::string huge = patterned(8 * 65535 + 100, 4);
  t.a.tree.write("ADIR/HUGE.BIN", huge);
  t.a.tree.write("ADIR/ZLAST.TXT", "last");
  write_batch(t.a, "NIGHTLY.CVB", {"C:\\ADIR", kFunctionWildcopy, "*.*", ""},
              {"C:\\BDIR", kFunctionErase, "*.TMP", ""}, kRemainInCorvane);
  t.a.set_command_tail(" nightly");
  start_with_reports();

  // Esc on A once B holds two pieces of HUGE.BIN (the only file that long).
  ASSERT_TRUE(partial_reached(t.b.tree, "BDIR", 2 * 65535));
  t.a.keys.push(platform::keys::kEsc);
  constexpr uint8_t kAborted = records::kPendingStartedHere | kKindLeftFirstLeftFunction;
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.shell.pending_operation == kAborted && c.shell.batch_name.empty() &&
           Node::screen_text(c, 23, 0, 31) == "Press [P] to proceed with Batch";
  }, kRunLimit));
  // The partial file is gone, the files after it are not there yet and the
  // right window's Erase has not run.
  EXPECT_FALSE(t.b.tree.exists("BDIR/HUGE.BIN"));
  EXPECT_FALSE(t.b.tree.exists("BDIR/ZLAST.TXT"));
  EXPECT_TRUE(t.b.tree.exists("BDIR/OLD.TMP"));
  // B knows what is pending here.
  EXPECT_TRUE(t.b.wait_until([](Computer& c) {
    return records::pending_kind(c.shell.pending_operation) == kKindLeftFirstLeftFunction &&
           c.shell.remote_batch_hold == 0;
  }));

  t.a.keys.push({'p', 0x19});
  ASSERT_TRUE(t.a.wait_until([](Computer& c) {
    return c.shell.pending_operation == 0 && c.shell.batch_name.empty() &&
           c.window_model.listing.has_listing(windows::Half::kRight);
  }, kRunLimit));
  ASSERT_TRUE(t.b.wait_until([](Computer& c) { return c.shell.remote_batch_hold == 0; }));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/SMALL.TXT", "small file\r\n"));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/BIG.DAT", patterned(70000, 1)));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/SUB/PIECE.BIN", patterned(65535, 2)));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/HUGE.BIN", huge));
  EXPECT_TRUE(holds(t.b.tree, "BDIR/ZLAST.TXT", "last"));
  EXPECT_FALSE(t.b.tree.exists("BDIR/OLD.TMP"));
  EXPECT_FALSE(t.b.tree.exists("BDIR/SCRATCH.TMP"));
  EXPECT_TRUE(t.b.tree.exists("BDIR/KEEP.TXT"));

  const std::string a_report = t.a.tree.read("crv.rpt");
  expect_in_order(a_report, {"Executing batch: NIGHTLY.CVB\r\n\r\n", "Copy aborted...\r\n",
                             "Batch aborted\r\n\r\n", "Proceeded with Batch\r\n\r\n",
                             "-> HUGE.BIN\r\n", "-> ZLAST.TXT\r\n", "Copy complete. \r\n",
                             "-> Erased: C:\\BDIR\\OLD.TMP\r\n", "Batch complete...\r\n\r\n"});
  EXPECT_EQ(count_of(a_report, "Executing batch: "), 1u) << a_report;
  const std::string b_report = t.b.tree.read("crv.rpt");
  expect_in_order(b_report, {"Copy aborted...\r\n", "<- HUGE.BIN\r\n", "<- ZLAST.TXT\r\n",
                             "Copy complete. \r\n"});
}

}  // namespace
}  // namespace crv::batch
