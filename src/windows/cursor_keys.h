#pragma once
// The bar cursor: single-line moves with the one-line scroll at the window
// edges, the compound moves of the cursor keys, switching windows, and
// placing the cursor on a given entry.

#include <cstdint>

#include "windows/window_context.h"

namespace crv::windows {

// One line down / up in the current window (working state), scrolling the
// window area by one line at its edge; the state is stored.
void move_down(WindowContext& ctx);
void move_up(WindowContext& ctx);

// Chooses the row of target index `target` (the middle row when it can);
// true when the row or the index changes. Sets page_row and screen_row; the
// caller sets cursor_index, stores and redraws.
bool place_cursor_at(WindowState& s, uint16_t target);

// The handlers of the cursor keys. Each expects the state loaded and turns
// the bar off first; the caller then draws the scroll bar and turns the bar
// on (after_cursor_key).
bool cursor_down(WindowContext& ctx);
bool cursor_up(WindowContext& ctx);
bool cursor_home(WindowContext& ctx);
bool cursor_end(WindowContext& ctx);
bool cursor_page_up(WindowContext& ctx);
bool cursor_page_down(WindowContext& ctx);
bool cursor_ctrl_home(WindowContext& ctx);
bool cursor_ctrl_end(WindowContext& ctx);
bool cursor_left(WindowContext& ctx);
bool cursor_right(WindowContext& ctx);

// What the main loop does around an extended key of the windows: load the
// state and mark the cursor moved before, scroll bar and bar after.
void before_cursor_key(WindowContext& ctx);
void after_cursor_key(WindowContext& ctx);
// The handler of a cursor scan code (0x47-0x51, 0x75, 0x77) wrapped in both;
// false for other codes.
bool run_cursor_key(WindowContext& ctx, uint8_t scan);

}  // namespace crv::windows
