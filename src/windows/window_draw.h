#pragma once
// Drawing the file windows on the text screen: the listing lines, the bar
// cursor, the scroll bar between the windows and clearing a window's area.

#include "windows/window_context.h"

namespace crv::windows {

inline constexpr int kDividerCol = 39;
inline constexpr int kRightAreaCol = 40;

// The area a window clears: rows 2-21, columns 0-38 or 40-79.
void clear_window_area(WindowContext& ctx, Half h);
// 20 lines of a window from its top entry, stopping at the end marker. After
// the left window, a right half without a listing shows the link message.
void draw_window(WindowContext& ctx, Half h);
inline void draw_left_window(WindowContext& ctx) { draw_window(ctx, Half::kLeft); }
inline void draw_right_window(WindowContext& ctx) { draw_window(ctx, Half::kRight); }
inline void draw_current_window(WindowContext& ctx) { draw_window(ctx, ctx.model.current_half()); }
// Both window areas cleared and drawn, left then right, then the scroll bar
// and the bar of the current window (the main screen's full redraw).
void draw_both_windows(WindowContext& ctx);
// Draws a window with only its tag columns.
void draw_tag_columns(WindowContext& ctx, Half h);
// The line of the entry under the working state's cursor, at the text cursor.
void draw_cursor_line(WindowContext& ctx);
// Switches the bar of the current window (working state) on or off.
void toggle_bar(WindowContext& ctx);
// The scroll bar of the current window, or the plain frame line when its
// listing has 20 entries or fewer.
void draw_scroll_bar(WindowContext& ctx);

}  // namespace crv::windows
