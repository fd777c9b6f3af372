#pragma once
// DOS text attributes as terminal styles: which colour pair, and which of
// bold, reverse and underline, a cell's attribute byte becomes.

#include <cstdint>

namespace crv::platform {

enum class ColourDepth : uint8_t {
  kMono,     // no colours: the monochrome adapter's attributes
  kEight,    // 8 colours; the bright foregrounds are shown bold
  kSixteen,  // 16 colours
};

// The terminal colour number (ANSI order: black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones) of a DOS colour 0-15.
int terminal_colour(uint8_t dos_colour);

// Colour pairs: the pair of a foreground/background combination, and the
// number of pairs a depth needs. Pair 0 is light grey on black, the terminal
// being told that those are its default colours, so that the common DOS
// attribute 0x07 needs no pair of its own.
int colour_pair_count(ColourDepth depth);
int colour_pair(uint8_t fg, uint8_t bg, ColourDepth depth);
// The foreground and background of a pair (terminal colour numbers).
struct PairColours {
  int fg;
  int bg;
};
PairColours pair_colours(int pair, ColourDepth depth);

struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool blank = false;  // nothing shows (black on black on a monochrome screen)
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The style of an attribute byte: foreground in bits 0-3 (bit 3 the
// intensity), background in bits 4-6; the blink bit 7 is not shown.
CellStyle cell_style(uint8_t attr, ColourDepth depth);

}  // namespace crv::platform
