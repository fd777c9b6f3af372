#include "commands/erase.h"

#include "records/pending_operation.h"
#include "windows/window_fixture.h"

namespace crv::commands {
namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kTab;
using windows::Half;
using windows::testing::WindowFixture;
namespace t = windows::testing;
using Names = std::vector<std::string>;

// The keys of the answers with their scan codes, which the choice bar matches.
platform::BiosKey key_of(char c) {
  switch (c) {
    case 'T':
      return {'T', 0x14};
    case '\r':
      return kEnter;
    case '\x1b':
      return kEsc;
    case '\t':
      return kTab;
    default:
      return {static_cast<uint8_t>(c), 0};
  }
}

class Erase : public WindowFixture {
 protected:
  void SetUp() override {
    for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt", "ro.txt", "full/inside.txt"}) {
      if (std::string_view(f).find('/') != std::string_view::npos) tree.make_dir("full");
      tree.write(f, "x");
    }
    tree.make_dir("empty");
    start();
    ASSERT_TRUE(fs->set_attributes("C:\\RO.TXT", platform::kAttrReadOnly));
    read_listing(*ctx);
    windows::init_local_right_window(model);
    draw_all();
    ASSERT_EQ(names(), (Names{"EMPTY", "FULL", "A.TXT", "B.TXT", "C.TXT", "D.TXT", "RO.TXT"}));
    ASSERT_EQ(model.listing.entry(Half::kLeft, index_of("RO.TXT")).attr & 1, 1);
  }
  void tag(std::initializer_list<const char*> which, uint8_t value = windows::kTagTagged) {
    for (const char* n : which) model.listing.record(Half::kLeft, index_of(n))[0] = value;
  }
  // Each answer arrives a moment after the one before, as typed: a question
  // that discards typed keys first must not swallow the next answer.
  void erase_with(std::initializer_list<char> answers) {
    uint64_t after_ms = 0;
    for (char c : answers) keys.push(key_of(c), after_ms += 100);
    erase_command(*ctx);
    EXPECT_EQ(keys.pending(), 0u);
  }
};

TEST_F(Erase, TaggedItemsRemovesExactlyTheTaggedFiles) {
  tag({"A.TXT", "C.TXT", "EMPTY"});
  tag({"D.TXT"}, windows::kTagCopied);  // "#": left alone
  cursor_to("B.TXT");
  erase_with({'T', 'Y'});
  EXPECT_TRUE(display.shown("Erase: B.TXT        TaggedItems"));
  EXPECT_TRUE(display.shown("Ok to erase tagged items? (Y/N) N"));
  EXPECT_EQ(names(), (Names{"FULL", "B.TXT", "D.TXT", "RO.TXT"}));
  for (const char* gone : {"a.txt", "c.txt", "empty"}) EXPECT_FALSE(tree.exists(gone)) << gone;
  for (const char* kept : {"b.txt", "d.txt", "ro.txt", "full"})
    EXPECT_TRUE(tree.exists(kept)) << kept;
  EXPECT_EQ(model.left_state.last_index, 3);
  EXPECT_EQ(pending, 0);
  // Both Local windows show the directory, so both show the result.
  EXPECT_EQ(names(Half::kRight), names(Half::kLeft));
  EXPECT_EQ(shown_name(3, Half::kRight), "B.TXT");
  EXPECT_EQ(shown_name(3), "B.TXT");
  EXPECT_EQ(row_text(6), std::string(38, ' '));  // the lines below the listing are cleared
  EXPECT_TRUE(model.listing_changed);
}

TEST_F(Erase, TheCursorChoiceErasesOnlyTheCursorItem) {
  tag({"A.TXT"});
  cursor_to("C.TXT");
  erase_with({'\r', 'Y'});  // Enter runs the highlighted first choice
  EXPECT_TRUE(display.shown("Erase: C.TXT"));
  EXPECT_TRUE(display.shown("Ok to erase C.TXT? (Y/N) N"));
  EXPECT_EQ(names(), (Names{"EMPTY", "FULL", "A.TXT", "B.TXT", "D.TXT", "RO.TXT"}));
  EXPECT_EQ(tag_of("A.TXT"), windows::kTagTagged);
  erase_with({'\x1b'});  // Esc at the choice
  EXPECT_EQ(names().size(), 6u);
}

