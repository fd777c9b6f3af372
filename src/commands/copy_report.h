#pragma once
// The copy's report lines written to the report file CRV.RPT.

#include "commands/copy_context.h"
#include "report/report_file.h"

namespace crv::commands {

class ReportFileCopyReport final : public CopyReport {
 public:
  explicit ReportFileCopyReport(report::ReportFile& file) : file_(file) {}
  void work_list(std::string_view source_dir, std::string_view target_dir, bool into_right_window,
                 std::span<const Entry> entries) override;
  void copy_summary(const CopyCounters& c, bool simulated, bool aborted, bool target_full,
                    CopyCheck check) override;

 private:
  report::ReportFile& file_;
};

}  // namespace crv::commands
