// The DirTree record, its cache file and the checks that keep damaged trees
// out.

#include "ztree/tree_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "ztree/tree_cache.h"
#include "ztree/tree_path.h"

namespace crv::ztree {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the span into a vector, because std::span has no operator== and EXPECT_EQ needs one to
// compare whole trees.
Bytes bytes_of(std::span<const uint8_t> s) { return Bytes(s.begin(), s.end()); }

// Root entry of a drive, then nodes written as (level, name) pairs.
Bytes tree_bytes(char drive, const std::vector<std::pair<uint8_t, std::string>>& nodes,
                 bool end_marker = true) {
  // Five bytes: level 0, the drive letter, ':', '\' and a NUL. The tests that work on the node
  // area skip exactly these five.
  Bytes b = {0x00, static_cast<uint8_t>(drive), ':', '\\', 0x00};
  for (const auto& [level, name] : nodes) {
    b.push_back(level);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
  }
  // Without the 0xFF the buffer simply stops after the last NUL, which the parser must refuse; the
  // damaged cases use that.
  if (end_marker) b.push_back(0xFF);
  return b;
}

// Nodes are numbered in file order with the root as 0, so DOS is 1, BIN 2, UTIL 3, NEW.D 4 and X
// 5. Several tests below use these numbers directly, so adding or moving a node here changes what
// they address. EXPECT is used because ASSERT cannot stand in a function that returns a value.
DirTree sample_tree() {
  DirTree t('C');
  EXPECT_TRUE(t.append(1, "DOS"));
  EXPECT_TRUE(t.append(2, "BIN"));
  EXPECT_TRUE(t.append(1, "UTIL"));
  EXPECT_TRUE(t.append(2, "NEW.D"));
  EXPECT_TRUE(t.append(3, "X"));
  return t;
}

TEST(DirTreeTest, LayoutIsRootEntryThenLevelNameNulNodesThenEndMarker) {
  const DirTree t = sample_tree();
  EXPECT_EQ(bytes_of(t.file_bytes()),
            tree_bytes('C', {{1, "DOS"}, {2, "BIN"}, {1, "UTIL"}, {2, "NEW.D"}, {3, "X"}}));
  EXPECT_EQ(t.node_count(), 5);
  EXPECT_EQ(t.name(0), "C:\\");
  EXPECT_EQ(t.name(4), "NEW.D");
  EXPECT_EQ(t.level(5), 3);
  EXPECT_EQ(t.depth(), 3);

  // The link carries the 4096 bytes after the root entry.
  const TreeNodeArea area = t.node_area();
  const Bytes file = bytes_of(t.file_bytes());
  EXPECT_TRUE(std::equal(file.begin() + 5, file.end(), area.begin()));
  // The nodes take 5 + 5 + 6 + 7 + 3 = 26 bytes, so the file is 5 + 26 + 1 = 32 bytes and the
  // marker sits at area[26]. Index 32 - 5 = 27 is the first byte behind it, which must be zero, as
  // must the last byte of the area.
  EXPECT_EQ(area[file.size() - 5], 0);
  EXPECT_EQ(area.back(), 0);
}

TEST(DirTreeTest, AppendRefusesLevelJumpsAndNamesThatAreNot83) {
  DirTree t('D');
  EXPECT_FALSE(t.append(2, "DEEP"));  // the root's children are level 1
  EXPECT_FALSE(t.append(0, "ROOT"));
  // In turn: no name, eleven characters without a dot, a four-letter extension, two dots, a blank,
  // a wildcard, and an extension with nothing before it.
  for (const char* bad : {"", "TOOLONGNAME", "A.LONG", "A.B.C", "SP ACE", "STAR*", ".HIDDEN"})
    EXPECT_FALSE(t.append(1, bad)) << bad;
  EXPECT_TRUE(t.append(1, "GOOD.EXT"));
  // The refused calls must leave no trace, so the one good append gives a count of 1.
  EXPECT_EQ(t.node_count(), 1);
}

TEST(DirTreeTest, InsertAsFirstChildAndRemoveMoveTheFollowingBytes) {
  DirTree t = sample_tree();
  // The arguments are the node to insert behind, the new node's level and its name. AAA becomes
  // node 2 and BIN moves up to 3.
  ASSERT_TRUE(t.insert_after(1, 2, "AAA"));  // first child of DOS, before BIN
  EXPECT_EQ(
      bytes_of(t.file_bytes()),
      tree_bytes('C', {{1, "DOS"}, {2, "AAA"}, {2, "BIN"}, {1, "UTIL"}, {2, "NEW.D"}, {3, "X"}}));
  // BIN has the same level as AAA, so it is a sibling and must survive. Comparing with a fresh
  // sample_tree() shows that the bytes moved back to where they were.
  ASSERT_TRUE(t.remove(2));
  EXPECT_EQ(t, sample_tree());
  // A node goes with everything below it; the bytes after the marker are zero.
  ASSERT_TRUE(t.remove(3));
  EXPECT_EQ(bytes_of(t.file_bytes()), tree_bytes('C', {{1, "DOS"}, {2, "BIN"}}));
  // DOS and BIN take five bytes each, so the marker lands at index 10, where UTIL's level byte
  // was. Index 11 held the 'U' and must have been cleared.
  EXPECT_EQ(t.node_area()[10], 0xFF);
  EXPECT_EQ(t.node_area()[11], 0);
  EXPECT_FALSE(t.remove(0));
}

TEST(DirTreeTest, NeverGrowsPastTheCacheFileSize) {
  DirTree t('C');
  int added = 0;
  while (t.append(1, "DIR" + std::to_string(added))) ++added;
  // Each node takes 2 + name bytes; the file is at most 4096 bytes.
  EXPECT_LE(t.file_bytes().size(), kTreeFileMaxSize);
  // The names grow with the count: ten nodes of 6 bytes, ninety of 7, then 8 bytes each. With root
  // and marker that is 6 + 60 + 630 = 696, and 425 more nodes of 8 bytes reach 4096 exactly. The
  // bound of 12 is looser than the 8 bytes the refused node would have needed.
  EXPECT_GT(t.file_bytes().size(), kTreeFileMaxSize - 12);
  // Insertion keeps the same limit as append: MORE needs 6 bytes and the full tree has none left.
  EXPECT_FALSE(t.insert_after(0, 1, "MORE"));
  // A tree filled to the limit must still pass the parser, or a cache file written from it could
  // not be read back.
  const auto reread = parse_tree_bytes(t.file_bytes());
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->node_count(), added);
}

