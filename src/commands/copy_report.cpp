/*
 * Turns the copy's batches and final counters into the report file's own structures and hands them
 * to the ReportFile given at construction. Both methods build their structure from the arguments
 * alone and keep nothing between calls, so the report file object is the one thing they share.
 */
#include "commands/copy_report.h"

#include <string>
#include <vector>

namespace crv::commands {
namespace {

// The report names a directory with its closing backslash.
std::string report_dir(std::string_view dir) {
  // An empty path becomes "\", "C:\DOS" becomes "C:\DOS\", and "C:\" stays as it is because its
  // last character is already a backslash.
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  return out;
}

}  // namespace

void ReportFileCopyReport::work_list(std::string_view source_dir, std::string_view target_dir,
                                     bool into_right_window, std::span<const Entry> entries) {
  std::vector<report::ReportEntry> lines;
  lines.reserve(entries.size());
  for (const Entry& e : entries) lines.push_back({e.decision, e.name});
  const std::string source = report_dir(source_dir);
  const std::string target = report_dir(target_dir);
  file_.report_work_list({source, target, into_right_window, lines});
}

void ReportFileCopyReport::copy_summary(const CopyCounters& c, bool simulated, bool aborted,
                                        bool target_full, CopyCheck check) {
  report::CopySummaryReport s;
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
  // Three outcomes: no value for a local copy, true for the whole-file check, false for every
  // other check.
  s.whole_file_check = check == CopyCheck::kLocal ? std::nullopt
                                                  : std::optional(check == CopyCheck::kWholeFile);
  file_.report_copy_summary(s);
}

}  // namespace crv::commands
