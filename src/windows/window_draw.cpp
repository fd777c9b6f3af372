/*
 * Paints the file windows from the model straight into screen cells. Listing lines follow the
 * stored state of the half being drawn, while the bar, the cursor line and the scroll bar follow
 * the working state of the current window. A full redraw therefore loads the working state between
 * the two, which replaces any working state not yet stored. The bar is switched by inverting what
 * is already on the screen, so the lines have to be drawn before it.
 */
#include "windows/window_draw.h"

#include "windows/entry_line.h"
#include "windows/scroll_bar.h"

namespace crv::windows {
namespace {

constexpr uint8_t kBarBackground = 0x70;
constexpr uint8_t kIntensity = 0x08;
constexpr uint8_t kUpArrow = 0x18;
constexpr uint8_t kDownArrow = 0x19;
constexpr uint8_t kThumb = 0xDB;
constexpr uint8_t kTrack = 0xB0;
constexpr uint8_t kFrameTop = 0xCB;
constexpr uint8_t kFrameBottom = 0xCA;
constexpr uint8_t kFrameVertical = 0xBA;

int window_col(Half h) { return h == Half::kLeft ? kLeftWindowCol : kRightWindowCol; }

void draw_line(WindowContext& ctx, Half h, size_t index, int row, int col, bool tags_only) {
  const auto rec = ctx.model.listing.record(h, index);
  const uint8_t attr = entry_line_attr(rec, ctx.settings);
  if (tags_only) {
    const auto mark = format_tag_mark(rec);
    for (int i = 0; i < 2; ++i)
      ctx.screen.set_cell(row, col + i, {mark[static_cast<size_t>(i)], attr});
    return;
  }
  const EntryLine line = format_entry_line(rec, ctx.country);
  for (int i = 0; i < kLineWidth; ++i)
    ctx.screen.set_cell(row, col + i, {line[static_cast<size_t>(i)], attr});
}

// Stops at the end marker or the end of the buffer, whichever comes first. The text cursor is left
// on the row below the last line drawn: 20 lines from row 2 leave it on row 22.
void draw_lines(WindowContext& ctx, Half h, bool tags_only) {
  const WindowModel& m = ctx.model;
  const WindowState& s = m.stored_state(h);
  const int col = window_col(h);
  size_t index = s.top_index();
  for (int line = 0; line < kWindowLines; ++line, ++index) {
    if (index >= kMaxListingEntries || m.listing.is_marker(h, index)) break;
    draw_line(ctx, h, index, kWindowTopRow + line, col, tags_only);
  }
  // Each line ends with CR LF: the text cursor ends at the window's column.
  ctx.console.set_cursor(std::min(kWindowTopRow + static_cast<int>(index - s.top_index()), 24),
                         col);
}

}  // namespace

void clear_window_area(WindowContext& ctx, Half h) {
  const int left = h == Half::kLeft ? 0 : kRightAreaCol;
  // The left area ends one column short of the divider, so clearing a window leaves the scroll bar
  // standing.
  const int right = h == Half::kLeft ? kDividerCol - 1 : platform::kScreenCols - 1;
  ctx.screen.scroll(kWindowTopRow, left, kWindowBottomRow, right, 0, ctx.normal_attr());
}

void draw_window(WindowContext& ctx, Half h) {
  if (ctx.model.listing.has_listing(h)) draw_lines(ctx, h, ctx.model.tag_column_only);
  if (h == Half::kLeft && !ctx.model.listing.has_listing(Half::kRight))
    ctx.link.draw_link_message(ctx.normal_attr());
}

void draw_both_windows(WindowContext& ctx) {
  // Both areas are cleared before anything is drawn, because drawing the left window can put the
  // link message into the right area.
  clear_window_area(ctx, Half::kLeft);
  clear_window_area(ctx, Half::kRight);
  draw_window(ctx, Half::kLeft);
  draw_window(ctx, Half::kRight);
  ctx.model.load_window_state();
  draw_scroll_bar(ctx);
  toggle_bar(ctx);
}

void draw_tag_columns(WindowContext& ctx, Half h) {
  const bool was = ctx.model.tag_column_only;
  ctx.model.tag_column_only = true;
  if (ctx.model.listing.has_listing(h)) draw_lines(ctx, h, true);
  ctx.model.tag_column_only = was;
}

void draw_cursor_line(WindowContext& ctx) {
  const WindowModel& m = ctx.model;
  const Half h = m.current_half();
  // On the end marker, as in an empty listing, there is no entry to draw.
  if (m.listing.is_marker(h, m.state.cursor_index)) return;
  // The line goes to the console's text cursor, not to the row and column in the working state, so
  // the caller has to place that cursor first.
  draw_line(ctx, h, m.state.cursor_index, ctx.console.cursor_row(), ctx.console.cursor_col(),
            m.tag_column_only);
}

void toggle_bar(WindowContext& ctx) {
  const int row = ctx.model.state.screen_row;
  const int col = ctx.model.state.screen_col;
  // The first cell alone decides for the whole line.
  const uint8_t attr = ctx.screen.cell(row, col).attr;
  uint8_t next;
  // The bar counts as on when all three background bits are set. The intensity bit is carried
  // through so the line gets its colour back: 0x1F becomes 0x78 and then the highlight attribute,
  // 0x17 becomes 0x70 and then the normal one.
  if ((attr & kBarBackground) == kBarBackground) {
    next = (attr & kIntensity) != 0 ? ctx.highlight_attr() : ctx.normal_attr();
  } else {
    next = static_cast<uint8_t>(kBarBackground | (attr & kIntensity));
  }
  for (int i = 0; i < kLineWidth; ++i) ctx.screen.set_attr(row, col + i, next);
}

void draw_scroll_bar(WindowContext& ctx) {
  const uint16_t n = ctx.model.state.last_index;
  const uint8_t hi = ctx.highlight_attr();
  platform::TextScreen& scr = ctx.screen;
  // The last index counts from 0, so 19 means 20 entries, which just fit without scrolling. Only
  // this branch draws the frame pieces on rows 1 and 22.
  if (n < kWindowLines) {
    scr.set_cell(1, kDividerCol, {kFrameTop, hi});
    for (int row = 2; row <= 21; ++row) scr.set_cell(row, kDividerCol, {kFrameVertical, hi});
    scr.set_cell(22, kDividerCol, {kFrameBottom, hi});
    return;
  }
  const auto reverse = static_cast<uint8_t>(ctx.settings.background_color | 0x70);
  scr.set_cell(kWindowTopRow, kDividerCol, {kUpArrow, reverse});
  scr.set_cell(kWindowBottomRow, kDividerCol, {kDownArrow, reverse});
  const int thumb = scroll_thumb(n, ctx.model.state.cursor_index);
  // Track cells start at 1 because row offset 0 holds the up arrow.
  for (int k = 1; k <= kScrollTrackCells; ++k) {
    const bool on = k == thumb;
    scr.set_cell(kWindowTopRow + k, kDividerCol,
                 {on ? kThumb : kTrack, on ? hi : ctx.normal_attr()});
  }
}

}  // namespace crv::windows
