// The Ztree screen on a prepared directory structure: drawing, moving, and
// the commands that change the window, the disk and the tree.

#include <gtest/gtest.h>

#include "ztree/tree_cache.h"
#include "ztree/tree_draw.h"
#include "ztree/tree_path.h"
#include "ztree/tree_screen_fixture.h"

namespace crv::ztree {
namespace {

using platform::keys::kDown;
using platform::keys::kEnd;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kHome;
using platform::keys::kLeft;
using platform::keys::kPgDn;
using platform::keys::kPgUp;
using platform::keys::kRight;
using platform::keys::kUp;
using testing::ZtreeFixture;

// Runs a real ZtreeScreen over temporary drives and checks screen cells, messages, files on disk
// and the window model. Some tests call open() and then the handlers directly; others script keys
// and let run() work through the menu until Esc or Q. Disk, cache file and window path outlast a
// run, so several tests run twice to see what the next entry takes over. Node 0 is the root and
// the others are numbered in display order, which puts node n on row 2 + n - tree_top.
constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kHigh = 0x0F;
// The high half of an attribute is the background and the low half the foreground, so 0x70 is 0x07
// with its colours swapped.
constexpr uint8_t kReverse = 0x70;

TEST(LevelWidthTest, ColumnsPerLevelByDepth) {
  // Pairs of tree depth and expected width. Depths 6 and 7, and 22 and 23, lie on either side of a
  // step: 13 falls to 10, and 3 to 2.
  const std::vector<std::pair<uint8_t, uint8_t>> cases = {{0, 13}, {6, 13}, {7, 10}, {8, 9},
                                                          {9, 8},  {12, 5}, {15, 4}, {18, 3},
                                                          {22, 3}, {23, 2}, {35, 2}};
  for (const auto& [depth, width] : cases) EXPECT_EQ(level_width(depth), width) << int(depth);
  // A 12-character name at the deepest level still ends within 80 columns.
  // The deepest a tree gets: 30 levels of "\\X" within 61 characters.
  for (uint8_t depth = 1; depth <= 30; ++depth) {
    const uint8_t w = level_width(depth);
    // A level-1 name starts 3 columns after its line, a deeper one a full level width after. Depth
    // 6 is the tightest case: line at 3 + 4 * 13 = 55, name at 68, and 12 characters end exactly
    // at 80.
    const int name_col = level_col(depth, w) + (depth == 1 ? 3 : w);
    EXPECT_LE(name_col + 12, 80) << int(depth);
  }
}

TEST_F(ZtreeFixture, ScreenShowsTitleBarLinesAndAttributes) {
  for (const char* d : {"dos/bin", "dos/x", "util"}) side.tree.make_dir(d);
  // Starting in UTIL makes it the logged directory, which open() then looks up in the tree.
  side.start("\\UTIL");
  side.open();
  // row() trims spaces at the end only, so the 21 in front and the one that pads LOCAL to the
  // length of REMOTE have to be given.
  EXPECT_EQ(side.row(0), std::string(21, ' ') + " LOCAL DIRECTORY TREE OF C:\\");
  EXPECT_EQ(side.attr(0, 22), kHigh);
  EXPECT_EQ(side.row(24).substr(0, 6), "ZTREE:");
  EXPECT_NE(side.row(24).find("ChangeDrive"), std::string::npos);

  EXPECT_EQ(side.row(2), "C:\\");
  // DOS: a branch (UTIL follows at level 1), two horizontals, the name.
  EXPECT_EQ(side.ch(3, 0), kGlyphBranch);
  // Level 1 keeps this short line whatever the level width is, so its names start at column 3.
  EXPECT_EQ(side.ch(3, 1), kGlyphHorizontal);
  EXPECT_EQ(side.ch(3, 2), kGlyphHorizontal);
  EXPECT_EQ(side.row(3, 3), "DOS");
  // BIN: the level-1 line goes on; a branch at column 3, 12 horizontals.
  EXPECT_EQ(side.ch(4, 0), kGlyphVertical);
  EXPECT_EQ(side.ch(4, 3), kGlyphBranch);
  // With a depth of 2 the level width is 13: the branch at column 3 and 12 horizontals put the
  // name at column 16.
  for (int c = 4; c < 16; ++c) EXPECT_EQ(side.ch(4, c), kGlyphHorizontal) << c;
  EXPECT_EQ(side.row(4, 16), "BIN");
  // X is DOS's last subdirectory, UTIL the root's last.
  EXPECT_EQ(side.ch(5, 0), kGlyphVertical);
  EXPECT_EQ(side.ch(5, 3), kGlyphLastBranch);
  EXPECT_EQ(side.ch(6, 0), kGlyphLastBranch);
  EXPECT_EQ(side.row(6, 3), "UTIL");
  EXPECT_EQ(side.row(7), "");

  // The window's directory is logged and under the cursor: reverse video.
  EXPECT_EQ(side.z().tree_logged, 4);
  EXPECT_EQ(side.attr(6, 3), kReverse);
  EXPECT_EQ(side.attr(3, 3), kNormal);
  // Only the name is reversed; the line characters in front of it keep the normal attribute.
  EXPECT_EQ(side.attr(6, 0), kNormal);
  ASSERT_TRUE(side.ztree->on_previous_node());
  EXPECT_EQ(side.attr(6, 3), kHigh);  // logged, not under the cursor
  EXPECT_EQ(side.attr(5, 16), kReverse);
  // Shows the path of the node under the cursor, now X, and not that of the logged UTIL.
  show_tree_path(side.z(), side.console);
  EXPECT_EQ(side.row(23), "C:\\DOS\\X");
  EXPECT_EQ(side.attr(23, 0), kHigh);
}

TEST_F(ZtreeFixture, ADepthNineTreeUsesEightColumnsPerLevel) {
  side.tree.make_dir("a/b/c/d/e/f/g/h/i");
  side.start();
  side.open();
  EXPECT_EQ(side.z().tree_depth, 9);
  EXPECT_EQ(side.z().level_width, 8);
  // Level k's line at 3 + (k - 2) * 8, then 7 horizontals and the name.
  EXPECT_EQ(side.ch(4, 3), kGlyphLastBranch);    // B
  EXPECT_EQ(side.ch(5, 11), kGlyphLastBranch);   // C
  // 3 + (9 - 2) * 8 = 59. The horizontals take columns 60 to 66, and the name starts at 67.
  EXPECT_EQ(side.ch(11, 59), kGlyphLastBranch);  // I, level 9
  for (int c = 60; c < 67; ++c) EXPECT_EQ(side.ch(11, c), kGlyphHorizontal);
  EXPECT_EQ(side.row(11, 67), "I");
}

TEST_F(ZtreeFixture, MovingScrollsByOneLineAndMarksLinesBeyondTheRows) {
  // A root with 30 subdirectories, the 10th holding one of its own.
  for (int i = 0; i < 30; ++i) side.tree.make_dir("d" + std::to_string(10 + i));
  side.tree.make_dir("d19/sub");
  side.start();
  side.open();
  ZtreeState& z = side.z();
  EXPECT_EQ(z.tree_last, 31);
  // The root line has no continuation mark; the last row's branch has one.
  EXPECT_EQ(side.row(1), "");
  // Rows 2 to 21 hold nodes 0 to 19. The root's line goes on to nodes further down, so the row
  // below gets the mark.
  EXPECT_EQ(side.ch(22, 0), kMarkDown);
  // Node 19 stands on row 21, the last tree row, so these steps need no scrolling.
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(side.ztree->on_next_node());
  EXPECT_EQ(z.tree_top, 0);
  ASSERT_TRUE(side.ztree->on_next_node());  // node 20: one line up
  EXPECT_EQ(z.tree_top, 1);
  EXPECT_EQ(side.row(2, 3), "D10");
  // The root has left the screen, so the level-1 line now continues above the first row.
  EXPECT_EQ(side.ch(1, 0), kMarkUp);
  EXPECT_EQ(side.attr(21, 3), kReverse);

  ASSERT_TRUE(side.ztree->on_last_node());
  EXPECT_EQ(z.tree_cursor, 31);
  // The last node goes to the bottom row: 31 - 19 = 12.
  EXPECT_EQ(z.tree_top, 12);
  EXPECT_EQ(side.row(21, 3), "D39");
  EXPECT_EQ(side.ch(21, 0), kGlyphLastBranch);
  EXPECT_EQ(side.row(22), "");              // a last branch sets no mark below
  ASSERT_TRUE(side.ztree->on_next_node());  // nothing past the last node
  EXPECT_EQ(z.tree_cursor, 31);

  ASSERT_TRUE(side.ztree->on_page_up());
  // A page moves the cursor by 19: 31 - 19 = 12. The next page would go below 0 and stops at the
  // root.
  EXPECT_EQ(z.tree_cursor, 12);
  ASSERT_TRUE(side.ztree->on_page_up());
  EXPECT_EQ(z.tree_cursor, 0);
  EXPECT_EQ(z.tree_top, 0);
  EXPECT_EQ(side.row(2), "C:\\");
  ASSERT_TRUE(side.ztree->on_page_down());
  EXPECT_EQ(z.tree_cursor, 19);
  ASSERT_TRUE(side.ztree->on_page_down());
  // 19 + 19 = 38 lies past the end, so the cursor stops at the last node, 31.
  EXPECT_EQ(z.tree_cursor, 31);
  ASSERT_TRUE(side.ztree->on_root());
  EXPECT_EQ(z.tree_cursor, 0);
  EXPECT_EQ(z.tree_top, 0);
  EXPECT_EQ(side.attr(2, 0), kReverse);
  ASSERT_TRUE(side.ztree->on_previous_node());  // nothing before the root
  EXPECT_EQ(z.tree_cursor, 0);
}

TEST_F(ZtreeFixture, CursorKeysThroughTheMenuAndARootAloneDoesNotMove) {
  side.start();
  // The drive has no directories, so none of the eight cursor keys has a node to move to.
  side.keys.script({kDown, kRight, kEnd, kHome, kUp, kLeft, kPgDn, kPgUp, {'Q', 0x10}});
  EXPECT_TRUE(side.run());
  EXPECT_EQ(side.z().tree_last, 0);
  EXPECT_EQ(side.z().tree_cursor, 0);
  ASSERT_GE(side.keys.frames.size(), 9u);
  for (const testing::Frame& f : side.keys.frames) {
    // Each frame is the screen as a key was read: the root must be on row 2 and nothing below it,
    // whichever key came before.
    EXPECT_EQ(f.screen.cell(2, 0).ch, 'C');
    EXPECT_EQ(f.screen.cell(3, 0).ch, ' ');
  }
  EXPECT_EQ(side.row(0), "");  // Quit clears the screen
}

TEST_F(ZtreeFixture, EnteringWritesTheCacheFileAndTheNextEntryUsesIt) {
  side.tree.make_dir("one");
  side.start();
  side.keys.script({{'Q', 0x10}});
  ASSERT_TRUE(side.run());
  ASSERT_TRUE(side.tree.exists("corvane.tre"));
  EXPECT_TRUE(side.shown("Building directory tree..."));
  // The listings were read again: the new file shows in the window.
  const auto names = side.listing_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "CORVANE.TRE"), names.end());