TEST(DirTreeTest, ParseAcceptsSoundTreesAndIgnoresBytesAfterTheMarker) {
  Bytes b = tree_bytes('E', {{1, "A"}, {2, "B"}, {3, "C"}, {1, "D"}});
  b.push_back(0x55);  // junk after the marker
  const auto t = parse_tree_bytes(b);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->drive(), 'E');
  EXPECT_EQ(t->node_count(), 4);
  EXPECT_EQ(t->level(4), 1);  // levels may fall by more than one

  // A drive without directories is a sound tree as long as the marker follows the root entry; the
  // same five bytes without it are refused in the next test.
  const auto root_only = parse_tree_bytes(tree_bytes('A', {}));
  ASSERT_TRUE(root_only);
  EXPECT_EQ(root_only->node_count(), 0);
}

TEST(DirTreeTest, ParseRefusesDamagedTrees) {
  Bytes truncated = tree_bytes('C', {{1, "DOS"}, {2, "BIN"}});
  // The tree has 16 bytes; the 12 that stay end with BIN's level byte and its 'B', so both the NUL
  // and the marker are gone.
  truncated.resize(truncated.size() - 4);  // cut inside BIN
  Bytes no_marker = tree_bytes('C', {{1, "DOS"}}, false);
  Bytes bad_root = tree_bytes('C', {{1, "DOS"}});
  bad_root[3] = '/';
  Bytes lower_drive = tree_bytes('c', {{1, "DOS"}});
  Bytes long_name = tree_bytes('C', {{1, "ABCDEFGHIJKLM"}});
  // Root entry, one level byte and twenty 'A's with neither NUL nor marker: the search for the end
  // of the name must stop at the end of the buffer.
  Bytes unterminated_name(5 + 1 + 20, 'A');
  std::copy_n(tree_bytes('C', {}).begin(), 5, unterminated_name.begin());
  unterminated_name[5] = 1;
  // A tree that would be larger than a cache file may be.
  Bytes too_large = tree_bytes('C', {}, false);
  // Every node here is a valid level 1 "N" of three bytes, which leaves the size as the one reason
  // to refuse the tree.
  while (too_large.size() < kTreeFileMaxSize + 10) {
    for (uint8_t c : {uint8_t{1}, uint8_t{'N'}, uint8_t{0}}) too_large.push_back(c);
  }
  too_large.push_back(0xFF);

  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"root entry only", Bytes{0, 'C', ':', '\\', 0}},
      {"truncated", truncated},
      {"no end marker", no_marker},
      {"level jumps by two", tree_bytes('C', {{1, "DOS"}, {3, "DEEP"}})},
      {"first node below level 1", tree_bytes('C', {{2, "DOS"}})},
      {"level zero node", tree_bytes('C', {{1, "DOS"}, {0, "X"}})},
      {"name not 8.3", tree_bytes('C', {{1, "NINECHARS"}})},
      {"extension too long", tree_bytes('C', {{1, "A.ABCD"}})},
      {"empty name", tree_bytes('C', {{1, ""}})},
      {"dot name", tree_bytes('C', {{1, ".."}})},
      {"name with blank", tree_bytes('C', {{1, "A B"}})},
      {"name with backslash", tree_bytes('C', {{1, "A\\B"}})},
      {"name too long", long_name},
      {"unterminated name", unterminated_name},
      {"damaged root", bad_root},
      {"drive not a letter", lower_drive},
      {"larger than a cache file", too_large},
  };
  for (const auto& [what, bytes] : cases) EXPECT_FALSE(parse_tree_bytes(bytes)) << what;
}

