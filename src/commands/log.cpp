/*
 * Moves the current window to another drive or directory and loads its listing. log_command and
 * log_cursor_directory work out a full target and pass it to log_to_path, which asks the other
 * computer for a remote window and otherwise changes the DOS drive and directory and reads from
 * there. That DOS directory is shared by both windows and must end up as the left window's, so a
 * right-window log or a failed one puts it back. LogCaller decides how much is shown and whether
 * control is released here.
 */
#include "commands/log.h"

#include "commands/log_target.h"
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

constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLogCapacity = 64;
constexpr size_t kLogWidth = 65;
constexpr int kShellTextRow = 10;
constexpr int kShellTextRowDos4 = 21;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Selects a path's drive and changes to its directory, as DOS would.
bool enter_path(platform::DosFs& fs, std::string_view target) {
  // Relative paths are refused: the target needs a drive letter and colon, so callers complete
  // typed text first.
  if (target.size() > kMaxLogTarget || target.size() < 2 || target[1] != ':') return false;
  const uint8_t number = windows::path_drive_number(target);
  if (number == 0) return false;
  // Path drive numbers start at 1, with 0 for none, while DOS selects from 0: drive C is 3 in a
  // path and 2 here.
  const auto drive = static_cast<uint8_t>(number - 1);
  fs.select_drive(drive);
  // Reading the current drive back is how a drive that DOS did not accept is noticed.
  if (fs.current_drive() != drive) return false;
  const std::string_view rest = target.substr(2);
  // A bare "D:" succeeds and keeps the directory DOS remembers for that drive.
  return rest.empty() || fs.change_dir(rest);
}

// The operating system's current directory stays that of the left window.
void restore_left_directory(WindowContext& ctx) {
  const std::string_view left = ctx.model.left_header.path();
  const uint8_t number = windows::path_drive_number(left);
  if (number == 0) return;
  ctx.fs.select_drive(static_cast<uint8_t>(number - 1));
  ctx.fs.change_dir(left.substr(2));
}

// The amount of feedback depends on the caller: kZtree gets none, kPeer at most a redrawn window,
// and kUser and kBatch the message with a pause. redraw_window brings back the listing that
// log_to_path wiped from the screen.
bool log_failed(WindowContext& ctx, std::string_view shown, LogCaller caller, bool redraw_window) {
  if (caller == LogCaller::kZtree) return false;
  if (redraw_window) {
    windows::clear_window_area(ctx, ctx.model.current_half());
    windows::draw_current_window(ctx);
    windows::toggle_bar(ctx);
  }
  if (caller == LogCaller::kPeer) return false;
  ctx.console.clear_message_line();
  ctx.console.beep();
  ctx.console.print_text("Cannot find ", ui::Colour::kHiLight);
  windows::print_literal(ctx, shown, ui::Colour::kLoLight);
  ctx.input.flush_then_pause();
  ctx.console.clear_message_line();
  ctx.link.release_control();
  ctx.shell.draw_status_line();
  return false;
}

void cancel_log(WindowContext& ctx) {
  ctx.console.clear_message_line();
  ctx.link.release_control();
  ctx.shell.draw_status_line();
}

}  // namespace

// With "C:\DOS" in the window, a cursor on BIN proposes "C:\DOS\BIN" and one on ".." proposes
// "C:\". An empty listing or a cursor on a file proposes the window's own path.
std::string propose_log_target(const windows::WindowModel& m) {
  const Half h = m.current_half();
  const std::string_view path = m.header(h).path();
  if (m.listing.empty(h)) return std::string(path);
  const auto rec = m.listing.record(h, m.state.cursor_index);
  if (!windows::record_is_directory(rec)) return std::string(path);
  if (windows::record_is_parent(rec)) return parent_path(path);
  if (windows::record_is_self(rec)) return root_path(path);
  return join_path(path, windows::record_name(rec));
}

