#pragma once
// The host side of start-up, before the screen is touched: host options, the
// drive map, the Corvane home and its program file.

#include <optional>
#include <string>
#include <vector>

#include "platform/program_file_host.h"
#include "records/program_file.h"
#include "shell/corvane_home.h"
#include "shell/host_options.h"

namespace crv::shell {

struct HostSetup {
  // Set when the process ends here (help, version, a bad option), after
  // out_text goes to stdout and err_text to stderr.
  std::optional<int> exit_code;
  std::string out_text;
  std::string err_text;  // also warnings when the run goes on
  HostOptions options;
  // Every DOS drive to mount: the mapped ones and the home's own drive.
  std::vector<DriveOption> drives;
  HomePlacement home;
  records::ProgramFileStatus program_file;
};

HostSetup setup_host(int argc, const char* const* argv, platform::HostFiles& files);

}  // namespace crv::shell
