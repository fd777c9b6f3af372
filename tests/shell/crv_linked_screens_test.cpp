// Two build/crv processes on the emulated cable, each in its own terminal:
// the viewer on a local and on a remote file, ShowReport, every help
// sequence and the DOS shell, checked on the screens the users see.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/tmux_pair.h"

namespace crv::shell {
namespace {

using test::line_of;
using test::TmuxPair;
using test::TmuxPane;

// The capture without its colour sequences.
std::string plain(const std::string& escaped) {
  std::string out;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\x1b') {
      out.push_back(escaped[i]);
      continue;
    }
    if (i + 1 < escaped.size() && escaped[i + 1] == '[') {
      i += 2;
      while (i < escaped.size() && !(escaped[i] >= '@' && escaped[i] <= '~')) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

// The text each line starts with up to its first change of colour, trailing
// blanks cut: on a help page, the name of the topic the line begins.
std::vector<std::string> first_runs(const std::string& escaped) {
  std::vector<std::string> runs;
  size_t at = 0;
  while (at <= escaped.size()) {
    size_t end = escaped.find('\n', at);
    if (end == std::string::npos) end = escaped.size();
    const std::string line = escaped.substr(at, end - at);
    size_t i = 0;
    while (i + 1 < line.size() && line[i] == '\x1b' && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
      ++i;
    }
    std::string run = line.substr(i, line.find('\x1b', i) - i);
    while (!run.empty() && run.back() == ' ') run.pop_back();
    runs.push_back(run);
    at = end + 1;
  }
  return runs;
}

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// Where `text` starts on `row`, npos when it is not there (ASCII rows only).
size_t col_in_row(const std::string& screen, int row, const std::string& text) {
  return line_of(screen, row).find(text);
}

constexpr const char* kInControl = "Remote system in control...";
constexpr const char* kContinuePrompt = "Press any key to continue, [Esc] to quit...";
constexpr const char* kQuitHelpPrompt = "Press any key to quit Help.";

class CrvLinkedTerminalScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  }
  // Starts both computers (`prefix` goes before each shell line) and waits
  // until each right window lists the other computer's `a_file`/`b_file`.
  void start(const std::string& a_file, const std::string& b_file, const std::string& prefix = "") {
    a = std::make_unique<TmuxPane>(80, 25, prefix + pair.command('a'), "a");
    b = std::make_unique<TmuxPane>(80, 25, prefix + pair.command('b'), "b");
    ASSERT_TRUE(lists(*a, a_file, true)) << screen;
    ASSERT_TRUE(lists(*a, b_file, false)) << screen;
    ASSERT_TRUE(lists(*b, b_file, true)) << screen;
    ASSERT_TRUE(lists(*b, a_file, false)) << screen;
  }
  // Waits until the pane lists `name` ("LONG    .TXT") in its left window
  // (own) or its right window.
  bool lists(TmuxPane& p, const std::string& name, bool own) {
    return p.wait_for(
        [&](const std::string& s) {
          for (int row = 2; row <= 21; ++row) {
            const size_t col = test::column_of(line_of(s, row), name);
            if (col != std::string::npos && (own ? col < 40 : col >= 40)) return true;
          }
          return false;
        },
        screen);
  }
  bool shows(TmuxPane& p, const std::string& text) { return p.wait_for_text(text, screen); }
  bool row_shows(TmuxPane& p, int row, const std::string& text) {
    return p.wait_for([&](const std::string& s) { return has(line_of(s, row), text); }, screen);
  }
  bool gone(TmuxPane& p, const std::string& text) {
    return p.wait_for([&](const std::string& s) { return !has(s, text); }, screen);
  }
  // Waits for the main screen with its menu bar on row 24.
  bool main_screen(TmuxPane& p) {
    return p.wait_for(
        [](const std::string& s) {
          return has(line_of(s, 0), "Corvane (3.00a)") && has(line_of(s, 24), "Help ") &&
                 has(line_of(s, 24), "More");
        },
        screen);
  }

  TmuxPair pair;
  std::unique_ptr<TmuxPane> a;
  std::unique_ptr<TmuxPane> b;
  std::string screen;  // the last capture, shown when a wait fails
};

// "Line 0001 ..." to "Line <n> ...", with two lines that hold a search word.
std::string numbered_lines(const std::string& what, int count, int first_hit, int second_hit) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, number.size() < 4 ? 4 - number.size() : 0, '0');
    if (i == first_hit)
      text += "Here is the word zebra in line " + number;
    else if (i == second_hit)
      text += "Another ZEBRA sits in line " + number;
    else
      text += "Line " + number + " of " + what;
    text += "\r\n";
  }
  return text;
}

