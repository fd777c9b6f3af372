/*
 * Runs a batch step's copies by handing them to the copy code through a copy context, which is
 * either lent from outside or built here from a computer's own parts. The same context carries the
 * include and exclude specifications into a run and holds the abort mark until it is cleared.
 */
#include "batch/batch_copy_context.h"

#include <string>
#include <vector>

#include "commands/copy_runs.h"
#include "shell/computer.h"
#include "shell/main_screen.h"

namespace crv::batch {

bool ContextBatchCopy::copy_checks() {
  // A Remote copy needs the cable's block protocol; a context without one
  // can only copy between two local windows.
  if (ctx_.remote() && ctx_.protocol == nullptr) return false;
  return commands::copy_checks(ctx_);
}

void ContextBatchCopy::wildcopy_run(std::string_view include, std::string_view exclude) {
  ctx_.state.include_spec = std::string(include);
  ctx_.state.exclude_spec = std::string(exclude);
  commands::wildcopy_run(ctx_);
}

void ContextBatchCopy::copy_tagged() { commands::copy_tagged(ctx_); }

bool ContextBatchCopy::resume_copy() { return commands::resume_copy(ctx_); }

void ContextBatchCopy::clear_copy_aborted() { ctx_.state.copy_aborted = commands::kNotAborted; }

bool batch_running(const shell::Computer& c) {
  return !c.shell.batch_name.empty() || c.shell.remote_batch_hold != 0;
}


bool ComputerCopyShell::batch_running() { return batch::batch_running(c_); }
void ComputerCopyShell::set_remote_in_control(bool on) { c_.shell.remote_in_control = on; }
void ComputerCopyShell::redraw_main_screen() { shell::redraw_main_screen(c_); }
bool ComputerCopyShell::send_cursor_state() { return c_.peer->send_cursor(); }

// The header declares ctx last, so state, report and shell exist before ctx is built from them.
// The parameter is named report_file so that report here means the member.
ComputerCopyContext::ComputerCopyContext(shell::Computer& c, report::ReportFile& report_file)
    : report(report_file), shell(c), ctx{c.windows, state, report, shell, &c.cable_link.protocol()} {}

}  // namespace crv::batch
