/*
 * Sends one work list and three copy summaries through ReportFileCopyReport into a
 * report::ReportFile, then searches the text that was written. File system, process and clock are
 * test doubles, so no real drive is involved. report_start() has to succeed before anything is
 * reported, hence the ASSERT. The text is read back from Z:\CRV.RPT, beside the program
 * Z:\CRV.EXE.
 */
#include "commands/copy_report.h"

#include <gtest/gtest.h>

#include "report/report_fakes.h"

namespace crv::commands {
namespace {

struct SilentNotice final : report::ReportFailureNotice {
  void report_failed() override {}
};

TEST(CopyReportFile, BatchesAndSummaryReachTheReport) {
  report::testing::ReportFs fs;
  fs.files["Z:\\CRV.EXE"] = "MZ";
  report::testing::ProgramAtProcess process{"Z:\\CRV.EXE"};
  platform::ManualClock clock;
  records::SettingsState settings;
  settings.live.generate_report = records::kYes;
  SilentNotice notice;
  report::ReportFile file{{fs, process, clock, "C:\\"}, settings, notice};
  ASSERT_TRUE(file.report_start("C:\\SRC", "D:\\DST"));
  ReportFileCopyReport report(file);
  const CopyReport::Entry entries[] = {{kCopy, "A.TXT"}, {kReadOnly, "B.TXT"}};
  report.work_list("C:\\SRC\\SUB", "D:\\DST\\SUB", true, entries);
  CopyCounters c;
  c.files_copied = 1;
  c.bytes_copied = 1234;
  c.read_only = 1;
  // The counters are the same in all three calls and only the CopyCheck differs, so a difference
  // in wording can come only from it.
  report.copy_summary(c, false, false, false, CopyCheck::kLocal);
  report.copy_summary(c, false, false, false, CopyCheck::kWholeFile);
  report.copy_summary(c, false, false, false, CopyCheck::kSumsOnly);
  const std::string text = fs.file("Z:\\CRV.RPT");
  // Remote copies say how their files were checked; a local copy says nothing.
  const size_t checked = text.find("Every file checked end to end (CRC-32C).");
  const size_t sums = text.find("Files checked by chunk sums only (no CRC-32 check).");
  ASSERT_NE(checked, std::string::npos) << text;
  ASSERT_NE(sums, std::string::npos) << text;
  EXPECT_LT(text.find("Copy complete."), checked);
  // Searching on from one past the first hit would find a repeat; npos shows that just one of the
  // three summaries wrote the sentence.
  EXPECT_EQ(text.find("Every file checked", checked + 1), std::string::npos);
  EXPECT_NE(text.find("A.TXT"), std::string::npos) << text;
  EXPECT_NE(text.find("B.TXT"), std::string::npos);
  EXPECT_NE(text.find("C:\\SRC\\SUB\\"), std::string::npos);
  EXPECT_NE(text.find("D:\\DST\\SUB\\"), std::string::npos);
  EXPECT_NE(text.find("1234"), std::string::npos);
}

}  // namespace
}  // namespace crv::commands
