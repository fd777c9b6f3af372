/*
 * Turns menu text into character and attribute cells on a text screen, so a test can check what
 * was drawn and in which colour. Single characters go through one helper that writes at the
 * screen's own cursor and then steps it right; no second position is kept here, so the cursor must
 * be set before text is printed. A row reader collects the characters back into a string for
 * comparison.
 */
#pragma once
// A MenuConsole on a TextScreen for the engine's tests: LoLight 0x07,
// HiLight 0x0F, Reverse 0x70, with the "^{" / "^}" markup.

#include <string>

#include "platform/text_screen.h"
#include "ui/menu_console.h"

namespace crv::ui::testing {

inline constexpr uint8_t kLo = 0x07;
inline constexpr uint8_t kHi = 0x0F;
inline constexpr uint8_t kRev = 0x70;

class ScreenMenuConsole final : public MenuConsole {
 public:
  explicit ScreenMenuConsole(platform::TextScreen& screen) : screen_(screen) {}

  void set_cursor(int row, int col) override { screen_.set_cursor(row, col); }
  void print_text(const char* text, MenuColour colour) override {
    uint8_t attr = colour == MenuColour::kReverse ? kRev : kLo;
    for (; *text != '\0'; ++text) {
      if (text[0] == '^' && (text[1] == '{' || text[1] == '}')) {
        // Reverse text drops the markup too but keeps its one colour. Otherwise "a^{b^}c" gives a
        // in kLo, b in kHi and c in kLo.
        if (colour != MenuColour::kReverse) attr = text[1] == '{' ? kHi : kLo;
        ++text;
        continue;
      }
      put(static_cast<uint8_t>(*text), attr);
    }
  }
  void put_blank() override { put(' ', kLo); }
  void put_blanks(int count) override { screen_.write_char_attr(' ', kLo, count); }

 private:
  void put(uint8_t ch, uint8_t attr) {
    screen_.set_cell(screen_.cursor_row(), screen_.cursor_col(), {ch, attr});
    screen_.set_cursor(screen_.cursor_row(), screen_.cursor_col() + 1);
  }
  platform::TextScreen& screen_;
};

// The characters of a row from `col`, `count` cells.
inline std::string row_text(const platform::TextScreen& s, int row, int col = 0, int count = 80) {
  std::string out;
  for (int c = col; c < col + count; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

}  // namespace crv::ui::testing