  // A directory made outside appears only after Reread.
  side.tree.make_dir("two");
  // The second entry takes its tree from the cache file, so TWO must be missing.
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"ONE"});
  // The N leaves the tree as it is. The second Reread also shows that a small y is accepted.
  side.keys.script({{'R', 0x13}, {'N', 0}, {'R', 0x13}, {'y', 0}, kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.tree_names(), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_TRUE(side.shown("Ok to reread current drive? (Y/N) N"));
  const auto cached = read_tree_cache(*side.fs, 'C');
  ASSERT_TRUE(cached);
  // Reread saves as well: the file holds both directories now.
  EXPECT_EQ(cached->node_count(), 2);
}

TEST_F(ZtreeFixture, EscWhileBuildingLeavesZtreeWhenThereIsNoCacheFile) {
  for (const char* d : {"a", "b", "c"}) side.tree.make_dir(d);
  side.start();
  // Due at time zero, so the key is already waiting when the build starts.
  side.keys.now(kEsc);
  EXPECT_TRUE(side.run());
  // A build that was broken off must not leave a partial tree behind as the cache file.
  EXPECT_FALSE(side.tree.exists("corvane.tre"));
  // With no tree and no cache file there is nothing to show, so Ztree ends without another key.
  EXPECT_TRUE(side.z().ztree_quit);
}

TEST_F(ZtreeFixture, EscWhileBuildingFallsBackOnTheCacheFile) {
  side.tree.make_dir("old");
  side.start();
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());  // builds and writes the cache
  side.tree.make_dir("new");
  side.keys.script({{'R', 0x13}, {'Y', 0}});
  side.keys.with_last(kEsc);  // typed with the Y: the build finds it waiting
  // The build used up the Esc before this one; this one leaves Ztree.
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  // NEW is missing because the unfinished tree was dropped for the one in the cache file.
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"OLD"});
}

