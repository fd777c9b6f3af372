/*
 * Exercises the copy between two local drives, from splitting a file into pieces to the progress
 * text. Tests in the fixture create source files, offer them to the work list and send it, then
 * compare the targets, the counters and the screen. A new target goes through a temporary file in
 * the target directory, so the tests also count the temporary files left there. The list must be
 * filled before it is sent, and answers to questions must be queued beforehand.
 */
#include "commands/copy_local.h"
#include "commands/copy_progress.h"
#include "commands/copy_screen.h"

#include <gtest/gtest.h>

#include "commands/copy_pieces.h"
#include "copy_fixture.h"

namespace crv::commands {
namespace {

using testing::CopyRig;
using testing::file_facts;
using testing::make_file;
using testing::pattern_bytes;

// An empty file still yields one piece, of length zero. An exact multiple has no empty piece at
// its end: 131070 gives two of 65535. Otherwise the last piece holds the remainder, as 70000 -
// 65535 = 4465.
TEST(CopyPieces, PiecesOf65535ThenTheRest) {
  EXPECT_EQ(piece_lengths(0), (std::vector<uint32_t>{0}));
  EXPECT_EQ(piece_lengths(1), (std::vector<uint32_t>{1}));
  EXPECT_EQ(piece_lengths(65535), (std::vector<uint32_t>{65535}));
  EXPECT_EQ(piece_lengths(65536), (std::vector<uint32_t>{65535, 1}));
  EXPECT_EQ(piece_lengths(70000), (std::vector<uint32_t>{65535, 4465}));
  EXPECT_EQ(piece_lengths(131070), (std::vector<uint32_t>{65535, 65535}));
  EXPECT_EQ(piece_lengths(131071), (std::vector<uint32_t>{65535, 65535, 1}));
}

class LocalCopy : public ::testing::Test, public CopyRig {
 protected:
  // Offers a file of the source directory as the window's entry would.
  void offer(std::string_view name, std::optional<uint32_t> listed_size = std::nullopt) {
    platform::FindBlock dta;
    // A failed assertion here leaves only this helper, not the test that called it, so the test
    // would go on without the entry.
    ASSERT_TRUE(fs.find_first("C:\\SRC\\" + std::string(name), 0x17, dta)) << name;
    WorkEntry e;
    e.decision = 0xFF;
    e.attr = dta.attr();
    e.time = dta.time();
    e.date = dta.date();
    // A caller can list a size the file does not have, to act out a source that changed after the
    // listing was read.
    e.size = listed_size.value_or(dta.size());
    e.name = dta.name();
    ASSERT_TRUE(state.work_list.append(e));
  }
  size_t temp_files_in_dst() {
    size_t n = 0;
    // Reads the host directory itself, so the count does not depend on which names a DOS search
    // would show.
    for (const auto& e : std::filesystem::directory_iterator(d_tree.path("dst")))
      if (e.path().filename().string().rfind(".~crv", 0) == 0) ++n;
    return n;
  }
};

TEST_F(LocalCopy, FilesArriveWholeWithDatesTimesAndAttributes) {
  struct Case {
    const char* name;
    size_t size;
    uint8_t attr;
  };
  // The sizes lie on and around the piece limit of 65535, and the attributes include read-only
  // (0x21) and hidden (0x22), which must be on the target at the end without hindering the
  // writing.
  const Case cases[] = {{"EMPTY.DAT", 0, 0x20},
                        {"ONE.DAT", 65535, 0x21},
                        {"TWO.DAT", 65536, 0x00},
                        {"ODD.DAT", 70000, 0x22},
                        {"SMALL.TXT", 17, 0x20}};
  uint32_t total = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(make_file(fs, std::string("C:\\SRC\\") + c.name, pattern_bytes(c.size), c.attr,
                          {0x4D21, 0x5A3C}));
    offer(c.name);
    total += static_cast<uint32_t>(c.size);
  }
  ASSERT_TRUE(local_send_work_list(ctx));
  for (const Case& c : cases) {
    auto f = file_facts(fs, std::string("D:\\DST\\") + c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->content, pattern_bytes(c.size)) << c.name;
    EXPECT_EQ(f->attr, c.attr) << c.name;
    // The stamp decodes to 1 September 2018, 11:17:56, and must be the source's rather than the
    // time of the copy.
    EXPECT_EQ(f->stamp, (platform::DosStamp{0x4D21, 0x5A3C})) << c.name;
  }
  EXPECT_EQ(state.counters.files_copied, 5);
  EXPECT_EQ(state.counters.bytes_copied, total);
  EXPECT_FALSE(state.aborted());
  EXPECT_EQ(temp_files_in_dst(), 0u);
  EXPECT_NE(screen_text().find("Ready to send C:\\SRC\\ODD.DAT"), std::string::npos);
  EXPECT_NE(screen_text().find("    70000 bytes copied"), std::string::npos);
}

TEST_F(LocalCopy, DiskFullInTheMiddleLeavesTheOldTargetAndRemovesThePartialFile) {
  const std::string big = pattern_bytes(3000000);  // more than one copy step
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\BIG.DAT", big));
  ASSERT_TRUE(make_file(fs, "D:\\DST\\BIG.DAT", "old target", 0x20, {0x3000, 0x1000}));
  const auto before = file_facts(fs, "D:\\DST\\BIG.DAT");
  offer("BIG.DAT");
  int writes = 0;
  fs.set_fault_hook([&](platform::HostOp op, const std::string& path) {
    // Only writes to the temporary file are counted. The first succeeds and the second reports a
    // full disk, so a partial file really exists when the copy fails.
    if (op == platform::HostOp::kWrite && path.find(".~crv") != std::string::npos && ++writes == 2)
      return ENOSPC;
    return 0;
  });
  EXPECT_FALSE(local_send_work_list(ctx));
  // Removed before the checks, so that the hook and the local counter it refers to play no further
  // part.
  fs.set_fault_hook(nullptr);
  EXPECT_TRUE(state.target_full);
  EXPECT_TRUE(state.aborted());
  auto after = file_facts(fs, "D:\\DST\\BIG.DAT");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->content, before->content);
  EXPECT_EQ(after->stamp, before->stamp);
  EXPECT_EQ(after->attr, before->attr);
  EXPECT_EQ(temp_files_in_dst(), 0u);
  EXPECT_EQ(state.counters.files_copied, 0);
  // The step that did get through is not counted, as the file never arrived.
  EXPECT_EQ(state.counters.bytes_copied, 0u);
  // The interrupted entry stays for [P].
  ASSERT_EQ(state.work_list.entry_count(), 1u);
  EXPECT_EQ(state.work_list.entry(0).name, "BIG.DAT");
}

