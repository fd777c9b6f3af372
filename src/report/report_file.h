#pragma once
// The report file CRV.RPT in the directory of CRV.EXE. Every group of lines
// is appended on its own: the file is opened, positioned at its end, written
// and closed, so the report is complete on disk between groups. A failure
// turns reporting off in the live record and tells the user once.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dos_fs.h"
#include "platform/process.h"
#include "records/settings_state.h"
#include "report/report_text.h"

namespace crv::report {

inline constexpr std::string_view kReportFailedMessage =
    "Error creating/writing report file. Reporting turned off...";

// How the user learns that reporting was turned off.
class ReportFailureNotice {
 public:
  virtual ~ReportFailureNotice() = default;
  virtual void report_failed() = 0;
};

// What the report needs from this computer.
struct ReportServices {
  platform::DosFs& fs;
  const platform::Process& process;
  platform::Clock& clock;
  std::string startup_directory;  // "C:\\" or "C:\\WORK", as at start-up
};

class ReportFile {
 public:
  // `settings` holds the live record (generate_report) and today's date text.
  ReportFile(ReportServices services, records::SettingsState& settings,
             ReportFailureNotice& notice);

  // Creates (or truncates) the report and writes the opening lines.
  bool report_start(std::string_view left_path, std::string_view right_path);
  // "Quit at ", the time, a blank line and the end-of-file mark.
  bool report_stop();

  // The writers; each is one group and does nothing while generate_report
  // is No. "Left" and "right" are this computer's windows.
  bool report_logged(bool right_window, std::string_view path);
  bool report_erased(bool right_window, std::string_view full_path);
  bool report_other_logged(std::span<const uint8_t> payload);  // CMD_REPORT_LOGGED
  bool report_other_erased(std::span<const uint8_t> payload);  // CMD_REPORT_ERASED
  bool report_proceeded(uint8_t pending_operation);
  bool report_batch_started(std::string_view batch_name);
  bool report_batch_complete();
  bool report_batch_aborted();
  bool report_work_list(const WorkListReport& list);
  bool report_copy_summary(const CopySummaryReport& summary);

  // Appends one group whatever the setting (the writers check it first).
  bool report_group(const ReportGroup& group);

  // The report's full DOS path: the directory of CRV.EXE (or the root of the
  // start-up drive) and "CRV.RPT".
  std::string report_path();
  std::string time_text();

 private:
  bool reporting() const;
  bool write_all(platform::FileHandle h, const std::string& bytes);
  bool failed(bool file_open, platform::FileHandle h);

  ReportServices services_;
  records::SettingsState& settings_;
  ReportFailureNotice& notice_;
};

}  // namespace crv::report
