/*
 * Runs the program one pass at a time until the quit flag in the shared shell state is set. A pass
 * deals first with a port that failed to open, then with a waiting batch, then with the NumLock
 * display, and last with one key or, when none waits, with the clock and the link. Keys go through
 * the main menu to handlers bound here, whose true result asks for a full redraw. The pending
 * operation is shared with the other computer, so cancelling, proceeding and quitting each send it
 * a message.
 */
#include "shell/main_loop.h"

#include <cctype>
#include <string>

#include "commands/erase.h"
#include "commands/window_commands.h"
#include "link/port_driver_text.h"
#include "platform/text_screen.h"
#include "records/pending_operation.h"
#include "shell/dos_shell.h"
#include "shell/main_screen.h"
#include "ui/tables/handler_ids.h"
#include "windows/window_draw.h"

namespace crv::shell {
namespace {

using ui::Colour;

void report_missing_port(Computer& c) {
  // Cleared before the message is shown, so one failure is reported once and the next pass goes on
  // to other work.
  c.port.port_missing = false;
  ui::Console& con = c.console;
  con.clear_message_line();
  con.print_text("Port", Colour::kHiLight);
  con.print_text(" ", Colour::kLoLight);
  const std::string address(c.settings.port_address.begin(), c.settings.port_address.end());
  const std::string name = link::port_name(c.settings.live.port, address);
  // The 5 columns taken off the width are those of "Port" and the space printed above.
  const std::string text =
      missing_port_text(name, c.host.ports.report_open_failure(name), static_cast<size_t>(platform::kScreenCols) - 5);
  con.print_text(std::string_view(text), Colour::kHiLight);
  c.input.read_key();
  con.clear_message_line();
  draw_status_line(c);
}

void idle(Computer& c) {
  c.console.update_clock(ui::kClockRow, ui::kClockCol);
  // The last key's effect is on the terminal before any link work starts.
  c.console.present();
  if (!c.right_window_local()) {
    const ui::FrameScope clock_runs(c.console, nullptr);
    c.peer->idle_poll();
    c.console.present_if_changed();
  }
  c.host.keyboard.wait(std::chrono::milliseconds(kIdleWaitMs));
}

bool quit_command(Computer& c) {
  ui::Console& con = c.console;
  con.clear_message_line();
  // The other computer is held while the question stands. The No path releases it here; the Yes
  // path leaves that to quit_program.
  c.peer->take_control();
  const bool yes = c.input.ask_yes_no("Ok to quit? (Y/N) N");
  if (!yes) {
    con.hide_cursor();
    con.clear_message_line();
    draw_status_line(c);
    c.peer->release_control();
    return false;
  }
  con.print_text("Y", Colour::kHiLight);
  quit_program(c);
  return false;
}

}  // namespace

// With width 75, "COM1: not found." takes 16 columns and the key wait 28. A reason of up to 29
// columns, its full stop included, keeps the wait: 16 + 1 + 29 + 1 + 28 = 75. One column more
// drops it.
std::string missing_port_text(std::string_view port_name, std::string_view reason,
                              size_t width) {
  const std::string found = std::string(port_name) + ": not found.";
  const std::string wait = "Press any key to continue...";
  if (reason.empty()) return found + " " + wait;
  std::string why(reason);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  if (!why.ends_with('.')) why += '.';
  // The reason comes first: the key wait is dropped when both do not fit.
  std::string text = found + " " + why;
  if (text.size() + 1 + wait.size() <= width) text += " " + wait;
  return text.substr(0, width);
}

void quit_program(Computer& c) {
  ui::Console& con = c.console;
  if (c.settings.live.generate_report && c.hooks.close_report) c.hooks.close_report();
  // The link messages go out in order: the hold is released, the pending operation is cleared on
  // both sides, and the leave message comes last.
  c.peer->release_control();
  c.shell.pending_operation = 0;
  c.peer->send_pending(0);
  c.peer->send_leave();
  c.settings.live.lolight_color = kExitLolight;
  c.settings.live.background_color = kExitBackground;
  con.clear_screen();
  con.show_cursor();
  const std::string& dir = c.shell.startup_directory;
  // Shorter text cannot hold a drive, a colon and a backslash, so the directory is then left as it
  // is. The drive number counts from A = 0, so "C:\WORK" selects drive 2; the letter must be a
  // capital.
  if (dir.size() >= 3) {
    c.host.fs.select_drive(static_cast<uint8_t>(dir[0] - 'A'));
    c.host.fs.change_dir(dir);
  }
  c.shell.quit = true;
  c.shell.exit_code = 0;
}

namespace {

bool cancel_pending(Computer& c) {
  const uint8_t old = c.shell.pending_operation;
  c.shell.pending_operation = 0;
  draw_status_line(c);
  c.peer->send_pending(old);
  return false;
}

bool proceed_pending(Computer& c) {
  if (c.window_model.cursor_moved) {
    // A failed send leaves cursor_moved set, so the next attempt sends the cursor again. The true
    // result redraws the screen after the link reset.
    if (!c.peer->send_cursor()) {
      c.peer->reset_link();
      return true;
    }
  }
  c.window_model.cursor_moved = false;
  const uint8_t op = c.shell.pending_operation;
  const uint8_t kind = records::pending_kind(op);
  if (kind == records::kPendingNone || !c.window_model.listing.has_listing(windows::Half::kRight))
    return false;
  // Kinds up to 7 belong to one window and go ahead only while that window is current, the same
  // test that decides whether the status line offers them.
  if (kind <= 7 && records::pending_on_right(op) != c.window_model.right_current) return false;
  if (kind == records::kPendingTagErase) {
    c.peer->take_control();
    c.console.clear_message_line();
    const bool yes = c.input.ask_yes_no("Ok to erase tagged items? (Y/N) N");
    c.peer->release_control();
    if (!yes) {
      c.console.clear_message_line();
      draw_status_line(c);
      return false;
    }
  }
  if (c.settings.live.generate_report && c.hooks.report_proceeded) c.hooks.report_proceeded(kind);
  // An operation started on the other computer is handed back to it to resume. With a local right
  // window there is no such computer, so it runs here whatever the bit says.
  if ((op & records::kPendingStartedHere) == 0 && !c.right_window_local()) {
    c.peer->send_proceed(op);
    return false;
  }
  return resume_pending_operation(c, op);
}

}  // namespace

bool resume_pending_operation(Computer& c, uint8_t op) {
  const uint8_t kind = records::pending_kind(op);
  if (kind == records::kPendingTagErase) {
    commands::tag_erase(c.windows, !c.shell.batch_name.empty(), false);
    return false;
  }
  if (kind >= records::kPendingCopyFirst && kind <= 7)
    return c.hooks.resume_copy ? c.hooks.resume_copy(op) : false;
  if (kind >= records::kPendingBatchFirst && kind < records::kPendingNotResumable &&
      c.hooks.resume_batch)
    return c.hooks.resume_batch(op);
  return false;
}

bool main_screen_takes_extended(uint8_t scan) {
  return scan == 0x44 || scan == 0x75 || scan == 0x77 || (scan >= 0x47 && scan <= 0x51);
}

void bind_shell_handlers(Computer& c) {
  using ui::HandlerId;
  commands::bind_window_commands(c.menus.handlers, c.windows);
  c.menus.handlers.bind(HandlerId::kMainQuit, computer_binding<&quit_command>(c));
  c.menus.handlers.bind(HandlerId::kMainDos, computer_binding<&shell_command>(c));
  c.menus.handlers.bind(HandlerId::kMainCancelPending, computer_binding<&cancel_pending>(c));
  c.menus.handlers.bind(HandlerId::kMainProceedPending, computer_binding<&proceed_pending>(c));
}

void main_loop_pass(Computer& c) {
  if (c.port.port_missing) report_missing_port(c);
  // A batch takes the whole pass, so no key is read from here until the hook returns.
  if (!c.shell.batch_name.empty() && c.hooks.run_batch) {
    c.hooks.run_batch();
    // A batch that ends with Quit-Corvane has left the exit screen.
    if (!c.shell.quit) redraw_main_screen(c);
    return;
  }
  const bool numlock = (c.host.keyboard.shift_state() & platform::kShiftNumLock) != 0;
  if (numlock != c.shell.numlock_shown) {
    c.shell.numlock_shown = numlock;
    show_numlock(c);
  }
  if (!c.host.keyboard.peek()) {
    idle(c);
    return;
  }
  // The key is read before the control test, so keys typed while the other computer is in charge
  // are discarded and do not act later.
  const platform::BiosKey key = c.host.keyboard.read();
  if (c.shell.remote_in_control || c.shell.remote_batch_hold != 0) return;
  if (key.ch != 0) {
    if (c.menus.menu_dispatch(ui::MenuId::kMainMenu, key)) redraw_main_screen(c);
    return;
  }
  if (!main_screen_takes_extended(key.scan)) return;
  c.window_model.load_window_state();
  // Set before the dispatch and read by proceed_pending, which sends the cursor to the other
  // computer before it proceeds.
  c.window_model.cursor_moved = true;
  c.menus.menu_dispatch(ui::MenuId::kMainMenu, key);
  windows::draw_scroll_bar(c.windows);
  windows::toggle_bar(c.windows);
}

int main_loop(Computer& c) {
  while (!c.shell.quit) main_loop_pass(c);
  // The loop ends without another idle pass, so the exit screen has to be presented here.
  c.console.present();
  return c.shell.exit_code;
}

}  // namespace crv::shell