TEST_F(LocalCopy, EscAtTheOverwriteQuestionLeavesTheOldTargetByteIdentical) {
  settings.confirm_overwrite = records::kYes;
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\A.TXT", "new a"));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\B.TXT", "new b"));
  ASSERT_TRUE(make_file(fs, "D:\\DST\\B.TXT", "old b", 0x22, {0x3000, 0x1000}));
  const auto before = file_facts(fs, "D:\\DST\\B.TXT");
  offer("A.TXT");
  offer("B.TXT");
  // Held back until a question waits for a key. Queued at once, the Esc could be taken by an
  // earlier look at the keyboard and abort before B.TXT is reached.
  keyboard.push_when_asked({0x1B, 0x01});
  EXPECT_FALSE(local_send_work_list(ctx));
  ASSERT_TRUE(file_facts(fs, "D:\\DST\\A.TXT"));
  // The abort does not undo the file that was finished before the question.
  EXPECT_EQ(file_facts(fs, "D:\\DST\\A.TXT")->content, "new a");
  const auto after = file_facts(fs, "D:\\DST\\B.TXT");
  EXPECT_EQ(after->content, before->content);
  EXPECT_EQ(after->stamp, before->stamp);
  EXPECT_EQ(after->attr, before->attr);
  EXPECT_NE(screen_text().find("Already on target!  Overwrite it? (Y/N) N"), std::string::npos);
}

TEST_F(LocalCopy, OverwriteAnsweredYesReplacesAndOtherKeysRefuse) {
  settings.confirm_overwrite = records::kYes;
  for (const char* n : {"A.TXT", "B.TXT"}) {
    ASSERT_TRUE(make_file(fs, std::string("C:\\SRC\\") + n, "new"));
    ASSERT_TRUE(make_file(fs, std::string("D:\\DST\\") + n, "old"));
    offer(n);
  }
  keyboard.push_char_when_asked('y');
  // Keys are released one at a time and in order, so 'y' answers for A.TXT and 'x' for B.TXT.
  // Anything but yes counts as a refusal, and the list still runs to its end.
  keyboard.push_char_when_asked('x');
  ASSERT_TRUE(local_send_work_list(ctx));
  EXPECT_EQ(file_facts(fs, "D:\\DST\\A.TXT")->content, "new");
  EXPECT_EQ(file_facts(fs, "D:\\DST\\B.TXT")->content, "old");
  EXPECT_EQ(state.counters.files_copied, 1);
  EXPECT_EQ(state.counters.overwrite_rejected, 1);
}

