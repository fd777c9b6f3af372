/*
 * Renames the entry under the cursor, on the local disk or through the other computer.
 * rename_command reads the new name and hands it to rename_entry, which checks it, performs the
 * rename and, for a local window, changes the listing record, sorts and redraws both windows.
 * Failures meet in rename_failed, which reports them unless the call is quiet.
 */
#include "commands/rename.h"

#include <string>

#include "commands/log_target.h"
#include "windows/name_match.h"
#include "windows/read_listing.h"
#include "windows/screen_text.h"
#include "windows/tagging.h"
#include "windows/window_draw.h"
#include "windows/window_headers.h"
#include "windows/window_ops.h"

namespace crv::commands {
namespace {

using windows::Half;
using windows::WindowContext;

constexpr size_t kNameCapacity = 12;
constexpr size_t kNameWidth = 13;
constexpr size_t kMaxPath = 64;

bool rename_failed(WindowContext& ctx, std::string_view old_name, std::string_view new_name,
                   bool quiet) {
  if (quiet) return false;
  ctx.console.clear_message_line();
  ctx.console.beep();
  ctx.console.print_text("Cannot rename ", ui::Colour::kHiLight);
  windows::print_literal(ctx, old_name, ui::Colour::kLoLight);
  ctx.console.print_text(" to ", ui::Colour::kHiLight);
  windows::print_literal(ctx, new_name, ui::Colour::kLoLight);
  ctx.input.flush_then_pause();
  ctx.console.clear_message_line();
  ctx.link.release_control();
  ctx.shell.draw_status_line();
  return false;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// old_name must be the name at the cursor: it builds the disk path, while the record to change is
// found through cursor_index. A mismatch would rename one file and relabel another.
bool rename_entry(WindowContext& ctx, std::string_view old_name, std::string_view new_name,
                  bool quiet) {
  windows::WindowModel& m = ctx.model;
  if (!windows::fits_8_3(new_name)) return rename_failed(ctx, old_name, new_name, quiet);
  if (ctx.current_is_remote()) {
    // Only the new name is passed over the link, and the local listing is left as it is on this
    // branch.
    if (!ctx.link.remote_rename(new_name)) return rename_failed(ctx, old_name, new_name, quiet);
  } else {
    const Half h = m.current_half();
    const std::string_view dir = m.header(h).path();
    const std::string from = join_path(dir, old_name);
    const std::string to = join_path(dir, new_name);
    // Both full paths are limited to 64 characters before the disk is touched. A directory of 55
    // characters plus a backslash and a 12-character name makes 68 and is refused.
    if (from.size() > kMaxPath || to.size() > kMaxPath || !ctx.fs.rename(from, to))
      return rename_failed(ctx, old_name, new_name, quiet);
    windows::DirEntry e = m.listing.entry(h, m.state.cursor_index);
    // Without zeroing, a shorter new name would be followed by the tail of the old one.
    e.name.fill(0);
    // DOS stores names in upper case, so the record is written the way a fresh read would show it.
    // The earlier fits_8_3 check bounds the copy below.
    const std::string stored = upper(new_name);
    std::copy(stored.begin(), stored.end(), e.name.begin());
    m.listing.set_entry(h, m.state.cursor_index, e);
    m.listing_changed = true;
    m.store_window_state();
    // sort_listing takes no window argument, so the half to sort is set in the model first.
    m.sort_right_half = h == Half::kRight;
    windows::sort_listing(m, ctx.settings);
    // Follows the sort, so the other window is matched to the final order before both are drawn.
    windows::sync_same_directory(ctx);
    windows::draw_left_window(ctx);
    windows::draw_right_window(ctx);
    windows::toggle_bar(ctx);
  }
  if (!quiet) ctx.link.release_control();
  ctx.console.clear_message_line();
  ctx.shell.draw_status_line();
  return true;
}

bool rename_command(WindowContext& ctx) {
  windows::WindowModel& m = ctx.model;
  m.load_window_state();
  const Half h = m.current_half();
  if (m.listing.empty(h) || windows::record_is_dot(m.cursor_record())) return false;
  if (!ctx.link.take_control()) return false;
  const std::string old_name(windows::record_name(m.cursor_record()));
  ctx.console.clear_message_line();
  ctx.console.print_text("Rename ", ui::Colour::kHiLight);
  windows::print_literal(ctx, old_name, ui::Colour::kLoLight);
  ctx.console.print_text(" to ", ui::Colour::kHiLight);
  std::string new_name;
  windows::edit_text(ctx, ui::EditFilter::kFileName, new_name, kNameCapacity, kNameWidth);
  // An empty field cancels. This comes before clear_pending_operation, so backing out leaves an
  // interrupted operation pending.
  if (new_name.empty()) {
    ctx.link.release_control();
    ctx.console.clear_message_line();
    ctx.shell.draw_status_line();
    return false;
  }
  windows::clear_pending_operation(ctx);
  ctx.link.release_control();
  rename_entry(ctx, old_name, new_name, false);
  return false;
}

}  // namespace crv::commands
