// The View screen on local files: its layout, every movement key at both
// ends of a file, paging through more than one window, the indicator, the
// start-up checks and the hold of the other computer.

#include <gtest/gtest.h>

#include <string>

#include "viewer/view_fixture.h"

namespace crv::viewer {
namespace {

using namespace testing;
namespace keys = platform::keys;

class ViewerTest : public ::testing::Test, protected ViewerRig {
 protected:
  // The number at the start of a screen row ("000042..." shows 42).
  int line_number(int screen_row) const { return std::stoi(row(screen_row, 1, 6)); }
  int top() const { return line_number(kViewTextTop); }
  int bottom() const { return line_number(kViewTextBottom); }
  // Runs View on `name` with the keys queued so far and then Esc.
  bool view(const std::string& name) {
    keys.key(keys::kEsc);
    return viewer.view_command(local(name));
  }
  void expect_lines(int first, int last) {
    keys.check([=, this] {
      EXPECT_EQ(top(), first);
      EXPECT_EQ(bottom(), last);
    });
  }
};

TEST_F(ViewerTest, DrawsFrameTitleTextMenuAndIndicator) {
  write_file("SHORT.TXT", "first\r\n\tsecond\r\n");
  keys.check([this] {
    EXPECT_EQ(screen.cell(0, 0).ch, ui::kBoxTopLeft);
    EXPECT_EQ(screen.cell(22, 79).ch, ui::kBoxBottomRight);
    EXPECT_EQ(screen.cell(22, 0).ch, ui::kBoxBottomLeft);
    EXPECT_EQ(row(0, 3, 20), " Viewing: SHORT.TXT ");
    EXPECT_EQ(screen.cell(0, 4).attr, kHiAttr);
    EXPECT_EQ(screen.cell(0, 13).attr, kLoAttr);
    EXPECT_EQ(text_row(1), "first");
    EXPECT_EQ(text_row(2), "        second");
    EXPECT_EQ(text_row(3), "");
    EXPECT_EQ(screen.cell(1, 1).attr, kLoAttr);
    EXPECT_EQ(screen.cell(2, 1).attr, kBlankAttr);  // skipped by the TAB
    EXPECT_EQ(screen.cell(5, 40).attr, kBlankAttr);
    // Fewer than 21 bytes: the frame line stands in the indicator column.
    for (int r = 1; r <= 21; ++r) EXPECT_EQ(screen.cell(r, 79).ch, ui::kBoxVertical);
    EXPECT_EQ(row(24, 0, 22), "VIEW: Help Search Quit");
    EXPECT_EQ(screen.cursor_row(), kViewParkRow);
    EXPECT_EQ(screen.cursor_col(), kViewParkCol);
    EXPECT_TRUE(screen.cursor_shape().hidden());
    EXPECT_EQ(hold.releases, 0);
  });
  EXPECT_TRUE(view("SHORT.TXT"));
  EXPECT_EQ(hold.takes, 1);
  EXPECT_EQ(hold.releases, 1);
  EXPECT_EQ(row(0), std::string(80, ' '));  // the screen is cleared at Quit
  EXPECT_EQ(fs.open_files(), 0u);
}

TEST_F(ViewerTest, NameIsShownLiterally) {
  write_file("A^{B.TXT", "x");
  keys.check([this] { EXPECT_EQ(row(0, 13, 8), "A^{B.TXT"); });
  view("A^{B.TXT");
}

TEST_F(ViewerTest, MovementKeysAtBothEnds) {
  write_file("LINES.TXT", numbered_lines(100));
  expect_lines(1, 21);
  keys.key(keys::kUp);  // at the first line: nothing
  expect_lines(1, 21);
  keys.key(keys::kPgUp);
  expect_lines(1, 21);
  keys.key(keys::kDown);
  expect_lines(2, 22);
  keys.key(keys::kCtrlX);
  expect_lines(3, 23);
  keys.key(keys::kCtrlE);
  expect_lines(2, 22);
  keys.key(keys::kPgDn);
  expect_lines(22, 42);
  keys.key(keys::kCtrlC);
  expect_lines(42, 62);
  keys.key(keys::kCtrlR);
  expect_lines(22, 42);
  keys.key(keys::kEnd);
  expect_lines(80, 100);
  keys.key(keys::kDown);  // at the end of the file: nothing
  expect_lines(80, 100);
  keys.key(keys::kPgDn);
  expect_lines(80, 100);
  keys.key(keys::kUp);
  expect_lines(79, 99);
  keys.key(keys::kHome);
  expect_lines(1, 21);
  keys.key(keys::kCtrlEnd);
  expect_lines(80, 100);
  keys.key(keys::kPgUp, 3);
  expect_lines(20, 40);
  keys.key(keys::kPgUp);  // fewer than 20 lines above: up to the first
  expect_lines(1, 21);
  keys.key(keys::kCtrlHome);
  expect_lines(1, 21);
  EXPECT_TRUE(view("LINES.TXT"));
}

TEST_F(ViewerTest, PagesAHundredThousandBytesToTheEndAndBack) {
  // 4,546 lines of 22 bytes: 100,012 bytes, two window boundaries.
  write_file("BIG.TXT", numbered_lines(4546));
  for (int page = 0; page < 226; ++page) {
    keys.check([=, this] { ASSERT_EQ(top(), 1 + 20 * page); });
    keys.key(keys::kPgDn);
  }
  keys.check([this] {
    EXPECT_EQ(top(), 4521);
    EXPECT_EQ(bottom(), 4541);
  });
  keys.key(keys::kPgDn);
  keys.check([this] {
    EXPECT_EQ(top(), 4526);
    EXPECT_EQ(bottom(), 4546);
    EXPECT_TRUE(viewer.window().holds_file_end());
  });
  for (int page = 0; page < 226; ++page) {
    keys.key(keys::kPgUp);
    keys.check([=, this] { ASSERT_EQ(top(), 4506 - 20 * page); });
  }
  keys.key(keys::kPgUp);
  keys.check([this] {
    EXPECT_EQ(top(), 1);
    EXPECT_TRUE(viewer.window().at_file_start());
  });
  keys.key(keys::kEnd);
  expect_lines(4526, 4546);
  EXPECT_TRUE(view("BIG.TXT"));
}

TEST_F(ViewerTest, ScrollingAcrossAWindowBoundaryReadsOnceMore) {
  // Lines of 78 characters and CR LF: the window's last byte, 65,534, is in
  // line 820, which the 21st row shows when line 800 is on top.
  std::string text;
  for (int i = 1; i <= 1000; ++i) {
    std::string line = std::to_string(i);
    line.insert(0, 6 - line.size(), '0');
    text += line + std::string(72, '-') + "\r\n";
  }
  write_file("WIDE.TXT", text);
  keys.key(keys::kDown, 798);
  keys.check([this] {
    EXPECT_EQ(top(), 799);
    EXPECT_EQ(viewer.window().start(), 0u);
  });
  keys.key(keys::kDown, 2);
  keys.check([this] {
    EXPECT_EQ(bottom(), 821);
    EXPECT_EQ(viewer.window().start(), 32768u);
  });
  keys.key(keys::kUp, 400);
  keys.check([this] {
    EXPECT_EQ(top(), 401);
    EXPECT_EQ(viewer.window().start(), 0u);
  });
  const int reads_before = fs.reads;
  view("WIDE.TXT");
  // Open, then the slide forward and the slide back: three reads in all.
  EXPECT_EQ(fs.reads - reads_before, 3);
}

TEST_F(ViewerTest, IndicatorShowsThePosition) {
  write_file("LINES.TXT", numbered_lines(400));
  auto thumb_row = [this] {
    int found = 0;
    for (int r = 2; r <= 20; ++r)
      if (screen.cell(r, 79).ch == kIndicatorThumb) found = r;
    return found;
  };
  keys.check([&, this] {
    EXPECT_EQ(screen.cell(1, 79), (platform::Cell{kIndicatorUpArrow, kRevAttr}));
    EXPECT_EQ(screen.cell(21, 79), (platform::Cell{kIndicatorDownArrow, kRevAttr}));
    EXPECT_EQ(thumb_row(), 2);
    EXPECT_EQ(screen.cell(2, 79).attr, kHiAttr);
    EXPECT_EQ(screen.cell(3, 79), (platform::Cell{kIndicatorTrack, kLoAttr}));
  });
  keys.key(keys::kPgDn, 9);  // line 181 on top: the middle of the screen is line 191
  keys.check([&] { EXPECT_EQ(thumb_row(), 11); });
  keys.key(keys::kEnd);
  keys.check([&] { EXPECT_EQ(thumb_row(), 20); });
  view("LINES.TXT");
}

TEST_F(ViewerTest, EndOfAFileWithoutFinalLineEnd) {
  write_file("TAIL.TXT", numbered_lines(30) + "last words");
  keys.key(keys::kEnd);
  keys.check([this] {
    EXPECT_EQ(top(), 11);
    EXPECT_EQ(text_row(21), "last words");
  });
  view("TAIL.TXT");
}

TEST_F(ViewerTest, AnEmptyFileShowsAnEmptyScreenAndEveryMoveStays) {
  write_file("EMPTY.TXT", "");
  for (const platform::BiosKey k :
       {keys::kDown, keys::kPgDn, keys::kEnd, keys::kUp, keys::kPgUp, keys::kHome, keys::kCtrlL}) {
    keys.key(k);
    keys.check([this] {
      for (int r = 1; r <= 21; ++r) EXPECT_EQ(text_row(r), "");
      EXPECT_EQ(viewer.state().line_starts[0], 0u);
    });
  }
  EXPECT_TRUE(view("EMPTY.TXT"));
}

TEST_F(ViewerTest, EnterRunsTheHighlightedEntryAndSpaceMovesIt) {
  write_file("A.TXT", "abc");
  // A fresh bar highlights Quit, its default; Space moves on (to Help),
  // Backspace back.
  keys.check([this] { EXPECT_EQ(screen.cell(24, 18).attr, kRevAttr); });  // "Quit"
  keys.key(keys::kSpace);
  keys.check([this] { EXPECT_NE(screen.cell(24, 18).attr, kRevAttr); });
  keys.key(keys::kBackspace);
  keys.check([this] { EXPECT_EQ(screen.cell(24, 18).attr, kRevAttr); });
  keys.key(keys::kEnter);
  EXPECT_TRUE(viewer.view_command(local("A.TXT")));
  EXPECT_EQ(hold.releases, 1);
  EXPECT_EQ(keys.pending_keys(), 0u);
}

TEST_F(ViewerTest, HelpShowsItsPageAndKeepsTheHold) {
  write_file("A.TXT", "some text");
  keys.key(keys::kH);
  keys.check([this] {
    EXPECT_NE(row(0).find("--COMMANDS IN VIEW AND SHOWREPORT SCREENS--"), std::string::npos);
    EXPECT_EQ(row(24, 27, 27), "Press any key to quit Help.");
    EXPECT_EQ(hold.releases, 0);
  });
  keys.text("x");
  keys.check([this] {
    EXPECT_EQ(row(0, 3, 16), " Viewing: A.TXT ");
    EXPECT_EQ(text_row(1), "some text");
    EXPECT_EQ(hold.releases, 0);
  });
  view("A.TXT");
  EXPECT_EQ(hold.takes, 2);  // View, then Help
  EXPECT_EQ(hold.releases, 1);
}

TEST_F(ViewerTest, DirectoryIsRefused) {
  ViewTarget target = local("SUBDIR");
  target.is_directory = true;
  EXPECT_FALSE(viewer.view_command(target));
  EXPECT_EQ(display.beeps, 0);
  EXPECT_EQ(status_lines, 1);
  EXPECT_EQ(hold.releases, 1);
  EXPECT_EQ(row(23), std::string(80, ' '));
}

TEST_F(ViewerTest, DirectoryMessageShowsForThePause) {
  ViewTarget target = local("SUBDIR");
  target.is_directory = true;
  keys.check([this] { EXPECT_EQ(row(23, 0, 29), kCannotViewDirectory); });
  viewer.view_command(target);
}

TEST_F(ViewerTest, UnreadableListingEndsAtOnce) {
  ViewTarget target = local("");
  target.listing_unreadable = true;
  EXPECT_FALSE(viewer.view_command(target));
  EXPECT_EQ(hold.releases, 1);
  EXPECT_TRUE(fs.opened.empty());
}

TEST_F(ViewerTest, AFileThatCannotBeOpenedEndsSilentlyWithARedraw) {
  EXPECT_TRUE(viewer.view_command(local("GONE.TXT")));
  EXPECT_EQ(hold.releases, 1);
  EXPECT_EQ(row(23, 0, 14), kPleaseWait);
  EXPECT_EQ(screen.cell(0, 0).ch, ' ');
}

TEST_F(ViewerTest, NoHoldNoView) {
  write_file("A.TXT", "x");
  hold.answers = false;
  EXPECT_FALSE(viewer.view_command(local("A.TXT")));
  EXPECT_EQ(hold.releases, 0);
  EXPECT_TRUE(fs.opened.empty());
}

TEST_F(ViewerTest, FileIsFoundInTheWindowsPathWithHiddenAndSystemFiles) {
  write_file("A.TXT", "x");
  ViewTarget target = local("A.TXT");
  target.window_path = "C:\\WORK";
  keys.key(keys::kEsc);
  viewer.view_command(target);
  ASSERT_EQ(fs.searched.size(), 1u);
  EXPECT_EQ(fs.searched[0].pattern, "C:\\WORK\\A.TXT");
  EXPECT_EQ(fs.searched[0].mask,
            platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem);
  EXPECT_EQ(fs.opened.back(), "C:\\WORK\\A.TXT");
}

class ShowReportTest : public ViewerTest {};

TEST_F(ShowReportTest, ShowsTheReportFileOfTheProgramDirectory) {
  write_file("CRV.RPT", "Report line one\r\n");
  keys.check([this] {
    EXPECT_TRUE(viewer.state().show_report_mode);
    EXPECT_EQ(row(0, 3, 21), " Viewing: C:\\CRV.RPT ");
    EXPECT_EQ(text_row(1), "Report line one");
  });
  keys.key(keys::kEsc);
  EXPECT_TRUE(viewer.show_report_command());
  EXPECT_FALSE(viewer.state().show_report_mode);
  EXPECT_EQ(hold.releases, 1);
  EXPECT_EQ(fs.searched.back().pattern, "C:\\CRV.RPT");
  EXPECT_EQ(fs.searched.back().mask,
            platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrArchive);
}

TEST_F(ShowReportTest, MissingReportIsNamed) {
  keys.check([this] {
    EXPECT_EQ(row(23, 0, 21), "Cannot find: CRV.RPT ");
    EXPECT_EQ(screen.cell(23, 0).attr, kLoAttr);
    EXPECT_EQ(screen.cell(23, 13).attr, kHiAttr);
  });
  EXPECT_FALSE(viewer.show_report_command());
  EXPECT_EQ(display.beeps, 1);
  EXPECT_EQ(status_lines, 1);
  EXPECT_EQ(hold.releases, 1);
  EXPECT_FALSE(viewer.state().show_report_mode);
}

}  // namespace
}  // namespace crv::viewer
