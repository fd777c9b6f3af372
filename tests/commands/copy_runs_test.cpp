/*
 * Runs the copy commands against temporary C: and D: trees and checks what arrives, which tags
 * change, what the screen says and what the report receives. CopyRig supplies the shared settings,
 * model, keyboard and ctx that the commands work on. Files have to exist before read_listings(),
 * and tags are set after it, because a tag is a byte in a listing record. Results are read back
 * through DOS services (file_facts) or straight from the host tree (d_tree).
 */
#include "commands/copy_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "copy_fixture.h"
#include "records/pending_operation.h"

namespace crv::commands {
namespace {

using testing::CopyRig;
using testing::file_facts;
using testing::make_file;
using testing::pattern_bytes;
using windows::Half;

class CopyRuns : public ::testing::Test, public CopyRig {
 protected:
  // Every host file below a directory of a tree, relative names.
  static std::set<std::string> host_files(const test::TempTree& t, std::string_view rel) {
    // Directories get a trailing slash, so a file named "sub" could not pass for the directory
    // "sub/" when the sets are compared.
    std::set<std::string> out;
    const std::filesystem::path base = t.path(rel);
    for (auto it = std::filesystem::recursive_directory_iterator(base);
         it != std::filesystem::recursive_directory_iterator(); ++it)
      out.insert(std::filesystem::relative(it->path(), base).string() +
                 (it->is_directory() ? "/" : ""));
    return out;
  }
};

TEST_F(CopyRuns, TaggedFilesAndTreesArriveAndShowTheCopiedMark) {
  settings.copy_subdirectories = records::kYes;
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\A.TXT", "aaa", 0x21, {0x4D21, 0x5A3C}));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\B.TXT", "bbbb"));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\SKIP.TXT", "not tagged"));
  ASSERT_TRUE(fs.make_dir("C:\\SRC\\TREE"));
  ASSERT_TRUE(fs.make_dir("C:\\SRC\\TREE\\INNER"));
  // 70000 bytes is more than a 16-bit length can hold, and more than the 65536-byte buffer of
  // file_facts, so this file needs several reads on the way back.
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\TREE\\T1.DAT", pattern_bytes(70000), 0x20, {0x4000, 0x100}));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\TREE\\INNER\\DEEP.DAT", "deep", 0x00));
  read_listings();
  for (const char* n : {"A.TXT", "B.TXT", "TREE"}) tag(Half::kLeft, n);
  copy_tagged(ctx);
  EXPECT_EQ(file_facts(fs, "D:\\DST\\A.TXT")->attr, 0x21);
  EXPECT_EQ(file_facts(fs, "D:\\DST\\A.TXT")->stamp, (platform::DosStamp{0x4D21, 0x5A3C}));
  EXPECT_EQ(file_facts(fs, "D:\\DST\\B.TXT")->content, "bbbb");
  EXPECT_EQ(file_facts(fs, "D:\\DST\\TREE\\T1.DAT")->content, pattern_bytes(70000));
  EXPECT_EQ(file_facts(fs, "D:\\DST\\TREE\\INNER\\DEEP.DAT")->attr, 0x00);
  EXPECT_FALSE(file_facts(fs, "D:\\DST\\SKIP.TXT"));
  // 0xFE is the copied mark. It replaces the tag only on entries that were sent; the untagged
  // SKIP.TXT stays at 0x00.
  for (const char* n : {"A.TXT", "B.TXT", "TREE"}) EXPECT_EQ(tag_of(Half::kLeft, n), 0xFE) << n;
  EXPECT_EQ(tag_of(Half::kLeft, "SKIP.TXT"), 0x00);
  EXPECT_EQ(pending_operation, 0);
  // A.TXT 3 + B.TXT 4 + T1.DAT 70000 + DEEP.DAT 4 = 70011 bytes in 4 files. Directories are not
  // counted as files.
  EXPECT_NE(screen_text().find("4 File(s) Containing 70011 Bytes Copied 100% Error Free."),
            std::string::npos)
      << screen_text();
  EXPECT_NE(screen_text().find("Copy complete."), std::string::npos);
  // The target window shows what arrived.
  EXPECT_EQ(model.listing.entry_count(Half::kRight), 5u);  // with "." and ".."
}

TEST_F(CopyRuns, WithoutSubdirectoriesOnlyTheFilesDirectlyInsideAreSent) {
  ASSERT_TRUE(fs.make_dir("C:\\SRC\\TREE"));
  ASSERT_TRUE(fs.make_dir("C:\\SRC\\TREE\\INNER"));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\TREE\\T1.DAT", "t1"));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\TREE\\INNER\\DEEP.DAT", "deep"));
  read_listings();
  tag(Half::kLeft, "TREE");
  copy_tagged(ctx);
  EXPECT_TRUE(file_facts(fs, "D:\\DST\\TREE\\T1.DAT"));
  // Not even an empty INNER may appear: without the setting, the walk creates no directories below
  // the tagged one.
  EXPECT_FALSE(d_tree.exists("dst/tree/inner"));
}