TEST_F(LocalCopy, TheWholeCopysProgressCountsWhatWentAndDropsARefusedOverwrite) {
  settings.confirm_overwrite = records::kYes;
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\BIG.DAT", pattern_bytes(70000)));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\KEPT.TXT", pattern_bytes(3000)));
  ASSERT_TRUE(make_file(fs, "D:\\DST\\KEPT.TXT", "old"));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\NEW.TXT", pattern_bytes(2000)));
  for (const char* n : {"BIG.DAT", "KEPT.TXT", "NEW.TXT"}) offer(n);
  keyboard.push_char_when_asked('n');
  {
    // While this object lives it is the console's frame painter and the clock runs in waits. The
    // block's end must undo both, which is checked after it.
    const CopyProgressLine progress(ctx);
    draw_copy_screen(console, "D:\\DST", settings);
    EXPECT_EQ(console.frame_painter, &progress);
    EXPECT_TRUE(console.clock_in_waits);
    ASSERT_TRUE(local_send_work_list(ctx));
    // The three files add up to 75000 bytes. The refused KEPT.TXT takes its 3000 off the total, so
    // that done and total can still meet at 72000.
    EXPECT_EQ(state.progress.total, 72000u);
    EXPECT_EQ(state.progress.done, 72000u);
    progress_finish(ctx);
  }
  EXPECT_EQ(console.frame_painter, nullptr);
  EXPECT_FALSE(console.clock_in_waits);
  // Right-aligned in the bottom row's last 24 columns, after its own text.
  std::string row;
  for (int col = 0; col < 80; ++col) row += static_cast<char>(screen.cell(24, col).ch);
  EXPECT_NE(row.find("Press [Esc] to Abort"), std::string::npos) << row;
  // 72000 / 1024 is about 70.3, shown as 70K.
  const size_t at = row.find("70K/70K ");
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_GE(at, static_cast<size_t>(kProgressCol)) << row;
  EXPECT_EQ(row.back(), '0') << row;  // "... 0:00"
}

TEST(CopyProgressText, DoneTotalRateAndTimeLeftInTwentyFourColumns) {
  struct Case {
    uint64_t done, total, elapsed_ms;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 0, "0 0/s"},                                 // nothing known yet
      {0, 3145728, 5000, "0/3.0M 0/s --:--"},             // nothing moved: no time left
      {1234567, 3145728, 10000, "1.2M/3.0M 121K/s 0:15"},  // the usual line
      {5000, 4000, 1000, "4.9K 4.9K/s"},                  // past the total: none shown
      {999, 999, 1000, "999/999 999/s 0:00"},
      {1000, 100000000, 1000, "1.0K/95M 1.0K/s 27h46m"},
      {1, 1000000000000ull, 100000000, "1/931G 0/s --:--"},
  };
  for (const Case& c : cases) {
    const std::string text = progress_text(c.done, c.total, c.elapsed_ms);
    EXPECT_EQ(text, c.text);
    // Longer text would not fit the columns kept for it in the bottom row.
    EXPECT_LE(text.size(), static_cast<size_t>(kProgressWidth)) << c.text;
  }
}

TEST_F(LocalCopy, SourceShorterOrLongerThanListedMakesNoTarget) {
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\SHRUNK.DAT", pattern_bytes(1000)));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\GREW.DAT", pattern_bytes(70000)));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\OK.DAT", "fine"));
  offer("SHRUNK.DAT", 5000);
  // The listed size is exactly one full piece, so the extra bytes show only if the copy looks past
  // the last piece it expects.
  offer("GREW.DAT", 65535);
  offer("OK.DAT");
  // A source of the wrong size is skipped and the list goes on, so the result is still true and
  // OK.DAT arrives.
  ASSERT_TRUE(local_send_work_list(ctx));
  EXPECT_FALSE(file_facts(fs, "D:\\DST\\SHRUNK.DAT"));
  EXPECT_FALSE(file_facts(fs, "D:\\DST\\GREW.DAT"));
  EXPECT_EQ(file_facts(fs, "D:\\DST\\OK.DAT")->content, "fine");
  EXPECT_EQ(state.counters.files_copied, 1);
  EXPECT_EQ(temp_files_in_dst(), 0u);
}

TEST_F(LocalCopy, LeftoverTemporaryFilesAreSweptWhenACopyWritesThere) {
  // Stands for a file left by an earlier run. The final count of zero covers it as well as the
  // temporary file of this copy.
  d_tree.write("dst/.~crv-partial.99.1.1", "crashed");
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\A.TXT", "a"));
  offer("A.TXT");
  ASSERT_TRUE(local_send_work_list(ctx));
  EXPECT_EQ(temp_files_in_dst(), 0u);
}

TEST_F(LocalCopy, SimulateCopyWritesNothingButCounts) {
  settings.simulate_copy = records::kYes;
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\A.TXT", "12345"));
  // The list now stands for the subdirectory NEWDIR, which exists on the source side only. A real
  // copy would need it on the target.
  state.work_list.reset("NEWDIR", 0x10);
  c_tree.make_dir("src/newdir");
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\NEWDIR\\B.TXT", "123"));
  platform::FindBlock dta;
  ASSERT_TRUE(fs.find_first("C:\\SRC\\NEWDIR\\B.TXT", 0x17, dta));
  // Filled by hand because offer() looks in C:\SRC itself, not below it.
  WorkEntry e;
  e.name = "B.TXT";
  e.size = 3;
  state.work_list.append(e);
  ASSERT_TRUE(local_send_work_list(ctx));
  EXPECT_FALSE(d_tree.exists("dst/newdir"));
  // A.TXT was created but not put on the list, so one file and its 3 bytes are counted.
  EXPECT_EQ(state.counters.files_copied, 1);
  EXPECT_EQ(state.counters.bytes_copied, 3u);
}

}  // namespace
}  // namespace crv::commands
