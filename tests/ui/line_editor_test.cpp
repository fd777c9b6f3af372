// The line editor: filters, the key table, capacity, scrolling and Esc.

#include <array>
#include <string>
#include <vector>

#include "ui/ui_fixture.h"

namespace crv::ui::testing {
namespace {

using platform::BiosKey;
using platform::keys::kBackspace;
using platform::keys::kCtrlT;
using platform::keys::kCtrlY;
using platform::keys::kDel;
using platform::keys::kDown;
using platform::keys::kEnd;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kHome;
using platform::keys::kIns;
using platform::keys::kLeft;
using platform::keys::kRight;
using platform::keys::kShiftTab;
using platform::keys::kTab;
using platform::keys::kUp;

// Typed and control keys carry a character and a zero scan code, so the editor has to recognise
// them by the character alone. Extended keys are the reverse: character 0 and only a scan code.
BiosKey typed(char c) { return {static_cast<uint8_t>(c), 0}; }
BiosKey ctrl(uint8_t c) { return {c, 0}; }
BiosKey extended(uint8_t scan) { return {0, scan}; }

struct LineEditor : ConsoleFixture {
  // Runs one edit of `initial` with the given keys; the text is left in `buf`.
  BiosKey edit(EditFilter filter, const std::string& initial, int capacity, int width,
               const std::vector<BiosKey>& script) {
    // copy() writes no terminator, so the zeros supply it and also remove what an earlier edit
    // left behind. The initial text must fit in kMaxEditCapacity.
    buf.fill('\0');
    initial.copy(buf.data(), initial.size());
    // All keys are queued before the edit starts, so each script must hold a key that ends it.
    for (const BiosKey& k : script) keys.push(k);
    con.set_cursor(row, col);
    const BiosKey end = input.edit_line(filter, buf, capacity, width);
    EXPECT_EQ(keys.pending(), 0u) << "the edit ended before its last key";
    return end;
  }
  std::string text() const { return std::string(buf.data()); }