// The viewer's text row `row` (1 to 21) starts with `text` inside the frame.
auto text_row_starts(int row, std::string text) {
  return [row, text](const std::string& s) { return line_of(s, row).rfind("║" + text, 0) == 0; };
}

TEST_F(CrvLinkedTerminalScreens, ViewPagesAndSearchesALocalAndARemoteFile) {
  // 100 short lines here; on the other computer a file longer than one
  // 64 KB window, so that reading it over the cable slides the window.
  pair.tree.write("a/drive/LONG.TXT", numbered_lines("the local file", 100, 31, 71));
  pair.tree.write("b/drive/REMOTE.TXT",
                  numbered_lines("the big file that lies on the other computer", 1300, 31, 1250));
  start("LONG    .TXT", "REMOTE  .TXT");

  // Local: paging, End, Home.
  a->send_keys("v");
  ASSERT_TRUE(row_shows(*a, 0, "Viewing: LONG.TXT")) << screen;
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0001 "), screen)) << screen;
  EXPECT_TRUE(text_row_starts(21, "Line 0021 ")(screen)) << screen;
  EXPECT_TRUE(has(line_of(screen, 24), "VIEW:")) << screen;
  EXPECT_TRUE(shows(*b, kInControl)) << screen;
  a->send_keys("PgDn");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0021 "), screen)) << screen;
  EXPECT_TRUE(text_row_starts(21, "Line 0041 ")(screen)) << screen;
  a->send_keys("PgDn");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0041 "), screen)) << screen;
  a->send_keys("PgUp");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0021 "), screen)) << screen;
  a->send_keys("End");
  ASSERT_TRUE(a->wait_for(text_row_starts(21, "Line 0100 "), screen)) << screen;
  EXPECT_TRUE(text_row_starts(1, "Line 0080 ")(screen)) << screen;
  a->send_keys("Home");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0001 "), screen)) << screen;

  // Search: the first occurrence on row 10 and in reverse video, the next one
  // with Ctrl-L (ignoring case), then the end of the file.
  a->send_keys("s");
  ASSERT_TRUE(row_shows(*a, 23, "Search for:")) << screen;
  a->send_keys("zebra Enter");
  ASSERT_TRUE(a->wait_for(text_row_starts(10, "Here is the word zebra in line 0031"), screen))
      << screen;
  const std::string escaped = line_of(a->capture(true), 10);
  const size_t hit = escaped.find("zebra");
  ASSERT_NE(hit, std::string::npos);
  EXPECT_EQ(escaped[hit - 1], 'm') << "the match is drawn in its own colours: " << escaped;
  a->send_keys("C-l");
  ASSERT_TRUE(a->wait_for(text_row_starts(10, "Another ZEBRA sits in line 0071"), screen))
      << screen;
  a->send_keys("C-l");
  ASSERT_TRUE(row_shows(*a, 23, "Cannot find: 'zebra'.  Press any key to continue...")) << screen;
  EXPECT_TRUE(text_row_starts(21, "Line 0100 ")(screen)) << screen;
  a->send_keys("x");
  ASSERT_TRUE(a->wait_for([](const std::string& s) { return !has(line_of(s, 23), "Cannot"); },
                          screen))
      << screen;
  a->send_keys("Escape");
  ASSERT_TRUE(main_screen(*a)) << screen;
  ASSERT_TRUE(gone(*b, kInControl)) << screen;

  // Remote: the right window's file, read from the other computer.
  a->send_keys("Right");
  a->send_keys("v");
  ASSERT_TRUE(row_shows(*a, 0, "Viewing: REMOTE.TXT")) << screen;
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0001 "), screen)) << screen;
  EXPECT_TRUE(shows(*b, kInControl)) << screen;
  a->send_keys("PgDn");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0021 "), screen)) << screen;
  a->send_keys("PgUp");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0001 "), screen)) << screen;
  a->send_keys("End");
  ASSERT_TRUE(a->wait_for(text_row_starts(21, "Line 1300 "), screen)) << screen;
  EXPECT_TRUE(text_row_starts(1, "Line 1280 ")(screen)) << screen;
  a->send_keys("Home");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0001 "), screen)) << screen;
  // Search, then Search with the text kept (Enter twice) for the second one,
  // which lies in a later window; then the end.
  a->send_keys("s");
  ASSERT_TRUE(row_shows(*a, 23, "Search for:")) << screen;
  a->send_keys("zebra Enter");
  ASSERT_TRUE(a->wait_for(text_row_starts(10, "Here is the word zebra in line 0031"), screen))
      << screen;
  a->send_keys("s");
  ASSERT_TRUE(row_shows(*a, 23, "Search for: zebra")) << screen;
  a->send_keys("Enter");
  ASSERT_TRUE(a->wait_for(text_row_starts(10, "Another ZEBRA sits in line 1250"), screen))
      << screen;
  a->send_keys("C-l");
  ASSERT_TRUE(row_shows(*a, 23, "Cannot find: 'zebra'.  Press any key to continue...")) << screen;
  EXPECT_TRUE(text_row_starts(21, "Line 1300 ")(screen)) << screen;
  // After Home the repeated search starts at the beginning again.
  a->send_keys("x");
  a->send_keys("Home");
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Line 0001 "), screen)) << screen;
  a->send_keys("C-l");
  ASSERT_TRUE(a->wait_for(text_row_starts(10, "Here is the word zebra in line 0031"), screen))
      << screen;
  a->send_keys("Escape");
  ASSERT_TRUE(main_screen(*a)) << screen;
  ASSERT_TRUE(gone(*b, kInControl)) << screen;
}

