/*
 * Runs the copy and wildcopy commands from scripted keys to the files that arrive on the second
 * drive. Each test places the cursor or tags entries, queues the keys the prompts will read, calls
 * the command and then looks for the copies. Keys are consumed in order, so a test that runs a
 * command twice depends on the first run leaving none behind. A prompt that asks for more keys
 * than were queued ends in an exception rather than a hang.
 */
#include "commands/copy_front_end.h"

#include <gtest/gtest.h>

#include "commands/wildcopy_prompt.h"
#include "copy_fixture.h"

namespace crv::commands {
namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kShiftTab;
using platform::keys::kTab;
using testing::CopyRig;
using testing::file_facts;
using testing::make_file;
using windows::Half;

class CopyFrontEnd : public ::testing::Test, public CopyRig {
 protected:
  void SetUp() override {
    for (const char* n : {"A.TXT", "B.TXT", "C.BAK", "D.C"})
      ASSERT_TRUE(make_file(fs, std::string("C:\\SRC\\") + n, n));
    // Has to follow the file creation, since tags and the cursor are set through the listing read
    // here.
    read_listings();
  }
  // Takes effect through the stored window state, so setting the index alone would not be enough.
  void cursor_on(std::string_view name) {
    model.state.cursor_index = static_cast<uint16_t>(index_of(Half::kLeft, name));
    model.store_window_state();
  }
  void type(std::string_view text) {
    for (char c : text) keyboard.push_char(c);
  }
  bool copied(const char* name) {
    return file_facts(fs, std::string("D:\\DST\\") + name).has_value();
  }
};

// No key is queued: without tags the command has to act at once, without offering a choice.
TEST_F(CopyFrontEnd, NothingTaggedCopiesTheCursorEntryAndTheParentEntryDoesNothing) {
  cursor_on("..");
  EXPECT_FALSE(copy_command(ctx));
  EXPECT_FALSE(copied("A.TXT"));
  cursor_on("B.TXT");
  EXPECT_TRUE(copy_command(ctx));
  EXPECT_TRUE(copied("B.TXT"));
  EXPECT_FALSE(copied("A.TXT"));
}

TEST_F(CopyFrontEnd, TheChoiceRunsTaggedItemsOrTheCursorEntry) {
  tag(Half::kLeft, "A.TXT");
  tag(Half::kLeft, "C.BAK");
  cursor_on("D.C");
  // The lower-case letter picks TaggedItems, so the untagged cursor entry D.C stays behind.
  keyboard.push({'t', 0x14});
  EXPECT_TRUE(copy_command(ctx));
  EXPECT_TRUE(copied("A.TXT"));
  EXPECT_TRUE(copied("C.BAK"));
  EXPECT_FALSE(copied("D.C"));
  // Enter on the default first choice: the cursor entry.
  tag(Half::kLeft, "B.TXT");
  keyboard.push(kEnter);
  EXPECT_TRUE(copy_command(ctx));
  EXPECT_TRUE(copied("D.C"));
  EXPECT_FALSE(copied("B.TXT"));
}

TEST_F(CopyFrontEnd, TheChoiceShowsItsTextsAndEscOrTheParentEntryCopiesNothing) {
  tag(Half::kLeft, "A.TXT");
  cursor_on("..");
  keyboard.push(kEsc);
  EXPECT_FALSE(copy_command(ctx));
  keyboard.push(kEnter);
  EXPECT_FALSE(copy_command(ctx));  // the first choice on ".." does nothing
  EXPECT_FALSE(copied("A.TXT"));
  cursor_on("A.TXT");
  keyboard.push(kTab);  // to TaggedItems
  keyboard.push(kEsc);
  copy_command(ctx);
  // The rig's screen keeps its cells after the command returns, so the prompt can be read now.
  const std::string text = screen_text();
  EXPECT_NE(text.find("Copy:"), std::string::npos) << text;
  EXPECT_NE(text.find("A.TXT"), std::string::npos);
  EXPECT_NE(text.find("TaggedItems"), std::string::npos);
  EXPECT_FALSE(copied("A.TXT"));
}

TEST_F(CopyFrontEnd, WildcopyEnterOnTheOfferedStarDotStarCopiesEverything) {
  keyboard.push(kEnter);
  EXPECT_TRUE(wildcopy_command(ctx));
  for (const char* n : {"A.TXT", "B.TXT", "C.BAK", "D.C"}) EXPECT_TRUE(copied(n)) << n;
  // The tag is clear once the copy is done.
  EXPECT_EQ(tag_of(Half::kLeft, "A.TXT"), 0x00);
}

TEST_F(CopyFrontEnd, WildcopyTabAlternatesBetweenIncludeAndExclude) {
  keyboard.push(kTab);  // past the offered "*.*" to the exclude step
  type("*.BAK");
  keyboard.push(kShiftTab);  // back: "*.*" is offered again
  keyboard.push(kTab);
  keyboard.push(kEnter);  // the exclude spec kept its text
  // Calls the prompt alone, so the specs can be checked without copying anything.
  ASSERT_TRUE(wildcopy_prompt(ctx));
  EXPECT_EQ(state.include_spec, "*.*");
  EXPECT_EQ(state.exclude_spec, "*.BAK");
}

TEST_F(CopyFrontEnd, WildcopyTypedSpecReplacesTheOfferOne) {
  // The first typed character must clear the offered "*.*", or the spec would become a mixture of
  // both.
  type("*.TXT");
  keyboard.push(kTab);
  type("B*.*");
  keyboard.push(kEnter);
  ASSERT_TRUE(wildcopy_command(ctx));
  EXPECT_EQ(state.include_spec, "*.TXT");
  EXPECT_TRUE(copied("A.TXT"));
  // B.TXT matches both specs, and the exclude spec wins.
  EXPECT_FALSE(copied("B.TXT"));
  EXPECT_FALSE(copied("D.C"));
}

TEST_F(CopyFrontEnd, WildcopyTypedCommasSeparateWordsAsBlanksDo) {
  type("A.TXT,*.C");
  keyboard.push(kEnter);
  ASSERT_TRUE(wildcopy_command(ctx));
  // The spec keeps its comma as typed; the splitting happens when it is matched.
  EXPECT_EQ(state.include_spec, "A.TXT,*.C");
  EXPECT_TRUE(copied("A.TXT"));
  EXPECT_TRUE(copied("D.C"));
  EXPECT_FALSE(copied("B.TXT"));
}

TEST_F(CopyFrontEnd, WildcopyCancelsOnEscOrABlankSpec) {
  keyboard.push(kEsc);
  EXPECT_FALSE(wildcopy_command(ctx));
  type("   ");
  keyboard.push(kEnter);
  EXPECT_FALSE(wildcopy_command(ctx));
  EXPECT_FALSE(copied("A.TXT"));
  // Both runs used up their keys, so the Enter after the blanks was read by the prompt.
  EXPECT_EQ(keyboard.pending(), 0u);
}

}  // namespace
}  // namespace crv::commands
