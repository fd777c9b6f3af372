// Xport and Import between two build/crv processes in two terminals: three
// scattered files gathered into the other computer's directory, then taken
// back to their places after they changed there.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/tmux_pair.h"

namespace crv::shell {
namespace {

using test::TmuxPair;
using test::TmuxPane;

constexpr const char* kSummaryKey = "Press any key to continue";

// The overwrite questions on the screen, waiting (N shown) or answered Y.
int questions(const std::string& screen, char shown) {
  std::istringstream in(screen);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.ends_with(std::string("Overwrite it? (Y/N) ") + shown)) ++n;
  }
  return n;
}

// Runs Xport (x) or Import (i) with LIST.PTH on `here`, answers `overwrites`
// overwrite questions with Y there, and closes both summary screens: both
// computers show their summary, and the key on `here` ends the other one's
// too (the release it sends is the other computer's next command).
void run_path_file(TmuxPane& here, TmuxPane& there, const char* choice, int overwrites) {
  std::string screen;
  here.send_keys("x");
  ASSERT_TRUE(here.wait_for_text("Xport/Import:", screen)) << screen;
  here.send_keys(choice);
  ASSERT_TRUE(here.wait_for_text("Pathfile:", screen)) << screen;
  here.send_keys("LIST.PTH Enter");
  for (int i = 0; i < overwrites; ++i) {
    ASSERT_TRUE(here.wait_for([](const std::string& s) { return questions(s, 'N') > 0; }, screen))
        << screen;
    here.send_keys("y");
    ASSERT_TRUE(here.wait_for([i](const std::string& s) { return questions(s, 'Y') > i; }, screen))
        << screen;
  }
  ASSERT_TRUE(here.wait_for_text(kSummaryKey, screen)) << screen;
  EXPECT_NE(screen.find("Copy complete."), std::string::npos) << screen;
  ASSERT_TRUE(there.wait_for_text(kSummaryKey, screen)) << screen;
  here.send_keys("Space");
  for (TmuxPane* p : {&here, &there}) {
    ASSERT_TRUE(p->wait_for([](const std::string& s) {
      return s.find(kSummaryKey) == std::string::npos && s.find("\nHelp ") != std::string::npos;
    }, screen)) << screen;
  }
}

TEST(CrvLinkedTerminalsXport, ScatteredFilesGoAcrossAndComeBackToTheirPlaces) {
  if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TmuxPair pair;
  pair.tree.make_dir("a/drive/DOCS/OLD");
  pair.tree.make_dir("a/drive/TOOLS");
  pair.tree.write("a/drive/DOCS/LETTER.TXT", "letter");
  pair.tree.write("a/drive/DOCS/OLD/NOTES.TXT", "notes");
  pair.tree.write("a/drive/TOOLS/RUN.BAT", "run");
  pair.tree.write("a/drive/LIST.PTH",
                  "C:\\DOCS\\LETTER.TXT\r\nC:\\DOCS\\OLD\\NOTES.TXT\r\nc:\\tools\\run.bat\r\n");
  pair.tree.make_dir("b/drive/INBOX");
  TmuxPane a(80, 25, pair.command('a'), "a");
  TmuxPane b(80, 25, pair.command('b', "", "INBOX"), "b");
  std::string screen;
  ASSERT_TRUE(a.wait_for_text("LIST    .PTH", screen)) << screen;
  // Linked both ways: each right window shows the other computer.
  ASSERT_TRUE(b.wait_for_text("LIST    .PTH", screen)) << screen << a.capture();
  ASSERT_TRUE(a.wait_for([](const std::string& s) {
    return test::column_of(s, "<PARENT DIR>") >= 40 && test::column_of(s, "<PARENT DIR>") != std::string::npos;
  }, screen)) << screen;

  run_path_file(a, b, "x", 0);
  // The two have offered each other the extension long before: the files
  // keep their host names.
  EXPECT_EQ(pair.tree.read("b/drive/INBOX/LETTER.TXT"), "letter");
  EXPECT_EQ(pair.tree.read("b/drive/INBOX/NOTES.TXT"), "notes");
  EXPECT_EQ(pair.tree.read("b/drive/INBOX/RUN.BAT"), "run");
  ASSERT_TRUE(b.wait_for_text("NOTES   .TXT", screen)) << screen;

  // Edited on B (newer than the originals), the copies come back home.
  const auto later = std::filesystem::last_write_time(pair.tree.path("a/drive/DOCS/LETTER.TXT")) +
                     std::chrono::hours(1);
  for (const char* name : {"LETTER.TXT", "NOTES.TXT", "RUN.BAT"}) {
    const std::string path = std::string("b/drive/INBOX/") + name;
    pair.tree.write(path, std::string("edited ") + name);
    std::filesystem::last_write_time(pair.tree.path(path), later);
  }
  // Each file is there already: the user agrees to each overwrite.
  run_path_file(a, b, "i", 3);
  EXPECT_EQ(pair.tree.read("a/drive/DOCS/LETTER.TXT"), "edited LETTER.TXT");
  EXPECT_EQ(pair.tree.read("a/drive/DOCS/OLD/NOTES.TXT"), "edited NOTES.TXT");
  EXPECT_EQ(pair.tree.read("a/drive/TOOLS/RUN.BAT"), "edited RUN.BAT");
  EXPECT_FALSE(pair.tree.exists("a/drive/LETTER.TXT"));

  a.send_keys("q");
  a.send_keys("y");
  ASSERT_TRUE(a.wait_for_text("EXIT=0", screen)) << screen;
}

}  // namespace
}  // namespace crv::shell
