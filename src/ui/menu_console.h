#pragma once
// What the menu engine needs from the screen output: the cursor, printing a
// text with its highlight markup in LoLight or Reverse, one blank that moves
// the cursor, and a run of blanks that does not.

#include <cstdint>

namespace crv::ui {

enum class MenuColour : uint8_t { kLoLight, kReverse };

class MenuConsole {
 public:
  virtual ~MenuConsole() = default;
  virtual void set_cursor(int row, int col) = 0;
  // Prints at the cursor with the markup rules; the cursor ends after it.
  virtual void print_text(const char* text, MenuColour colour) = 0;
  // One blank at the cursor; the cursor moves one column right.
  virtual void put_blank() = 0;
  // `count` blanks from the cursor; the cursor does not move.
  virtual void put_blanks(int count) = 0;
};

}  // namespace crv::ui
