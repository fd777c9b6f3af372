/*
 * Moves names, cursors and whole listings between the two windows of the model. The working state
 * is a copy of the current window's stored state, so each function has to keep the two in step or
 * work on the right one.
 */
#include "windows/window_ops.h"

#include <algorithm>

#include "windows/dir_entry.h"

namespace crv::windows {

uint16_t copy_cursor_name(WindowModel& m) {
  m.name_buffer = std::string(record_name(m.cursor_record()));
  return ListingBuffer::position(m.current_half(), m.state.cursor_index);
}

// Expects the bare name in name_buffer, as copy_cursor_name leaves it; a second call would add the
// path again. The root already ends in a backslash, so "C:\" gets no second one.
void make_entry_path(WindowModel& m) {
  std::string path(m.header(m.current_half()).path());
  if (path.empty() || path.back() != '\\') path.push_back('\\');
  m.name_buffer = path + m.name_buffer;
}

void reset_cursor(WindowModel& m) {
  m.state.page_row = 0;
  m.state.cursor_index = 0;
  m.state.screen_row = kWindowTopRow;
  m.store_window_state();
}

// Switching twice ends on the window that was current, with its working state reloaded from the
// stored one.
void reset_both_cursors(WindowModel& m) {
  m.right_current = !m.right_current;
  m.load_window_state();
  reset_cursor(m);
  m.right_current = !m.right_current;
  m.load_window_state();
  reset_cursor(m);
}

void copy_to_other_window(WindowModel& m) {
  const Half from = m.current_half();
  const Half to = other_half(from);
  m.listing.copy_half(from, to);
  WindowState& other = m.stored_state(to);
  // The column is kept, because it is what places the bar in its own window.
  const uint8_t col = other.screen_col;
  other = m.state;
  other.screen_col = col;
}

void sync_same_directory(WindowContext& ctx) {
  if (ctx.remote_mode()) return;
  const WindowModel& m = ctx.model;
  if (m.left_header.path() != m.right_header.path()) return;
  copy_to_other_window(ctx.model);
}

void init_local_right_window(WindowModel& m) {
  m.listing.copy_half(Half::kLeft, Half::kRight);
  m.right_state = m.left_state;
  m.right_state.screen_col = kRightWindowCol;
  std::copy(m.left_header.block().begin(), m.left_header.block().end(),
            m.right_header.block().begin());
}

}  // namespace crv::windows