TEST_F(ZtreeFixture, ACacheFileOfAnotherDriveOrDamagedIsRebuiltAndRewritten) {
  side.tree.make_dir("real");
  // Well formed apart from its drive, so the drive letter alone must be enough to reject the file.
  DirTree other('A');
  ASSERT_TRUE(other.append(1, "FLOPPY"));
  side.tree.write("CORVANE.TRE", std::string(other.file_bytes().begin(), other.file_bytes().end()));
  side.start();
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"REAL"});
  // Byte 1 of the file is the drive letter: the file was replaced, not just passed over.
  EXPECT_EQ(side.tree.read("CORVANE.TRE")[1], 'C');

  // The length is given because the text contains zero bytes, and a string made from the bare
  // literal would end at the first one.
  side.tree.write("CORVANE.TRE", std::string("\0C:\\\0\x01REAL", 10));  // no end marker
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"REAL"});
  // The names alone would also be right if the rebuilt tree had not been saved, so the file itself
  // is parsed.
  EXPECT_TRUE(parse_tree_bytes(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(side.tree.read("CORVANE.TRE").data()),
      side.tree.read("CORVANE.TRE").size())));
}

TEST_F(ZtreeFixture, AWindowDirectoryMissingFromTheCacheGetsOneRebuild) {
  side.tree.make_dir("old");
  side.start();
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  side.tree.make_dir("newer");
  // The drive's directory and the window's path are moved by hand, while the cache file still
  // knows only OLD.
  ASSERT_TRUE(side.fs->change_dir("\\NEWER"));
  side.model.left_header.set_path("C:\\NEWER");
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.tree_names(), (std::vector<std::string>{"NEWER", "OLD"}));
  EXPECT_EQ(side.z().tree_logged, 1);
  EXPECT_EQ(side.model.left_header.path(), "C:\\NEWER");

  // Not there even after the rebuild: the window goes to the root.
  side.model.left_header.set_path("C:\\GONE");
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.z().tree_logged, 0);
  EXPECT_EQ(side.model.left_header.path(), "C:\\");
}

