#pragma once
// A computer without a screen or a keyboard (crv --serve): it is only ever
// the other computer of a Corvane that drives it over the cable, and serves
// every command that one sends, as a computer whose user has left it alone
// does. Its report file is on; each command received is one line of its log.

#include <functional>
#include <string>
#include <string_view>

#include "records/program_file.h"
#include "shell/computer.h"
#include "shell/host_options.h"

namespace crv::shell {

// The exit code when the port to serve on cannot be opened (EX_UNAVAILABLE).
inline constexpr int kServeNoPortExitCode = 69;

struct ServeControl {
  // True once the host asks the program to end (a stop signal).
  std::function<bool()> stop_requested;
  // One line of the log (stderr), without its line end.
  std::function<void(std::string_view line)> log;
};

// The settings the serving computer starts with: the saved ones, with the
// right window on the cable, the report on, the first port given on the
// command line (--com, else --lpt) as the transfer mode and port, and the
// --baud speed.
void prepare_serve_settings(records::SettingsBlock& block, const HostOptions& options);

// After start-up: serves until a stop is requested, then leaves the link as
// Quit does. Returns the exit code (0, or kServeNoPortExitCode).
int serve(Computer& c, const ServeControl& control);

// A log line: the time of day and `text`.
std::string serve_log_line(const platform::DosTime& t, std::string_view text);

}  // namespace crv::shell
