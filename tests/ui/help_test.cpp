// The help screens: every page's layout (24 lines of at most 80 columns,
// centred headings, topics in HiLight at the line start, the headings and
// topics each screen's help must have), and the paging with its prompts,
// Esc and the hold of the other computer.

#include "ui/help.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/tables/help_pages.h"
#include "ui/ui_fixture.h"

namespace crv::ui {
namespace {

using platform::keys::kEsc;
using testing::ConsoleFixture;
using testing::kHiAttr;
using testing::kLoAttr;

// A page line as it lands on the screen: its start column, its width, and
// the text with the markup taken out.
struct LaidOutLine {
  // The column of the first character that is neither a blank nor a tab; it stays 0 on a line
  // without one.
  int start = 0;
  // One past the last character's column, so a full 80-column line gives 80. Trailing tabs do not
  // count.
  int end = 0;
  std::string text;
  // The line as stored, markup and tabs included, for finding headings and topics and for failure
  // messages.
  std::string raw;
};

// Walks the page once, keeping the screen column in step with what printing would do. A '\n' opens
// a new line and '\r' is dropped. The list starts with one empty line, so there is always a
// current line to add to.
std::vector<LaidOutLine> lay_out(std::string_view page) {
  std::vector<LaidOutLine> lines(1);
  int col = 0;
  bool started = false;
  for (size_t i = 0; i < page.size(); ++i) {
    const char ch = page[i];
    LaidOutLine& line = lines.back();
    if (ch == '\r') continue;
    if (ch == '\n') {
      lines.emplace_back();
      col = 0;
      started = false;
      continue;
    }
    line.raw += ch;
    // The pairs "^{" and "^}" switch the colour and take no column, so they go into raw only. A
    // '^' before anything else is ordinary text and takes a column.
    if (ch == '^' && i + 1 < page.size() && (page[i + 1] == '{' || page[i + 1] == '}')) {
      line.raw += page[++i];
      continue;
    }
    if (ch == '\t') {
      // Tab stops are at columns 7, 15, 23 and so on. The step is taken before the test, so a tab
      // always moves: after "Help" at column 4 the first tab goes to 7 and the second to 15.
      do ++col;
      while (col % 8 != 7);
      continue;
    }
    if (!started && ch != ' ') {
      line.start = col;
      started = true;
    }
    if (started) line.text += ch;
    line.end = ++col;
  }
  // A page that ends in a newline has opened one line too many, which would count against the
  // limit of 24.
  if (lines.back().raw.empty()) lines.pop_back();
  return lines;
}

// The expected contents of one help sequence, compared with what lay_out() finds in the real
// pages. The order within each page matters, as whole vectors are compared.
struct SequenceContents {
  HelpSequence sequence;
  // Per page: its headings, then its topics, in order.
  std::vector<std::vector<std::string>> headings;
  // Read with the same page index as headings, so it needs an entry for each page too, even one
  // without topics.
  std::vector<std::vector<std::string>> topics;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<SequenceContents>& contents() {
  static const std::vector<SequenceContents> all = {
      {HelpSequence::kMainScreen,
       {{"--PRIMARY COMMANDS--"},
        {"--MORE PRIMARY COMMANDS--"},
        {"--MORE PRIMARY COMMANDS--"},
        {"--MORE PRIMARY COMMANDS--"},
        {"--MORE PRIMARY COMMANDS--", "--KEYS TO USE BEFORE ACTIVATING COMMANDS--"},
        {"--KEYS TO USE AFTER ACTIVATING COMMANDS--"},
        {"--REMINDERS IN MESSAGE LINE--"}},
       {{"Help", "Log", "Find", "Quit"},
        {"Wildcopy", "Copy", "Erase"},
        {"Tag", "GroupTag", "UngroupTag", "AgainTag"},
        {"More", "View", "Rename", "Ztree", "Options", "Batch", "Dos"},
        {"ShowReport", "Xport/Import", "Arrows", "PgDn/PgUp", "End/Home", "Ctrl-End", "Ctrl-Home",
         "Ctrl-Enter", "Spacebar", "Backspace", "Enter", "Esc"},
        {"Enter", "Esc", "Tab", "Backspace", "Del", "Ctrl-Y", "Ctrl-T", "Home", "End",
         "Right Arrow", "Left Arrow", "Insert", "P", "N"},
        {"S", "N", "O", "H", "R", "E", "F", "G", "T", "LOCAL", "NUM", ">"}}},
      {HelpSequence::kBatchEdit,
       {{"--COMMANDS IN BATCH EDIT SCREEN--"},
        {"--ABOUT THE BATCH EDIT SCREEN--"},
        {"--MORE ABOUT THE BATCH EDIT SCREEN--"},
        {"--MORE ABOUT THE BATCH EDIT SCREEN--", "--KEYS TO USE IN THE BATCH EDIT SCREEN--"}},
       {{"Help", "LoadBatch", "SaveBatch", "Restore", "Options", "Quit"},
        {"Left Window", "Right Window", "Drive/path", "Function"},
        {"Wildcopy", "Dircopy", "Erase", "Window to Start With"},
        {"When Batch Complete", "Next Batch", "Batch Comment", "Up/Down Arrow", "Tab", "Shift-Tab",
         "Right Arrow", "Enter"}}},
      {HelpSequence::kZtree,
       {{"--COMMANDS IN ZTREE SCREEN--"}, {"--KEYS TO USE IN ZTREE SCREEN--"}},
       {{"Help", "Log", "ChangeDrive", "Reread", "MakeDir", "EraseDir", "Quit"},
        {"Up/Down Arrow", "Home", "End", "PgDn/PgUp"}}},
      {HelpSequence::kOptions,
       {{"--COPY OPTIONS--"},
        {"--MORE COPY OPTIONS--"},
        {"--COMMUNICATIONS PARAMETERS--"},
        {"--DIRECTORY OPTIONS--", "--COLOR DISPLAY--"},
        {"--COMMANDS IN OPTIONS SCREEN--", "--KEYS TO USE IN OPTIONS SCREEN--"}},
       {{"Copy from Subdirectories", "Copy Newer Files Only", "Confirm before Overwriting",
         "Copy/Display Hidden Files", "Overwrite Read-only Files"},
        {"Copy Files Only on Target", "Simulate Copy", "Generate Report File", "Copy Date Range",
         "Copy Date"},
        {"Transfer Mode", "Port", "Baud", "Turbo Copy Mode"},
        {"Sort By", "Sort Order", "Right Window", "LoLight Color", "HiLight Color",
         "BackGnd Color"},
        {"Help", "Save", "Restore", "Quit", "Up/Down Arrow", "Tab", "Shift-Tab",
         "Left/Right Arrow"}}},
      {HelpSequence::kView,
       {{"--COMMANDS IN VIEW AND SHOWREPORT SCREENS--",
         "--KEYS TO USE IN VIEW AND SHOWREPORT SCREENS--"}},
       {{"Help", "Search", "Quit", "PgDn/PgUp", "Up/Down Arrow", "End", "Home"}}},
  };
  return all;
}

TEST(HelpPages, EachPageFitsAndHasItsHeadingsAndTopics) {
  for (const SequenceContents& want : contents()) {
    const auto pages = tables::help_pages(want.sequence);
    // The extra one is the empty string that closes each sequence. The count must stop the test
    // when wrong, because the loop below indexes headings and topics by page.
    ASSERT_EQ(pages.size(), want.headings.size() + 1);
    EXPECT_STREQ(pages.back(), "");  // the sequence's end
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
      SCOPED_TRACE("sequence " + std::to_string(static_cast<int>(want.sequence)) + " page " +
                   std::to_string(p + 1));
      const auto lines = lay_out(pages[p]);
      // The screen has 25 rows, and the last one, row 24, is needed for the prompt.
      EXPECT_LE(lines.size(), 24u);
      std::vector<std::string> headings, topics;
      for (const LaidOutLine& line : lines) {
        EXPECT_LE(line.end, 80) << line.raw;
        // The markup closes on the line it opens.
        EXPECT_EQ(line.raw.find("^{") == std::string::npos,
                  line.raw.find("^}") == std::string::npos)
            << line.raw;
        // A heading is looked for anywhere in the line because blanks or tabs come before it,
        // while a topic must open the line. Headings are tested first, so they are not taken for
        // topics.
        if (line.raw.find("^{--") != std::string::npos) {
          headings.push_back(line.text);
          const int width = static_cast<int>(headings.back().size());
          // Odd leftovers round down: "--PRIMARY COMMANDS--" is 20 wide and starts at 30, "--MORE
          // PRIMARY COMMANDS--" is 25 wide and starts at 27.
          EXPECT_EQ(line.start, (80 - width) / 2) << line.raw;
        } else if (line.raw.rfind("^{", 0) == 0) {
          // Takes what stands between the markup pairs: in "^{Help^}" the closing pair is at index
          // 6, so 6 - 2 = 4 characters are copied from index 2.
          topics.push_back(line.raw.substr(2, line.raw.find("^}") - 2));
        }
      }
      EXPECT_EQ(headings, want.headings[p]);
      EXPECT_EQ(topics, want.topics[p]);
    }
  }
}

// The test's keyboard, with a look at the screen whenever a key is read:
// that is where each help page waits.
class HookedKeyboard final : public platform::Keyboard {
 public:
  // Keeps a reference to the queue and not a copy, so keys pushed by the test are seen here, and
  // the queue must outlive this object.
  HookedKeyboard(testing::TimedKeyboard& keys, std::function<void()> on_read)
      : keys_(keys), on_read_(std::move(on_read)) {}
  std::optional<platform::BiosKey> peek() override { return keys_.peek(); }
  platform::BiosKey read() override {
    // The hook runs before the key is taken, while the page and its prompt are still up. Peeks and
    // waits do not run it, so polling for a key adds no extra looks.
    on_read_();
    return keys_.read();
  }
  bool wait(std::chrono::milliseconds t) override { return keys_.wait(t); }
  uint8_t shift_state() override { return 0; }

