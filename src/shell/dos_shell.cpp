/*
 * Runs the user's command processor from the main menu and brings both windows up to date
 * afterwards. shell_command asks first, tells the peer that this side is leaving, copies the
 * printed screen text to the real terminal and starts the program that find_comspec names. Once it
 * ends, the display is resumed, the listings are read again and the peer gets the pending
 * operation back.
 */
#include "shell/dos_shell.h"

#include "shell/main_screen.h"
#include "windows/read_listing.h"
#include "windows/window_ops.h"

namespace crv::shell {
namespace {

using ui::Colour;

void mark_windows_for_peer(Computer& c) {
  c.window_model.listing_changed = true;
  c.window_model.cursor_moved = true;
}

// Both windows again from the disks, as if everything had changed.
void refresh_after_shell(Computer& c) {
  windows::WindowModel& m = c.window_model;
  const records::SettingsRecord& s = c.settings.live;
  // With a remote right window the port is selected and its speed set before the settings go to
  // the peer. A port that cannot be selected is only noted in port_missing, and the refresh goes
  // on.
  if (!c.right_window_local()) {
    m.right_current = false;
    m.load_window_state();
    const std::string address(c.settings.port_address.begin(), c.settings.port_address.end());
    if (!c.port.select_port(c.host.ports, s.port, address)) c.port.port_missing = true;
    if (s.parallel_mode == 0) c.port.program_uart(s.baud_index);
    c.peer->send_settings(c.settings.live, 2);
  }
  windows::reset_both_cursors(m);
  if (!c.right_window_local()) m.listing.put_marker(windows::Half::kRight, 0, windows::kNoListing);
  c.console.set_cursor(0, 0);
  c.console.print_text("Please wait...", Colour::kHiLight);
  c.console.present();
  windows::read_both_listings(c.windows);
}

// The rows the console printed above the cursor, as lines for the real
// terminal: the console's own tab stops and line ends, not the host's.
std::string printed_text(const platform::TextScreen& screen, int cursor_row) {
  std::string out;
  for (int r = 0; r < cursor_row; ++r) {
    std::string line;
    for (int col = 0; col < platform::kScreenCols; ++col)
      line.push_back(static_cast<char>(screen.cell(r, col).ch));
    // On a blank row the search returns npos, and adding 1 wraps to 0, so the whole row is erased
    // and just the line end remains.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\r\n";
  }
  return out;
}

}  // namespace

// Scans byte by byte, not entry by entry, and compares only the first C, the seventh letter C and
// the '='. For COMSPEC=C:\X the value starts 8 bytes on and runs to the next zero byte.
std::optional<std::string> find_comspec(std::span<const uint8_t> env) {
  for (size_t i = 0; i + 1 < env.size() && !(env[i] == 0 && env[i + 1] == 0); ++i) {
    // Keeps the reads at i + 6 and i + 7 inside the block.
    if (i + 7 >= env.size()) break;
    if (env[i] == 'C' && env[i + 6] == 'C' && env[i + 7] == '=') {
      std::string value;
      for (size_t k = i + 8; k < env.size() && env[k] != 0; ++k)
        value.push_back(static_cast<char>(env[k]));
      return value;
    }
  }
  return std::nullopt;
}

bool shell_command(Computer& c) {
  ui::Console& con = c.console;
  // Control is held only for the question, and both answers release it.
  c.peer->take_control();
  con.clear_message_line();
  if (!c.input.ask_yes_no("Ok to exit to DOS? (Y/N) N")) {
    con.clear_message_line();
    draw_status_line(c);
    c.peer->release_control();
    return false;
  }
  con.print_text("Y", Colour::kHiLight);
  c.peer->send_pending(0);  // this computer keeps its own
  c.peer->release_control();
  c.peer->send_leave();

  // The text the user reads while the command processor runs, in the exit
  // colours for a moment.
  records::SettingsRecord& s = c.settings.live;
  // The live record itself is changed, so the user's colours must be put back before
  // refresh_after_shell sends that record to the peer.
  const uint8_t lolight = s.lolight_color;
  const uint8_t background = s.background_color;
  s.lolight_color = kExitLolight;
  s.background_color = kExitBackground;
  con.clear_screen();
  const char* text = c.shell.pending_operation != 0 ? kShellWarning : kShellReturnHint;
  con.print_text(text, Colour::kHiLight);
  s.lolight_color = lolight;
  s.background_color = background;
  con.show_cursor();
  con.present();

  // Stays empty both when COMSPEC is missing and when the program could not be run. Any exit code
  // counts as a success.
  std::optional<int> ran;
  if (auto comspec = find_comspec(c.host.process.environment_block())) {
    c.host.display.suspend_showing(printed_text(c.host.screen, c.host.screen.cursor_row()));
    ran = c.host.process.run_program(*comspec, "");
    c.host.display.resume();
  }
  con.hide_cursor();
  con.clear_screen();
  if (!ran) {
    con.print_text(kShellFailed, Colour::kHiLight);
    c.input.read_key();
    mark_windows_for_peer(c);
    con.clear_screen();
    return true;
  }
  mark_windows_for_peer(c);
  if (c.shell.pending_operation != 0) {
    c.peer->send_pending(c.shell.pending_operation);
    if (c.hooks.recheck_pending_copy) c.hooks.recheck_pending_copy();
  }
  refresh_after_shell(c);
  // Sent after the refresh with the value read afresh, so the peer ends up with the current one.
  c.peer->send_pending(c.shell.pending_operation);
  return true;
}

}  // namespace crv::shell