TEST_F(CopyRuns, RelativePathOf61IsWalkedAnd62Skipped) {
  settings.copy_subdirectories = records::kYes;
  // With both windows on a root, the relative path starts at the tagged directory itself, which
  // makes its length easy to set.
  model.left_header.set_path("C:\\");
  model.right_header.set_path("D:\\");
  // Five levels of 9 characters make 45, and the last level adds 13. With "TOP" that is 3 + 45 +
  // 13 = 61, with "TOP2" it is 62, one on each side of the limit.
  const std::string five = "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH";
  const std::string walked = "TOP" + five + "\\ABCDEFGH.IJK";
  const std::string skipped = "TOP2" + five + "\\ABCDEFGH.IJK";
  ASSERT_EQ(walked.size(), 61u);
  ASSERT_EQ(skipped.size(), 62u);
  for (const std::string& rel : {walked, skipped}) {
    std::string host = rel;
    for (char& ch : host) ch = ch == '\\' ? '/' : static_cast<char>(std::tolower(ch));
    c_tree.make_dir(host);
  }
  read_listings();
  tag(Half::kLeft, "TOP");
  tag(Half::kLeft, "TOP2");
  copy_tagged(ctx);
  EXPECT_TRUE(d_tree.exists("top/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh.ijk"));
  // The parent, 4 + 45 = 49 characters long, is still created. Only the level that passes the
  // limit is left out, not the whole branch.
  EXPECT_TRUE(d_tree.exists("top2/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh"));
  EXPECT_FALSE(d_tree.exists("top2/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh/abcdefgh.ijk"));
}

TEST_F(CopyRuns, EscThenProceedFinishesWithEveryFileCompleteAndNoneTwice) {
  settings.generate_report = records::kYes;
  settings.copy_subdirectories = records::kYes;
  std::set<std::string> expected;
  ASSERT_TRUE(fs.make_dir("C:\\SRC\\SUB"));
  for (int i = 0; i < 12; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    // Each file has its own seed, so content that ended up under another name would show. The same
    // names are used in SUB to catch a mix-up between the two levels.
    ASSERT_TRUE(make_file(fs, "C:\\SRC\\" + name, pattern_bytes(90000, i)));
    ASSERT_TRUE(make_file(fs, "C:\\SRC\\SUB\\" + name, pattern_bytes(1000, i + 50)));
    expected.insert("f" + std::to_string(i) + ".dat");
    expected.insert("sub/f" + std::to_string(i) + ".dat");
  }
  expected.insert("sub/");
  read_listings();
  // Tags every record of the left listing by writing the tag byte directly, SUB included, so that
  // a single run covers both levels.
  for (size_t i = 0; i < model.listing.entry_count(Half::kLeft); ++i)
    model.listing.record(Half::kLeft, i)[windows::dir_entry_offset::kTag] = windows::kTagTagged;
  // Esc is held back by a count of 40 so that it arrives during the run. The report checks below
  // require that some files, but fewer than 24, were copied by then.
  keyboard.push_after_looks({0x1B, 0x01}, 40);
  copy_tagged(ctx);
  // Nonzero low bits mean that an operation is waiting to be resumed. Without them resume_copy()
  // would have nothing to continue, so the test stops here.
  ASSERT_NE(pending_operation & 0x0F, 0) << "the copy was not interrupted";
  EXPECT_EQ(pending_operation & records::kPendingStartedHere, records::kPendingStartedHere);
  EXPECT_NE(screen_text().find("Copy aborted..."), std::string::npos);
  ASSERT_TRUE(resume_copy(ctx));
  EXPECT_EQ(pending_operation, 0);
  EXPECT_EQ(host_files(d_tree, "dst"), expected);
  for (int i = 0; i < 12; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    EXPECT_EQ(file_facts(fs, "D:\\DST\\" + name)->content, pattern_bytes(90000, i)) << name;
    EXPECT_EQ(file_facts(fs, "D:\\DST\\SUB\\" + name)->content, pattern_bytes(1000, i + 50));
    EXPECT_EQ(tag_of(Half::kLeft, name), 0xFE) << name;
  }
  ASSERT_EQ(report.summaries.size(), 2u);
  EXPECT_TRUE(report.summary_aborted[0]);
  EXPECT_GT(report.summaries[0].files_copied, 0);  // interrupted in the middle
  EXPECT_LT(report.summaries[0].files_copied, 24);
  EXPECT_FALSE(report.summary_aborted[1]);
  // 12 files at each of two levels make 24. The two partial counts must add up to exactly that, so
  // the file under way at the Esc is counted once.
  EXPECT_EQ(report.summaries[0].files_copied + report.summaries[1].files_copied, 24);
  // Every file appears as copied in exactly one reported batch.
  std::multiset<std::string> copied;
  for (const auto& l : report.lists)
    for (const auto& [decision, name] : l.entries)
      if (decision == kCopy) copied.insert(l.source + "\\" + name);
  // The multiset keeps repeats and the set drops them. Both sizes being 24 means that no file was
  // missed and none was listed twice. The source directory is part of the key because F0.DAT
  // exists at both levels.
  EXPECT_EQ(copied.size(), 24u);
  EXPECT_EQ(std::set<std::string>(copied.begin(), copied.end()).size(), 24u);
}

