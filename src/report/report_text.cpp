#include "report/report_text.h"

#include "ui/number_format.h"

namespace crv::report {
namespace {

constexpr size_t kRuleWidth = 62;
constexpr size_t kNotCopiedRuleWidth = 26;

// Work-list sections, in the order they are written.
struct Section {
  uint8_t decision;
  std::string_view heading;
};
constexpr std::string_view kNotCopiedBecause = "File(s) not copied because: ";
constexpr Section kSections[] = {
    {kDecisionCopy, "Files Copied:"},
    {kDecisionSameAge, "Source same as target (not newer):"},
    {kDecisionTargetNewer, "Source older than target (not newer):"},
    {kDecisionReadOnly, "Read-only:"},
    {kDecisionNotOnTarget, "Not on target:"},
    {kDecisionPathTooLong, "Target path too long for DOS:"},
    {kDecisionAskOverwrite, "Overwrite rejected:"},
};
constexpr int kCountedDecisions = 7;  // codes 0 to 6; 7 is never listed

bool has_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

void end_with_backslash(std::string& s) {
  if (s.empty() || s.back() != '\\') s += '\\';
}

}  // namespace

ReportGroup& ReportGroup::text(std::string_view s) {
  for (char c : s) bytes_ += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return *this;
}

ReportGroup& ReportGroup::line_ends(int count) {
  for (int i = 0; i < count && i < static_cast<int>(kLineEndBytes.size()); ++i) {
    bytes_ += kLineEndBytes[static_cast<size_t>(i)];
  }
  return *this;
}

std::string report_time_text(uint8_t hour, uint8_t minute) {
  const bool pm = hour >= 12;
  unsigned h = hour % 12;
  if (h == 0) h = 12;
  std::string t;
  t += h >= 10 ? static_cast<char>('0' + h / 10) : ' ';
  t += static_cast<char>('0' + h % 10);
  t += ':';
  t += static_cast<char>('0' + minute / 10 % 10);
  t += static_cast<char>('0' + minute % 10);
  t += pm ? 'p' : 'a';
  t += 'm';
  return t;
}

std::string report_directory(std::string_view window_path, std::string_view rel_path) {
  std::string dir;
  if (has_drive(rel_path)) {
    dir = rel_path;
  } else {
    dir = window_path;
    end_with_backslash(dir);
    dir += rel_path;
  }
  end_with_backslash(dir);
  return dir;
}

std::string_view report_payload_path(std::span<const uint8_t> payload) {
  size_t n = 0;
  while (n < payload.size() && n < kReportPathPayload && payload[n] != 0) ++n;
  return {reinterpret_cast<const char*>(payload.data()), n};
}

std::string_view proceeded_kind_text(uint8_t pending_operation) {
  const uint8_t kind = pending_operation & 0x0F;
  if (kind == 0) return {};
  if (kind == 1) return "tag-Erase";
  if (kind <= 7) return "Copy";
  return "Batch";
}

ReportGroup opening_group(std::string_view date, std::string_view time, std::string_view left_path,
                          std::string_view right_path) {
  ReportGroup g;
  g.text("Corvane Report started on ").text(date).text(" at ").text(time).line_ends(kBlankLine);
  g.text("<- Logged: ").text(left_path).line_ends(kLineEnd);
  if (!right_path.empty() && right_path.front() != ' ') {
    g.text("-> Logged: ").text(right_path).line_ends(kBlankLine);
  } else {
    g.line_ends(kLineEnd);
  }
  return g;
}

ReportGroup closing_group(std::string_view time) {
  ReportGroup g;
  g.text("Quit at ").text(time).line_ends(kLastLine);
  return g;
}

ReportGroup event_group(std::string_view label, std::string_view detail) {
  ReportGroup g;
  g.text(label).text(detail).line_ends(kBlankLine);
  return g;
}

ReportGroup work_list_group(const WorkListReport& list) {
  // Per-list counts of each decision code; they live for this one list.
  std::array<uint16_t, kCountedDecisions> counts{};
  for (const ReportEntry& e : list.entries) {
    if (e.decision < kCountedDecisions) ++counts[e.decision];
  }

  ReportGroup g;
  g.line_ends(kLineEnd).line(std::string(kRuleWidth, '='));
  g.text("Source: ").line(list.source_directory);
  g.text("Target: ").text(list.target_directory).line_ends(kBlankLine);
  const std::string_view arrow = list.into_right_window ? "-> " : "<- ";
  for (const Section& s : kSections) {
    if (counts[s.decision] == 0) continue;
    if (s.decision != kDecisionCopy) g.text(kNotCopiedBecause);
    g.line(s.heading);
    for (const ReportEntry& e : list.entries) {
      if (e.decision == s.decision) g.text(arrow).line(e.name);
    }
    g.line_ends(kLineEnd);
  }
  return g;
}

ReportGroup copy_summary_group(const CopySummaryReport& s) {
  struct Reason {
    uint16_t count;
    std::string_view label;
  };
  const Reason reasons[] = {
      {s.date_rejected, "Date not as specified:  . . . . . . . . . "},
      {s.same_age, "Source same as target (not newer):  . . . "},
      {s.target_newer, "Source older than target (not newer): . . "},
      {s.read_only, "Read-only:  . . . . . . . . . . . . . . . "},
      {s.not_on_target, "Not on target:  . . . . . . . . . . . . . "},
      {s.path_too_long, "Target path too long for DOS: . . . . . . "},
      {s.overwrite_rejected, "Overwrite rejected: . . . . . . . . . . . "},
  };

  ReportGroup g;
  g.text(std::string(kRuleWidth, '=')).line_ends(kBlankLine);
  bool any_rejected = false;
  for (const Reason& r : reasons) any_rejected = any_rejected || r.count != 0;
  if (any_rejected) {
    g.line(kNotCopiedBecause).line(std::string(kNotCopiedRuleWidth, '-'));
    for (const Reason& r : reasons) {
      if (r.count != 0) g.text(r.label).line(ui::format_u16(r.count).field());
    }
    g.line_ends(kLineEnd);
  }
  g.text(ui::format_u16(s.files_copied).digits())
      .text(" File(s) Containing ")
      .text(ui::format_u32(s.bytes_copied).digits())
      .text(" Bytes ")
      .line(s.simulated ? "in SIMULATED Copy." : "Copied 100% Error Free.");
  if (s.simulated) g.line("No files were copied!  ");
  g.line(s.aborted ? "Copy aborted..." : "Copy complete. ");
  if (s.whole_file_check) {
    g.line(*s.whole_file_check ? "Every file checked end to end (CRC-32C)."
                               : "Files checked by chunk sums only (no CRC-32 check).");
  }
  if (s.target_full) {
    g.text("Target disk full").line_ends(kBlankLine);
  } else {
    g.line_ends(kLineEnd);
  }
  return g;
}

}  // namespace crv::report
