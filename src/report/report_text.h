#pragma once
// The texts of the report file CRV.RPT: line ends, the 7-character time, and
// the groups of lines each writer appends. Building a group is pure; writing
// it is ReportFile's job (report/report_file.h).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace crv::report {

inline constexpr std::string_view kReportFileName = "CRV.RPT";

// n line-end bytes are the first n bytes of CR LF CR LF and the end-of-file
// mark: 2 ends a line, 4 adds a blank line, 5 also closes the file.
inline constexpr std::array<char, 5> kLineEndBytes{'\r', '\n', '\r', '\n', '\x1A'};
inline constexpr int kLineEnd = 2;
inline constexpr int kBlankLine = 4;
inline constexpr int kLastLine = 5;

// The longest path a link report command carries, its NUL included.
inline constexpr size_t kReportPathPayload = 65;

// The `decision` codes of a work-list entry, as the copy fills them in.
inline constexpr uint8_t kDecisionCopy = 0;
inline constexpr uint8_t kDecisionSameAge = 1;
inline constexpr uint8_t kDecisionAskOverwrite = 2;
inline constexpr uint8_t kDecisionReadOnly = 3;
inline constexpr uint8_t kDecisionNotOnTarget = 4;
inline constexpr uint8_t kDecisionTargetNewer = 5;
inline constexpr uint8_t kDecisionPathTooLong = 6;
inline constexpr uint8_t kDecisionSkipSilent = 7;

// One group of lines: texts and line ends, in the order they are written.
class ReportGroup {
 public:
  // Appends a text. Control characters (below 0x20) would break the file's
  // line structure and are written as "?".
  ReportGroup& text(std::string_view s);
  ReportGroup& line_ends(int count);  // 1 to 5
  ReportGroup& line(std::string_view s) { return text(s).line_ends(kLineEnd); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// "hh:mmam": the hour on a 12-hour clock right-aligned in 2 characters (0 is
// 12), the minutes as 2 digits, then "am" for hours 0-11 or "pm".
std::string report_time_text(uint8_t hour, uint8_t minute);

// A directory as the work-list block names it: the window path, a backslash
// unless it ends in one, `rel_path`, and a closing backslash unless the
// result ends in one. A `rel_path` with a drive ("D:...") stands alone.
std::string report_directory(std::string_view window_path, std::string_view rel_path);

// A path carried by CMD_REPORT_LOGGED / CMD_REPORT_ERASED: up to its NUL,
// at most 65 bytes.
std::string_view report_payload_path(std::span<const uint8_t> payload);

// The kind of a pending operation as "Proceeded with " names it, or empty
// for kind 0.
std::string_view proceeded_kind_text(uint8_t pending_operation);

// --- The groups.

// The opening: started date and time, the left path and, when present (its
// first character not a blank), the right path.
ReportGroup opening_group(std::string_view date, std::string_view time, std::string_view left_path,
                          std::string_view right_path);
// "Quit at " and the time, a blank line and the end-of-file mark.
ReportGroup closing_group(std::string_view time);
// One event line and a blank line, for example "<- Logged: C:\\WORK".
ReportGroup event_group(std::string_view label, std::string_view detail);

struct ReportEntry {
  uint8_t decision = kDecisionCopy;
  std::string_view name;
};

struct WorkListReport {
  std::string_view source_directory;  // report_directory() of the sending side
  std::string_view target_directory;  // report_directory() of the receiving side
  bool into_right_window = true;      // "-> " when the files go into the right window
  std::span<const ReportEntry> entries;
};

ReportGroup work_list_group(const WorkListReport& list);

// The copy counters the summary reads, by meaning.
struct CopySummaryReport {
  uint16_t date_rejected = 0;
  uint16_t same_age = 0;
  uint16_t target_newer = 0;
  uint16_t read_only = 0;
  uint16_t not_on_target = 0;
  uint16_t path_too_long = 0;
  uint16_t overwrite_rejected = 0;
  uint16_t files_copied = 0;
  uint32_t bytes_copied = 0;
  bool simulated = false;
  bool aborted = false;
  bool target_full = false;
  // Remote copies: whether every file was checked end to end.
  std::optional<bool> whole_file_check;
};

ReportGroup copy_summary_group(const CopySummaryReport& summary);

}  // namespace crv::report
