#include "windows/tagging.h"

#include "records/pending_operation.h"
#include "window_fixture.h"

namespace crv::windows {
namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kShiftTab;
using platform::keys::kTab;
using testing::WindowFixture;
namespace t = testing;
using Names = std::vector<std::string>;

class Tagging : public WindowFixture {
 protected:
  void SetUp() override {
    for (const char* d : {"sub/adir", "sub/bin"}) tree.make_dir(d);
    for (const char* f :
         {"sub/autoexec.bat", "sub/a1", "sub/config.sys", "sub/x.bat", "sub/longfile.txt"})
      tree.write(f, "x");
    start("\\SUB");
    ASSERT_EQ(names(), (Names{"..", ".", "ADIR", "BIN", "A1", "AUTOEXEC.BAT", "CONFIG.SYS",
                              "LONGFILE.TXT", "X.BAT"}));
  }
  Names tagged() const {
    Names out;
    for (const std::string& n : names())
      if (tag_of(n) == kTagTagged) out.push_back(n);
    return out;
  }
  void group(const char* text, bool ungroup = false) {
    if (text) type(text);
    keys.push(kEnter);
    ungroup ? ungroup_tag_command(*ctx) : group_tag_command(*ctx);
    ASSERT_EQ(keys.pending(), 0u);
  }
};

TEST_F(Tagging, TagTogglesAndMovesDownButLeavesDotEntries) {
  tag_command(*ctx);  // on ".."
  EXPECT_EQ(model.state.cursor_index, 1);
  EXPECT_EQ(tag_of(".."), kTagNone);
  cursor_to("CONFIG.SYS");
  tag_command(*ctx);
  EXPECT_EQ(tag_of("CONFIG.SYS"), kTagTagged);
  EXPECT_EQ(model.state.cursor_index, index_of("LONGFILE.TXT"));
  // Entry 0 is on screen row 2, so CONFIG.SYS at index 6 is on row 8 and the bar moves on to row
  // 9.
  const int row = 2 + static_cast<int>(index_of("CONFIG.SYS"));
  EXPECT_EQ(screen.cell(row, 0).ch, 0x1A);
  EXPECT_EQ(attr_at(row, 5), t::kLo);
  EXPECT_EQ(bar_row(), row + 1);
  // Tagging moved the cursor to LONGFILE.TXT; without the Up key the second command would tag that
  // entry instead of clearing CONFIG.SYS.
  press(t::kScanUp);
  tag_command(*ctx);
  EXPECT_EQ(tag_of("CONFIG.SYS"), kTagNone);
  EXPECT_EQ(screen.cell(row, 0).ch, ' ');

  // A "#" entry (copied by a tag-Copy) becomes tagged again.
  model.listing.record(Half::kLeft, index_of("X.BAT"))[dir_entry_offset::kTag] = kTagCopied;
  cursor_to("X.BAT");
  tag_command(*ctx);
  EXPECT_EQ(tag_of("X.BAT"), kTagTagged);
  EXPECT_EQ(model.state.cursor_index, index_of("X.BAT"));  // the last entry: no move
}

TEST_F(Tagging, TagCancelsOnlyThePendingOperationOfItsWindow) {
  pending = records::kPendingStartedHere | records::kPendingRightWindow | records::kPendingTagErase;
  tag_command(*ctx);
  EXPECT_NE(pending, 0);
  pending = records::kPendingStartedHere | records::kPendingTagErase;
  tag_command(*ctx);
  EXPECT_EQ(pending, 0);
}

TEST_F(Tagging, GroupTagSpecificationsAndModes) {
  group(nullptr);  // Enter takes the default "*.*" in files mode
  EXPECT_EQ(tagged(), (Names{"A1", "AUTOEXEC.BAT", "CONFIG.SYS", "LONGFILE.TXT", "X.BAT"}));
  EXPECT_EQ(row_text(24, 0, 4), "Help");  // the menu bar is back
  group("*.*", true);
  EXPECT_EQ(tagged(), Names{});

  group("A*");
  EXPECT_EQ(tagged(), Names{"A1"});
  group("*.*", true);
  group("*.bat");
  EXPECT_EQ(tagged(), (Names{"AUTOEXEC.BAT", "X.BAT"}));
  group("*.*", true);
  group("LONGFILENAME.TXT CONFIG.SYS  X.BAT");
  EXPECT_EQ(tagged(), (Names{"CONFIG.SYS", "X.BAT"}));
  // Typed commas separate words as blanks do.
  group("*.*", true);
  group("A*,*.SYS, X.BAT");
  EXPECT_EQ(tagged(), (Names{"A1", "CONFIG.SYS", "X.BAT"}));
}

TEST_F(Tagging, TabCyclesTheModeWhichIsKept) {
  keys.push(kTab);
  keys.push(kEnter);
  group_tag_command(*ctx);
  EXPECT_EQ(model.group_tag_mode, kGroupDirectories);
  EXPECT_EQ(tagged(), (Names{"ADIR", "BIN"}));

  keys.push(kTab);  // files/dirs
  keys.push(kEnter);
  group_tag_command(*ctx);
  EXPECT_EQ(tagged().size(), 7u);

  // UngroupTag starts in the same mode; Shift-Tab goes back to directories.
  keys.push(kShiftTab);
  keys.push(kEnter);
  ungroup_tag_command(*ctx);
  EXPECT_EQ(tagged(), (Names{"A1", "AUTOEXEC.BAT", "CONFIG.SYS", "LONGFILE.TXT", "X.BAT"}));
  EXPECT_EQ(model.group_tag_mode, kGroupDirectories);

  // Tab wraps from files/dirs to files; a typed text survives the Tab.
  model.group_tag_mode = kGroupBoth;
  type("X*.*");
  keys.push(kTab);
  keys.push(kEnter);
  ungroup_tag_command(*ctx);
  EXPECT_EQ(model.group_tag_mode, kGroupFiles);
  EXPECT_EQ(tagged(), (Names{"A1", "AUTOEXEC.BAT", "CONFIG.SYS", "LONGFILE.TXT"}));
}

TEST_F(Tagging, PromptsAndEscape) {
  keys.push({'q', 0x10});
  keys.push(kEsc);
  group_tag_command(*ctx);
  EXPECT_EQ(tagged(), Names{});
  EXPECT_EQ(row_text(23, 0, 20), std::string(20, ' '));

  keys.push(kTab);
  keys.push(kEsc);
  ungroup_tag_command(*ctx);
  EXPECT_EQ(model.group_tag_mode, kGroupDirectories);
}

TEST_F(Tagging, AgainTagTurnsCopiedMarksBackIntoTags) {
  for (const char* n : {"A1", "X.BAT"})
    model.listing.record(Half::kLeft, index_of(n))[dir_entry_offset::kTag] = kTagCopied;
  // The tag bytes were written straight into the listing, so the screen has to be redrawn before
  // it can show '#'.
  draw_all();
  const int row = 2 + static_cast<int>(index_of("A1"));
  EXPECT_EQ(screen.cell(row, 0).ch, '#');
  // Cleared here so that the check below can only pass if the command sets it.
  model.listing_changed = false;
  again_tag_command(*ctx);
  EXPECT_EQ(tagged(), (Names{"A1", "X.BAT"}));
  EXPECT_TRUE(model.listing_changed);
  EXPECT_EQ(screen.cell(row, 0).ch, 0x1A);
}

}  // namespace
}  // namespace crv::windows
