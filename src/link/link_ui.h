#pragma once
// What the block protocol needs from the rest of the program: writing the
// transfer progress and the time-out reports on the screen, looking at the
// keyboard, and the effects of an Esc in a time-out report on the listing and
// copy state. The shell implements it on the UI toolkit.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace crv::link {

inline constexpr uint8_t kEscChar = 0x1B;

class LinkUi {
 public:
  virtual ~LinkUi() = default;
  // Writes `text` teletype-style at the cursor: a carriage return goes back to
  // the start of the cursor's row, other characters advance the cursor.
  virtual void write_tty(std::string_view text) = 0;
  // Moves the cursor to (row, col), counted from 0, then writes as write_tty.
  virtual void write_at(int row, int col, std::string_view text) = 0;
  // The next key without taking it, if one waits.
  virtual std::optional<platform::BiosKey> peek_key() = 0;
  virtual platform::BiosKey read_key() = 0;
  // What a wait on the cable also watches to see a key coming (see
  // platform::Keyboard::wake_descriptor); -1: none.
  virtual int key_descriptor() { return -1; }

  // Esc in a time-out report.
  virtual void invalidate_remote_listing() = 0;
  virtual void set_copy_aborted(uint8_t value) = 0;
  virtual void set_cursor_moved_and_listing_changed() = 0;
};

}  // namespace crv::link
