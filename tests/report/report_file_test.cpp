/*
 * Compares the exact text of reports, both from the functions that build it and from ReportFile
 * writing through in-memory files and a manual clock. Starting creates the file; each later event
 * opens it, appends one group and closes it again. The live generate_report setting is the shared
 * switch: event writers do nothing while it is off, and a failure clears it and raises the notice
 * once. Stopping writes its closing line regardless of the switch.
 */
#include "report/report_file.h"

#include <gtest/gtest.h>

#include "report/report_fakes.h"

namespace crv::report {
namespace {

using testing::ProgramAtProcess;
using testing::ReportFs;

constexpr const char* kReport = "Z:\\CRV.RPT";

// Counting, instead of a plain flag, lets the tests prove that a failure is announced once and not
// again by later writers.
struct CountingNotice final : ReportFailureNotice {
  void report_failed() override { ++shown; }
  int shown = 0;
};

struct ReportFileTest : ::testing::Test {
  ReportFileTest() {
    fs.files["Z:\\CRV.EXE"] = "MZ";
    settings.live.generate_report = records::kYes;
    // The opening line takes its date from this text and its time from the clock: 12-22-26 and,
    // for 14:07, " 2:07pm".
    settings.today_date_text = {'1', '2', '-', '2', '2', '-', '2', '6', '\0'};
    clock.set_time(14, 7);
  }

