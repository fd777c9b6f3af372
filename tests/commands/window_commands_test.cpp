#include "commands/window_commands.h"

#include "windows/window_fixture.h"

namespace crv::commands {
namespace {

using windows::Half;
using windows::testing::WindowFixture;
using Names = std::vector<std::string>;

class WindowCommands : public WindowFixture {
 protected:
  void SetUp() override {
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) tree.write(f, "x");
    start();
    bind_window_commands(menus.handlers, *ctx);
  }
};

TEST_F(WindowCommands, MainMenuKeysReachTheCommands) {
  menus.menu_dispatch(ui::MenuId::kMainMenu, {'t', 0x14});  // Tag
  EXPECT_EQ(tag_of("A.TXT"), windows::kTagTagged);
  EXPECT_EQ(model.state.cursor_index, 1);
  // A cursor key is dispatched between these two calls. With three files PgDn stops at the last
  // entry, index 2, which is row 4.
  before_cursor_key(*ctx);
  menus.menu_dispatch(ui::MenuId::kMainMenu, {0, 0x51});  // PgDn
  after_cursor_key(*ctx);
  EXPECT_EQ(model.state.cursor_index, 2);
  EXPECT_EQ(bar_row(), 4);
  // The first byte of a record is its tag. It is set by hand to the copied state that AgainTag
  // turns back into a tag.
  model.listing.record(Half::kLeft, index_of("C.TXT"))[0] = windows::kTagCopied;
  menus.menu_dispatch(ui::MenuId::kMainMenu, {'a', 0x1E});  // AgainTag
  EXPECT_EQ(tag_of("C.TXT"), windows::kTagTagged);
}

TEST_F(WindowCommands, OptionChangesSortAgainOrReadAgain) {
  records::SettingsRecord before = settings;
  settings.sort_descending = records::kYes;
  model.state.cursor_index = 2;
  model.state.page_row = 2;
  model.store_window_state();
  windows::apply_listing_options(*ctx, before);
  EXPECT_EQ(names(Half::kLeft), (Names{"C.TXT", "B.TXT", "A.TXT"}));
  EXPECT_EQ(names(Half::kRight), (Names{"C.TXT", "B.TXT", "A.TXT"}));
  EXPECT_EQ(model.left_state.cursor_index, 2);  // sorting keeps the cursor

  before = settings;
  tree.write("d.txt", "x");
  settings.sort_by = records::kSortNone;
  windows::apply_listing_options(*ctx, before);
  EXPECT_EQ(names(Half::kLeft).size(), 4u);  // read again
  EXPECT_EQ(names(Half::kRight).size(), 4u);
  EXPECT_EQ(model.left_state.cursor_index, 0);
  EXPECT_EQ(model.right_state.cursor_index, 0);
  EXPECT_FALSE(model.right_current);
}

}  // namespace
}  // namespace crv::commands