TEST_F(ZtreeFixture, LogMovesTheWindowAndQuitReadsTheListingAgain) {
  side.tree.make_dir("dos/bin");
  side.tree.write("dos/bin/tool.exe", "x");
  side.settings.generate_report = records::kYes;
  side.start();
  // Two steps down lead past DOS to BIN, node 2.
  side.keys.script({kDown, kDown, {'L', 0x26}, {'Q', 0x10}});
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("Logged to BIN"));
  EXPECT_EQ(side.model.left_header.path(), "C:\\DOS\\BIN");
  const auto names = side.listing_names();
  // The file exists only in DOS\BIN, so finding it proves that the listing was read from the new
  // directory.
  EXPECT_NE(std::find(names.begin(), names.end(), "TOOL.EXE"), names.end());
  EXPECT_EQ(side.model.state.cursor_index, 0);
  ASSERT_FALSE(side.shell.report.empty());
  EXPECT_EQ(side.shell.report.back(), "<- Logged: C:\\DOS\\BIN");
  EXPECT_EQ(side.fs->current_dir(0), "DOS\\BIN");
}

TEST_F(ZtreeFixture, LogToADirectoryRemovedOutsideFailsAndTheTreeIsReadAgain) {
  side.tree.make_dir("gone");
  side.tree.make_dir("stay");
  side.start();
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  // The cache file from the first run still names GONE, so the tree offers a directory that the
  // disk no longer has.
  std::filesystem::remove(side.tree.path("gone"));
  // The frames of the first run would be counted below as well.
  side.keys.frames.clear();
  side.keys.script({kDown, {'L', 0x26}, kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("Cannot find GONE. Use Reread to update tree display."));
  EXPECT_EQ(side.model.left_header.path(), "C:\\");
  EXPECT_EQ(side.display.beeps, 1);
  // The tree was read again (from the cache file) before the Esc.
  int draws = 0;
  // Column 22 holds the L of LOCAL while the tree is up. Down, L and Esc each find it there, which
  // makes 3; a screen not drawn again after the failed log would give less.
  for (const testing::Frame& f : side.keys.frames)
    if (f.screen.cell(0, 22).ch == 'L') ++draws;
  EXPECT_EQ(draws, 3);
}

TEST_F(ZtreeFixture, MakeDirCreatesTheDirectoryAsTheFirstSubdirectory) {
  side.tree.make_dir("dos/zzz");
  side.start();
  side.keys.script({kDown, {'M', 0x32}});
  side.keys.text("newone\r");
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.tree.exists("dos/newone"));
  // First child of DOS, ahead of ZZZ, under the cursor.
  EXPECT_EQ(side.tree_names(), (std::vector<std::string>{"DOS", "NEWONE", "ZZZ"}));
  // The cursor has moved from DOS, node 1, to the new directory.
  EXPECT_EQ(side.z().tree_cursor, 2);
  const auto cached = read_tree_cache(*side.fs, 'C');
  ASSERT_TRUE(cached);
  // Compares the whole tree, so the file was written after the new node had its place.
  EXPECT_EQ(*cached, side.z().tree);
  // Reread shows the disk order.
  side.keys.script({{'R', 0x13}, {'Y', 0}, kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.tree_names(), (std::vector<std::string>{"DOS", "NEWONE", "ZZZ"}));
}

TEST_F(ZtreeFixture, MakeDirRefusesBadNamesAndPathsTooLong) {
  // A directory whose path takes 58 characters.
  side.tree.make_dir("aaaaaaa1/aaaaaaa2/aaaaaaa3/aaaaaaa4/aaaaaaa5/bbbbbbbb.ccc");
  side.start();
  side.keys.script({{'M', 0x32}});
  // Nine characters, one more than a DOS name allows.
  side.keys.text("ninechars\r");
  side.keys.script({{'M', 0x32}});
  // The extension has four characters where DOS allows three.
  side.keys.text("abc.defg\r");
  side.keys.script({kEnd, {'M', 0x32}});
  // End put the cursor on the deepest directory. Its path without the drive has 1 + 5 * 9 + 12 =
  // 58 characters, and "\dddd" would make 63.
  side.keys.text("dddd\r");
  side.keys.script({{'M', 0x32}, kEnter, kEsc});  // an empty name does nothing
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("Could not create subdirectory ninechars"));
  EXPECT_TRUE(side.shown("Could not create subdirectory abc.defg"));
  EXPECT_TRUE(side.shown("Path too large..."));
  // One beep for each of the three refusals; the empty name makes none.
  EXPECT_EQ(side.display.beeps, 3);
  EXPECT_EQ(side.z().tree_last, 6);
  EXPECT_FALSE(side.tree.exists("ninechars"));
}