TEST(DirTreeTest, NodeAreaFromTheOtherComputerGetsOurRootAndTheSameChecks) {
  TreeNodeArea area{};
  // The 'X' does not matter, since the copy below starts behind the root entry. The drive comes
  // from the argument of parse_node_area.
  const Bytes nodes = tree_bytes('X', {{1, "GAMES"}, {2, "DOOM"}});
  std::copy(nodes.begin() + 5, nodes.end(), area.begin());
  // A lower-case drive argument is raised to 'D' here, while a lower-case letter inside a file's
  // root entry counts as damage.
  const auto t = parse_node_area('d', area);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->drive(), 'D');
  EXPECT_EQ(node_path(*t, 2), "D:\\GAMES\\DOOM");

  TreeNodeArea no_marker{};
  // All ones gives a valid first level, but no NUL ends the name and no 0xFF ends the tree.
  no_marker.fill(1);
  EXPECT_FALSE(parse_node_area('D', no_marker));
}

TEST(TreePathTest, NodePathAndFindingAWindowDirectory) {
  const DirTree t = sample_tree();
  EXPECT_EQ(node_path(t, 0), "C:\\");
  EXPECT_EQ(node_path(t, 2), "C:\\DOS\\BIN");
  EXPECT_EQ(node_path(t, 5), "C:\\UTIL\\NEW.D\\X");
  EXPECT_EQ(find_directory_node(t, "C:\\"), 0);
  EXPECT_EQ(find_directory_node(t, "C:\\UTIL"), 3);
  EXPECT_EQ(find_directory_node(t, "C:\\UTIL\\NEW.D\\X"), 5);
  // A trailing backslash is accepted, and the result is the directory itself.
  EXPECT_EQ(find_directory_node(t, "C:\\UTIL\\NEW.D\\"), 4);
  EXPECT_FALSE(find_directory_node(t, "C:\\GAMES"));
  // BIN is below DOS only: UTIL\BIN is not found in DOS's place.
  EXPECT_FALSE(find_directory_node(t, "C:\\UTIL\\BIN"));
  // BI is a mere prefix of BIN; names must match over their full length.
  EXPECT_FALSE(find_directory_node(t, "C:\\DOS\\BI"));
}

class TreeCacheTest : public ::testing::Test {
 protected:
  TreeCacheTest() {
    // Starts from the first tree's map, which supplies C:, and adds D: on the second tree, so a
    // test can tell the two drives' files apart.
    platform::DriveMap map = tree.drives();
    map.set('D', second.root());
    fs = std::make_unique<platform::HostDosFs>(map);
  }
  test::TempTree tree;
  test::TempTree second;
  std::unique_ptr<platform::HostDosFs> fs;
};

TEST_F(TreeCacheTest, RoundTripThroughTheDrivesRoot) {
  EXPECT_EQ(tree_cache_name('D'), "D:\\CORVANE.TRE");
  const DirTree t = sample_tree();
  ASSERT_TRUE(write_tree_cache(*fs, t));
  // The file holds exactly file_bytes(), with no padding up to the size limit.
  EXPECT_EQ(tree.read("corvane.tre"), std::string(t.file_bytes().begin(), t.file_bytes().end()));
  const auto back = read_tree_cache(*fs, 'C');
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, t);
  EXPECT_FALSE(read_tree_cache(*fs, 'D'));  // D has none
}

TEST_F(TreeCacheTest, AFileCopiedToAnotherDriveIsNotUsedThere) {
  ASSERT_TRUE(write_tree_cache(*fs, sample_tree()));
  second.write("CORVANE.TRE", tree.read("corvane.tre"));
  // The copied file is a sound tree, so reading it by name works. Its root entry still says C:,
  // and read_tree_cache refuses it because it was asked for D:.
  EXPECT_TRUE(read_tree_file(*fs, "D:\\CORVANE.TRE"));
  EXPECT_FALSE(read_tree_cache(*fs, 'D'));
}

TEST_F(TreeCacheTest, DamagedFilesAreNotTrusted) {
  const DirTree t = sample_tree();
  const std::string good(t.file_bytes().begin(), t.file_bytes().end());
  // The sample has 32 bytes, so the first case loses just the marker. The nine-byte one stops
  // after "DOS", before its NUL. The others are a file with no root entry and an empty one; the
  // length printed on failure tells them apart.
  for (const std::string& bad : {good.substr(0, good.size() - 1), good.substr(0, 9),
                                 std::string("garbage"), std::string()}) {
    tree.write("CORVANE.TRE", bad);
    EXPECT_FALSE(read_tree_cache(*fs, 'C')) << bad.size();
  }
}

}  // namespace
}  // namespace crv::ztree
