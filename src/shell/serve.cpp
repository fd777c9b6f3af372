/*
 * Runs the ordinary main loop passes with nobody at the keyboard, as the far end of a cable. The
 * settings are first adjusted to put the right window on the link. The loop then logs each
 * received command until a stop is requested, the quit flag is set or the port is lost. A stop
 * goes through the same quit steps as the menu command.
 */
#include "shell/serve.h"

#include <algorithm>
#include <cstdio>

#include "link/port_driver_tables.h"
#include "link/port_driver_text.h"
#include "records/settings_record.h"
#include "shell/main_loop.h"

namespace crv::shell {
namespace {

std::string port_text(Computer& c) {
  const std::string address(c.settings.port_address.begin(), c.settings.port_address.end());
  return link::port_name(c.settings.live.port, address);
}

// No one is there to answer Retry: a disk error fails the call, and says so.
void fail_disk_errors(Computer& c, const ServeControl& control) {
  // The log function is copied into the handler, which stays installed after serve returns; the
  // computer is captured by reference.
  c.host.fs.set_critical_handler([&c, log = control.log](const platform::CriticalError& e) {
    const std::string drive(1, static_cast<char>('A' + e.drive));
    log(serve_log_line(c.host.clock.time(), "disk error on drive " + drive + ": failed"));
    return platform::CriticalAnswer::kFail;
  });
}

}  // namespace

// Fields are padded to two digits, as in "09:05:03 text".
std::string serve_log_line(const platform::DosTime& t, std::string_view text) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", t.hour, t.minute, t.second);
  return std::string(clock) + " " + std::string(text);
}

// The lowest-numbered COM port given wins, and LPT ports count only when no COM port is given.
// With neither, the saved port and mode stay.
void prepare_serve_settings(records::SettingsBlock& block, const HostOptions& options) {
  records::SettingsRecord& r = block.record;
  r.right_window_local = records::kNo;
  r.generate_report = records::kYes;
  for (size_t i = 0; i < options.com.size(); ++i)
    if (options.com[i]) {
      r.parallel_mode = records::kNo;
      r.port = static_cast<uint8_t>(i);
      break;
    }
  const bool com_given = std::any_of(options.com.begin(), options.com.end(),
                                     [](const auto& p) { return p.has_value(); });
  for (size_t i = 0; !com_given && i < options.lpt.size(); ++i)
    if (options.lpt[i]) {
      r.parallel_mode = records::kYes;
      r.port = static_cast<uint8_t>(link::kPortLpt1 + i);
      break;
    }
  if (options.baud_index) r.baud_index = *options.baud_index;
}

int serve(Computer& c, const ServeControl& control) {
  const auto log = [&](std::string_view text) {
    control.log(serve_log_line(c.host.clock.time(), text));
  };
  fail_disk_errors(c, control);
  // Tested here and after each pass, because a pass that starts with this flag set would show the
  // message and wait for a key.
  if (c.port.port_missing) {
    const std::string name = port_text(c);
    const std::string why = c.host.ports.report_open_failure(name);
    log("port " + name + ": not found" + (why.empty() ? "" : ": " + why));
    return kServeNoPortExitCode;
  }
  // The handler refers to the local log function, so each return after this point must clear it
  // first.
  c.cable_link.handlers.received = [&](std::string_view name, const link::CommandBlock&) {
    log(name);
  };
  log("serving on " + port_text(c));
  while (!control.stop_requested() && !c.shell.quit) {
    main_loop_pass(c);
    if (c.port.port_missing) {
      log("port " + port_text(c) + ": lost");
      c.cable_link.handlers.received = nullptr;
      return kServeNoPortExitCode;
    }
  }
  log("stop requested: leaving the link");
  quit_program(c);
  c.cable_link.handlers.received = nullptr;
  return 0;
}

}  // namespace crv::shell
