#include "windows/find.h"

#include "window_fixture.h"

namespace crv::windows {
namespace {

using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kLeft;
using testing::WindowFixture;
namespace t = testing;
using Names = std::vector<std::string>;

class Find : public WindowFixture {
 protected:
  // Directories sort ahead of files, so in name order the first file, CAT.TXT, is at index 2.
  void SetUp() override {
    for (const char* d : {"adir", "bin"}) tree.make_dir(d);
    for (const char* f : {"cat.txt", "command.com", "config.sys", "dog"}) tree.write(f, "x");
  }
  std::string at_cursor() const {
    return std::string(
        record_name(model.listing.record(model.current_half(), model.state.cursor_index)));
  }
};

TEST_F(Find, NameOrderFollowsEveryCharacterAndSkipsDirectories) {
  start();
  ASSERT_EQ(names(), (Names{"ADIR", "BIN", "CAT.TXT", "COMMAND.COM", "CONFIG.SYS", "DOG"}));
  struct Case {
    const char* text;
    const char* lands_on;
  };
  const Case cases[] = {
      {"C", "CAT.TXT"}, {"co", "COMMAND.COM"}, {"CONF", "CONFIG.SYS"}, {"B", "CAT.TXT"},
      {"A", "CAT.TXT"}, {"Z", "DOG"},          {"DOG", "DOG"},
  };
  for (const Case& c : cases) {
    model.state.cursor_index = 0;
    model.state.page_row = 0;
    model.state.screen_row = 2;
    model.store_window_state();
    type(c.text);
    keys.push(kEsc);
    find_command(*ctx);
    EXPECT_EQ(at_cursor(), c.lands_on) << c.text;
    EXPECT_EQ(bar_row(), 2 + static_cast<int>(model.state.cursor_index)) << c.text;
    EXPECT_TRUE(model.cursor_moved);
  }
}

TEST_F(Find, OtherOrdersMoveOnlyOnTheWholeNameAndFindDirectories) {
  settings.sort_by = records::kSortDate;
  start();
  const uint16_t first = model.state.cursor_index;
  type("CONFIG.SY");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(model.state.cursor_index, first);
  type("CONFIG.SYS");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(at_cursor(), "CONFIG.SYS");
  type("BIN");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(at_cursor(), "BIN");

  // Name order, descending: exact names only, directories still skipped.
  settings.sort_by = records::kSortName;
  settings.sort_descending = records::kYes;
  start();
  type("BIN");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(model.state.cursor_index, 0);
  type("DOG");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(at_cursor(), "DOG");
}

TEST_F(Find, EditingKeysLimitsAndRefusedCharacters) {
  start();
  type("cx");
  keys.push({0x08, 0x0E});  // Backspace
  keys.push(kLeft);         // Left removes the last character too
  keys.push({0x00, 0x4B});  // nothing left: no change
  type("d*?");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(at_cursor(), "DOG");
  EXPECT_EQ(display.beeps, 2);
  EXPECT_EQ(row_text(23, 0, 8), std::string(8, ' '));  // the line is cleared at the end

  type("ABCDEFGHIJKLM");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(display.beeps, 3);  // the 13th character
}

TEST_F(Find, DownEndsFindAndIsLeftForTheMainLoop) {
  start();
  type("C");
  keys.push(kDown);
  find_command(*ctx);
  EXPECT_EQ(at_cursor(), "CAT.TXT");
  ASSERT_EQ(keys.pending(), 1u);
  const platform::BiosKey k = keys.read();
  EXPECT_TRUE(run_cursor_key(*ctx, k.scan));
  EXPECT_EQ(at_cursor(), "COMMAND.COM");
  EXPECT_EQ(bar_row(), 2 + 3);
}

TEST_F(Find, FarTargetsCentreTheWindow) {
  make_files(100);
  start();
  type("F0050");
  keys.push(kEnter);
  find_command(*ctx);
  EXPECT_EQ(at_cursor(), "F0050.TXT");
  EXPECT_EQ(model.state.page_row, 10);
  EXPECT_EQ(bar_row(), 12);
  EXPECT_EQ(shown_name(12), "F0050.TXT");
  EXPECT_EQ(shown_name(2), "F0040.TXT");
  EXPECT_EQ(screen.cell(2 + 10, 39).ch, 0xDB);
}

}  // namespace
}  // namespace crv::windows
