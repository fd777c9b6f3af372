// Interrupted batch runs and [P]: a window log, and the copies inside the
// functions. (The link wait: batch_two_computer_test.cpp.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_load.h"
#include "batch/batch_runner.h"
#include "batch_fixture.h"
#include "options/recording_options_host.h"
#include "records/pending_operation.h"
#include "report/report_notice.h"

namespace crv::batch {
namespace {

using testing::BatchFixture;
using testing::Job;
using testing::record_of;

TEST_F(BatchFixture, EscWhileAttemptingTheLinkAbortsWithKindEight) {
  computer.peer = &computer.local_peer;  // nobody answers
  records::SettingsRecord s = testing::local_settings();
  // This makes the batch wait for the link. With purely local settings, as in the next test, Esc
  // takes effect at the left log instead.
  s.right_window_local = records::kNo;
  write_batch("REMOTE.CVB", record_of({}, {}, kRemainInCorvane), s);
  ASSERT_EQ(start("remote"), std::nullopt);
  // The keys are queued before the pass and taken in order: Space answers the port message, so
  // that Esc reaches the link wait.
  key(platform::keys::kSpace);  // the port message of the first pass
  key(platform::keys::kEsc);
  run_batch_passes(1);
  EXPECT_TRUE(display.showed_at(kProgressRow, kProgressCol, "Batch: REMOTE.CVB in Progress"));
  EXPECT_TRUE(display.showed_at(kProgressRow + 1, kProgressCol, "Attempting link to remote system..."));
  EXPECT_TRUE(display.showed_at(kProgressRow + 2, kProgressCol, "Press [Esc] to abort batch"));
  EXPECT_TRUE(display.shown("Batch aborted..."));
  EXPECT_EQ(computer.shell.pending_operation, records::kPendingStartedHere | kKindLinkWait);
  // An abort empties the armed name and keeps it as disarmed_name: the run is off, but which batch
  // it was stays known.
  EXPECT_TRUE(computer.shell.batch_name.empty());
  EXPECT_EQ(computer.batch.disarmed_name, "REMOTE.CVB");
  EXPECT_EQ(row(23, 0, 31), "Press [P] to proceed with Batch");
  EXPECT_EQ(count_of(report(), "Batch aborted\r\n"), 1);
}

TEST_F(BatchFixture, EscBeforeTheLeftLogAbortsWithKindNineAndResumesThere) {
  tree.make_dir("work");
  tree.write("work/OLD.BAK", "old");
  write_batch("CLEAN.CVB",
              record_of({"C:\\WORK", kFunctionErase, "*.BAK", ""}, {}, kRemainInCorvane),
              testing::local_settings());
  ASSERT_EQ(start("clean"), std::nullopt);
  key(platform::keys::kEsc);
  run_batch_passes(1);
  EXPECT_EQ(computer.shell.pending_operation, records::kPendingStartedHere | kKindLeftLog);
  // Esc was taken before the window was logged, so Erase has not run yet; the file goes once [P]
  // resumes the batch.
  EXPECT_TRUE(tree.exists("work/OLD.BAK"));
  EXPECT_EQ(computer.batch.disarmed_name, "CLEAN.CVB");

  key(platform::keys::kP);
  run_keys();
  EXPECT_FALSE(tree.exists("work/OLD.BAK"));
  EXPECT_EQ(computer.window_model.left_header.path(), "C:\\WORK");
  // Counted over the aborted and the resumed part together: resuming must not announce the batch
  // again.
  EXPECT_EQ(count_of(report(), "Executing batch: CLEAN.CVB"), 1);
  EXPECT_EQ(count_of(report(), "<- Erased: C:\\WORK\\OLD.BAK"), 1);
}

// A copy that is interrupted on request and resumed on [P].
class FakeCopy final : public BatchCopy {
 public:
  explicit FakeCopy(shell::Computer& c) : c_(c) {}
  std::vector<std::string> calls;
  std::string interrupt;  // the include spec whose run is interrupted once

