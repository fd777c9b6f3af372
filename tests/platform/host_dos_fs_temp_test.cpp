/*
 * Checks replacing a file by way of a temporary host file. create_temp gives a handle for a target
 * name, the data goes into a separate host file that searches don't show, and commit_temp renames
 * it over the target with the stamp and attributes in place. Discarding, closing or a failed
 * commit removes the temporary file and keeps the old entry. The remaining tests cover the sweep
 * of leftovers and the cached directory listing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/host_directory.h"
#include "platform/host_dos_fs_test_support.h"

namespace crv::test {
namespace {

using platform::DosStamp;

class HostDosFsTemp : public HostDosFsTest {
 protected:
  // Looks at the host directory itself, since DOS searches hide these files. Subdirectories are
  // not entered.
  size_t host_temp_files(const std::string& rel = "") {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(tree.path(rel)))
      if (platform::is_temp_file_name(e.path().filename().string())) ++n;
    return n;
  }
  // A short write counts as a failure too.
  bool write_all(platform::FileHandle h, std::string_view s) {
    auto n = fs->write(h, {reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    return n && *n == s.size();
  }
};

TEST_F(HostDosFsTemp, CommitReplacesTheEntryWithStampAndAttributesInOneStep) {
  ASSERT_TRUE(write_file("C:\\DATA.TXT", "old contents"));
  auto h = fs->create_temp("C:\\DATA.TXT");
  ASSERT_TRUE(h);
  ASSERT_TRUE(write_all(*h, "new"));
  // While it is written, nothing new shows and the old file is whole.
  EXPECT_EQ(names("C:\\*.*", 0x17), std::vector<std::string>{"DATA.TXT"});
  EXPECT_EQ(read_file("C:\\DATA.TXT"), "old contents");
  EXPECT_EQ(host_temp_files(), 1u);
  const DosStamp stamp{0x4D21, 0x5A3C};
  fs->set_stamp(*h, stamp);
  // 0x21 is archive plus read-only. The stamp has to be given before this call, as the commit
  // finishes the handle's work.
  ASSERT_TRUE(fs->commit_temp(*h, 0x21));
  EXPECT_EQ(read_file("C:\\DATA.TXT"), "new");
  auto e = entries("C:\\*.*", 0x17);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e["DATA.TXT"].attr(), 0x21);
  EXPECT_EQ(e["DATA.TXT"].date(), stamp.date);
  EXPECT_EQ(e["DATA.TXT"].time(), stamp.time);
  EXPECT_EQ(host_temp_files(), 0u);
  EXPECT_TRUE(tree.exists("data.txt") || tree.exists("DATA.TXT"));
}

TEST_F(HostDosFsTemp, AnExistingHostNameIsKeptAndANewEntryGetsTheLowerCaseName) {
  tree.write("Mixed.Txt", "x");
  // A fresh instance has nothing cached and must find the mixed-case name on the host by itself.
  reopen();
  auto h = fs->create_temp("C:\\MIXED.TXT");
  ASSERT_TRUE(h && write_all(*h, "y") && fs->commit_temp(*h, 0x20));
  EXPECT_EQ(tree.read("Mixed.Txt"), "y");
  h = fs->create_temp("C:\\FRESH.DAT");
  // Nothing was written, so an empty file results. Its attribute stays zero and does not turn into
  // the archive default.
  ASSERT_TRUE(h && fs->commit_temp(*h, 0x00));
  EXPECT_EQ(tree.read("fresh.dat"), "");
  EXPECT_EQ(entries("C:\\FRESH.DAT", 0x17)["FRESH.DAT"].attr(), 0x00);
}

TEST_F(HostDosFsTemp, DiscardOrCloseLeavesTheOldEntryExactlyAsItWas) {
  ASSERT_TRUE(write_file("C:\\KEEP.TXT", "keep me", 0x01));
  const auto before = entries("C:\\KEEP.TXT", 0x17)["KEEP.TXT"];
  auto h = fs->create_temp("C:\\KEEP.TXT");
  ASSERT_TRUE(h && write_all(*h, "partial"));
  ASSERT_TRUE(fs->discard_temp(*h));
  // The second round ends with a plain close, which must act like a discard and not like a commit.
  h = fs->create_temp("C:\\KEEP.TXT");
  ASSERT_TRUE(h && write_all(*h, "partial"));
  ASSERT_TRUE(fs->close(*h));
  EXPECT_EQ(host_temp_files(), 0u);
  EXPECT_EQ(read_file("C:\\KEEP.TXT"), "keep me");
  const auto after = entries("C:\\KEEP.TXT", 0x17)["KEEP.TXT"];
  EXPECT_EQ(after.attr(), before.attr());
  EXPECT_EQ(after.date(), before.date());
  EXPECT_EQ(after.time(), before.time());
}

TEST_F(HostDosFsTemp, FailedCommitRemovesTheTemporaryFile) {
  ASSERT_TRUE(write_file("C:\\T.TXT", "old"));
  auto h = fs->create_temp("C:\\T.TXT");
  ASSERT_TRUE(h && write_all(*h, "new"));
  // The hook returns an error number to make an operation fail. It is set after the write and
  // picks out the rename, so the commit breaks at its last step with the new data already written.
  fs->set_fault_hook([](platform::HostOp op, const std::string&) {
    return op == platform::HostOp::kRename ? EIO : 0;
  });
  fs->set_critical_handler(
      [](const platform::CriticalError&) { return platform::CriticalAnswer::kFail; });
  EXPECT_FALSE(fs->commit_temp(*h, 0x20));
  fs->set_fault_hook(nullptr);
  EXPECT_EQ(host_temp_files(), 0u);
  EXPECT_EQ(read_file("C:\\T.TXT"), "old");
}

TEST_F(HostDosFsTemp, ADirectoryInTheWayIsNeverReplaced) {
  ASSERT_TRUE(fs->make_dir("C:\\SUB"));
  auto h = fs->create_temp("C:\\SUB");
  // The directory is not refused here; the commit is what fails, and it must still clean up.
  ASSERT_TRUE(h);
  EXPECT_FALSE(fs->commit_temp(*h, 0x20));
  EXPECT_EQ(host_temp_files(), 0u);
  EXPECT_EQ(entries("C:\\SUB", 0x17)["SUB"].attr() & 0x10, 0x10);
}

TEST_F(HostDosFsTemp, StaleSweepTakesOrphansButNotFilesBeingWritten) {
  tree.make_dir("d");
  // A file with the prefix but no open handle stands for what a crashed program leaves behind.
  tree.write(std::string("d/") + std::string(platform::kTempFilePrefix) + "1.1.1", "crashed");
  reopen();
  // A second instance on the same tree holds its file open, so the sweep must respect files that
  // it did not create itself.
  platform::HostDosFs other(tree.drives());
  auto busy = other.create_temp("C:\\D\\BUSY.TXT");
  ASSERT_TRUE(busy);
  EXPECT_EQ(host_temp_files("d"), 2u);
  EXPECT_TRUE(names("C:\\D\\*.*", 0x17) == (std::vector<std::string>{".", ".."}));
  fs->remove_stale_temps("C:\\D");
  EXPECT_EQ(host_temp_files("d"), 1u);  // the busy one stays
  ASSERT_TRUE(other.commit_temp(*busy, 0x20));
  EXPECT_EQ(host_temp_files("d"), 0u);
  EXPECT_EQ(read_file("C:\\D\\BUSY.TXT"), "");
}

}  // namespace
}  // namespace crv::test

namespace crv::test {
namespace {

TEST_F(HostDosFsTemp, ListingsFollowOwnCommitsAndSeeOtherChangesAfterThem) {
  tree.make_dir("busy");
  reopen();
  for (const char* n : {"C:\\BUSY\\M.TXT", "C:\\BUSY\\A.TXT", "C:\\BUSY\\Z.TXT"}) {
    // Listing before each commit fills the cache, so the commit has to update a listing already
    // held. The two dot entries make up the minimum.
    ASSERT_EQ(names("C:\\BUSY\\*.*", 0x17).size() >= 2, true);  // the listing is cached
    auto h = fs->create_temp(n);
    ASSERT_TRUE(h && write_all(*h, n) && fs->commit_temp(*h, 0x20));
  }
  EXPECT_EQ(names("C:\\BUSY\\*.*", 0x17),
            (std::vector<std::string>{".", "..", "A.TXT", "M.TXT", "Z.TXT"}));
  // Another program adds a file; its change carries a time of its own.
  tree.write("busy/Other.Txt", "x");
  // The directory gets a modification time that differs from the last commit's, so the change can
  // be noticed even on a coarse clock.
  const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("busy").c_str(), times, 0), 0);
  // OTHER.TXT comes first because the order follows the host names, where a capital O sorts before
  // the lower-case letters.
  EXPECT_EQ(names("C:\\BUSY\\*.*", 0x17),
            (std::vector<std::string>{".", "..", "OTHER.TXT", "A.TXT", "M.TXT", "Z.TXT"}));
  EXPECT_EQ(read_file("C:\\BUSY\\A.TXT"), "C:\\BUSY\\A.TXT");
}

}  // namespace
}  // namespace crv::test
