/*
 * Writes each window's drive letter and free space on the top frame line and its path on the
 * bottom one. The left header is drawn every time, the right one only when that half has a
 * listing, and the status line follows both.
 */
#include "windows/window_headers.h"

#include <string>

namespace crv::windows {
namespace {

constexpr int kHeaderRow = 1;
constexpr int kPathRow = 22;
constexpr int kLeftHeaderCol = 3;
constexpr int kRightHeaderCol = 43;
constexpr int kLeftPathCol = 1;
constexpr int kRightPathCol = 42;

// The label must contain " :)", since the position found is used as an index unchecked. With drive
// C, "( :)" becomes "(C:)".
void draw_header(WindowContext& ctx, const WindowHeader& h, std::string label, int header_col,
                 int path_col) {
  // The blank before the colon takes the drive letter.
  label[label.find(" :)")] = h.drive_letter();
  ctx.console.set_cursor(kHeaderRow, header_col);
  ctx.console.print_text(label, ui::Colour::kHiLight);
  const bool was = ctx.console.markup_off;
  // Markup is off only for the free space text, so its characters print as they are; the earlier
  // setting is then put back.
  ctx.console.markup_off = true;
  ctx.console.print_text(h.free_text(), ui::Colour::kLoLight);
  ctx.console.markup_off = was;
  ctx.console.print_text(" Free ", ui::Colour::kHiLight);
  ctx.console.set_cursor(kPathRow, path_col);
  std::string shown(" ");
  shown += h.path();
  ctx.console.single_blank_after_path = true;
  ctx.console.print_path_field(shown, kPathFieldWidth);
}

}  // namespace

void draw_window_headers(WindowContext& ctx) {
  const WindowModel& m = ctx.model;
  draw_header(ctx, m.left_header, " Local Drive ( :) ", kLeftHeaderCol, kLeftPathCol);
  if (m.listing.has_listing(Half::kRight)) {
    draw_header(ctx, m.right_header,
                ctx.remote_mode() ? " Remote Drive ( :) " : " Local Drive ( :) ", kRightHeaderCol,
                kRightPathCol);
  }
  ctx.shell.draw_status_line();
}

}  // namespace crv::windows
