// The viewer's Search and Ctrl-L: case, overlapping matches, the match
// brought to row 10 in reverse video, the not-found message, and where a
// repeated search goes on.

#include <gtest/gtest.h>

#include <string>

#include "viewer/view_fixture.h"

namespace crv::viewer {
namespace {

using namespace testing;
namespace keys = platform::keys;

class ViewSearchTest : public ::testing::Test, protected ViewerRig {
 protected:
  void SetUp() override {
    // 100 numbered lines; line 50 holds "Needle", line 70 "NEEDLE", line 80
    // "aaaa".
    std::string text;
    for (int i = 1; i <= 100; ++i) {
      std::string line = "line " + std::to_string(i);
      if (i == 50) line += " a Needle here";
      if (i == 70) line += " NEEDLE again";
      if (i == 80) line += " aaaa";
      text += line + "\r\n";
    }
    write_file("HAY.TXT", text);
  }
  void search(const std::string& text) {
    keys.key(keys::kS);
    keys.key(keys::kCtrlY);  // the field starts with the previous text
    keys.text(text);
    keys.key(keys::kEnter);
  }
  bool view() {
    keys.key(keys::kEsc);
    return viewer.view_command(local("HAY.TXT"));
  }
  // Columns of row `r` (1 to 78) shown in reverse video, as a string of the
  // characters there.
  std::string reversed(int r) const {
    std::string s;
    for (int c = kViewTextLeft; c <= kViewTextRight; ++c)
      if (screen.cell(r, c).attr == kRevAttr) s += static_cast<char>(screen.cell(r, c).ch);
    return s;
  }
  void expect_match_on_row_10(const std::string& line_start, const std::string& shown) {
    keys.check([=, this] {
      EXPECT_EQ(text_row(kViewParkRow).substr(0, line_start.size()), line_start);
      EXPECT_EQ(reversed(kViewParkRow), shown);
      EXPECT_EQ(viewer.state().highlight_row, kViewParkRow);
    });
  }
};

TEST_F(ViewSearchTest, FindsWithoutRegardToCaseAndShowsTheMatchOnRowTen) {
  search("needle");
  expect_match_on_row_10("line 50 ", "Needle");
  keys.check([this] {
    EXPECT_EQ(row(23, 0, 19), "Search for: needle ");
    EXPECT_EQ(text_row(1), "line 41");
  });
  keys.key(keys::kCtrlL);
  expect_match_on_row_10("line 70 ", "NEEDLE");
  keys.key(keys::kCtrlL);
  keys.check([this] {
    EXPECT_EQ(row(23, 0, 55), "Cannot find: 'needle'.  Press any key to continue...   ");
    EXPECT_EQ(screen.cell(23, 0).attr, kHiAttr);
    EXPECT_EQ(screen.cell(23, 14).attr, kLoAttr);
    EXPECT_EQ(screen.cell(23, 20).attr, kHiAttr);
    // The search ends at the end of the file.
    EXPECT_EQ(text_row(21), "line 100");
    EXPECT_EQ(display.beeps, 1);
  });
  keys.text("x");  // the message waits for a key
  keys.check([this] { EXPECT_EQ(row(23), std::string(80, ' ')); });
  view();
}

TEST_F(ViewSearchTest, OverlappingOccurrencesAreEachFound) {
  search("AAA");
  expect_match_on_row_10("line 80 ", "aaa");
  keys.check([this] { EXPECT_EQ(viewer.state().match_start, viewer.state().match_end - 3); });
  keys.key(keys::kCtrlL);
  expect_match_on_row_10("line 80 ", "aaa");
  keys.check([this] {
    // One byte further on: the second and third a of the first match.
    EXPECT_EQ(screen.cell(kViewParkRow, 9).attr, kLoAttr);
    EXPECT_EQ(screen.cell(kViewParkRow, 10).attr, kRevAttr);
    EXPECT_EQ(screen.cell(kViewParkRow, 12).attr, kRevAttr);
  });
  keys.key(keys::kCtrlL);
  keys.check([this] { EXPECT_EQ(row(23, 0, 18), "Cannot find: 'AAA'"); });
  keys.text("x");
  view();
}

TEST_F(ViewSearchTest, TheHighlightGoesAtTheNextKey) {
  search("needle");
  keys.key(keys::kDown);
  keys.check([this] {
    EXPECT_EQ(viewer.state().highlight_row, 0);
    EXPECT_EQ(reversed(kViewParkRow - 1), "");
    EXPECT_EQ(reversed(kViewParkRow), "");
    EXPECT_EQ(row(23), std::string(80, ' '));
    EXPECT_EQ(screen.cursor_row(), kViewParkRow);
  });
  view();
}

TEST_F(ViewSearchTest, EnterTwiceRepeatsTheSearch) {
  search("needle");
  // S highlights Search; Enter runs it; Enter at the prompt keeps the text.
  keys.key(keys::kEnter);
  keys.key(keys::kEnter);
  expect_match_on_row_10("line 70 ", "NEEDLE");
  view();
}

TEST_F(ViewSearchTest, ANewTextStartsAtTheBeginning) {
  search("needle");
  keys.key(keys::kCtrlL);
  search("line 5");  // "line 5" is first found on line 5 itself
  keys.check([this] {
    EXPECT_EQ(text_row(1), "line 1");
    EXPECT_EQ(reversed(5), "line 5");
    EXPECT_EQ(viewer.state().highlight_row, 5);
  });
  view();
}

TEST_F(ViewSearchTest, HomeMakesTheRepeatedSearchStartAgain) {
  search("needle");
  keys.key(keys::kCtrlL);
  keys.key(keys::kHome);
  keys.key(keys::kCtrlL);
  expect_match_on_row_10("line 50 ", "Needle");
  view();
}

TEST_F(ViewSearchTest, MovingAwayKeepsTheSearchPosition) {
  search("needle");
  keys.key(keys::kEnd);
  keys.key(keys::kPgUp, 4);
  keys.key(keys::kCtrlL);
  expect_match_on_row_10("line 70 ", "NEEDLE");
  view();
}

TEST_F(ViewSearchTest, EscOrAnEmptyTextSearchesNothing) {
  keys.key(keys::kS);
  keys.text("needle");
  keys.key(keys::kEsc);
  keys.check([this] {
    EXPECT_EQ(viewer.state().highlight_row, 0);
    EXPECT_EQ(text_row(1), "line 1");
    EXPECT_EQ(row(23), std::string(80, ' '));
  });
  keys.key(keys::kCtrlL);  // no text yet: nothing
  keys.check([this] { EXPECT_EQ(row(23), std::string(80, ' ')); });
  keys.key(keys::kS);
  keys.key(keys::kEnter);
  keys.check([this] { EXPECT_EQ(viewer.state().highlight_row, 0); });
  view();
}

TEST_F(ViewSearchTest, AMatchNearTheEndStaysOnAFullScreen) {
  search("line 99");
  keys.check([this] {
    EXPECT_EQ(text_row(21), "line 100");
    EXPECT_EQ(viewer.state().highlight_row, 20);
    EXPECT_EQ(reversed(20), "line 99");
  });
  view();
}

TEST_F(ViewSearchTest, ALongTextIsShortenedInTheMessage) {
  const std::string text = "this text of forty characters is missing";
  search(text);
  keys.check([this] {
    // A path field of 31 columns: "...", the last 27 characters, a blank.
    EXPECT_EQ(row(23, 0, 47), "Cannot find: '...forty characters is missing '.");
  });
  keys.text("x");
  view();
}

TEST_F(ViewSearchTest, EverySearchStateIsClearedAtTheNextView) {
  search("needle");
  view();
  keys.key(keys::kS);
  keys.check([this] { EXPECT_EQ(row(23, 12, 6), "      "); });
  keys.key(keys::kEsc);
  view();
  EXPECT_EQ(viewer.state().last_match_position, 0u);
}

}  // namespace
}  // namespace crv::viewer
