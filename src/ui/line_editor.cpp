// The line editor: edits a fixed-size text buffer in place inside a field,
// refuses the characters its filter names, and scrolls the field to keep the
// cursor in sight.

#include <algorithm>
#include <array>
#include <cstring>

#include "ui/input.h"

namespace crv::ui {
namespace {

constexpr uint8_t kFirstTyped = 0x20;

// One edit: the buffer, the cursor and the first character shown.
struct Edit {
  char* text;
  int capacity;
  int width;
  int cursor = 0;
  int view = 0;

  int length() const { return static_cast<int>(std::strlen(text)); }
  // The view for the cursor at the end: just far enough right that the cursor
  // is within the field.
  int view_for_end() const { return std::max(0, length() - width + 1); }
  // One step is enough because the cursor moves right by one at a time: with width 10 and view 0,
  // cursor 10 makes view 1 and lands in column 9.
  void follow_right() {
    if (view + width <= cursor) ++view;
  }
  void delete_at_cursor() {
    const int len = length();
    if (cursor >= len) return;
    // The count takes in the terminating NUL: in "abc" with the cursor on 1, the two bytes "c" and
    // NUL move down.
    std::memmove(text + cursor, text + cursor + 1, static_cast<size_t>(len - cursor));
  }
  void move_left() {
    if (cursor == 0) return;
    if (cursor == view + 1 && view > 0) {
      // Keep one character left of the cursor in sight.
      --cursor;
      --view;
      return;
    }
    --cursor;
    if (cursor < view) view = cursor;
  }
};

}  // namespace

platform::BiosKey Input::edit_line(EditFilter filter, std::span<char> buffer, int capacity,
                                   int width) {
  if (buffer.empty()) return platform::keys::kEnter;
  const int n =
      std::clamp(capacity, 0, std::min(kMaxEditCapacity, static_cast<int>(buffer.size()) - 1));
  Edit e{.text = buffer.data(), .capacity = n, .width = std::max(width, 1)};

  std::array<char, kMaxEditCapacity> undo{};
  std::memcpy(undo.data(), e.text, static_cast<size_t>(n));
  e.text[n] = '\0';
  const int initial_length = e.length();
  std::memset(e.text + initial_length, 0, static_cast<size_t>(n - initial_length));

  const int field_row = console_.cursor_row();
  const int field_col = console_.cursor_col();
  e.cursor = initial_length;
  e.view = e.view_for_end();

  auto redisplay = [&] {
    if (before_redisplay) before_redisplay();
    console_.set_cursor(field_row, field_col);
    console_.hide_cursor();
    console_.set_colour(Colour::kLoLight);
    const int rest = e.length() - e.view;
    const int shown = std::min(rest, e.width);
    for (int i = 0; i < shown; ++i) console_.put_char(static_cast<uint8_t>(e.text[e.view + i]));
    if (rest <= e.width)
      for (int i = shown; i < e.width + 1; ++i) console_.put_char(' ');
    console_.set_cursor(field_row, field_col + (e.cursor - e.view));
    if (overwrite_mode)
      console_.show_cursor();
    else
      console_.show_block_cursor();
  };
  auto finish = [&](platform::BiosKey key) {
    console_.hide_cursor();
    console_.set_cursor(field_row, field_col);
    // The field is always padded to its full width here, whatever a caller
    // has armed for its own next path field.
    const bool armed = console_.single_blank_after_path;
    console_.single_blank_after_path = false;
    console_.print_path_field(std::string_view(e.text), e.width);
    console_.single_blank_after_path = armed;
    return key;
  };

  redisplay();
  for (;;) {
    const platform::BiosKey key = read_key();
    if (filter_refuses(filter, key.ch)) {
      console_.beep();
      continue;
    }
    if (key.ch >= kFirstTyped) {
      const int len = e.length();
      if (len == n && (!overwrite_mode || e.cursor == len)) {
        console_.beep();
        continue;
      }
      if (!overwrite_mode)
        std::memmove(e.text + e.cursor + 1, e.text + e.cursor,
                     static_cast<size_t>(len - e.cursor + 1));
      e.text[e.cursor] = static_cast<char>(key.ch);
      ++e.cursor;
      e.follow_right();
      redisplay();
      continue;
    }
    if (key.ch == 0) {
      if (key.scan == kScanShiftTab && exit_on_tab) return finish({kScanShiftTab, kScanShiftTab});
      if ((key.scan == kScanUp || key.scan == kScanDown) && exit_on_up_down)
        return finish({key.scan, key.scan});
    } else if (key.ch == kKeyEnter) {
      return finish(key);
    } else if (key.ch == kKeyTab) {
      if (exit_on_tab) return finish(key);
      continue;
    } else if (key.ch == kKeyEsc) {
      std::memcpy(e.text, undo.data(), static_cast<size_t>(n));
      return finish(key);
    }

    const EditKey* edit_key = find_edit_key(key.ch, key.scan);
    if (edit_key == nullptr) continue;
    switch (edit_key->action) {
      case EditAction::kHome:
        e.cursor = 0;
        e.view = 0;
        break;
      case EditAction::kEnd:
        e.cursor = e.length();
        e.view = e.view_for_end();
        break;
      case EditAction::kLeft:
        e.move_left();
        break;
      case EditAction::kRight:
        if (e.cursor < e.length()) {
          ++e.cursor;
          e.follow_right();
        }
        break;
      case EditAction::kBackspace:
        if (e.cursor > 0) {
          e.move_left();
          e.delete_at_cursor();
        }
        break;
      case EditAction::kDelete:
        e.delete_at_cursor();
        break;
      case EditAction::kToggleInsert:
        overwrite_mode = !overwrite_mode;
        break;
      case EditAction::kClearAll:
        std::memset(e.text, 0, static_cast<size_t>(n));
        e.cursor = 0;
        e.view = 0;
        console_.set_cursor(field_row, field_col);
        console_.put_blanks(e.width);
        break;
      case EditAction::kDeleteToEnd:
        std::memset(e.text + e.cursor, 0, static_cast<size_t>(n - e.cursor));
        break;
    }
    redisplay();
  }
}

}  // namespace crv::ui
