#pragma once
// One computer: its host services and every subsystem's state. Two computers
// can live in one process (each on its own thread), joined by a cable.

#include <cstdint>
#include <functional>

#include "link/port_driver.h"
#include "platform/host.h"
#include "shell/peer_link.h"
#include "shell/settings_state.h"
#include "shell/shell_state.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/menu_engine.h"

namespace crv::shell {

// Where subsystems that the shell calls plug in; an unset hook does nothing.
struct ShellHooks {
  std::function<void()> install_critical_handler;
  std::function<void()> read_startup_listings;
  std::function<void()> open_report;
  std::function<void()> run_batch;
  std::function<void()> close_report;
  std::function<void(uint8_t kind)> report_proceeded;
  std::function<bool(uint8_t pending_operation)> resume_pending;
  std::function<bool()> right_listing_valid = [] { return false; };
  std::function<bool()> right_window_current = [] { return false; };
  std::function<void()> before_cursor_key;
  std::function<void()> after_cursor_key;
};

struct Computer {
  explicit Computer(platform::Host h)
      : host(h),
        console(h.screen, h.display, h.clock, settings),
        input(console, h.keyboard),
        menus(console),
        port(h.clock) {}
  Computer(const Computer&) = delete;
  Computer& operator=(const Computer&) = delete;

  platform::Host host;
  SettingsState settings;
  ShellState shell;
  ui::Console console;
  ui::Input input;
  ui::MenuEngine menus;
  link::PortDriver port;
  LocalPeerLink local_peer;
  // The link to the other computer; the Local one until a cable link is set.
  PeerLink* peer = &local_peer;
  ShellHooks hooks;

  bool right_window_local() const { return settings.live.right_window_local != 0; }
};

// A menu handler binding that calls `Fn` with the computer.
template <bool (*Fn)(Computer&)>
ui::HandlerBinding computer_binding(Computer& c) {
  return {[](void* p) -> bool { return Fn(*static_cast<Computer*>(p)); }, &c};
}

}  // namespace crv::shell
