/*
 * Checks the verdict that decide_entry gives for one offered file, from the copy settings and what
 * already stands at the target path. Each test builds a target on a temporary drive, offers an
 * entry and compares the decision. The settings start at their defaults and are changed step by
 * step within a test, so the order of the lines matters. Two tests also look at the target's
 * attributes, because the decision itself can change them.
 */
#include "commands/copy_decide.h"

#include <gtest/gtest.h>

#include "copy_test_files.h"

namespace crv::commands {
namespace {

using testing::file_facts;
using testing::make_file;

// Packed as DOS does it: 0x5021 is 1 January 2020 and 0x6000 is 12:00:00.
constexpr platform::DosStamp kStamp{0x5021, 0x6000};

class DecideEntry : public ::testing::Test {
 protected:
  test::TempTree tree;
  // Built from the tree's drives, so it has to be declared after the tree.
  platform::HostDosFs fs{tree.drives()};
  records::SettingsRecord s;

  WorkEntry offered(std::string name, platform::DosStamp stamp = kStamp) {
    WorkEntry e;
    e.name = std::move(name);
    e.date = stamp.date;
    e.time = stamp.time;
    e.attr = platform::kAttrArchive;
    return e;
  }
};

TEST_F(DecideEntry, MissingTargetIsCopiedUnlessOnlyOnTarget) {
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("NEW.TXT")), kCopy);
  s.only_on_target = records::kYes;
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("NEW.TXT")), kNotOnTarget);
}

TEST_F(DecideEntry, TargetPathOf64IsAcceptedAnd65Refused) {
  // "C:\" + 48 + "\" + 12 = 64 characters.
  const std::string dir =
      "C:\\" + std::string("ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABC");
  ASSERT_EQ(dir.size(), 3u + 48u);
  EXPECT_EQ(decide_entry(fs, s, dir, offered("ABCDEFGH.IJK")), kCopy);
  EXPECT_EQ(decide_entry(fs, s, dir + "D", offered("ABCDEFGH.IJK")), kPathTooLong);
}

TEST_F(DecideEntry, DirectoryInTheWayIsSkippedSilently) {
  ASSERT_TRUE(fs.make_dir("C:\\NAME.TXT"));
  // With this on, a file of that name would be judged by its age. The directory must be recognised
  // before that.
  s.copy_newer_only = records::kYes;
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("NAME.TXT")), kSkipSilent);
}

TEST_F(DecideEntry, HiddenTargetCountsAsExisting) {
  // If the lookup left out hidden files, this target would seem missing and the verdict would be
  // kCopy.
  ASSERT_TRUE(make_file(fs, "C:\\H.TXT", "x", platform::kAttrHidden));
  s.confirm_overwrite = records::kYes;
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("H.TXT")), kAskOverwrite);
}

TEST_F(DecideEntry, NewerOnlyComparesDateThenTime) {
  ASSERT_TRUE(make_file(fs, "C:\\F.TXT", "x", platform::kAttrArchive, kStamp));
  s.copy_newer_only = records::kYes;
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("F.TXT", kStamp)), kSameAge);
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("F.TXT", {kStamp.date, 0x5000})), kTargetNewer);
  // The time is later but the date is earlier, and the date decides.
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("F.TXT", {0x5000, 0x7000})), kTargetNewer);
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("F.TXT", {kStamp.date, 0x6010})), kCopy);
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("F.TXT", {0x5100, 0})), kCopy);
}

TEST_F(DecideEntry, NewerReadOnlyTargetIsNeverTouched) {
  ASSERT_TRUE(make_file(fs, "C:\\R.TXT", "keep", 0x27, kStamp));
  s.copy_newer_only = records::kYes;
  s.overwrite_read_only = records::kYes;
  // The age is judged before the read-only attribute is cleared, so the target keeps 0x27 although
  // overwriting is allowed.
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("R.TXT", {0x5000, 0})), kTargetNewer);
  auto facts = file_facts(fs, "C:\\R.TXT");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->attr, 0x27);
  EXPECT_EQ(facts->stamp, kStamp);
}

TEST_F(DecideEntry, ReadOnlyTargetRefusedOrClearedAtDecision) {
  ASSERT_TRUE(make_file(fs, "C:\\R.TXT", "keep", 0x27));
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("R.TXT")), kReadOnly);
  EXPECT_EQ(file_facts(fs, "C:\\R.TXT")->attr, 0x27);
  s.overwrite_read_only = records::kYes;
  s.confirm_overwrite = records::kYes;
  EXPECT_EQ(decide_entry(fs, s, "C:\\", offered("R.TXT")), kAskOverwrite);
  // The attributes are already gone while the overwrite question is still open, and all of 0x27 is
  // cleared, not just the read-only bit.
  EXPECT_EQ(file_facts(fs, "C:\\R.TXT")->attr, 0x00);
}

}  // namespace
}  // namespace crv::commands