bool log_to_path(WindowContext& ctx, std::string_view target, LogCaller caller) {
  windows::WindowModel& m = ctx.model;
  m.load_window_state();
  const Half h = m.current_half();
  windows::clear_window_area(ctx, h);
  // Text the system prints while changing drives lands in the cleared area.
  ctx.console.set_cursor(ctx.dos_major >= 4 ? kShellTextRowDos4 : kShellTextRow, 0);

  const bool remote = ctx.current_is_remote();
  if (remote) {
    const auto result = ctx.link.remote_log(target, caller != LogCaller::kZtree);
    // Among the unsuccessful results, only kFailed asks for the window to be drawn again.
    if (result != windows::RemoteResult::kDone)
      return log_failed(ctx, target, caller, result == windows::RemoteResult::kFailed);
  } else {
    if (!enter_path(ctx.fs, target)) {
      // enter_path may already have switched the drive before the directory change failed, so the
      // old place has to be restored.
      restore_left_directory(ctx);
      return log_failed(ctx, target, caller, true);
    }
    windows::reset_cursor(m);
    if (h == Half::kLeft) {
      // The header is read back from DOS instead of copied from the target, so "D:" shows the
      // directory actually entered. The left window leaves DOS there.
      windows::read_current_directory(ctx.fs, m.left_header);
      windows::read_listing(ctx);
      // When the other computer asked for this log, it is not told about it again.
      if (caller != LogCaller::kPeer && ctx.remote_mode())
        ctx.link.report_logged(m.left_header.path());
    } else {
      windows::read_current_directory(ctx.fs, m.right_header);
      windows::read_listing(ctx);
      // Only after read_listing, which relies on the new directory being current.
      restore_left_directory(ctx);
    }
    windows::reset_cursor(m);
  }
  ctx.console.clear_message_line();
  if (ctx.settings.generate_report != 0) {
    std::string line = h == Half::kLeft ? "<- Logged: " : "-> Logged: ";
    ctx.shell.write_report_line(line.append(target));
  }
  // Other callers stop here, with the redraw and the release of control left to them.
  if (caller != LogCaller::kUser) return true;
  if (!remote) {
    windows::draw_current_window(ctx);
    ctx.shell.draw_title_and_frame();
    windows::draw_window_headers(ctx);
    windows::draw_scroll_bar(ctx);
    windows::toggle_bar(ctx);
  }
  ctx.link.release_control();
  ctx.shell.draw_status_line();
  return true;
}

bool log_command(WindowContext& ctx) {
  if (!ctx.link.take_control()) return false;
  windows::clear_pending_operation(ctx);
  windows::WindowModel& m = ctx.model;
  m.load_window_state();
  ctx.console.clear_message_line();
  ctx.console.print_text("Log to: ", ui::Colour::kHiLight);
  m.name_buffer = propose_log_target(m);
  windows::print_literal(ctx, m.name_buffer, ui::Colour::kLoLight);

  // The key is only peeked at, so the first character of a typed target is still waiting for
  // edit_text. Enter and Esc must therefore be read explicitly.
  const platform::BiosKey k = ctx.input.wait_then_peek();
  if (k.ch == kEnter) {
    ctx.keyboard.read();
    // Passed as a copy, because the callee keeps a view while name_buffer is shared and may be
    // reassigned.
    return log_to_path(ctx, std::string(m.name_buffer), LogCaller::kUser);
  }
  if (k.ch == kEsc) {
    ctx.keyboard.read();
    cancel_log(ctx);
    return false;
  }
  std::string text;
  ctx.console.clear_message_line();
  ctx.console.print_text("Log to: ", ui::Colour::kHiLight);
  const platform::BiosKey end =
      windows::edit_text(ctx, ui::EditFilter::kPath, text, kLogCapacity, kLogWidth);
  if (end.ch == kEsc || text.empty()) {
    cancel_log(ctx);
    return false;
  }
  text = upper(text);
  const auto target = complete_log_target(m.header(m.current_half()).path(), text);
  // No redraw is requested, since the window area has not been cleared yet.
  if (!target) return log_failed(ctx, text, LogCaller::kUser, false);
  m.name_buffer = *target;
  return log_to_path(ctx, std::string(m.name_buffer), LogCaller::kUser);
}

bool log_cursor_directory(WindowContext& ctx) {
  windows::WindowModel& m = ctx.model;
  m.load_window_state();
  const Half h = m.current_half();
  if (m.listing.empty(h) || !windows::record_is_directory(m.cursor_record())) return false;
  if (!ctx.link.take_control()) return false;
  windows::clear_pending_operation(ctx);
  windows::copy_cursor_name(m);
  // A cursor on ".." or "." leads to the parent or the root, by the same rules as typed text.
  const auto target = complete_log_target(m.header(h).path(), m.name_buffer);
  if (!target) return log_failed(ctx, m.name_buffer, LogCaller::kUser, false);
  m.name_buffer = *target;
  return log_to_path(ctx, std::string(m.name_buffer), LogCaller::kUser);
}

}  // namespace crv::commands
