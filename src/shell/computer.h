#pragma once
// One computer: its host services and every subsystem's state. Two computers
// can live in one process (each on its own thread), joined by a cable.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "batch/batch_state.h"
#include "link/cable_link.h"
#include "link/port_driver.h"
#include "platform/host.h"
#include "records/settings_state.h"
#include "shell/peer_link.h"
#include "shell/shell_state.h"
#include "ui/console.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "windows/main_screen.h"
#include "windows/window_context.h"
#include "windows/window_link.h"
#include "windows/window_model.h"

namespace crv::shell {

// Where subsystems that the shell calls plug in; an unset hook does nothing.
struct ShellHooks {
  std::function<void()> open_report;
  std::function<void()> run_batch;
  std::function<void(ui::HelpSequence)> show_help;
  std::function<void()> close_report;
  std::function<void(std::string_view line)> write_report_line;
  std::function<void(uint8_t kind)> report_proceeded;
  // Resumes an interrupted copy (kinds 2-7).
  std::function<bool(uint8_t pending_operation)> resume_copy;
  // After the DOS shell: a pending copy's work list checked against the disk.
  std::function<void()> recheck_pending_copy;
  // Continues a batch run at an interrupted step (kinds 8-14).
  std::function<bool(uint8_t pending_operation)> resume_batch;
};

struct Computer;

// The shell's part of the main screen, as the file windows redraw it.
class ShellMainScreen final : public windows::MainScreen {
 public:
  explicit ShellMainScreen(Computer& c) : c_(c) {}
  void draw_status_line() override;
  void draw_title_and_frame() override;
  void write_report_line(std::string_view line) override;

 private:
  Computer& c_;
};

struct Computer {
  explicit Computer(platform::Host h)
      : host(h),
        console(h.screen, h.display, h.clock, settings),
        input(console, h.keyboard),
        menus(console),
        port(h.clock),
        main_screen(*this),
        cable_link(*this),
        windows{h.screen,  h.keyboard, h.fs,          settings.live, console,
                input,     menus,      main_screen,   window_model,  cable_link,
                shell.pending_operation} {
    port.set_frame_hook(&console);
  }
  Computer(const Computer&) = delete;
  Computer& operator=(const Computer&) = delete;

  platform::Host host;
  records::SettingsState settings;
  ShellState shell;
  batch::BatchState batch;
  ui::Console console;
  ui::Input input;
  ui::MenuEngine menus;
  link::PortDriver port;
  LocalPeerLink local_peer;
  // The link to the other computer. The cable link serves both modes: with
  // the right window Local it sends nothing and every request succeeds.
  PeerLink* peer = &cable_link;
  ShellHooks hooks;
  windows::WindowModel window_model;
  windows::LocalWindowLink local_window_link;
  ShellMainScreen main_screen;
  link::CableLink cable_link;
  windows::WindowContext windows;
  // File data in transit (copies, views, the remote install).
  std::vector<uint8_t> transfer_buffer = std::vector<uint8_t>(0x10000);
  // Screens and services installed at start-up (shell/subsystems.h).
  std::shared_ptr<void> subsystems;

  bool right_window_local() const { return settings.live.right_window_local != 0; }
};

// A menu handler binding that calls `Fn` with the computer.
template <bool (*Fn)(Computer&)>
ui::HandlerBinding computer_binding(Computer& c) {
  return {[](void* p) -> bool { return Fn(*static_cast<Computer*>(p)); }, &c};
}

}  // namespace crv::shell
