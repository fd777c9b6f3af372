#include "report/report_file.h"

namespace crv::report {

ReportFile::ReportFile(ReportServices services, records::SettingsState& settings,
                       ReportFailureNotice& notice)
    : services_(std::move(services)), settings_(settings), notice_(notice) {}

std::string ReportFile::report_path() {
  records::ProgramFileLocation loc =
      records::locate_program_file(services_.process, services_.fs, services_.startup_directory);
  return loc.path.substr(0, loc.name_pos) + std::string(kReportFileName);
}

std::string ReportFile::time_text() {
  const platform::DosTime t = services_.clock.time();
  return report_time_text(t.hour, t.minute);
}

bool ReportFile::reporting() const { return settings_.live.generate_report != records::kNo; }

// A short write (a full disk) loses lines just as a failed one does.
bool ReportFile::write_all(platform::FileHandle h, const std::string& bytes) {
  if (bytes.empty()) return true;
  auto n = services_.fs.write(
      h, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  return n && *n == bytes.size();
}

bool ReportFile::failed(bool file_open, platform::FileHandle h) {
  if (file_open) services_.fs.close(h);
  settings_.live.generate_report = records::kNo;
  notice_.report_failed();
  return false;
}

bool ReportFile::report_start(std::string_view left_path, std::string_view right_path) {
  const std::string date(settings_.today_date_text.data(), 8);
  ReportGroup g = opening_group(date, time_text(), left_path, right_path);
  // The report is this computer's own, also while it serves the other one.
  const platform::ServingPeerScope own(services_.fs, false);
  auto h = services_.fs.create(report_path(), 0);
  if (!h) return failed(false, 0);
  if (!write_all(*h, g.bytes())) return failed(true, *h);
  if (!services_.fs.close(*h)) return failed(false, 0);
  return true;
}

bool ReportFile::report_stop() { return report_group(closing_group(time_text())); }

bool ReportFile::report_group(const ReportGroup& group) {
  const platform::ServingPeerScope own(services_.fs, false);
  auto h = services_.fs.open(report_path(), platform::OpenMode::kReadWrite);
  if (!h) return failed(false, 0);
  if (!services_.fs.seek(*h, 0, platform::SeekOrigin::kEnd)) return failed(true, *h);
  if (!write_all(*h, group.bytes())) return failed(true, *h);
  if (!services_.fs.close(*h)) return failed(false, 0);
  return true;
}

bool ReportFile::report_logged(bool right_window, std::string_view path) {
  if (!reporting()) return true;
  return report_group(event_group(right_window ? "-> Logged: " : "<- Logged: ", path));
}

bool ReportFile::report_erased(bool right_window, std::string_view full_path) {
  if (!reporting()) return true;
  return report_group(event_group(right_window ? "-> Erased: " : "<- Erased: ", full_path));
}

bool ReportFile::report_other_logged(std::span<const uint8_t> payload) {
  if (!reporting()) return true;
  return report_group(event_group("-> Logged: ", report_payload_path(payload)));
}

bool ReportFile::report_other_erased(std::span<const uint8_t> payload) {
  if (!reporting()) return true;
  return report_group(event_group("-> Erased: ", report_payload_path(payload)));
}

bool ReportFile::report_proceeded(uint8_t pending_operation) {
  const std::string_view kind = proceeded_kind_text(pending_operation);
  if (!reporting() || kind.empty()) return true;
  return report_group(event_group("Proceeded with ", kind));
}

bool ReportFile::report_batch_started(std::string_view batch_name) {
  if (!reporting()) return true;
  return report_group(event_group("Executing batch: ", batch_name));
}

bool ReportFile::report_batch_complete() {
  if (!reporting()) return true;
  return report_group(event_group("Batch complete...", {}));
}

bool ReportFile::report_batch_aborted() {
  if (!reporting()) return true;
  return report_group(event_group("Batch aborted", {}));
}

bool ReportFile::report_work_list(const WorkListReport& list) {
  if (!reporting()) return true;
  return report_group(work_list_group(list));
}

bool ReportFile::report_copy_summary(const CopySummaryReport& summary) {
  if (!reporting()) return true;
  return report_group(copy_summary_group(summary));
}

}  // namespace crv::report