  // One more than the largest capacity, for the terminator.
  std::array<char, kMaxEditCapacity + 1> buf{};
  int row = 23;
  int col = 10;
};

TEST_F(LineEditor, KeysAndFilters) {
  struct Case {
    const char* name;
    EditFilter filter;
    // The edit starts with the cursor just after this text, so in "acd" two Lefts put it on the
    // 'c', where 'b' gives "abcd" when inserting and "abd" when overwriting.
    std::string initial;
    int capacity;
    bool overwrite;
    std::vector<BiosKey> script;
    std::string result;
    // One beep for each character the filter refuses or the full buffer has no room for. Moves and
    // deletions with nothing to do are silent.
    int beeps;
  };
  // The control-character case on "abcd": 0x01 goes to the start, 0x07 deletes the 'a', 0x06 goes
  // to the end, two 0x13 step left onto the 'c', 0x04 steps right onto the 'd', 0x08 removes the
  // 'c', and 0x16 switches to inserting, so 'X' lands between 'b' and 'd'.
  const Case cases[] = {
      {"refused star",
       EditFilter::kFileName,
       "",
       12,
       true,
       {typed('a'), typed('*'), typed('b'), kEnter},
       "ab",
       1},
      {"full buffer, insert",
       EditFilter::kFileName,
       "ABCDEFGHIJKL",
       12,
       false,
       {typed('x'), kHome, typed('y'), kEnter},
       "ABCDEFGHIJKL",
       2},
      {"full buffer, overwrite",
       EditFilter::kFileName,
       "ABCDEFGHIJKL",
       12,
       true,
       {kHome, typed('x'), typed('y'), kEnd, typed('z'), kEnter},
       "xyCDEFGHIJKL",
       1},
      {"insert in the middle",
       EditFilter::kNone,
       "acd",
       12,
       false,
       {kLeft, kLeft, typed('b'), kEnter},
       "abcd",
       0},
      {"overwrite in the middle",
       EditFilter::kNone,
       "acd",
       12,
       true,
       {kLeft, kLeft, typed('b'), kEnter},
       "abd",
       0},
      {"Ctrl-Y then Enter", EditFilter::kPath, "C:\\DATA", 64, true, {kCtrlY, kEnter}, "", 0},
      {"Ctrl-T cuts to the end",
       EditFilter::kNone,
       "abcdef",
       12,
       true,
       {kLeft, kLeft, kCtrlT, kEnter},
       "abcd",
       0},
      {"Del at cursor and at end",
       EditFilter::kNone,
       "abc",
       12,
       true,
       {kDel, kHome, kDel, kEnter},
       "bc",
       0},
      {"Backspace at end and at start",
       EditFilter::kNone,
       "abc",
       12,
       true,
       {kBackspace, kHome, kBackspace, kEnter},
       "ab",
       0},
      {"Right at end does nothing",
       EditFilter::kNone,
       "ab",
       12,
       true,
       {kRight, typed('c'), kEnter},
       "abc",
       0},
      {"control-character keys",
       EditFilter::kNone,
       "abcd",
       12,
       true,
       {ctrl(0x01), ctrl(0x07), ctrl(0x06), ctrl(0x13), ctrl(0x13), ctrl(0x04), ctrl(0x08),
        ctrl(0x16), typed('X'), kEnter},
       "bXd",
       0},
      {"Tab ignored without its flag",
       EditFilter::kNone,
       "ab",
       12,
       true,
       {kTab, kShiftTab, kUp, kDown, typed('c'), kEnter},
       "abc",
       0},
      {"other keys ignored",
       EditFilter::kNone,
       "ab",
       12,
       true,
       {ctrl(0x02), extended(0x3B), ctrl(0x0A), kEnter},
       "ab",
       0},
      {"wildcard list",
       EditFilter::kWildcardList,
       "",
       44,
       true,
       {typed('*'), typed('.'), typed('?'), typed(' '), typed(':'), typed('\\'), typed(','),
        typed('^'), kEnter},
       "*.? ,",
       3},
      {"base name",
       EditFilter::kBaseName,
       "",
       8,
       true,
       {typed('N'), typed('.'), typed(' '), typed('*'), typed('1'), typed('_'), kEnter},
       "N1_",
       3},
      {"path",
       EditFilter::kPath,
       "",
       64,
       true,
       {typed('C'), typed(':'), typed('\\'), typed('.'), typed(' '), typed('*'), typed(';'),
        kEnter},
       "C:\\.",
       3},
      {"no filter takes markup characters",
       EditFilter::kNone,
       "",
       50,
       true,
       {typed('^'), typed('{'), typed('|'), typed(' '), kEnter},
       "^{| ",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Beeps add up on the display across edits, so each case starts from zero.
    display.beeps = 0;
    // The mode outlives an edit, and some scripts change it, so it is set afresh for each case.
    input.overwrite_mode = c.overwrite;
    // A field one wider than the capacity has room for a full text and the cursor after it, so
    // scrolling plays no part here.
    const BiosKey end = edit(c.filter, c.initial, c.capacity, c.capacity + 1, c.script);
    EXPECT_EQ(end, kEnter);
    EXPECT_EQ(text(), c.result);
    EXPECT_EQ(display.beeps, c.beeps);
  }
}

TEST_F(LineEditor, ExitFlagsEndTheEdit) {
  struct Case {
    bool on_tab, on_up_down;
    BiosKey key, returned;
  };
  // Shift-Tab, Up and Down come back with their scan code in both bytes, for example {0x48, 0x48}
  // for Up, while Tab and Esc come back unchanged. Esc ends the edit whatever the flags.
  const Case cases[] = {
      {true, false, kTab, kTab},        {true, false, kShiftTab, {0x0F, 0x0F}},
      {false, true, kUp, {0x48, 0x48}}, {false, true, kDown, {0x50, 0x50}},
      {true, true, kEsc, kEsc},
  };
  for (const Case& c : cases) {
    input.exit_on_tab = c.on_tab;
    input.exit_on_up_down = c.on_up_down;
    EXPECT_EQ(edit(EditFilter::kNone, "x", 8, 9, {typed('y'), c.key}), c.returned);
  }
}

TEST_F(LineEditor, EscRestoresTextLongerThanTheField) {
  std::string path = "C:\\";
  for (int i = 0; path.size() < 64; ++i) path += static_cast<char>('A' + i % 26);
  path.resize(64);
  const BiosKey end =
      edit(EditFilter::kPath, path, 64, 23,
           {kHome, kDel, kDel, typed('Z'), kRight, kRight, kCtrlT, kCtrlY, typed('Q'), kEsc});
  EXPECT_EQ(end, kEsc);
  EXPECT_EQ(text(), path);
  // Shown as "..." and the last 19 characters, 23 columns in all.
  EXPECT_EQ(text_at(row, col, 24), "..." + path.substr(45) + " " + " ");
  EXPECT_EQ(con.cursor_col(), col + 23);
  EXPECT_TRUE(screen.cursor_shape().hidden());
}

TEST_F(LineEditor, EscRestoresTheWholeBufferExactly) {
  buf.fill('\0');
  // Eight bytes with a terminator in the middle. Typing 'c' overwrites that terminator, so Esc
  // must bring back the bytes behind it as well, and a comparison as strings would stop too early
  // to notice. The helper edit() is not used because it would fill the buffer itself.
  const char before[] = "ab\0junk";
  std::copy(std::begin(before), std::end(before), buf.begin());
  keys.push(typed('c'));
  keys.push(kCtrlY);
  keys.push(kEsc);
  con.set_cursor(row, col);
  input.edit_line(EditFilter::kNone, buf, 12, 13);
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), buf.begin()));
}