  ReportFs fs;
  ProgramAtProcess process{"Z:\\CRV.EXE"};
  platform::ManualClock clock;
  records::SettingsState settings;
  CountingNotice notice;
  // Declared last because it is built from the members above and goes on using them. Tests change
  // the clock, the settings and the file system in place, and the report sees the change.
  ReportFile report{{fs, process, clock, "C:\\WORK"}, settings, notice};
};

// Hours 0 and 12 both print as 12, with am and pm. The hour is padded with a blank and the minute
// with a zero, so the text is always seven characters: 13:40 gives " 1:40pm".
TEST(ReportText, TimeOnATwelveHourClock) {
  struct Case {
    uint8_t hour, minute;
    const char* text;
  };
  const Case cases[] = {{0, 5, "12:05am"},   {9, 0, " 9:00am"},  {10, 30, "10:30am"},
                        {11, 59, "11:59am"}, {12, 0, "12:00pm"}, {13, 40, " 1:40pm"},
                        {23, 9, "11:09pm"}};
  for (const Case& c : cases) {
    EXPECT_EQ(report_time_text(c.hour, c.minute), c.text) << int(c.hour) << ":" << int(c.minute);
  }
}

// The result always ends in exactly one backslash, added only where it is missing. A second part
// that starts with a drive replaces the window's directory instead of being joined to it.
TEST(ReportText, Directories) {
  struct Case {
    const char* window;
    const char* rel;
    const char* dir;
  };
  const Case cases[] = {
      {"C:\\", "", "C:\\"},
      {"C:\\WORK", "", "C:\\WORK\\"},
      {"C:\\WORK", "SUB\\DEEP", "C:\\WORK\\SUB\\DEEP\\"},
      {"C:\\", "SUB", "C:\\SUB\\"},
      {"C:\\WORK", "D:\\DATA", "D:\\DATA\\"},  // a path-file copy names its own directory
      {"C:\\WORK", "D:\\", "D:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(report_directory(c.window, c.rel), c.dir) << c.rel;
}

TEST(ReportText, LinePayloadsStopAtTheirNulOrAt65BytesAndControlCharactersAreReplaced) {
  // The X behind the zero byte must not appear in the result.
  const uint8_t with_nul[] = {'C', ':', '\\', 'A', 0, 'X'};
  EXPECT_EQ(report_payload_path(with_nul), "C:\\A");
  std::vector<uint8_t> no_nul(80, 'B');
  EXPECT_EQ(report_payload_path(no_nul).size(), 65u);

  ReportGroup g;
  // Replacement applies to text() only, while line_ends() adds a real CR LF. A raw CR or LF in a
  // name would split the line, and 0x1A would mark the end of the file for DOS programs.
  g.text("A\r\nB\x1A").line_ends(kLineEnd);
  EXPECT_EQ(g.bytes(), "A??B?\r\n");
}

TEST_F(ReportFileTest, StartReplacesAnOldReportWithTheOpeningLines) {
  fs.files[kReport] = "old report";
  ASSERT_TRUE(report.report_start("C:\\WORK", "D:\\BACKUP"));
  EXPECT_EQ(fs.file(kReport),
            "Corvane Report started on 12-22-26 at  2:07pm\r\n\r\n"
            "<- Logged: C:\\WORK\r\n"
            "-> Logged: D:\\BACKUP\r\n\r\n");
  EXPECT_EQ(fs.open_files(), 0u);
}

TEST_F(ReportFileTest, WithoutARightPathTheOpeningHasOnlyTheLeftLineAndABlankLine) {
  // An empty string and a single blank both mean that there is no right path. The second start
  // also replaces the report left by the first.
  for (const char* right : {"", " "}) {
    ASSERT_TRUE(report.report_start("C:\\", right));
    EXPECT_EQ(fs.file(kReport),
              "Corvane Report started on 12-22-26 at  2:07pm\r\n\r\n"
              "<- Logged: C:\\\r\n\r\n");
  }
}

TEST_F(ReportFileTest, ASessionOfEventsEndsWithQuitAndTheEndOfFileMark) {
  ASSERT_TRUE(report.report_start("C:\\", ""));
  // Everything up to here is the opening, which has its own test; cutting it off leaves only the
  // events to compare.
  const size_t opening = fs.file(kReport).size();
  const uint8_t other[] = {'D', ':', '\\', 'X', 0};
  // Taken after the start, which uses create and not open, so the difference counts only the event
  // groups.
  const int opens = fs.opens;

  EXPECT_TRUE(report.report_logged(false, "C:\\WORK"));
  EXPECT_TRUE(report.report_logged(true, "D:\\"));
  for (const char* f : {"C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT", "C:\\WORK\\C.TXT"}) {
    EXPECT_TRUE(report.report_erased(false, f));
  }
  EXPECT_TRUE(report.report_erased(true, "D:\\OLD.DAT"));
  // These two take raw zero-terminated bytes instead of a string, and their lines carry the ->
  // arrow, as the calls with true do.
  EXPECT_TRUE(report.report_other_logged(other));
  EXPECT_TRUE(report.report_other_erased(other));
  // The three codes print as tag-Erase, Copy and Batch in this order. 0xC5 has bit 7 set as well,
  // yet the line shows no arrow.
  EXPECT_TRUE(report.report_proceeded(0x41));
  EXPECT_TRUE(report.report_proceeded(0xC5));
  EXPECT_TRUE(report.report_proceeded(0x4F));
  EXPECT_TRUE(report.report_batch_started("NIGHTLY"));
  EXPECT_TRUE(report.report_batch_complete());
  EXPECT_TRUE(report.report_batch_aborted());
  // The clock moves after the opening, so the closing line must read it at the stop and not reuse
  // the start time.
  clock.set_time(0, 5);
  EXPECT_TRUE(report.report_stop());

  // Every group opened the file once and closed it again.
  EXPECT_EQ(fs.opens - opens, 15);
  EXPECT_EQ(fs.open_files(), 0u);
  EXPECT_EQ(fs.file(kReport).substr(opening),
            "<- Logged: C:\\WORK\r\n\r\n"
            "-> Logged: D:\\\r\n\r\n"
            "<- Erased: C:\\WORK\\A.TXT\r\n\r\n"
            "<- Erased: C:\\WORK\\B.TXT\r\n\r\n"
            "<- Erased: C:\\WORK\\C.TXT\r\n\r\n"
            "-> Erased: D:\\OLD.DAT\r\n\r\n"
            "-> Logged: D:\\X\r\n\r\n"
            "-> Erased: D:\\X\r\n\r\n"
            "Proceeded with tag-Erase\r\n\r\n"
            "Proceeded with Copy\r\n\r\n"
            "Proceeded with Batch\r\n\r\n"
            "Executing batch: NIGHTLY\r\n\r\n"
            "Batch complete...\r\n\r\n"
            "Batch aborted\r\n\r\n"
            "Quit at 12:05am\r\n\r\n\x1A");
  EXPECT_EQ(notice.shown, 0);
}

// Being switched off is not a failure: the writers return true without opening the file, so
// callers need no check of their own.
TEST_F(ReportFileTest, WritersDoNothingWhileReportingIsOff) {
  ASSERT_TRUE(report.report_start("C:\\", ""));
  const std::string before = fs.file(kReport);
  settings.live.generate_report = records::kNo;
  const int opens = fs.opens;
  EXPECT_TRUE(report.report_logged(false, "C:\\WORK"));
  EXPECT_TRUE(report.report_erased(true, "D:\\X"));
  EXPECT_TRUE(report.report_batch_started("B"));
  EXPECT_TRUE(report.report_copy_summary({}));
  EXPECT_EQ(fs.opens, opens);
  EXPECT_EQ(fs.file(kReport), before);
  // Turning reporting off writes the closing line all the same.
  EXPECT_TRUE(report.report_stop());
  EXPECT_EQ(fs.file(kReport), before + "Quit at  2:07pm\r\n\r\n\x1A");
}

TEST_F(ReportFileTest, ACopyOfTwoFilesWithOneReadOnly) {
  ASSERT_TRUE(report.report_start("C:\\WORK", "D:\\"));
  const size_t opening = fs.file(kReport).size();
  // Each decision selects the section that a name is listed under; the read-only file gets its own
  // heading, not a mark beside its name.
  const ReportEntry entries[] = {{kDecisionCopy, "A.TXT"}, {kDecisionReadOnly, "B.TXT"}};
  const std::string source = report_directory("C:\\WORK", "");
  const std::string target = report_directory("D:\\", "");
  // The true flag selects -> as the arrow in front of the names; false gives <-. The work list
  // ends without a rule because the summary that follows begins with one.
  ASSERT_TRUE(report.report_work_list({source, target, true, entries}));
  CopySummaryReport summary;
  // Only counts above zero get a line in the summary, so read-only is the single reason printed.
  summary.read_only = 1;
  summary.files_copied = 1;
  summary.bytes_copied = 1234;
  ASSERT_TRUE(report.report_copy_summary(summary));

  const std::string rule(62, '=');
  EXPECT_EQ(fs.file(kReport).substr(opening),
            "\r\n" + rule +
                "\r\n"
                "Source: C:\\WORK\\\r\n"
                "Target: D:\\\r\n\r\n"
                "Files Copied:\r\n"
                "-> A.TXT\r\n"
                "\r\n"
                "File(s) not copied because: Read-only:\r\n"
                "-> B.TXT\r\n"
                "\r\n" +
                rule +
                "\r\n\r\n"
                "File(s) not copied because: \r\n"
                "--------------------------\r\n"
                "Read-only:  . . . . . . . . . . . . . . .     1\r\n"
                "\r\n"
                "1 File(s) Containing 1234 Bytes Copied 100% Error Free.\r\n"
                "Copy complete. \r\n"
                "\r\n");
}

TEST(ReportText, WorkListSectionsFollowTheirFixedOrderAndSkipSilentEntries) {
  // The order is deliberately not that of the sections. The output has to regroup the entries,
  // keep A.TXT before B.TXT inside their section, and leave DIR out altogether.
  const ReportEntry entries[] = {
      {kDecisionAskOverwrite, "OVER.TXT"},
      {kDecisionSkipSilent, "DIR"},
      {kDecisionPathTooLong, "LONG.TXT"},
      {kDecisionNotOnTarget, "NEW.TXT"},
      {kDecisionReadOnly, "RO.TXT"},
      {kDecisionTargetNewer, "OLD.TXT"},
      {kDecisionSameAge, "SAME.TXT"},
      {kDecisionCopy, "A.TXT"},
      {kDecisionCopy, "B.TXT"},
  };
  const std::string got =
      work_list_group({"D:\\IN\\SUB\\", "C:\\OUT\\SUB\\", false, entries}).bytes();
  const std::string rule(62, '=');
  EXPECT_EQ(got, "\r\n" + rule +
                     "\r\n"
                     "Source: D:\\IN\\SUB\\\r\n"
                     "Target: C:\\OUT\\SUB\\\r\n\r\n"
                     "Files Copied:\r\n<- A.TXT\r\n<- B.TXT\r\n\r\n"
                     "File(s) not copied because: Source same as target (not newer):\r\n"
                     "<- SAME.TXT\r\n\r\n"
                     "File(s) not copied because: Source older than target (not newer):\r\n"
                     "<- OLD.TXT\r\n\r\n"
                     "File(s) not copied because: Read-only:\r\n<- RO.TXT\r\n\r\n"
                     "File(s) not copied because: Not on target:\r\n<- NEW.TXT\r\n\r\n"
                     "File(s) not copied because: Target path too long for DOS:\r\n"
                     "<- LONG.TXT\r\n\r\n"
                     "File(s) not copied because: Overwrite rejected:\r\n<- OVER.TXT\r\n\r\n");
}

TEST(ReportText, SummaryOfASimulatedAbortedCopyOnAFullDisk) {
  CopySummaryReport s;
  s.date_rejected = 2;
  s.same_age = 1;
  s.target_newer = 3;
  s.not_on_target = 4;
  s.path_too_long = 5;
  // Counts are right-aligned in five columns: 12345 fills them, while 2 gets four blanks in front.
  // The read-only count stays zero and has no line.
  s.overwrite_rejected = 12345;
  s.files_copied = 0;
  s.bytes_copied = 0;
  // The simulated flag changes the totals line and adds the note that nothing was copied. The
  // aborted and disk-full flags then add a line each, so all three can appear together.
  s.simulated = true;
  s.aborted = true;
  s.target_full = true;
  EXPECT_EQ(copy_summary_group(s).bytes(), std::string(62, '=') +
                                               "\r\n\r\n"
                                               "File(s) not copied because: \r\n"
                                               "--------------------------\r\n"
                                               "Date not as specified:  . . . . . . . . .     2\r\n"
                                               "Source same as target (not newer):  . . .     1\r\n"
                                               "Source older than target (not newer): . .     3\r\n"
                                               "Not on target:  . . . . . . . . . . . . .     4\r\n"
                                               "Target path too long for DOS: . . . . . .     5\r\n"
                                               "Overwrite rejected: . . . . . . . . . . . 12345\r\n"
                                               "\r\n"
                                               "0 File(s) Containing 0 Bytes in SIMULATED Copy.\r\n"
                                               "No files were copied!  \r\n"
                                               "Copy aborted...\r\n"
                                               "Target disk full\r\n\r\n");
}

TEST_F(ReportFileTest, TheReportLivesBesideTheProgramFileOrInTheStartupRoot) {
  EXPECT_EQ(report.report_path(), "Z:\\CRV.RPT");
  // The own path names another program, C:\WORK has no CRV.EXE and there is no PATH, so the search
  // falls back to the root of the start-up drive.
  ProgramAtProcess elsewhere{"C:\\BIN\\OTHER.EXE"};
  ReportFile lost{{fs, elsewhere, clock, "C:\\WORK"}, settings, notice};
  EXPECT_EQ(lost.report_path(), "C:\\CRV.RPT");
}

TEST_F(ReportFileTest, AnyFailureTurnsReportingOffOnceAndClosesTheFile) {
  struct Case {
    const char* name;
    void (*fault)(ReportFs&);
  };
  const Case cases[] = {
      {"open", [](ReportFs& f) { f.fail_open = true; }},
      {"seek", [](ReportFs& f) { f.fail_seek = true; }},
      {"write", [](ReportFs& f) { f.writes_before_failure = 0; }},
      {"short write", [](ReportFs& f) { f.short_writes = true; }},
      {"close", [](ReportFs& f) { f.fail_close = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning to the existing object clears files, faults, counters and handles while the report
    // keeps using the same file system.
    fs = ReportFs{};
    fs.files["Z:\\CRV.EXE"] = "MZ";
    settings.live.generate_report = records::kYes;
    settings.working.generate_report = records::kYes;
    notice.shown = 0;
    // The start has to succeed before the fault is set, so that the failure comes from appending
    // an event and not from creating the file.
    ASSERT_TRUE(report.report_start("C:\\", ""));
    c.fault(fs);
    EXPECT_FALSE(report.report_logged(false, "C:\\A"));
    EXPECT_EQ(settings.live.generate_report, records::kNo);
    // Only the live switch is cleared. The working record, which is the one a save stores, keeps
    // the user's choice despite a disk error.
    EXPECT_EQ(settings.working.generate_report, records::kYes);
    EXPECT_EQ(notice.shown, 1);
    // The file must be closed even when the seek or the write failed in between.
    EXPECT_EQ(fs.open_files(), 0u);
    // Reporting is off now: the next writer neither tries nor complains.
    const int opens = fs.opens;
    EXPECT_TRUE(report.report_erased(false, "C:\\B"));
    EXPECT_EQ(fs.opens, opens);
    EXPECT_EQ(notice.shown, 1);
  }
}

TEST_F(ReportFileTest, AReportThatCannotBeCreatedTurnsReportingOff) {
  fs.fail_create = true;
  EXPECT_FALSE(report.report_start("C:\\", ""));
  EXPECT_EQ(settings.live.generate_report, records::kNo);
  EXPECT_EQ(notice.shown, 1);
  fs.fail_create = false;
  // Creating works again, so the second start gets as far as its first write and fails there. The
  // switch is set again because the first failure cleared it.
  fs.writes_before_failure = 0;
  settings.live.generate_report = records::kYes;
  EXPECT_FALSE(report.report_start("C:\\", ""));
  EXPECT_EQ(notice.shown, 2);
  // The file from the second attempt was created and open when the write failed, so it has to be
  // closed on that path too.
  EXPECT_EQ(fs.open_files(), 0u);
}

}  // namespace
}  // namespace crv::report
