// Line division of the viewer: line ends, TABs, control bytes, the
// 78-column wrap, and stepping back that agrees with stepping forward.

#include "viewer/view_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "viewer/view_fixture.h"
#include "viewer/view_window.h"

namespace crv::viewer {
namespace {

using testing::MemoryViewSource;

// Puts a text held in memory behind a loaded ViewWindow, so the line functions can be called on it
// directly. Declaration order matters: buffer has to exist before window, which is constructed
// over it.
struct Windowed {
  explicit Windowed(std::string text) : source(std::move(text)) {
    window.reset(&source);
    window.load(0);
  }
  MemoryViewSource source;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kViewReadBytes);
  ViewWindow window{buffer};
};

// Every screen line of a text, as drawn: TABs leave blanks, trailing blanks
// are cut.
std::vector<std::string> divide(const std::string& text) {
  // Walks the text as a reader going forward would, each line's end being the next line's start.
  // The loop ends only because next_line_start moves past `at` while bytes remain.
  Windowed w(text);
  std::vector<std::string> lines;
  uint64_t at = 0;
  while (!w.window.at_end(at)) {
    const uint64_t next = next_line_start(w.window, at);
    // Starts out blank because layout_line reports only glyphs with their columns; the columns a
    // TAB skips are never written and stay spaces.
    std::string shown(kViewColumns, ' ');
    layout_line(w.window, at, next, [&](uint64_t, int col, uint8_t ch) {
      shown[static_cast<size_t>(col)] = static_cast<char>(ch);
    });
    // On a line with nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the whole string is erased and "" is stored.
    shown.erase(shown.find_last_not_of(' ') + 1);
    lines.push_back(shown);
    at = next;
  }
  return lines;
}

struct DivisionCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
  // only letters, digits or underscores.
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

std::string rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

class LineDivision : public ::testing::TestWithParam<DivisionCase> {};

TEST_P(LineDivision, ShowsTheExpectedLines) {
  EXPECT_EQ(divide(GetParam().text), GetParam().lines);
}

// TAB stops are 8 columns apart and a line has columns 0 to 77. From column 71 a TAB reaches 72,
// which still fits; from 72 or 75 the next stop is 80, so the TAB moves to a new line and leads to
// column 8 there. The literal after \x1A is split because the hex escape would otherwise take in
// the b, and the NUL is added as a std::string because a literal would end at it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineDivision,
    ::testing::Values(
        DivisionCase{"LfEnds", "one\ntwo\nthree", {"one", "two", "three"}},
        DivisionCase{"CrEnds", "one\rtwo\rthree", {"one", "two", "three"}},
        DivisionCase{"CrLfEnds", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
        DivisionCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        DivisionCase{"EmptyFirstLine", "\r\nsecond", {"", "second"}},
        DivisionCase{"EmptyLinesKept", "a\n\n\nb", {"a", "", "", "b"}},
        DivisionCase{"LongLineWraps", rep('x', 200), {rep('x', 78), rep('x', 78), rep('x', 44)}},
        DivisionCase{"FullLineThenBreak", rep('y', 78) + "\r\nz", {rep('y', 78), "z"}},
        DivisionCase{"TabToEight", "\tA\tB", {rep(' ', 8) + "A" + rep(' ', 7) + "B"}},
        DivisionCase{"TabFromColumnSeventyOneReachesSeventyTwo",
                     rep('a', 71) + "\tb",
                     {rep('a', 71) + " b"}},
        DivisionCase{"TabAtSeventyFiveStartsLineEightIn",
                     rep('a', 75) + "\tb",
                     {rep('a', 75), rep(' ', 8) + "b"}},
        DivisionCase{"TabAtSeventyTwoStartsNewLine",
                     rep('a', 72) + "\tb",
                     {rep('a', 72), rep(' ', 8) + "b"}},
        DivisionCase{"ControlBytesTakeNoColumn",
                     std::string("a\x01\x1A"
                                 "b") +
                         std::string(1, '\0') + "c",
                     {"abc"}},
        DivisionCase{"ControlBytesAfterFullLineStayOnIt",
                     rep('q', 78) + "\x1A\x02" + "r",
                     {rep('q', 78), "r"}},
        DivisionCase{"HighBytesAreGlyphs", "\xB0\xDB\xC9", {"\xB0\xDB\xC9"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LineDivision, AllLineEndsGiveTheSameLines) {
  const auto lf = divide("alpha\nbeta\n\ngamma\n");
  EXPECT_EQ(divide("alpha\rbeta\r\rgamma\r"), lf);
  EXPECT_EQ(divide("alpha\r\nbeta\r\n\r\ngamma\r\n"), lf);
  // Pins the shared result itself, since three equal but wrong divisions would pass the
  // comparisons above. The final break starts no fifth line.
  EXPECT_EQ(lf, (std::vector<std::string>{"alpha", "beta", "", "gamma"}));
}

TEST(LineDivision, ARunOfControlBytesEndsAfterItsLimit) {
  Windowed w(std::string(3000, '\0'));
  EXPECT_EQ(next_line_start(w.window, 0), kViewMaxLineBytes);
  // Starts at the third piece, which must be no longer than the limit to reach the end at 3000. A
  // changed kViewMaxLineBytes keeps this true only from 1000 to below 1500.
  EXPECT_EQ(next_line_start(w.window, 2 * kViewMaxLineBytes), 3000u);
}

// Stepping back from every line start finds the line before it, over texts
// mixing every kind of line end, TABs, control bytes and long lines.
TEST(LineDivision, PreviousLineAgreesWithNextLine) {
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  const char alphabet[] = "abcdefgh  \t\r\n\x01";
  for (int round = 0; round < 20; ++round) {
    std::string text;
    const int length = 200 + static_cast<int>(rng() % 4000);
    for (int i = 0; i < length; ++i) {
      // Mostly letters, so that long lines wrap.
      const auto pick = rng() % 40;
      // The 14 picks from 26 to 39 hit each of the 14 alphabet entries once: 26 % 14 = 12 is the
      // LF, 28 % 14 = 0 is 'a'. TAB, CR, LF and \x01 thus each come up about once in 40
      // characters.
      text += pick < 26 ? static_cast<char>('a' + pick) : alphabet[pick % (sizeof alphabet - 1)];
    }
    Windowed w(text);
    std::vector<uint64_t> starts{0};
    while (!w.window.at_end(starts.back()))
      starts.push_back(next_line_start(w.window, starts.back()));
    starts.pop_back();  // the end of the file starts no line
    for (size_t i = 1; i < starts.size(); ++i)
      ASSERT_EQ(previous_line_start(w.window, starts[i]), starts[i - 1]) << "round " << round;
    // The byte before the next start is the last one of line i, often part of its line end, and
    // must still count as belonging to that line. The last line has no next start and is left out.
    for (size_t i = 0; i + 1 < starts.size(); ++i)
      ASSERT_EQ(line_start_holding(w.window, starts[i + 1] - 1), starts[i]);
  }
}

}  // namespace
}  // namespace crv::viewer
