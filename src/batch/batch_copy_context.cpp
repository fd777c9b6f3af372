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

void ReportFileCopyReport::work_list(std::string_view source_dir, std::string_view target_dir,
                                     bool into_right_window, std::span<const Entry> entries) {
  std::vector<ReportEntry> lines;
  lines.reserve(entries.size());
  for (const Entry& e : entries) lines.push_back({e.decision, e.name});
  report_.report_work_list({source_dir, target_dir, into_right_window, lines});
}

void ReportFileCopyReport::copy_summary(const commands::CopyCounters& c, bool simulated,
                                        bool aborted, bool target_full) {
  CopySummaryReport s;
  s.date_rejected = c.date_rejected;
  s.same_age = c.same_age;
  s.target_newer = c.target_newer;
  s.read_only = c.read_only;
  s.not_on_target = c.not_on_target;
  s.path_too_long = c.path_too_long;
  s.overwrite_rejected = c.overwrite_rejected;
  s.files_copied = c.files_copied;
  s.bytes_copied = c.bytes_copied;
  s.simulated = simulated;
  s.aborted = aborted;
  s.target_full = target_full;
  report_.report_copy_summary(s);
}

bool ComputerCopyShell::batch_running() { return batch::batch_running(c_); }
void ComputerCopyShell::set_remote_in_control(bool on) { c_.shell.remote_in_control = on; }
void ComputerCopyShell::redraw_main_screen() { shell::redraw_main_screen(c_); }
bool ComputerCopyShell::send_cursor_state() { return c_.peer->send_cursor(); }

ComputerCopyContext::ComputerCopyContext(shell::Computer& c, ReportFile& report_file)
    : report(report_file), shell(c), ctx{c.windows, state, report, shell, &c.cable_link.protocol()} {}

}  // namespace crv::batch