TEST_F(Erase, SingleItemWithoutTags) {
  cursor_to("B.TXT");
  erase_with({'n'});
  EXPECT_TRUE(tree.exists("b.txt"));
  erase_with({'y'});
  EXPECT_FALSE(tree.exists("b.txt"));
  EXPECT_EQ(windows::record_name(model.cursor_record()), "C.TXT");
  EXPECT_EQ(bar_row(), 2 + 3);
  cursor_to("RO.TXT");     // the last entry: the cursor is clamped
  erase_with({'Y', 'Y'});  // asked twice: the normal and the read-only question
  EXPECT_TRUE(display.shown("RO.TXT is marked as read-only. Ok to erase? (Y/N) N"));
  EXPECT_FALSE(tree.exists("ro.txt"));
  EXPECT_EQ(model.state.cursor_index, model.state.last_index);
  EXPECT_EQ(windows::record_name(model.cursor_record()), "D.TXT");
}

TEST_F(Erase, ReadOnlyNeedsBothYesAnswers) {
  cursor_to("RO.TXT");
  const int messages = static_cast<int>(display.messages.size());
  erase_with({'Y', 'N'});
  EXPECT_TRUE(tree.exists("ro.txt"));
  EXPECT_FALSE(display.shown("Cannot erase"));
  EXPECT_GT(static_cast<int>(display.messages.size()), messages);
}

TEST_F(Erase, TagEraseSkipsReadOnlyAndFullDirectoriesAndGoesOn) {
  tag({"FULL", "A.TXT", "RO.TXT"});
  erase_with({'T', 'Y'});
  EXPECT_TRUE(display.shown("Cannot erase C:\\FULL"));
  EXPECT_TRUE(display.shown("Cannot erase C:\\RO.TXT"));
  EXPECT_FALSE(tree.exists("a.txt"));
  EXPECT_TRUE(tree.exists("ro.txt"));
  EXPECT_TRUE(tree.exists("full/inside.txt"));
  EXPECT_EQ(names(), (Names{"EMPTY", "FULL", "B.TXT", "C.TXT", "D.TXT", "RO.TXT"}));
}

TEST_F(Erase, EscStopsTagEraseAndLeavesItPending) {
  tag({"A.TXT", "B.TXT"});
  keys.push(key_of('T'));
  keys.push_char('Y');
  keys.push(kEsc);           // waiting when the walk starts
  keys.push_char(' ', 100);  // "Press any key"
  erase_command(*ctx);
  EXPECT_TRUE(display.shown("Tag-Erase aborted... Press any key to continue"));
  EXPECT_TRUE(tree.exists("a.txt"));
  EXPECT_EQ(pending, records::kPendingStartedHere | records::kPendingTagErase);
  // [P] asks its own question, then the erase goes on with what is tagged.
  tag_erase(*ctx, false, false);
  EXPECT_FALSE(tree.exists("a.txt"));
  EXPECT_FALSE(tree.exists("b.txt"));
  EXPECT_EQ(pending, 0);
}

TEST_F(Erase, NothingOnDotEntriesAndTheOnlyEntryLeavesTheUnreadableMarker) {
  tree.make_dir("one");
  tree.write("one/only.txt", "x");
  start("\\ONE");
  erase_command(*ctx);  // on ".." without tags: nothing, no question
  EXPECT_EQ(names().size(), 3u);
  EXPECT_FALSE(display.shown("Ok to erase"));
  // With tags the choice is still offered, with a blank first choice, which
  // does nothing.
  tag({"ONLY.TXT"});
  erase_with({'\r'});
  EXPECT_TRUE(display.shown("Erase:              TaggedItems"));
  EXPECT_FALSE(display.shown("Ok to erase"));
  EXPECT_TRUE(tree.exists("one/only.txt"));
  cursor_to("ONLY.TXT");
  erase_with({'\r', 'Y'});
  EXPECT_EQ(names(), (Names{"..", "."}));

  // The root listing of one file.
  for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt"}) std::filesystem::remove(tree.path(f));
  chmod(tree.path("ro.txt").c_str(), 0644);
  std::filesystem::remove(tree.path("ro.txt"));
  std::filesystem::remove_all(tree.path("full"));
  std::filesystem::remove_all(tree.path("one"));
  std::filesystem::remove_all(tree.path("empty"));
  tree.write("last.txt", "x");
  start();
  erase_with({'Y'});
  EXPECT_FALSE(tree.exists("last.txt"));
  EXPECT_TRUE(model.listing.unreadable(Half::kLeft));
  EXPECT_EQ(model.left_state.last_index, 0);
  EXPECT_EQ(row_text(2, 2, 10), std::string(10, ' '));
  erase_command(*ctx);  // an unreadable listing: nothing happens
}

TEST_F(Erase, ReportLines) {
  settings.generate_report = records::kYes;
  cursor_to("A.TXT");
  erase_with({'Y'});
  EXPECT_EQ(shell.report, Names{"<- Erased: C:\\A.TXT"});
}

}  // namespace
}  // namespace crv::commands
