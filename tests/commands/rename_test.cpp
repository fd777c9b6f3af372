/*
 * Types new names into the rename command and checks the file on disk, the listings of both
 * windows and the messages. SetUp() starts with both windows on the root, so a rename there has to
 * show in each. A test places the cursor first, since the command takes the old name from it, and
 * queues its keys before the call.
 */
#include "commands/rename.h"

#include "windows/window_fixture.h"

namespace crv::commands {
namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using windows::Half;
using windows::testing::WindowFixture;
namespace t = windows::testing;
using Names = std::vector<std::string>;

class Rename : public WindowFixture {
 protected:
  void SetUp() override {
    for (const char* f : {"a.txt", "b.txt", "c.txt", "sub/inner.txt"}) {
      tree.make_dir("sub");
      // Each file contains its own name, so after a rename the content tells which file it was.
      tree.write(f, f);
    }
    start();
    ASSERT_EQ(names(), (Names{"SUB", "A.TXT", "B.TXT", "C.TXT"}));
  }
  void rename_to(const char* text) {
    type(text);
    keys.push(kEnter);
    rename_command(*ctx);
    EXPECT_EQ(keys.pending(), 0u);
  }
};

TEST_F(Rename, ChangesTheFileAndBothLocalWindowsOnTheSameDirectory) {
  cursor_to("B.TXT");
  // B.TXT is at index 2. As ZZ.TXT it sorts last and C.TXT moves up to index 2, so an unchanged
  // state now points at C.TXT.
  const windows::WindowState before = model.state;
  rename_to("zz.txt");
  EXPECT_TRUE(display.shown("Rename B.TXT to zz.txt"));
  EXPECT_FALSE(tree.exists("b.txt"));
  EXPECT_EQ(tree.read("zz.txt"), "b.txt");
  EXPECT_EQ(names(), (Names{"SUB", "A.TXT", "C.TXT", "ZZ.TXT"}));
  EXPECT_EQ(names(Half::kRight), names(Half::kLeft));
  EXPECT_EQ(model.state, before);  // same index and row; the entry moved on
  EXPECT_EQ(shown_name(4), "C.TXT");
  EXPECT_EQ(shown_name(5), "ZZ.TXT");
  EXPECT_EQ(shown_name(5, Half::kRight), "ZZ.TXT");
  EXPECT_EQ(bar_row(), 4);
  EXPECT_TRUE(model.listing_changed);

  cursor_to("SUB");
  rename_to("newdir");
  EXPECT_TRUE(tree.exists("newdir/inner.txt"));
  EXPECT_EQ(names(), (Names{"NEWDIR", "A.TXT", "C.TXT", "ZZ.TXT"}));
}

TEST_F(Rename, TheOtherWindowOnAnotherDirectoryIsLeftAlone) {
  // The right window keeps its listing but names another directory.
  model.right_header.set_path("C:\\SUB");
  // The right listing still has the same entries; only its path differs, so the path decides
  // whether a window is updated.
  cursor_to("A.TXT");
  rename_to("q.txt");
  EXPECT_EQ(names(), (Names{"SUB", "B.TXT", "C.TXT", "Q.TXT"}));
  EXPECT_EQ(names(Half::kRight), (Names{"SUB", "A.TXT", "B.TXT", "C.TXT"}));
}

TEST_F(Rename, InvalidOrTakenNamesFail) {
  cursor_to("B.TXT");
  struct Case {
    const char* typed;
    const char* message;
  };
  // A base name of 9 characters, an extension of 4, and a name already in use: the 8.3 limits
  // passed by one, then a collision.
  const Case cases[] = {
      {"abcdefghi.t", "Cannot rename B.TXT to abcdefghi.t"},
      {"x.abcd", "Cannot rename B.TXT to x.abcd"},
      {"a.txt", "Cannot rename B.TXT to a.txt"},
  };
  for (const Case& c : cases) {
    rename_to(c.typed);
    EXPECT_TRUE(display.shown(c.message)) << c.typed;
    EXPECT_TRUE(tree.exists("b.txt"));
    EXPECT_EQ(names(), (Names{"SUB", "A.TXT", "B.TXT", "C.TXT"}));
  }
  EXPECT_EQ(display.beeps, 3);
}

TEST_F(Rename, EmptyNameAndDotEntriesDoNothing) {
  cursor_to("A.TXT");
  keys.push(kEsc);
  rename_command(*ctx);
  keys.push(kEnter);
  rename_command(*ctx);
  EXPECT_TRUE(tree.exists("a.txt"));
  EXPECT_FALSE(display.shown("Cannot rename"));

  start("\\SUB");
  rename_command(*ctx);  // on "..": no prompt
  EXPECT_FALSE(display.shown("Rename .."));
}

}  // namespace
}  // namespace crv::commands