TEST_F(CrvLinkedTerminalScreens, ShowReportShowsThisComputersReportOfACopy) {
  pair.tree.write("a/drive/LONG.TXT", numbered_lines("the local file", 30, 0, 0));
  pair.tree.write("b/drive/OTHER.TXT", "other\r\n");
  start("LONG    .TXT", "OTHER   .TXT");

  // No report on the other computer yet.
  b->send_keys("s");
  ASSERT_TRUE(row_shows(*b, 23, "Cannot find: CRV.RPT")) << screen;
  // This computer takes keys again once the other one has let it go.
  ASSERT_TRUE(b->wait_for([](const std::string& s) { return !has(line_of(s, 23), "Cannot"); },
                          screen))
      << screen;
  ASSERT_TRUE(gone(*a, kInControl)) << screen;

  // Generate Report File on (the eighth option), then a copy to the other
  // computer.
  a->send_keys("o");
  ASSERT_TRUE(row_shows(*a, 24, "OPTIONS:")) << screen;
  for (int i = 0; i < 7; ++i) a->send_keys("Down");
  a->send_keys("Right");
  a->send_keys("q");
  ASSERT_TRUE(main_screen(*a)) << screen;
  a->send_keys("c");  // nothing tagged: the cursor entry
  ASSERT_TRUE(shows(*a, "Copy complete.  Press any key to continue...")) << screen;
  EXPECT_TRUE(has(screen, "1 File(s) Containing 870 Bytes Copied 100% Error Free.")) << screen;
  // The other computer shows the same summary while it waits.
  ASSERT_TRUE(shows(*b, "1 File(s) Containing 870 Bytes Copied 100% Error Free.")) << screen;
  a->send_keys("x");
  ASSERT_TRUE(main_screen(*a)) << screen;
  ASSERT_TRUE(lists(*b, "LONG    .TXT", true)) << screen;
  EXPECT_EQ(pair.tree.read("b/drive/LONG.TXT"), pair.tree.read("a/drive/LONG.TXT"));

  // With the right window current, ShowReport still shows this computer's
  // report file.
  a->send_keys("Right");
  a->send_keys("s");
  ASSERT_TRUE(row_shows(*a, 0, "CRV.RPT")) << screen;
  ASSERT_TRUE(a->wait_for(text_row_starts(1, "Corvane Report started on "), screen)) << screen;
  EXPECT_TRUE(has(screen, "LONG.TXT")) << screen;
  EXPECT_TRUE(has(line_of(screen, 24), "VIEW:")) << screen;
  a->send_keys("Escape");
  ASSERT_TRUE(main_screen(*a)) << screen;
}

// One page of a help sequence: its headings (the first on row 0) and the
// topics that start its lines.
struct HelpPage {
  std::vector<std::string> headings;
  std::vector<std::string> topics;
};
struct HelpRun {
  const char* screen_name;
  std::vector<std::string> open_keys;  // from the main screen, each waited for
  std::vector<std::string> open_shows;
  const char* menu_bar;  // the screen's own menu bar on row 24, back after Help
  std::vector<HelpPage> pages;
  std::string leave_key;
};

