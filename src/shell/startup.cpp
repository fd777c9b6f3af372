#include "shell/startup.h"

#include <algorithm>
#include <string>

#include "batch/batch_file.h"
#include "records/settings_state.h"
#include "shell/command_tail.h"
#include "shell/critical_error.h"
#include "shell/main_screen.h"
#include "shell/memory_check.h"
#include "shell/subsystems.h"
#include "windows/read_listing.h"

namespace crv::shell {
namespace {

using ui::Colour;

void use_exit_colours(Computer& c) {
  c.settings.live.lolight_color = kExitLolight;
  c.settings.live.background_color = kExitBackground;
}

// An error exit: exit colours, a cleared screen, the text, the cursor shown.
int error_exit(Computer& c, int code, const std::string& lolight, const std::string& hilight) {
  use_exit_colours(c);
  c.console.clear_screen();
  c.console.print_text(std::string_view(lolight), Colour::kLoLight);
  c.console.print_text(std::string_view(hilight), Colour::kHiLight);
  c.console.show_cursor();
  c.console.present();
  c.shell.exit_message = lolight + hilight + "\r\n";
  return code;
}

std::string current_directory_text(platform::DosFs& fs) {
  const uint8_t drive = fs.current_drive();
  std::string dir = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  if (auto cur = fs.current_dir(0)) dir += *cur;
  return dir;
}

// Reads the batch file into the computer's batch and its settings into the
// live record; an exit code when it cannot.
std::optional<int> load_startup_batch(Computer& c, const std::string& name, StartupBatch* out) {
  const records::ProgramFileLocation where =
      records::locate_program_file(c.host.process, c.host.fs, c.shell.startup_directory);
  const batch::StartupBatchRead read = batch::read_startup_batch_file(c.host.fs, where.path + name);
  if (read.result == batch::BatchReadResult::kNotFound)
    return error_exit(c, 1, std::string(batch::kCannotFind), name);
  if (read.result == batch::BatchReadResult::kBadFile)
    return error_exit(c, 2, std::string(batch::kErrorInBatchfile), name);
  c.batch.record = read.record;
  c.batch.current_batch_name = name;
  if (read.settings) c.settings.live = *read.settings;
  c.shell.batch_name = name;
  if (out) *out = StartupBatch{name, read.record};
  return std::nullopt;
}

}  // namespace

std::optional<int> startup(Computer& c, const StartupInput& in, StartupBatch* batch_out) {
  platform::DosFs& fs = c.host.fs;
  platform::Process& process = c.host.process;

  // 1. Where we started, restored at Quit.
  c.shell.startup_directory = current_directory_text(fs);
  c.console.hide_cursor();
  install_subsystems(c);

  // 2. Prepare.
  const bool image_ok =
      std::find(in.bootstrap_image.begin(), in.bootstrap_image.end(), 0x1A) == in.bootstrap_image.end();
  fs.remove(kStaleBootstrapBatch);
  c.shell.system_major_version = process.version().major;
  records::load_settings_block(c.settings, in.block);
  const CommandTail tail = parse_command_tail(process.command_tail(), process.switch_char());
  const platform::CountryInfo country = process.country();
  c.shell.country_date_format = static_cast<uint8_t>(country.date_order);
  c.console.country_date_format = c.shell.country_date_format;
  c.windows.country = country;
  c.windows.dos_major = c.shell.system_major_version;
  records::apply_startup_adjustments(
      c.settings, c.host.screen.video_mode() == platform::kVideoModeMono, country,
      c.shell.system_major_version, tail.right_window_local);
  if (tail.seven_wire_off) c.port.seven_wire_enabled = false;
  c.shell.batch_name = tail.batch_name;

  // 3. A damaged image would break a remote install: refuse to run.
  if (!image_ok) {
    c.console.show_cursor();
    c.console.clear_screen();
    c.console.print_text("\a\r\nPremature end of file encountered.\r\n\n", Colour::kHiLight);
    c.console.present();
    c.shell.exit_message = "\r\nPremature end of file encountered.\r\n\n";
    return 3;
  }

  // 4. Today's date.
  c.console.update_today();

  // 5. The batch file named on the command line.
  if (!c.shell.batch_name.empty()) {
    const std::string name = normalize_batch_name(c.shell.batch_name);
    if (auto code = load_startup_batch(c, name, batch_out)) return code;
  }

  // 6.-8. The working copy, the chunk size and the three buffers.
  c.settings.working = c.settings.live;
  const records::SettingsRecord& s = c.settings.live;
  c.port.set_chunk_size(s.parallel_mode != 0, s.turbo_copy != 0, s.baud_index);
  const std::string memory = insufficient_memory_text(process.available_paragraphs());
  if (!memory.empty()) return error_exit(c, 3, "", memory);
  c.settings.working = c.settings.live;

  // 9. Disk errors get their box from here on; the link's timing unit.
  install_critical_error_handler(c);
  c.port.calibrate_timing();

  // 10. A clean screen.
  c.console.clear_screen();
  c.console.set_cursor(0, 0);

  // 11. The link, when the right window shows the other computer.
  if (!c.right_window_local()) {
    const std::string address(c.settings.port_address.begin(), c.settings.port_address.end());
    if (!c.port.select_port(c.host.ports, s.port, address)) c.port.port_missing = true;
    if (s.parallel_mode == 0) c.port.program_uart(s.baud_index);
    c.port.set_chunk_size(s.parallel_mode != 0, s.turbo_copy != 0, s.baud_index);
    c.peer->send_settings(c.settings.live, 5);
  }

  // 12.-14. The listings and the report file.
  if (s.generate_report && c.hooks.open_report) c.hooks.open_report();
  windows::read_startup_listings(c.windows);

  // 15.
  redraw_main_screen(c);
  return std::nullopt;
}

}  // namespace crv::shell
