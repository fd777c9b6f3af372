#pragma once
// Keyboard input on the console: the line editor for every typed text, the
// key waits that keep the clock running, the timed message pause and the
// yes/no prompt convention.
//
// One Input belongs to one computer, next to its Console.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/keyboard.h"
#include "ui/console.h"
#include "ui/edit_filters.h"

namespace crv::ui {

// Keys the editor and the prompts look at.
inline constexpr uint8_t kKeyEnter = 0x0D;
inline constexpr uint8_t kKeyEsc = 0x1B;
inline constexpr uint8_t kKeyTab = 0x09;
inline constexpr uint8_t kKeyBackspace = 0x08;
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanShiftTab = 0x0F;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanDown = 0x50;

// The longest text the editor takes.
inline constexpr int kMaxEditCapacity = 256;
// timed_pause: 36 ticks of the 18.2 Hz timer.
inline constexpr uint32_t kTimedPauseMs = 1978;

class Input {
 public:
  Input(Console& console, platform::Keyboard& keyboard);

  // --- Editor state. overwrite_mode outlives each edit (it starts set).
  bool overwrite_mode = true;
  // Set by a caller for one edit: Tab and Shift-Tab end the edit.
  bool exit_on_tab = false;
  // Set by the batch editor while it runs: Up and Down end the edit.
  bool exit_on_up_down = false;
  // When set, called before every redisplay of the field (the batch-name
  // pick list).
  std::function<void()> before_redisplay;

  // Edits the NUL-terminated text in `buffer` (at least capacity + 1 bytes)
  // at the cursor, at most `capacity` characters shown in `width` columns.
  // Returns the key that ended the edit: Enter, Esc (the text is then as it
  // was), Tab, or {scan, scan} for Shift-Tab, Up and Down.
  platform::BiosKey edit_line(EditFilter filter, std::span<char> buffer, int capacity, int width);

  // --- Key waits. Each shows the screen before it blocks.
  // Shows the cursor, waits with the clock running at (0,60), hides the
  // cursor, takes the key and returns it with its letter upper-cased.
  platform::BiosKey wait_key();
  // The same without showing the cursor.
  platform::BiosKey wait_key_quiet();
  // As wait_key, but the key stays in the keyboard buffer (not upper-cased).
  platform::BiosKey wait_then_peek();
  // A plain key read (the clock does not run), as typed.
  platform::BiosKey read_key();

  // About two seconds, or until a key is pressed; that key is discarded.
  void timed_pause();
  // Discards every key already waiting, then timed_pause.
  void flush_then_pause();
  // As timed_pause, but an Esc that ends it stays in the keyboard buffer.
  void pause_keep_esc();

  // The yes/no convention. `question` ends in "(Y/N) N" or "(Y/N) Y"; it is
  // printed at the cursor in `colour` followed by a backspace, so the cursor
  // rests on the default letter, and one key is read with wait_key. Default
  // N: only Y is yes. Default Y: only N (and Esc when `esc_is_no`) is no.
  // The message line is left for the caller to clear.
  bool ask_yes_no(const char* question, Colour colour = Colour::kHiLight, bool esc_is_no = false);

  Console& console() { return console_; }
  platform::Keyboard& keyboard() { return keyboard_; }

 private:
  // Blocks until a key waits, keeping the clock current when `clock_runs`.
  void wait_for_key(bool clock_runs);
  void pause(bool keep_esc);

  Console& console_;
  platform::Keyboard& keyboard_;
};

// The answer a key gives to a question whose default letter is `default_letter`
// ('N' or 'Y').
bool yes_no_answer(platform::BiosKey key, char default_letter, bool esc_is_no = false);

}  // namespace crv::ui
