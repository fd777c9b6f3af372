#pragma once
// Small operations on the window model: names and paths of the cursor entry,
// cursor resets, and keeping two Local windows in step.

#include <cstdint>

#include "windows/window_context.h"

namespace crv::windows {

// Puts the cursor entry's name into name_buffer; returns the entry's position
// in the listing buffer.
uint16_t copy_cursor_name(WindowModel& m);
// Turns the name in name_buffer into a full path of the current window.
void make_entry_path(WindowModel& m);

// Current window: cursor to the first entry on the top line.
void reset_cursor(WindowModel& m);
// Both windows, the one that is not current first; the working state ends
// holding the current window's state.
void reset_both_cursors(WindowModel& m);

// The current window's listing and state go to the other window, which keeps
// its screen column.
void copy_to_other_window(WindowModel& m);
// In Local mode, when both windows show the same directory, the current
// window's listing is copied to the other one.
void sync_same_directory(WindowContext& ctx);
// The right window becomes a copy of the left one: listing, state, header.
void init_local_right_window(WindowModel& m);

}  // namespace crv::windows