 private:
  testing::TimedKeyboard& keys_;
  std::function<void()> on_read_;
};

// The hold is declared before the help screens because members are built in that order and the
// help is handed a reference to it.
class HelpScreensTest : public ConsoleFixture {
 protected:
  struct Hold final : ControlHold {
    bool take_control() override {
      ++takes;
      return false;  // Help goes on without the other computer
    }
    void release_control() override { ++releases; }
    int takes = 0;
    int releases = 0;
  } hold;
  HelpScreens help{con, input, hold};
};

TEST_F(HelpScreensTest, PagesTurnOnAnyKeyAndEndWithTheQuitPrompt) {
  // Seven main pages: six keys turn them, Esc on the last is an ordinary key.
  for (int i = 0; i < 6; ++i) keys.push_char('x');
  keys.push(kEsc);
  EXPECT_TRUE(help.show_help(HelpSequence::kMainScreen));
  // Seven keys for seven pages: an empty queue shows that each page took exactly one and that the
  // Esc was used up by the last page.
  EXPECT_EQ(keys.pending(), 0u);
  // Control is asked for once per show_help() call, not once per page, and the refusal does not
  // stop the help.
  EXPECT_EQ(hold.takes, 1);
  EXPECT_EQ(hold.releases, 1);  // the main screen's help releases the hold
  EXPECT_EQ(text_at(0, 0, 80), std::string(80, ' '));
}

TEST_F(HelpScreensTest, ShowsEachPageWithItsPrompt) {
  keys.push_char('x');
  keys.push(kEsc);
  struct Seen {
    std::string heading, prompt;
    uint8_t prompt_attr = 0;
  };
  std::vector<Seen> seen;
  // Runs once per key read, so seen gets one entry for each page shown. Column 20 is where the
  // prompt's text begins.
  HookedKeyboard capturing(keys, [&] {
    seen.push_back({text_at(0, 0, 80), text_at(24, 0, 80), attr_at(24, 20)});
  });
  // The fixture's own input reads the plain keyboard and would bypass the hook, so the test needs
  // a second Input and a second HelpScreens on top of it.
  Input capturing_input(con, capturing);
  HelpScreens capturing_help(con, capturing_input, hold);

  EXPECT_TRUE(capturing_help.show_help(HelpSequence::kMainScreen));
  ASSERT_EQ(seen.size(), 2u);  // Esc on page 2 ended it
  EXPECT_NE(seen[0].heading.find("--PRIMARY COMMANDS--"), std::string::npos);
  EXPECT_NE(seen[1].heading.find("--MORE PRIMARY COMMANDS--"), std::string::npos);
  // 20 blanks, 43 characters of prompt and 17 blanks make up the 80 columns, so the comparison
  // also shows that nothing else is on the row.
  EXPECT_EQ(seen[0].prompt, std::string(20, ' ') + "Press any key to continue, [Esc] to quit..." +
                                std::string(17, ' '));
  EXPECT_EQ(seen[0].prompt_attr, kHiAttr);
  EXPECT_EQ(hold.releases, 1);
}

TEST_F(HelpScreensTest, AOnePageSequenceShowsOnlyTheQuitPrompt) {
  keys.push_char('x');
  // True comes back even though an ordinary key, and not Esc, ended the help.
  EXPECT_TRUE(help.show_help(HelpSequence::kView));
  EXPECT_EQ(keys.pending(), 0u);
  // The page was on the screen until the key; the screen is cleared after.
  EXPECT_EQ(text_at(24, 0, 80), std::string(80, ' '));
  EXPECT_EQ(hold.releases, 0);  // the View screen keeps its hold
}

TEST_F(HelpScreensTest, QuitPromptAndTabStopsOnTheScreen) {
  con.clear_screen();
  // The page is printed directly, without the paging, so it stays on the screen to be examined.
  // LoLight is the base colour, and the markup raises the topics to HiLight.
  con.print_text(tables::help_pages(HelpSequence::kMainScreen)[0], Colour::kLoLight);
  // "Help" in HiLight at column 0; its description after two TABs at 15,
  // continued at 15 on the next line.
  EXPECT_EQ(text_at(2, 0, 4), "Help");
  EXPECT_EQ(attr_at(2, 0), kHiAttr);
  EXPECT_EQ(text_at(3, 0, 15), std::string(15, ' '));
  EXPECT_NE(ch_at(3, 15), ' ');
  EXPECT_EQ(attr_at(3, 15), kLoAttr);

  const auto view = tables::help_pages(HelpSequence::kView);
  keys.push_char('x');
  // The expectations sit inside the hook and would pass unnoticed if no key were ever read; this
  // flag proves that they ran.
  bool checked = false;
  HookedKeyboard peeking(keys, [&] {
    EXPECT_EQ(text_at(24, 27, 27), "Press any key to quit Help.");
    EXPECT_EQ(attr_at(24, 27), kHiAttr);
    EXPECT_EQ(text_at(24, 0, 27), std::string(27, ' '));
    checked = true;
  });
  Input peeking_input(con, peeking);
  HelpScreens peeking_help(con, peeking_input, hold);
  // One page and the closing empty string, which makes its first page also its last.
  ASSERT_EQ(view.size(), 2u);
  peeking_help.show_help(HelpSequence::kView);
  EXPECT_TRUE(checked);
}

TEST_F(HelpScreensTest, OnlyTheMainScreensHelpReleases) {
  // Each call takes control once, so four sequences give four takes; leaving by Esc must not
  // release the hold either.
  for (HelpSequence s : {HelpSequence::kBatchEdit, HelpSequence::kZtree, HelpSequence::kOptions,
                         HelpSequence::kView}) {
    keys.push(kEsc);  // Esc on the first page (or the only one)
    help.show_help(s);
  }
  EXPECT_EQ(hold.takes, 4);
  EXPECT_EQ(hold.releases, 0);
}

}  // namespace
}  // namespace crv::ui

namespace crv::ui {
namespace {

// Has the two calls but no common base class: FollowingControlHold is a template and needs only
// the names to match.
struct CountingLink {
  bool take_control() {
    ++takes;
    return answer;
  }
  void release_control() { ++releases; }
  bool answer = true;
  int takes = 0;
  int releases = 0;
};

TEST(FollowingControlHold, UsesTheLinkInForceAtEachCall) {
  CountingLink local, cable;
  // Different answers let the returned value tell which link was asked.
  cable.answer = false;
  CountingLink* current = &local;
  // The hold refers to the pointer variable itself, so the assignment below redirects it without
  // building a new hold. The variable must therefore outlive the hold.
  FollowingControlHold<CountingLink> hold(current);
  EXPECT_TRUE(hold.take_control());
  current = &cable;
  EXPECT_FALSE(hold.take_control());
  // The release goes to the link in force now, although the other one was the link that granted
  // control.
  hold.release_control();
  EXPECT_EQ(local.takes, 1);
  EXPECT_EQ(cable.takes, 1);
  EXPECT_EQ(cable.releases, 1);
  EXPECT_EQ(local.releases, 0);
}

}  // namespace
}  // namespace crv::ui
