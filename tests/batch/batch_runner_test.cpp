/*
 * Runs whole batches on one computer, without a link, and checks the outcome on disk, on screen
 * and in the report. Each test writes its batch files into the fixture's tree, starts the program
 * with a batch name, then lets run_batch_passes() carry the run on, through a chained batch where
 * there is one. The batch files have to exist before start(), and the report is read after the
 * passes.
 */
#include "batch/batch_runner.h"

#include <gtest/gtest.h>

#include "batch_fixture.h"
#include "records/pending_operation.h"

namespace crv::batch {
namespace {

using testing::BatchFixture;
using testing::Job;
using testing::record_of;

// The source has files on three levels and one *.TMP for the exclusion; the destination has one
// file that *.TMP matches and one that it does not.
class BatchRunLocal : public BatchFixture {
 protected:
  BatchRunLocal() {
    tree.make_dir("src/sub/deep");
    tree.write("src/A.TXT", "alpha");
    tree.write("src/B.DOC", "bravo");
    tree.write("src/SKIP.TMP", "not copied");
    tree.write("src/sub/C.TXT", "charlie");
    tree.write("src/sub/deep/D.TXT", "delta");
    tree.make_dir("dst");
    tree.write("dst/OLD.TMP", "stale");
    tree.write("dst/KEEP.TXT", "kept");
    tree.make_dir("dst/TMPDIR.TMP");  // a directory: Erase tags files only
  }
};

TEST_F(BatchRunLocal, WildcopyAndEraseThenChainToABatchThatQuits) {
  records::SettingsRecord s = testing::local_settings();
  s.copy_subdirectories = records::kYes;
  // The left function copies from C:\SRC into the other window's C:\DST, and the right one erases
  // there. The next batch is named without an extension and still leads to SECOND.CVB.
  write_batch("FIRST.CVB",
              record_of({"C:\\SRC", kFunctionWildcopy, "*.*", "*.TMP"},
                        {"C:\\DST", kFunctionErase, "*.TMP", ""}, kRunNextBatch, "second"),
              s);
  write_batch("SECOND.CVB", record_of({}, {}, kQuitCorvane), s);

  ASSERT_EQ(start("first"), std::nullopt);
  EXPECT_EQ(computer.shell.batch_name, "FIRST.CVB");
  run_batch_passes();

  EXPECT_TRUE(computer.shell.quit);
  EXPECT_EQ(computer.shell.exit_code, 0);
  EXPECT_EQ(tree.read("dst/a.txt"), "alpha");
  EXPECT_EQ(tree.read("dst/b.doc"), "bravo");
  EXPECT_EQ(tree.read("dst/sub/c.txt"), "charlie");
  EXPECT_EQ(tree.read("dst/sub/deep/d.txt"), "delta");
  // Copies arrive under lower-case names, so both spellings are tested in case the host tells them
  // apart.
  EXPECT_FALSE(tree.exists("dst/skip.tmp") || tree.exists("dst/SKIP.TMP"));
  EXPECT_FALSE(tree.exists("dst/OLD.TMP"));
  EXPECT_TRUE(tree.exists("dst/KEEP.TXT"));
  EXPECT_TRUE(tree.exists("dst/TMPDIR.TMP"));
  // The exclusion kept this file from being copied, and the right window's Erase worked on C:\DST,
  // so the source file stays.
  EXPECT_TRUE(tree.exists("src/SKIP.TMP"));

  const std::string r = report();
  EXPECT_EQ(count_of(r, "Executing batch: FIRST.CVB\r\n"), 1);
  EXPECT_EQ(count_of(r, "Executing batch: SECOND.CVB\r\n"), 1);
  EXPECT_LT(r.find("Executing batch: FIRST.CVB"), r.find("-> Erased: "));
  // A missing text gives npos, the largest size_t. Without an Erased line the comparison above
  // would pass, but this one would fail.
  EXPECT_LT(r.find("-> Erased: "), r.find("Executing batch: SECOND.CVB"));
  EXPECT_EQ(count_of(r, "Batch complete..."), 1);  // the quitting batch
  EXPECT_NE(r.find("Quit at "), std::string::npos);
  // 0x1A, the DOS end-of-file character, closes the report once the program has quit.
  EXPECT_EQ(r.back(), '\x1A');
}

TEST_F(BatchRunLocal, EmptySpecificationsOnlyLogBothWindowsAndRemain) {
  // With an empty include neither Erase has anything to select, so logging the windows is all that
  // remains of the batch.
  write_batch("LOGONLY.CVB",
              record_of({"C:\\SRC", kFunctionErase, "", "*.*"}, {"", kFunctionErase, "", ""},
                        kRemainInCorvane),
              testing::local_settings());
  ASSERT_EQ(start("logonly"), std::nullopt);
  run_batch_passes();
  EXPECT_FALSE(computer.shell.quit);
  EXPECT_TRUE(computer.shell.batch_name.empty());
  EXPECT_EQ(computer.window_model.left_header.path(), "C:\\SRC");
  EXPECT_EQ(computer.window_model.right_header.path(), "C:\\");  // [don't change]
  EXPECT_TRUE(tree.exists("src/A.TXT"));
  EXPECT_TRUE(display.shown("Batch complete..."));
  EXPECT_EQ(records::pending_kind(computer.shell.pending_operation), records::kPendingNone);
  // The batch's settings stay in effect.
  EXPECT_EQ(computer.settings.live.generate_report, records::kYes);
}

TEST_F(BatchRunLocal, DircopyTakesMatchingDirectoriesMinusExcludedOnes) {
  tree.make_dir("src/other");
  tree.write("src/other/E.TXT", "echo");
  records::SettingsRecord s = testing::local_settings();
  s.copy_subdirectories = records::kYes;
  // *.* picks the directories sub and other, and OTHER drops the second although it was created in
  // lower case. Files inside sub come along with it, whereas A.TXT, directly in the source, does
  // not. The right Wildcopy has empty specifications and copies nothing back.
  write_batch("DIRS.CVB",
              record_of({"C:\\SRC", kFunctionDircopy, "*.*", "OTHER"}, {"C:\\DST", kFunctionWildcopy, "", ""}, kRemainInCorvane),
              s);
  ASSERT_EQ(start("dirs"), std::nullopt);
  run_batch_passes();
  EXPECT_EQ(tree.read("dst/sub/deep/d.txt"), "delta");
  EXPECT_FALSE(tree.exists("dst/other"));
  EXPECT_FALSE(tree.exists("dst/a.txt"));  // files are not directories
}

TEST_F(BatchRunLocal, AMissingNextBatchEndsTheRunAndCannotBeResumed) {
  write_batch("FIRST.CVB", record_of({}, {}, kRunNextBatch, "nowhere"), testing::local_settings());
  ASSERT_EQ(start("first"), std::nullopt);
  run_batch_passes();
  // The message shows the name as the record holds it, without an extension.
  EXPECT_TRUE(display.shown("Cannot find nowhere"));
  EXPECT_EQ(computer.shell.pending_operation, records::kPendingStartedHere | kKindNextBatch);
  EXPECT_TRUE(computer.shell.batch_name.empty());
  EXPECT_FALSE(computer.shell.quit);
  // [P] offers nothing and does nothing for it.
  EXPECT_EQ(row(23, 0, 26), std::string(26, ' '));
  key(platform::keys::kP);
  run_keys();
  EXPECT_TRUE(computer.shell.batch_name.empty());
  EXPECT_EQ(computer.shell.pending_operation, records::kPendingStartedHere | kKindNextBatch);
}

TEST_F(BatchRunLocal, ChainingAppliesTheNextBatchsSettings) {
  records::SettingsRecord quiet = testing::local_settings();
  quiet.generate_report = records::kNo;
  records::SettingsRecord reporting = testing::local_settings();
  reporting.sort_descending = records::kYes;
  write_batch("FIRST.CVB", record_of({}, {}, kRunNextBatch, "second"), quiet);
  write_batch("SECOND.CVB", record_of({}, {}, kRemainInCorvane), reporting);
  ASSERT_EQ(start("first"), std::nullopt);
  // start() alone must not open a report when the first batch has reporting off.
  EXPECT_FALSE(tree.exists("bin/crv.rpt"));
  run_batch_passes();
  EXPECT_EQ(computer.settings.live.sort_descending, records::kYes);
  EXPECT_EQ(computer.batch.current_batch_name, "SECOND.CVB");
  // Reporting began with the second batch: its report opens with it.
  const std::string r = report();
  // rfind with position 0 can match at the very beginning or nowhere, so this is a starts-with
  // test.
  EXPECT_EQ(r.rfind("Corvane Report started on ", 0), 0u);
  EXPECT_EQ(count_of(r, "Executing batch: FIRST.CVB"), 0);
  EXPECT_EQ(count_of(r, "Executing batch: SECOND.CVB"), 1);
}

TEST_F(BatchRunLocal, RightWindowFirstPausesBeforeTheLeftFunction) {
  tree.write("dst/X.TMP", "x");
  tree.write("src/Y.TMP", "y");
  BatchRecord r = record_of({"C:\\SRC", kFunctionErase, "Y.TMP", ""},
                            {"C:\\DST", kFunctionErase, "X.TMP", ""}, kRemainInCorvane);
  r.start_window = kStartRight;
  write_batch("RFIRST.CVB", r, testing::local_settings());
  ASSERT_EQ(start("rfirst"), std::nullopt);
  // Read after start(), so time spent starting up does not count towards the four pauses.
  const uint64_t before = clock.monotonic_ms();
  run_batch_passes();
  const std::string rep = report();
  // The arrow marks the window, -> for the right and <- for the left, so this order proves that
  // the right function ran first.
  EXPECT_LT(rep.find("-> Erased: C:\\DST\\X.TMP"), rep.find("<- Erased: C:\\SRC\\Y.TMP"));
  // Each function's own pause after its tagging, plus the pause before the
  // second function and the final message.
  EXPECT_GE(clock.monotonic_ms() - before, 4u * ui::kTimedPauseMs);
}

}  // namespace
}  // namespace crv::batch