TEST_F(ZtreeFixture, EraseDirRemovesAnEmptyDirectoryOnly) {
  side.tree.make_dir("empty");
  side.tree.make_dir("full");
  side.tree.write("full/f.txt", "x");
  side.start();
  side.keys.script({kDown, kDown, {'E', 0x12}});  // FULL: refused
  // The refused erase leaves the cursor on FULL, so one step up is enough.
  side.keys.script({kUp, {'E', 0x12}});           // EMPTY: removed
  side.keys.script({kHome, {'E', 0x12}, kEsc});   // the root is the logged node
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("Cannot erase subdirectory FULL"));
  EXPECT_TRUE(side.shown("Cannot erase default subdirectory..."));
  EXPECT_FALSE(side.tree.exists("empty"));
  EXPECT_TRUE(side.tree.exists("full/f.txt"));
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"FULL"});
  const auto cached = read_tree_cache(*side.fs, 'C');
  ASSERT_TRUE(cached);
  // The cache file follows the erase, so the next entry does not bring EMPTY back.
  EXPECT_EQ(cached->node_count(), 1);
}

TEST_F(ZtreeFixture, EraseDirOfTheRootFailsWhenTheWindowIsElsewhere) {
  side.tree.make_dir("here");
  // The window is in HERE, so the message about the default subdirectory does not apply and the
  // erase of the root itself has to fail.
  side.start("\\HERE");
  side.keys.script({kHome, {'E', 0x12}, kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("Cannot erase subdirectory C:\\"));
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"HERE"});
}