TEST_F(LineEditor, LongTextScrollsInTheField) {
  std::string path;
  for (int i = 0; i < 64; ++i) path += static_cast<char>('A' + i % 26);
  struct Step {
    BiosKey key;
    int repeat;
    int first_shown;  // the text index shown in the field's first column
    int cursor;       // the cursor's column within the field
  };
  // From the start, 23 Rights put the cursor at index 23, one past the 23 columns, so the text
  // shifts by one and the cursor stays in column 22. Going back, 21 Lefts reach index 2 in column
  // 1; the next one scrolls to show index 0 again instead of moving to column 0. End shows from
  // 42, since 64 - 42 = 22 leaves a column for the cursor.
  const Step steps[] = {
      {kHome, 1, 0, 0},  {kRight, 23, 1, 22}, {kLeft, 1, 1, 21},
      {kLeft, 20, 1, 1}, {kLeft, 1, 0, 1},    {kLeft, 1, 0, 0},
      {kLeft, 1, 0, 0},  {kEnd, 1, 42, 22},   {kBackspace, 1, 42, 21},
  };
  struct Seen {
    std::string field;
    int cursor;
  };
  std::vector<Seen> seen;  // seen[k]: the field after k keys
  bool first = true;
  // The hook runs before each drawing, so it sees the field as the previous key left it. The first
  // call comes before anything is drawn and is skipped.
  input.before_redisplay = [&] {
    if (!first) seen.push_back({text_at(row, col, 23), con.cursor_col() - col});
    first = false;
  };
  std::vector<BiosKey> script;
  for (const Step& s : steps)
    for (int i = 0; i < s.repeat; ++i) script.push_back(s.key);
  script.push_back(kIns);  // one more redisplay shows the last step
  script.push_back(kEnter);
  edit(EditFilter::kPath, path, 64, 23, script);

  // The field is drawn once at the start and once after each key but Enter. With the first call
  // skipped, that leaves one entry fewer than there are keys, and seen[0] is the field before any
  // key.
  ASSERT_EQ(seen.size(), script.size() - 1);
  std::string now = path;
  auto field_of = [&](int first_shown) {
    std::string f = now.substr(static_cast<size_t>(first_shown), 23);
    // Near the end fewer than 23 characters are left: from 42 there are 22, and the blank after
    // them is where the cursor stands.
    return f + std::string(23 - f.size(), ' ');
  };
  EXPECT_EQ(seen[0].field, field_of(42));  // the start: the cursor just after the text
  EXPECT_EQ(seen[0].cursor, 22);
  size_t keys_done = 0;
  for (const Step& s : steps) {
    // Counts keys and not steps, so a repeated step is checked only after its last key.
    keys_done += static_cast<size_t>(s.repeat);
    // The expected text has to follow the edit: the cursor was after all 64 characters, so
    // Backspace removed index 63.
    if (s.key == kBackspace) now.erase(63, 1);
    SCOPED_TRACE(keys_done);
    EXPECT_EQ(seen[keys_done].field, field_of(s.first_shown));
    EXPECT_EQ(seen[keys_done].cursor, s.cursor);
  }
  // After the edit: "..." and the last 19 characters.
  EXPECT_EQ(text_at(row, col, 23), "..." + now.substr(now.size() - 19) + " ");
  EXPECT_EQ(text(), now);
}

