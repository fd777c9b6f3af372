#pragma once
// The batch runner's copies on the copy code: BatchCopy over a copy context,
// and, for a computer whose shell lends none, a copy context of its own made
// from the computer (its windows, its report file, its shell state).

#include <memory>

#include "batch/batch_copy.h"
#include "commands/copy_context.h"
#include "commands/copy_report.h"
#include "report/report_file.h"

namespace crv::shell {
struct Computer;
}

namespace crv::batch {

class ContextBatchCopy final : public BatchCopy {
 public:
  explicit ContextBatchCopy(commands::CopyContext& ctx) : ctx_(ctx) {}
  bool copy_checks() override;
  void wildcopy_run(std::string_view include, std::string_view exclude) override;
  void copy_tagged() override;
  bool resume_copy() override;
  void clear_copy_aborted() override;

 private:
  commands::CopyContext& ctx_;
};

// Whether a copy on this computer must not wait for keys: a batch runs here,
// or the other computer announced one (remote_batch_hold).
bool batch_running(const shell::Computer& c);

// What a copy asks of the shell, on one computer.
class ComputerCopyShell final : public commands::CopyShell {
 public:
  explicit ComputerCopyShell(shell::Computer& c) : c_(c) {}
  bool batch_running() override;
  void set_remote_in_control(bool on) override;
  void redraw_main_screen() override;
  bool send_cursor_state() override;

 private:
  shell::Computer& c_;
};

// A copy context made from the computer, on its cable link's block protocol.
struct ComputerCopyContext {
  ComputerCopyContext(shell::Computer& c, report::ReportFile& report);
  commands::CopyState state;
  commands::ReportFileCopyReport report;
  ComputerCopyShell shell;
  commands::CopyContext ctx;
};

}  // namespace crv::batch