TEST_F(CopyRuns, WildcopyExcludesAnExtensionAtEveryLevelAndLeavesTagsAlone) {
  settings.copy_subdirectories = records::kYes;
  ASSERT_TRUE(fs.make_dir("C:\\SRC\\SUB"));
  for (const char* n : {"KEEP.C", "DROP.BAK", "SUB\\IN.C", "SUB\\OLD.BAK"})
    ASSERT_TRUE(make_file(fs, std::string("C:\\SRC\\") + n, n));
  read_listings();
  state.include_spec = "*.*";
  state.exclude_spec = "*.BAK";
  wildcopy_run(ctx);
  EXPECT_TRUE(file_facts(fs, "D:\\DST\\KEEP.C"));
  EXPECT_TRUE(file_facts(fs, "D:\\DST\\SUB\\IN.C"));
  EXPECT_FALSE(file_facts(fs, "D:\\DST\\DROP.BAK"));
  EXPECT_FALSE(file_facts(fs, "D:\\DST\\SUB\\OLD.BAK"));
  // Wildcopy selects by pattern, so a copied file does not get the 0xFE mark that a tagged copy
  // leaves.
  EXPECT_EQ(tag_of(Half::kLeft, "KEEP.C"), 0x00);
}

TEST_F(CopyRuns, CursorFileWithTheDateFilterCountsTheRejection) {
  settings.generate_report = records::kYes;
  settings.date_mode = records::kDateGiven;
  settings.date_operator = kDateLater;
  settings.copy_date = {'0', '1', '-', '0', '1', '-', '2', '0', '\0'};
  // In the DOS date 0x4D21 the top 7 bits are 38, giving 1980 + 38 = 2018, before the 01-01-20
  // that the filter asks files to be later than.
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\OLD.TXT", "x", 0x20, {0x4D21, 0}));  // 2018
  read_listings();
  model.state.cursor_index = static_cast<uint16_t>(index_of(Half::kLeft, "OLD.TXT"));
  model.store_window_state();
  copy_cursor_entry(ctx);
  EXPECT_FALSE(file_facts(fs, "D:\\DST\\OLD.TXT"));
  ASSERT_EQ(report.summaries.size(), 1u);
  EXPECT_EQ(report.summaries[0].date_rejected, 1);
  EXPECT_NE(screen_text().find("Date not as specified:  . . . . . . . . .     1"),
            std::string::npos)
      << screen_text();
}

TEST_F(CopyRuns, SimulateCopyCountsButWritesNothingAndKeepsTags) {
  settings.simulate_copy = records::kYes;
  settings.copy_subdirectories = records::kYes;
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\A.TXT", "12345"));
  ASSERT_TRUE(fs.make_dir("C:\\SRC\\TREE"));
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\TREE\\B.TXT", "12"));
  read_listings();
  tag(Half::kLeft, "A.TXT");
  tag(Half::kLeft, "TREE");
  copy_tagged(ctx);
  EXPECT_FALSE(d_tree.exists("dst/a.txt"));
  EXPECT_FALSE(d_tree.exists("dst/tree"));
  // Still 0xFF, not 0xFE: the selection survives a simulation and can be used for a real copy.
  EXPECT_EQ(tag_of(Half::kLeft, "A.TXT"), 0xFF);
  EXPECT_EQ(tag_of(Half::kLeft, "TREE"), 0xFF);
  const std::string text = screen_text();
  // 5 bytes of A.TXT and 2 of TREE\B.TXT make the 7.
  EXPECT_NE(text.find("2 File(s) Containing 7 Bytes in SIMULATED Copy."), std::string::npos)
      << text;
  EXPECT_NE(text.find("No files were copied!"), std::string::npos);
}

TEST_F(CopyRuns, ChecksRefuseTheSameDirectoryAndAMissingOtherListing) {
  ASSERT_TRUE(make_file(fs, "C:\\SRC\\A.TXT", "a"));
  read_listings();
  model.right_header.set_path("C:\\SRC");
  EXPECT_FALSE(copy_checks(ctx));
  // A refusal adds one status line and a passed check adds none, so the count goes from 1 to 2
  // only at the second refusal.
  EXPECT_EQ(main_screen.status_lines, 1);
  model.right_header.set_path("D:\\DST");
  EXPECT_TRUE(copy_checks(ctx));
  model.listing.put_marker(Half::kRight, 0, windows::kNoListing);
  EXPECT_FALSE(copy_checks(ctx));
  EXPECT_EQ(main_screen.status_lines, 2);
}

}  // namespace
}  // namespace crv::commands