TEST_F(LineEditor, FieldShowsTextLiterallyAndPadsToWidthPlusOne) {
  // An attribute the field does not use shows how far the drawing reaches: nine columns are
  // LoLight, and the tenth keeps 0x4F.
  screen.clear(0x4F);
  // Two presses of Ins leave text and mode as they were, but each causes another drawing, which
  // gives the hook a finished field to look at.
  keys.push(kIns);
  keys.push(kIns);
  keys.push(kEnter);
  con.set_cursor(row, col);
  buf.fill('\0');
  std::string("a^{b").copy(buf.data(), 4);
  input.before_redisplay = [&] {
    if (keys.pending() == 3) return;  // the first display has not happened yet
    EXPECT_EQ(text_at(row, col, 9), "a^{b     ");
    EXPECT_EQ(attr_at(row, col + 1), kLoAttr);
    EXPECT_EQ(attr_at(row, col + 8), kLoAttr);
    EXPECT_EQ(attr_at(row, col + 9), 0x4F);
    EXPECT_EQ(con.cursor_col(), col + 4);
  };
  input.edit_line(EditFilter::kNone, buf, 8, 8);
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(LineEditor, InsertOrOverwriteCarriesToTheNextEdit) {
  EXPECT_TRUE(input.overwrite_mode);  // as the program starts
  BiosKey end = edit(EditFilter::kFileName, "AC", 12, 13, {kIns, kEnter});
  EXPECT_EQ(end, kEnter);
  EXPECT_FALSE(input.overwrite_mode);

  platform::CursorShape shape_while_editing{};
  // Each call overwrites the value, so what remains is the shape in force just before the last
  // drawing.
  input.before_redisplay = [&] { shape_while_editing = screen.cursor_shape(); };
  edit(EditFilter::kFileName, "AC", 12, 13, {kLeft, typed('B'), kEnter});
  EXPECT_EQ(text(), "ABC");                                       // inserted, not overwritten
  EXPECT_EQ(shape_while_editing, (platform::CursorShape{1, 7}));  // block while inserting

  // Ins switches back to overwriting, so 'B' replaces the 'C' where the edit before had pushed it
  // along.
  edit(EditFilter::kFileName, "AC", 12, 13, {kIns, kLeft, typed('B'), kEnter});
  EXPECT_EQ(text(), "AB");
  EXPECT_EQ(shape_while_editing, (platform::CursorShape{6, 7}));  // underline
}

}  // namespace
}  // namespace crv::ui::testing