const std::vector<HelpRun>& help_runs() {
  static const std::vector<HelpRun> runs = {
      {"main screen", {}, {}, "Help Log",
       {{{"--PRIMARY COMMANDS--"}, {"Help", "Log", "Find", "Quit"}},
        {{"--MORE PRIMARY COMMANDS--"}, {"Wildcopy", "Copy", "Erase"}},
        {{"--MORE PRIMARY COMMANDS--"}, {"Tag", "GroupTag", "UngroupTag", "AgainTag"}},
        {{"--MORE PRIMARY COMMANDS--"},
         {"More", "View", "Rename", "Ztree", "Options", "Batch", "Dos"}},
        {{"--MORE PRIMARY COMMANDS--", "--KEYS TO USE BEFORE ACTIVATING COMMANDS--"},
         {"ShowReport", "Xport/Import", "Arrows", "PgDn/PgUp", "End/Home", "Ctrl-End", "Ctrl-Home",
          "Ctrl-Enter", "Spacebar", "Backspace", "Enter", "Esc"}},
        {{"--KEYS TO USE AFTER ACTIVATING COMMANDS--"},
         {"Enter", "Esc", "Tab", "Backspace", "Del", "Ctrl-Y", "Ctrl-T", "Home", "End",
          "Right Arrow", "Left Arrow", "Insert", "P", "N"}},
        {{"--REMINDERS IN MESSAGE LINE--"},
         {"S", "N", "O", "H", "R", "E", "F", "G", "T", "LOCAL", "NUM", ">"}}},
       ""},
      {"Options", {"o"}, {"O P T I O N S"}, "OPTIONS:",
       {{{"--COPY OPTIONS--"},
         {"Copy from Subdirectories", "Copy Newer Files Only", "Confirm before Overwriting",
          "Copy/Display Hidden Files", "Overwrite Read-only Files"}},
        {{"--MORE COPY OPTIONS--"},
         {"Copy Files Only on Target", "Simulate Copy", "Generate Report File", "Copy Date Range",
          "Copy Date"}},
        {{"--COMMUNICATIONS PARAMETERS--"}, {"Transfer Mode", "Port", "Baud", "Turbo Copy Mode"}},
        {{"--DIRECTORY OPTIONS--", "--COLOR DISPLAY--"},
         {"Sort By", "Sort Order", "Right Window", "LoLight Color", "HiLight Color",
          "BackGnd Color"}},
        {{"--COMMANDS IN OPTIONS SCREEN--", "--KEYS TO USE IN OPTIONS SCREEN--"},
         {"Help", "Save", "Restore", "Quit", "Up/Down Arrow", "Tab", "Shift-Tab",
          "Left/Right Arrow"}}},
       "q"},
      {"View", {"v"}, {"Viewing: NOTES.TXT"}, "VIEW:",
       {{{"--COMMANDS IN VIEW AND SHOWREPORT SCREENS--",
          "--KEYS TO USE IN VIEW AND SHOWREPORT SCREENS--"},
         {"Help", "Search", "Quit", "PgDn/PgUp", "Up/Down Arrow", "End", "Home"}}},
       "Escape"},
      {"Ztree", {"z"}, {"DIRECTORY TREE OF C:\\"}, "ZTREE:",
       {{{"--COMMANDS IN ZTREE SCREEN--"},
         {"Help", "Log", "ChangeDrive", "Reread", "MakeDir", "EraseDir", "Quit"}},
        {{"--KEYS TO USE IN ZTREE SCREEN--"}, {"Up/Down Arrow", "Home", "End", "PgDn/PgUp"}}},
       "q"},
      {"batch editor", {"b", "e"}, {"Batch: Run Edit", "B A T C H   E D I T"}, "BATCH-EDIT:",
       {{{"--COMMANDS IN BATCH EDIT SCREEN--"},
         {"Help", "LoadBatch", "SaveBatch", "Restore", "Options", "Quit"}},
        {{"--ABOUT THE BATCH EDIT SCREEN--"},
         {"Left Window", "Right Window", "Drive/path", "Function"}},
        {{"--MORE ABOUT THE BATCH EDIT SCREEN--"},
         {"Wildcopy", "Dircopy", "Erase", "Window to Start With"}},
        {{"--MORE ABOUT THE BATCH EDIT SCREEN--", "--KEYS TO USE IN THE BATCH EDIT SCREEN--"},
         {"When Batch Complete", "Next Batch", "Batch Comment", "Up/Down Arrow", "Tab",
          "Shift-Tab", "Right Arrow", "Enter"}}},
       "q"},
  };
  return runs;
}