TEST_F(ZtreeFixture, HelpShowsTheHelpScreensAndRedraws) {
  side.start();
  side.keys.script({{'H', 0x23}, {'Q', 0x10}});
  ASSERT_TRUE(side.run());
  // The fixture's show_help only counts its calls. That the run then ends on Q shows that the key
  // loop went on after it.
  EXPECT_EQ(side.help_shown, 1);
}

TEST_F(ZtreeFixture, ACacheFileThatCannotBeWrittenIsReported) {
  // A directory of that name stands where the file would go.
  side.tree.make_dir("CORVANE.TRE");
  side.start();
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("CORVANE.TRE not saved... Disk read-only or not enough room..."));
  // The failed save costs only the cache file: the tree is complete, down to the directory that is
  // in the way.
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"CORVANE.TRE"});
}

class ZtreeTwoDrives : public ::testing::Test {
 protected:
  // `true` adds the second temporary drive, which start() maps as D:.
  testing::ZtreeSide side{true};
};

TEST_F(ZtreeTwoDrives, ChangeDriveShowsTheOtherDrivesTreeAndQuitShowsItsRoot) {
  side.tree.make_dir("onc");
  side.second->make_dir("ond/deeper");
  side.start();
  // The second letter takes the place of the first, so the prompt ends up with D: and not X:.
  side.keys.script({{'C', 0x2E}, {'x', 0}, {'d', 0}, kEnter});
  side.keys.script({{'Q', 0x10}});
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("Change to drive: D:"));
  EXPECT_EQ(side.tree_names(), (std::vector<std::string>{"OND", "DEEPER"}));
  EXPECT_EQ(side.z().tree_drive, 'D');
  ASSERT_GE(side.keys.frames.size(), 5u);
  // The screen as it was when Q was read, since Quit clears it afterwards.
  const platform::TextScreen& last = side.keys.frames.back().screen;
  std::string title;
  for (int c = 21; c < 49; ++c) title += static_cast<char>(last.cell(0, c).ch);
  EXPECT_EQ(title, " LOCAL DIRECTORY TREE OF D:\\");
  EXPECT_TRUE(side.second->exists("corvane.tre"));
  EXPECT_EQ(side.model.left_header.path(), "D:\\");
  auto names = side.listing_names();
  std::sort(names.begin(), names.end());
  // CORVANE.TRE is listed, so the listing was read after the tree had been saved. DEEPER is not,
  // as it lies below the root.
  EXPECT_EQ(names, (std::vector<std::string>{"CORVANE.TRE", "OND"}));
}

TEST_F(ZtreeTwoDrives, ChangeDriveToAMissingDriveOrTheSameOneChangesNothing) {
  side.tree.make_dir("onc");
  side.start();
  side.keys.script({{'C', 0x2E}, {'q', 0}, kEnter});
  side.keys.script({{'C', 0x2E}, {'c', 0}, kEnter});
  // The first Esc leaves the drive prompt with D typed but not entered; the second leaves Ztree.
  side.keys.script({{'C', 0x2E}, {'d', 0}, kEsc, kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_TRUE(side.shown("Cannot find Q:"));
  EXPECT_EQ(side.z().tree_drive, 'C');
  EXPECT_EQ(side.model.left_header.path(), "C:\\");
  // DOS counts drives from A: as 0, so 2 is C:.
  EXPECT_EQ(side.fs->current_drive(), 2);
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"ONC"});
}

TEST_F(ZtreeTwoDrives, ACacheFileCopiedFromAnotherDriveIsNotUsed) {
  side.tree.make_dir("onc");
  side.second->make_dir("ond");
  side.start();
  side.keys.script({kEsc});
  ASSERT_TRUE(side.run());
  // A sound file made for C:. If it were used on D:, the tree would show ONC.
  side.second->write("CORVANE.TRE", side.tree.read("corvane.tre"));
  side.keys.script({{'C', 0x2E}, {'d', 0}, kEnter, kEsc});
  ASSERT_TRUE(side.run());
  EXPECT_EQ(side.tree_names(), std::vector<std::string>{"OND"});
  EXPECT_EQ(side.second->read("CORVANE.TRE")[1], 'D');
}

}  // namespace
}  // namespace crv::ztree
