/*
 * Reads a batch file from the program's directory and hands its parts to the computer's state, or
 * reports on the message line why it could not.
 */
#include "batch/batch_load.h"

#include "batch/batch_file.h"
#include "records/settings_state.h"
#include "shell/main_screen.h"

namespace crv::batch {

std::string batch_directory(shell::Computer& c) {
  return records::locate_program_file(c.host.process, c.host.fs, c.shell.startup_directory).path;
}

void show_failure(shell::Computer& c, std::string_view text, std::string_view name) {
  ui::Console& con = c.console;
  con.clear_message_line();
  con.beep();
  con.print_text(text, ui::Colour::kHiLight);
  // The name is printed as plain text, so none of its characters act as markup; the earlier
  // setting is put back afterwards.
  const bool markup = con.markup_off;
  con.markup_off = true;
  con.print_text(name, ui::Colour::kLoLight);
  con.markup_off = markup;
  c.input.timed_pause();
  con.clear_message_line();
  shell::draw_status_line(c);
}

bool load_batch_file(shell::Computer& c, std::string_view name, std::string_view shown) {
  const BatchRead read = read_batch_file(c.host.fs, batch_directory(c) + std::string(name));
  switch (read.result) {
    case BatchReadResult::kNotFound:
      show_failure(c, kCannotFind, shown);
      return false;
    case BatchReadResult::kBadFile:
      show_failure(c, kErrorInBatchfile, shown);
      return false;
    case BatchReadResult::kRead:
      break;
  }
  // Only the working settings are filled here; the live ones stay as they were until the caller
  // applies them.
  c.batch.record = read.file.record;
  c.settings.working = read.file.settings;
  c.batch.working_trailer = read.file.trailer;
  return true;
}

}  // namespace crv::batch