// Whether the capture shows `page`: headings, topics and the prompt below it.
bool shows_page(const std::string& escaped, const HelpPage& page, bool last) {
  const std::string s = plain(escaped);
  if (!has(line_of(s, 0), page.headings.front())) return false;
  for (const std::string& h : page.headings)
    if (!has(s, h)) return false;
  const std::vector<std::string> runs = first_runs(escaped);
  for (const std::string& t : page.topics) {
    bool found = false;
    for (const std::string& r : runs) found = found || r == t;
    if (!found) return false;
  }
  const std::string prompt = line_of(s, 24);
  return last ? col_in_row(s, 24, kQuitHelpPrompt) == 27u && !has(prompt, kContinuePrompt)
              : col_in_row(s, 24, kContinuePrompt) == 20u;
}

TEST_F(CrvLinkedTerminalScreens, EveryHelpSequencePagedToItsEnd) {
  pair.tree.write("a/drive/NOTES.TXT", "notes\r\n");
  pair.tree.write("b/drive/OTHER.TXT", "other\r\n");
  start("NOTES   .TXT", "OTHER   .TXT");
  for (const HelpRun& run : help_runs()) {
    SCOPED_TRACE(run.screen_name);
    for (size_t i = 0; i < run.open_keys.size(); ++i) {
      a->send_keys(run.open_keys[i]);
      ASSERT_TRUE(shows(*a, run.open_shows[i])) << screen;
    }
    ASSERT_TRUE(row_shows(*a, 24, run.menu_bar)) << screen;
    a->send_keys("h");
    for (size_t p = 0; p < run.pages.size(); ++p) {
      const bool last = p + 1 == run.pages.size();
      std::string escaped;
      const bool seen = a->wait_for(
          [&](const std::string&) {
            escaped = a->capture(true);
            return shows_page(escaped, run.pages[p], last);
          },
          screen);
      ASSERT_TRUE(seen) << "page " << p + 1 << "\n" << plain(escaped);
      if (p == 0) {
        EXPECT_TRUE(shows(*b, kInControl)) << screen;
      }
      a->send_keys("x");
    }
    // Back on the screen that called Help.
    ASSERT_TRUE(row_shows(*a, 24, run.menu_bar)) << screen;
    if (!run.leave_key.empty()) a->send_keys(run.leave_key);
    ASSERT_TRUE(main_screen(*a)) << screen;
    ASSERT_TRUE(gone(*b, kInControl)) << screen;
  }
  // Esc on a page that has a successor ends Help at once.
  a->send_keys("h");
  ASSERT_TRUE(row_shows(*a, 24, kContinuePrompt)) << screen;
  a->send_keys("Escape");
  ASSERT_TRUE(main_screen(*a)) << screen;
  ASSERT_TRUE(gone(*b, kInControl)) << screen;
}

TEST_F(CrvLinkedTerminalScreens, DosShellMakesAFileThatBothComputersThenList) {
  pair.tree.write("a/drive/OLD.TXT", "old\r\n");
  pair.tree.write("b/drive/OTHER.TXT", "other\r\n");
  // COMSPEC is the user's shell.
  start("OLD     .TXT", "OTHER   .TXT", "export SHELL=/bin/sh; ");

  a->send_keys("d");
  ASSERT_TRUE(row_shows(*a, 23, "Ok to exit to DOS? (Y/N) N")) << screen;
  a->send_keys("y");
  ASSERT_TRUE(shows(*a, "Type \"EXIT\" to return")) << screen;
  // The other computer shows this one as gone while the shell runs.
  ASSERT_TRUE(gone(*b, "OLD     .TXT")) << screen;
  a->send_keys("'echo x > NEWFILE.TXT' Enter");
  a->send_keys("'exit' Enter");
  ASSERT_TRUE(main_screen(*a)) << screen;
  EXPECT_TRUE(pair.tree.exists("a/drive/NEWFILE.TXT"));
  ASSERT_TRUE(lists(*a, "NEWFILE .TXT", true)) << screen;
  EXPECT_TRUE(lists(*a, "OLD     .TXT", true)) << screen;
  ASSERT_TRUE(lists(*b, "NEWFILE .TXT", false)) << screen;
  EXPECT_TRUE(lists(*b, "OLD     .TXT", false)) << screen;
  // The link works as before: the other computer's file is still listed.
  EXPECT_TRUE(lists(*a, "OTHER   .TXT", false)) << screen;
}

}  // namespace
}  // namespace crv::shell
