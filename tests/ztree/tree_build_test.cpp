// The walk over a drive's directories into a DirTree.

#include "ztree/tree_build.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "ztree/tree_fake_fs.h"
#include "ztree/tree_path.h"

namespace crv::ztree {
namespace {

class TreeWalkTest : public ::testing::Test {
 protected:
  TreeWalkResult walk(std::function<bool()> escape = [] { return false; }) {
    // Dot-directories are the host's hidden directories; --dotfiles shows them.
    platform::DriveMap drives = tree.drives();
    drives.show_dotfiles = true;
    fs = std::make_unique<platform::HostDosFs>(drives);
    return walk_tree(*fs, 'C', builder, result, escape);
  }
  // "level name" per node, in tree order.
  std::vector<std::string> nodes() const {
    std::vector<std::string> out;
    for (uint16_t n = 1; n <= result.node_count(); ++n)
      out.push_back(std::to_string(result.level(n)) + " " + std::string(result.name(n)));
    return out;
  }

  test::TempTree tree;
  std::unique_ptr<platform::HostDosFs> fs;
  TreeBuilder builder;
  DirTree result;
};

TEST_F(TreeWalkTest, DepthFirstInDiskOrderWithHiddenDirectoriesAndWithoutFiles) {
  for (const char* d : {"b", "a/y/z", "a/x", "c/w", ".cfg", "a/y/file.dir"}) tree.make_dir(d);
  tree.write("f.txt", "x");
  tree.write("a/y/notdir", "x");
  ASSERT_EQ(walk(), TreeWalkResult::kComplete);
  // Host-name byte order is the order the drive returns names in.
  EXPECT_EQ(nodes(), (std::vector<std::string>{"1 CFG~1", "1 A", "2 X", "2 Y", "3 FILE.DIR", "3 Z",
                                               "1 B", "1 C", "2 W"}));
  EXPECT_EQ(result.drive(), 'C');
}

TEST_F(TreeWalkTest, ADriveWithoutSubdirectoriesGivesTheRootAlone) {
  tree.write("only.txt", "x");
  ASSERT_EQ(walk(), TreeWalkResult::kComplete);
  EXPECT_EQ(result.node_count(), 0);
  EXPECT_EQ(result.name(0), "C:\\");
}

TEST(TreeWalkOrderTest, DiskOrderIsKeptAndParentsAreRescannedWithoutRepeats) {
  testing::DirectoryOnlyFs fs;
  for (const char* d : {"\\ZED\\TWO", "\\ZED\\ONE\\DEEP", "\\ALPHA", "\\MID\\X"}) fs.add(d);
  fs.add("\\ZED\\FILE.TXT", platform::kAttrArchive);
  TreeBuilder b;
  DirTree t;
  ASSERT_EQ(walk_tree(fs, 'C', b, t, [] { return false; }), TreeWalkResult::kComplete);
  std::vector<std::string> got;
  for (uint16_t n = 1; n <= t.node_count(); ++n)
    got.push_back(std::to_string(t.level(n)) + " " + std::string(t.name(n)));
  EXPECT_EQ(got, (std::vector<std::string>{"1 ZED", "2 TWO", "2 ONE", "3 DEEP", "1 ALPHA", "1 MID",
                                           "2 X"}));
}

TEST(TreeWalkOrderTest, DirectoriesPastSixtyOneCharactersStayOutWithEverythingBelow) {
  testing::DirectoryOnlyFs fs;
  // Six levels of "\AAAAAAAn" make 54 characters.
  std::string base;
  for (int i = 1; i <= 6; ++i) base += "\\AAAAAAA" + std::string(1, static_cast<char>('0' + i));
  fs.add(base + "\\EIGHT888\\BELOW");  // 54 + 8 = 62: out, and BELOW with it
  fs.add(base + "\\SEVEN77\\X");       // 54 + 7 = 61: in; X: 62 + 1: out
  fs.add("\\ZLAST");
  TreeBuilder b;
  DirTree t;
  ASSERT_EQ(walk_tree(fs, 'C', b, t, [] { return false; }), TreeWalkResult::kComplete);
  ASSERT_EQ(t.node_count(), 8);
  EXPECT_EQ(t.name(7), "SEVEN77");
  EXPECT_EQ(t.level(7), 7);
  EXPECT_EQ(t.name(8), "ZLAST");
  EXPECT_EQ(node_path(t, 7).size(), 64u);  // "C:" and 62
}

TEST_F(TreeWalkTest, EscBeforeAFindNextAbandonsTheWalk) {
  for (const char* d : {"a", "b", "c", "d"}) tree.make_dir(d);
  int asked = 0;
  EXPECT_EQ(walk([&] { return ++asked == 3; }), TreeWalkResult::kAbandoned);
  EXPECT_EQ(asked, 3);
}

TEST(TreeWalkOrderTest, ATreeTooLargeForTheCacheFileKeepsWhatFits) {
  testing::DirectoryOnlyFs fs;
  for (int i = 0; i < 800; ++i) fs.add("\\D" + std::to_string(1000 + i));
  TreeBuilder b;
  DirTree t;
  ASSERT_EQ(walk_tree(fs, 'C', b, t, [] { return false; }), TreeWalkResult::kFull);
  // Five-character names take 7 bytes a node: 584 of them fit 4096 bytes.
  EXPECT_EQ(t.node_count(), (kTreeFileMaxSize - 6) / 7);
  EXPECT_EQ(t.name(t.node_count()), "D1583");
  EXPECT_TRUE(parse_tree_bytes(t.file_bytes()));
}

}  // namespace
}  // namespace crv::ztree
