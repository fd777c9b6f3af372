/*
 * Runs the start-up steps in order: options, drive map, home, program file, with a set exit_code
 * telling the caller to stop.
 */
#include "shell/host_setup.h"

#include "records/settings_state.h"

namespace crv::shell {

HostSetup setup_host(int argc, const char* const* argv, platform::HostFiles& files) {
  HostSetup s;
  HostOptionsResult opts = read_host_options(argc, argv, files);
  if (opts.outcome != OptionsOutcome::kRun) {
    s.exit_code = opts.exit_code();
    (opts.outcome == OptionsOutcome::kError ? s.err_text : s.out_text) = opts.text;
    return s;
  }
  s.options = std::move(opts.options);
  s.drives = mapped_drives(s.options, files.get_env("HOME"));

  HomeResult home = prepare_home(files, s.options, s.drives);
  if (!home.placement) {
    s.exit_code = kUsageExitCode;
    s.err_text = home.error;
    return s;
  }
  s.home = *home.placement;
  // Added only now, because prepare_home must see the mapped drives alone.
  if (s.home.own_drive) s.drives.push_back(*s.home.own_drive);

  const std::string program = s.home.host_dir + "/" + std::string(records::kProgramFileName);
  auto self = files.self_executable();
  s.program_file = records::install_program_file(files, self.value_or(""), program);
  // A failed installation is only a warning: exit_code stays empty and the run goes on, but
  // Options settings cannot be saved.
  if (s.program_file.action == records::ProgramFileAction::kFailed)
    s.err_text +=
        "crv: warning: cannot install " + program + "; Options settings cannot be saved\n";
  return s;
}

}  // namespace crv::shell
