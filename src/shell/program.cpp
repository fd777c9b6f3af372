/*
 * Turns the command line into one running computer and its result into a process exit code. Host
 * options become a drive map and a port configuration, and either one failing ends the program
 * before a screen is opened. The terminal run and the serving run differ in display, keyboard,
 * settings and the function that drives the computer; both build the rest through the same
 * template. Exit messages and port failures come back by value and are printed after the run's
 * display object is gone.
 */
#include "shell/program.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "install/bootstrap_image.h"
#include "platform/cp437.h"
#include "platform/drive_map.h"
#include "platform/emulated_cable.h"
#include "platform/held_keyboard.h"
#include "platform/host_dos_fs.h"
#include "platform/host_port_hub.h"
#include "platform/host_process.h"
#include "platform/program_file_host.h"
#include "platform/serve_keyboard.h"
#include "platform/system_clock.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/text_screen.h"
#include "shell/computer.h"
#include "shell/host_setup.h"
#include "shell/main_loop.h"
#include "shell/serve.h"
#include "shell/startup.h"

namespace crv::shell {
namespace {

// The DOS drives: the mapped ones, the home's, and where to start.
std::optional<platform::DriveMap> build_drive_map(const HostSetup& setup, std::string& error) {
  platform::DriveMap map;
  // Only the starting directory is taken from the host's map; the drives themselves come from the
  // setup below.
  map.start_dir = platform::DriveMap::from_host().start_dir;
  map.show_dotfiles = setup.options.dotfiles;
  // The home on a drive of its own is the other computer's to read only.
  if (setup.home.own_drive)
    map.read_only_to_peer[static_cast<size_t>(setup.home.own_drive->letter - 'A')] = true;
  for (const DriveOption& d : setup.drives) {
    if (auto e = map.set(d.letter, d.dir)) {
      error = *e;
      return std::nullopt;
    }
  }
  return map;
}

std::optional<platform::PortConfig> build_port_config(const HostOptions& options,
                                                      std::string& error) {
  platform::PortConfig config;
  for (size_t i = 0; i < options.com.size(); ++i) {
    if (!options.com[i]) continue;
    // Rebuilds the "number=value" form that the port parser takes, with ports counted from 1: the
    // entry at index 1 with value X becomes "2=X". The flag passed with it is false for COM and
    // true for LPT.
    const std::string value = std::to_string(i + 1) + "=" + *options.com[i];
    if (!platform::apply_port_option(config, false, value, error)) return std::nullopt;
  }
  for (size_t i = 0; i < options.lpt.size(); ++i) {
    if (!options.lpt[i]) continue;
    const std::string value = std::to_string(i + 1) + "=" + *options.lpt[i];
    if (!platform::apply_port_option(config, true, value, error)) return std::nullopt;
  }
  return config;
}

void show_exit_message(const std::string& cp437) {
  std::fputs(exit_text_for_terminal(cp437).c_str(), stdout);
  std::fflush(stdout);
}

// What a run needs of the host besides its screen and keyboard.
struct RunServices {
  // These are references, so the caller's objects must outlive the call to run_computer.
  platform::TextScreen& screen;
  platform::Display& display;
  platform::Keyboard& keyboard;
};

// Holds copies only, because the computer and the port hub are destroyed when run_computer
// returns.
struct RunResult {
  int code = 0;
  std::string exit_message;
  std::vector<std::string> port_failures;
};

// One computer on these host services: start-up, then `run` (the main loop,
// or serving).
template <class Run>
RunResult run_computer(const HostSetup& setup, platform::DriveMap drives,
                       platform::PortConfig ports_config, RunServices io,
                       records::SettingsBlock block, Run run) {
  // The order of these locals matters. The process callbacks capture fs by reference, and the
  // computer is given all the services, so it is created last and destroyed first.
  platform::HostDosFs fs(std::move(drives));
  platform::SystemClock clock;

  platform::HostProcessConfig pc;
  pc.host_environment = platform::current_host_environment();
  pc.host_to_dos = [&fs](std::string_view host) { return fs.dos_path_of(host); };
  pc.dos_to_host = [&fs](std::string_view dos) { return fs.host_path_of(dos); };
  pc.child_directory = [&fs]() -> std::optional<std::string> {
    auto dir = fs.current_dir(0);
    if (!dir) return std::nullopt;
    // The current directory comes without its drive, so the drive is put in front before the
    // conversion: drive 2 and WORK give "C:\WORK". If the directory cannot be read, the child gets
    // no directory.
    return fs.host_path_of(std::string(1, static_cast<char>('A' + fs.current_drive())) + ":\\" +
                           *dir);
  };
  pc.program_path = setup.home.program_dos_path;
  pc.command_tail = setup.options.serve ? std::string() : setup.options.dos_tail;
  pc.memory_limit_paragraphs = setup.options.memory_paragraphs();
  platform::HostProcess process(std::move(pc), io.display);

  // Cable ends meet through files, so that another Corvane process can join.
  platform::CableHub cables(platform::CableHub::default_directory());
  platform::HostPortHub ports(std::move(ports_config), cables);

  auto computer = std::make_unique<Computer>(
      platform::Host{io.screen, io.display, io.keyboard, clock, fs, process, ports});
  // Handlers and the extension switch are set before startup, so they are in place for anything it
  // does.
  bind_shell_handlers(*computer);
  computer->cable_link.protocol().ext.allowed = !setup.options.no_extensions;
  StartupInput in;
  in.block = block;
  in.bootstrap_image = install::bootstrap_image();
  RunResult result;
  // A value from startup is an exit code: the run function is then skipped, and the message is
  // copied out before the computer goes away.
  if (auto code = startup(*computer, in, nullptr)) {
    result.code = *code;
    result.exit_message = computer->shell.exit_message;
  } else {
    result.code = run(*computer);
  }
  result.port_failures = ports.reported_failures();
  return result;
}

RunResult run_on_terminal(const HostSetup& setup, platform::DriveMap drives,
                          platform::PortConfig ports_config) {
  // Each object here uses the ones before it: the screen mode depends on the display's colours,
  // the terminal keyboard on its descriptors, and the held keyboard on all three.
  platform::TerminalDisplay display;
  platform::TextScreen screen(display.has_colours() ? platform::kVideoModeColour
                                                    : platform::kVideoModeMono);
  platform::TerminalKeyboard terminal_keys(display.input_fd(), display.resize_fd());
  // Every screen's keys wait while the terminal is too small for it.
  platform::HeldKeyboard keyboard(terminal_keys, display, screen);
  return run_computer(setup, std::move(drives), std::move(ports_config),
                      {screen, display, keyboard}, setup.program_file.block,
                      [](Computer& c) { return main_loop(c); });
}

// crv --serve: no terminal is touched; the stop signals are taken before any
// other thread starts, so that none of them is ended by one.
RunResult run_serving(const HostSetup& setup, platform::DriveMap drives,
                      platform::PortConfig ports_config) {
  platform::StopSignals signals;
  platform::NullDisplay display;
  platform::TextScreen screen(platform::kVideoModeColour);
  platform::ServeKeyboard keyboard(signals);
  // A copy is changed, so the settings held in setup stay as they were loaded.
  records::SettingsBlock block = setup.program_file.block;
  prepare_serve_settings(block, setup.options);
  const ServeControl control{
      .stop_requested = [&keyboard] { return keyboard.stop_requested(); },
      .log =
          [](std::string_view line) {
            // The length is passed explicitly because a string_view need not end in a zero byte.
            std::fprintf(stderr, "crv: %.*s\n", static_cast<int>(line.size()), line.data());
            std::fflush(stderr);
          },
  };
  return run_computer(setup, std::move(drives), std::move(ports_config),
                      {screen, display, keyboard}, block,
                      [&control](Computer& c) { return serve(c, control); });
}

}  // namespace

std::string exit_text_for_terminal(std::string_view cp437) {
  std::string out;
  std::string line;
  // Text is converted a whole line at a time, and the newline is added outside the conversion.
  const auto flush_line = [&] {
    out += platform::cp437_to_utf8(line);
    line.clear();
  };
  for (char ch : cp437) {
    if (ch == '\r') continue;  // CR LF and a lone LF both end a line
    if (ch == '\n') {
      flush_line();
      out.push_back('\n');
    } else {
      line.push_back(ch);
    }
  }
  // Emits a last line that had no LF. "A\r\nB" gives "A\nB\n", while empty input stays empty and
  // gains no newline.
  flush_line();
  // The shell's prompt starts on a line of its own.
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

int run_program(int argc, char** argv) {
  platform::PosixHostFiles files;
  HostSetup setup = setup_host(argc, argv, files);
  std::fputs(setup.out_text.c_str(), stdout);
  std::fputs(setup.err_text.c_str(), stderr);
  // Setup's texts are printed first, so a run that ends here has still shown its output or error.
  if (setup.exit_code) return *setup.exit_code;

  std::string error;
  auto drives = build_drive_map(setup, error);
  // Ports are tried only when the drives succeeded, so the error text printed is that of the first
  // failure.
  auto ports = drives ? build_port_config(setup.options, error) : std::nullopt;
  if (!drives || !ports) {
    std::fprintf(stderr, "crv: %s\n", error.c_str());
    return kUsageExitCode;
  }
  // An exception leaves the run function first, which destroys its display, so the message below
  // is printed after that.
  try {
    const RunResult r = setup.options.serve
                            ? run_serving(setup, std::move(*drives), std::move(*ports))
                            : run_on_terminal(setup, std::move(*drives), std::move(*ports));
    if (!r.exit_message.empty()) show_exit_message(r.exit_message);
    // The screen said "not found" and why; the reasons stay on the terminal.
    for (const std::string& failure : r.port_failures)
      std::fprintf(stderr, "crv: port %s\n", failure.c_str());
    return r.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crv: %s\n", e.what());
    return 70;
  }
}

}  // namespace crv::shell