  bool copy_checks() override { return true; }
  void wildcopy_run(std::string_view include, std::string_view) override {
    calls.push_back("wildcopy " + std::string(include));
    // A reference to the shell's own byte, so the runner sees on return what the copy left there:
    // zero for a finished run, a kind for an interrupted one.
    uint8_t& op = c_.shell.pending_operation;
    op = records::kPendingStartedHere;
    if (c_.window_model.right_current) op |= records::kPendingRightWindow;
    if (include == interrupt) {
      op |= records::kPendingWildcopyFirst + 1;
      interrupt.clear();
    } else {
      op = 0;
    }
  }
  void copy_tagged() override { calls.push_back("tagged"); }
  bool resume_copy() override {
    // Logs the current window and the pending byte before clearing it, which shows what the runner
    // put in place for the resumed copy.
    calls.push_back(std::string("resume ") + (c_.window_model.right_current ? "R " : "L ") +
                    std::to_string(c_.shell.pending_operation));
    c_.shell.pending_operation = 0;
    return true;
  }
  void clear_copy_aborted() override { calls.push_back("clear aborted"); }

 private:
  shell::Computer& c_;
};

class BatchFunctionResume : public BatchFixture {
 protected:
  // The runner on a copy double, with this computer's screens.
  void use_fake_copy() {
    // Each call builds a new BatchRunner, so whatever a resume needs after an abort has to be kept
    // outside the runner object.
    computer.hooks.run_batch = [this] { BatchRunner(computer, deps).run_batch(); };
    computer.hooks.resume_batch = [this](uint8_t op) {
      return BatchRunner(computer, deps).resume_batch(op);
    };
  }

  report::MessageLineReportNotice notice{computer.console, computer.input};
  report::ReportFile report_file{report::ReportServices{fs, process, clock, "C:\\"}, computer.settings, notice};
  options::testing::RecordingOptionsHost options_host;
  options::OptionsScreen options{options::OptionsServices{computer.menus, computer.console,
                                                          computer.input, computer.settings,
                                                          options_host, process, fs, "C:\\"}};
  FakeCopy copy{computer};
  // Built from members declared above it. C++ initialises members in declaration order, so it has
  // to come after them.
  BatchDeps deps{options, options_host, report_file, copy};
};

TEST_F(BatchFunctionResume, EachInterruptedFunctionGivesItsKindAndResumesInOrder) {
  tree.make_dir("l");
  tree.make_dir("r");
  struct Case {
    uint8_t start_window;
    const char* interrupted;
    uint8_t kind;
    std::vector<std::string> after_resume;
  };
  // An interrupted first function is finished and then the second one runs; an interrupted second
  // one is just finished. The number is the copy's own pending byte: 71 in the left window, 199 in
  // the right, where the right-window flag adds 128.
  const Case cases[] = {
      {kStartLeft, "L*", kKindLeftFirstLeftFunction, {"resume L 71", "wildcopy R*"}},
      {kStartLeft, "R*", kKindLeftFirstRightFunction, {"resume R 199"}},
      {kStartRight, "R*", kKindRightFirstRightFunction, {"resume R 199", "wildcopy L*"}},
      {kStartRight, "L*", kKindRightFirstLeftFunction, {"resume L 71"}},
  };
  // The computer is started once and shared by the cases; later ones load the new file and arm it
  // by setting batch_name.
  bool started = false;
  for (const Case& c : cases) {
    BatchRecord r = record_of({"C:\\L", kFunctionWildcopy, "L*", ""},
                              {"C:\\R", kFunctionWildcopy, "R*", ""}, kRemainInCorvane);
    r.start_window = c.start_window;
    write_batch("COPY.CVB", r, testing::local_settings());
    if (!started) {
      ASSERT_EQ(start("copy"), std::nullopt);
      use_fake_copy();
      started = true;
    } else {
      ASSERT_TRUE(load_batch_file(computer, "COPY.CVB", "COPY.CVB"));
      computer.shell.batch_name = "COPY.CVB";
    }
    copy.calls.clear();
    copy.interrupt = c.interrupted;
    run_batch_passes(1);
    // The shell's byte now holds the batch's kind in place of the copy's. In the first case
    // resume_copy() must still see the copy's 71 later, so that value has to be kept and put back
    // before the copy resumes.
    EXPECT_EQ(computer.shell.pending_operation, records::kPendingStartedHere | c.kind)
        << c.interrupted;
    EXPECT_EQ(copy.calls.back(), "clear aborted");

    copy.calls.clear();
    key(platform::keys::kP);
    run_keys();
    // Compares order and count too, so a second run of a function already finished would fail.
    // int{} prints the kind as a number, not a character.
    EXPECT_EQ(copy.calls, c.after_resume) << int{c.kind};
    EXPECT_EQ(computer.shell.pending_operation, 0) << int{c.kind};
    EXPECT_TRUE(computer.shell.batch_name.empty());
  }
}

}  // namespace
}  // namespace crv::batch
