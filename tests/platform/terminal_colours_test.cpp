/*
 * Checks how DOS text attributes become terminal colours, colour pairs and cell styles at three
 * colour depths, and how delay marks are taken out of terminfo strings. The functions are called
 * directly, with no terminal and no state carried from one test to the next. The style cases get
 * their expected pairs from colour_pair, so they rest on the pair test before them.
 */
#include "platform/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/terminal_restore.h"

namespace crv::platform {
namespace {

// The two orders swap bits 0 and 2, since DOS has blue in bit 0 and terminals have red there. Blue
// 1 becomes 4, and bright blue 9 becomes 12 because the bright bit 8 stays.
TEST(TerminalColours, DosColoursInTerminalOrder) {
  // black, blue, green, cyan, red, magenta, brown, light grey, then bright
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (uint8_t c = 0; c < 16; ++c) EXPECT_EQ(terminal_colour(c), expected[c]) << int(c);
}

// Every combination has its own pair, pair 0 is light grey on black, and each
// pair's colours are the combination's.
TEST(TerminalColours, PairsCoverEveryCombinationOnce) {
  for (ColourDepth depth : {ColourDepth::kEight, ColourDepth::kSixteen}) {
    const int fgs = depth == ColourDepth::kSixteen ? 16 : 8;
    std::set<int> seen;
    for (uint8_t bg = 0; bg < 8; ++bg) {
      for (uint8_t fg = 0; fg < fgs; ++fg) {
        const int pair = colour_pair(fg, bg, depth);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, colour_pair_count(depth));
        EXPECT_TRUE(seen.insert(pair).second) << int(fg) << "/" << int(bg);
        const PairColours pc = pair_colours(pair, depth);
        EXPECT_EQ(pc.fg, terminal_colour(fg));
        EXPECT_EQ(pc.bg, terminal_colour(bg));
      }
    }
    EXPECT_EQ(colour_pair(7, 0, depth), 0);
  }
}

TEST(TerminalColours, CellStyles) {
  struct Case {
    uint8_t attr;
    ColourDepth depth;
    CellStyle style;
  };
  const int yellow_on_blue16 = colour_pair(14, 1, ColourDepth::kSixteen);
  // Eight colours have no bright yellow, so foreground 14 becomes 14 - 8 = 6 and the style adds
  // bold.
  const int yellow_on_blue8 = colour_pair(6, 1, ColourDepth::kEight);
  const Case cases[] = {
      {0x1E, ColourDepth::kSixteen, {.pair = yellow_on_blue16}},
      {0x9E, ColourDepth::kSixteen, {.pair = yellow_on_blue16}},  // blink is not shown
      {0x1E, ColourDepth::kEight, {.pair = yellow_on_blue8, .bold = true}},
      {0x16, ColourDepth::kEight, {.pair = yellow_on_blue8}},
      {0x07, ColourDepth::kMono, {}},
      {0x0F, ColourDepth::kMono, {.bold = true}},
      {0x70, ColourDepth::kMono, {.reverse = true}},
      {0x78, ColourDepth::kMono, {.bold = true, .reverse = true}},
      {0x01, ColourDepth::kMono, {.underline = true}},
      {0x09, ColourDepth::kMono, {.bold = true, .underline = true}},
      {0x00, ColourDepth::kMono, {.blank = true}},
      {0x08, ColourDepth::kMono, {.blank = true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cell_style(c.attr, c.depth), c.style) << std::hex << int(c.attr);
}

TEST(TerminalRestore, PaddingIsStripped) {
  // Only a mark with a number in it is removed; an empty one, one with a letter and a bare dollar
  // sign stay as text.
  const std::pair<const char*, const char*> cases[] = {
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"\x1b[?1049l$<5*/>x", "\x1b[?1049lx"},
      {"$<>", "$<>"},
      {"a$<b>", "a$<b>"},
      {"cost $5", "cost $5"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(strip_terminfo_padding(in), out) << in;
}

}  // namespace
}  // namespace crv::platform
