/*
 * Turns a cursor scan code into a movement of the bar within a window or between the two windows.
 * A key first loads the working state, then its handler switches the bar off, moves and stores,
 * and finally the scroll bar is redrawn and the bar switched on again. The bar is toggled, not
 * set, so each handler must toggle it exactly once, even when the cursor cannot move. The
 * single-line moves keep screen_row equal to page_row plus kWindowTopRow, and the compound moves
 * repeat them or set all three positions together.
 */
#include "windows/cursor_keys.h"

#include "windows/window_draw.h"

namespace crv::windows {
namespace {

constexpr int kLastRow = kWindowLines - 1;
constexpr int kPageSteps = 19;
constexpr int kMiddleRow = 10;

namespace scan {
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kCtrlEnd = 0x75;
constexpr uint8_t kCtrlHome = 0x77;
}  // namespace scan

// A positive count frees the bottom line and a negative one the top line, and the cursor goes
// there so that the new entry can be drawn. Callers must change cursor_index first, or the old
// entry would be drawn again.
void scroll_current_window(WindowContext& ctx, int lines) {
  const bool right = ctx.model.right_current;
  const int left = right ? kRightAreaCol : 0;
  const int last = right ? platform::kScreenCols - 1 : kDividerCol - 1;
  ctx.screen.scroll(kWindowTopRow, left, kWindowBottomRow, last, lines, ctx.normal_attr());
  ctx.console.set_cursor(lines > 0 ? kWindowBottomRow : kWindowTopRow,
                         right ? kRightWindowCol : kLeftWindowCol);
  draw_cursor_line(ctx);
}

void redraw_current(WindowContext& ctx) {
  ctx.model.store_window_state();
  draw_current_window(ctx);
}

// Store and load take no side as an argument, so the order matters: the old window is stored while
// the flag still names it, and the new one is loaded after the flag has changed.
void switch_to(WindowContext& ctx, bool right) {
  ctx.model.store_window_state();
  ctx.model.right_current = right;
  ctx.model.load_window_state();
}

}  // namespace

void move_down(WindowContext& ctx) {
  WindowState& s = ctx.model.state;
  if (s.cursor_index >= s.last_index) return;
  // On the last row the bar stays where it is and the list moves under it, so only the index
  // changes.
  if (s.page_row == kLastRow) {
    ++s.cursor_index;
    scroll_current_window(ctx, 1);
  } else {
    ++s.page_row;
    ++s.cursor_index;
    ++s.screen_row;
  }
  ctx.model.store_window_state();
}

void move_up(WindowContext& ctx) {
  WindowState& s = ctx.model.state;
  if (s.cursor_index == 0) return;
  if (s.page_row == 0) {
    --s.cursor_index;
    scroll_current_window(ctx, -1);
  } else {
    --s.page_row;
    --s.cursor_index;
    --s.screen_row;
  }
  ctx.model.store_window_state();
}

// The target must not exceed last_index. With last_index 50, target 5 goes to row 5 and target 30
// to row 10, as ten entries still follow it. Target 45 goes five rows above the last row, so that
// the list ends at the window's bottom edge without blank lines. A list that fits the window keeps
// row and index equal.
bool place_cursor_at(WindowState& s, uint16_t target) {
  int row;
  if (target <= kMiddleRow) {
    row = target;
  } else if (target + kMiddleRow <= s.last_index) {
    row = kMiddleRow;
  } else if (s.last_index < kWindowLines) {
    row = target;
  } else {
    row = kLastRow - (s.last_index - target);
  }
  if (s.cursor_index == target && s.page_row == row) return false;
  s.page_row = static_cast<uint8_t>(row);
  s.screen_row = static_cast<uint8_t>(row + kWindowTopRow);
  return true;
}

bool cursor_down(WindowContext& ctx) {
  toggle_bar(ctx);
  move_down(ctx);
  return false;
}

bool cursor_up(WindowContext& ctx) {
  toggle_bar(ctx);
  move_up(ctx);
  return false;
}

// Goes to the top row of the window, not to the first entry of the list.
bool cursor_home(WindowContext& ctx) {
  toggle_bar(ctx);
  while (ctx.model.state.page_row != 0) move_up(ctx);
  return false;
}

bool cursor_end(WindowContext& ctx) {
  toggle_bar(ctx);
  const WindowState& s = ctx.model.state;
  while (s.cursor_index != s.last_index && s.page_row != kLastRow) move_down(ctx);
  return false;
}

bool cursor_page_up(WindowContext& ctx) {
  toggle_bar(ctx);
  // Steps past the first entry do nothing, so no separate limit is needed.
  for (int i = 0; i < kPageSteps; ++i) move_up(ctx);
  return false;
}

bool cursor_page_down(WindowContext& ctx) {
  toggle_bar(ctx);
  for (int i = 0; i < kPageSteps; ++i) move_down(ctx);
  return false;
}

bool cursor_ctrl_home(WindowContext& ctx) {
  toggle_bar(ctx);
  WindowState& s = ctx.model.state;
  if (s.cursor_index == 0) return false;
  // Near the start, 19 single steps reach entry 0 with one-line scrolls; from further away one
  // full redraw replaces the many scrolls.
  if (s.cursor_index < kWindowLines) {
    for (int i = 0; i < kPageSteps; ++i) move_up(ctx);
    return false;
  }
  s.page_row = 0;
  s.cursor_index = 0;
  s.screen_row = kWindowTopRow;
  redraw_current(ctx);
  return false;
}

bool cursor_ctrl_end(WindowContext& ctx) {
  toggle_bar(ctx);
  WindowState& s = ctx.model.state;
  if (s.cursor_index == s.last_index) return false;
  if (s.last_index < kWindowLines) {
    for (int i = 0; i < kPageSteps; ++i) move_down(ctx);
    return false;
  }
  s.cursor_index = s.last_index;
  s.page_row = kLastRow;
  s.screen_row = kWindowBottomRow;
  redraw_current(ctx);
  return false;
}

bool cursor_left(WindowContext& ctx) {
  toggle_bar(ctx);
  if (ctx.model.right_current) switch_to(ctx, false);
  ctx.shell.draw_status_line();
  return false;
}

bool cursor_right(WindowContext& ctx) {
  toggle_bar(ctx);
  if (ctx.model.right_current) {
    ctx.shell.draw_status_line();
    return false;
  }
  if (ctx.model.listing.has_listing(Half::kRight)) {
    switch_to(ctx, true);
    ctx.shell.draw_status_line();
    return false;
  }
  // No listing from the other computer yet: ask for it once and show the
  // link message highlighted for a moment.
  ctx.link.request_listing();
  ctx.link.draw_link_message(ctx.highlight_attr());
  ctx.input.flush_then_pause();
  ctx.link.draw_link_message(ctx.normal_attr());
  return false;
}

void before_cursor_key(WindowContext& ctx) {
  ctx.model.load_window_state();
  ctx.model.cursor_moved = true;
}

void after_cursor_key(WindowContext& ctx) {
  draw_scroll_bar(ctx);
  toggle_bar(ctx);
}

bool run_cursor_key(WindowContext& ctx, uint8_t code) {
  bool (*handler)(WindowContext&) = nullptr;
  switch (code) {
    case scan::kDown:
      handler = cursor_down;
      break;
    case scan::kUp:
      handler = cursor_up;
      break;
    case scan::kLeft:
      handler = cursor_left;
      break;
    case scan::kRight:
      handler = cursor_right;
      break;
    case scan::kHome:
      handler = cursor_home;
      break;
    case scan::kEnd:
      handler = cursor_end;
      break;
    case scan::kPgUp:
      handler = cursor_page_up;
      break;
    case scan::kPgDn:
      handler = cursor_page_down;
      break;
    case scan::kCtrlHome:
      handler = cursor_ctrl_home;
      break;
    case scan::kCtrlEnd:
      handler = cursor_ctrl_end;
      break;
    // Leaves before anything is loaded or toggled, so a foreign code changes neither state nor
    // screen.
    default:
      return false;
  }
  before_cursor_key(ctx);
  handler(ctx);
  after_cursor_key(ctx);
  return true;
}

}  // namespace crv::windows
