#pragma once
// The main-screen pieces and toolkit services that the window commands call:
// the status line, frame, headers and menu bar of the main screen, printing
// with highlight markup, the line editor, the key waits and pauses, the Erase
// choice bar and report lines. The shell supplies them for its computer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace crv::windows {

enum class Colour : uint8_t { kHiLight, kLoLight, kReverse };

// Characters the line editor refuses, by kind of text.
enum class EditFilter : uint8_t { kWildcardList, kBaseName, kPath, kFileName, kNone };

enum class EraseChoice : uint8_t { kCursorItem, kTaggedItems, kCancel };

class ScreenServices {
 public:
  virtual ~ScreenServices() = default;

  virtual void draw_status_line() = 0;
  virtual void draw_title_and_frame() = 0;
  virtual void draw_window_headers() = 0;  // ends by drawing the status line
  virtual void draw_main_menu() = 0;       // the menu bar on row 24

  // Prints at the text cursor; "^{" and "^}" switch the highlight.
  virtual void print_text(std::string_view text, Colour colour) = 0;
  // Prints without markup (file names).
  virtual void print_literal(std::string_view text, Colour colour) = 0;
  virtual void clear_message_line() = 0;
  virtual void beep() = 0;
  virtual void show_cursor() = 0;
  virtual void hide_cursor() = 0;

  // A key, letters upper-cased, with the clock running.
  virtual platform::BiosKey wait_key() = 0;
  // Waits for a key with the cursor shown and leaves it waiting.
  virtual platform::BiosKey wait_then_peek() = 0;
  // About two seconds or a key; the key is taken.
  virtual void timed_pause() = 0;
  // Discards typed keys, then timed_pause.
  virtual void flush_then_pause() = 0;
  // timed_pause, except that an Esc that ends it stays waiting.
  virtual void pause_keep_esc() = 0;

  // Edits `text` at the text cursor: at most `capacity` characters in a field
  // `width` wide. Returns the key that ended the edit (Enter, Esc, and Tab or
  // Shift-Tab when `exit_on_tab`); after Esc the text is as it was.
  virtual platform::BiosKey edit_line(EditFilter filter, std::string& text, size_t capacity,
                                      size_t width, bool exit_on_tab) = 0;

  // The Erase choice on the message line: the cursor item (its name padded to
  // 12 characters) or TaggedItems.
  virtual EraseChoice erase_choice(std::string_view cursor_name) = 0;

  // One line of the report file (only called while reporting is on).
  virtual void write_report_line(std::string_view line) = 0;
};

}  // namespace crv::windows
