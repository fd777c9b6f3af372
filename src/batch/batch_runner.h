#pragma once
// The batch runner: drives both windows (and through the link the other
// computer) with the loaded batch record under the live settings, step by
// step, records the step it was at when it is interrupted so that [P]
// resumes it there, and ends by Remain, Quit or chaining to the next batch.

#include <cstdint>
#include <string_view>

#include "batch/batch_deps.h"
#include "shell/computer.h"

namespace crv::batch {

inline constexpr std::string_view kBatchLabel = "Batch: ";
inline constexpr std::string_view kInProgress = " in Progress";
inline constexpr std::string_view kAttemptingLink = "Attempting link to remote system...";
inline constexpr std::string_view kPressEscToAbort = "Press [Esc] to abort batch";
inline constexpr std::string_view kBatchComplete = "Batch complete...";
inline constexpr std::string_view kBatchAborted = "Batch aborted...";
// Where the "in Progress" text goes: row 8 of the right window, column 43.
inline constexpr int kProgressRow = 8;
inline constexpr int kProgressCol = 43;

// The batch step kinds of pending_operation.
enum BatchKind : uint8_t {
  kKindLinkWait = 8,
  kKindLeftLog = 9,
  kKindRightLog = 10,
  kKindLeftFirstLeftFunction = 11,
  kKindLeftFirstRightFunction = 12,
  kKindRightFirstRightFunction = 13,
  kKindRightFirstLeftFunction = 14,
  kKindNextBatch = 15,
};

class BatchRunner {
 public:
  BatchRunner(shell::Computer& c, BatchDeps deps) : c_(c), d_(deps) {}

  // The main loop's call while batch_name is not empty. Returns the redraw
  // request.
  bool run_batch();
  // [P] with a batch kind: re-arms the batch and continues at the step the
  // kind names. Returns the redraw request.
  bool resume_batch(uint8_t pending_operation);

 private:
  // Where a run goes on; each stage runs every later one.
  enum class Stage : uint8_t { kLinkWait, kLink, kLeftLog, kRightLog, kFirstFunction,
                               kSecondFunction, kEnd };
  enum class Outcome : uint8_t { kEnded, kChained };

  bool run_with_report(Stage from);
  Outcome run_from(Stage from);
  // Step 2's text in the right window area.
  void show_in_progress();
  bool link_wait();
  bool establish_link();
  bool log_left();
  bool log_right();
  // One window's function; false when it was interrupted (the batch has
  // been aborted).
  bool run_function(bool right_window, bool second);
  void wildcopy(const WindowJob& job, bool right_window);
  void dircopy(const WindowJob& job, bool right_window);
  void erase(const WindowJob& job);
  void group_tag(uint8_t tag_value, char mode_letter, std::string_view spec);
  // After a copy of the right window handed to the other computer: its
  // commands up to and including the transfer, handled here.
  void receive_remote_copy(bool right_window);
  // After a copy of the left window into the other computer: its listing
  // read again there (a bounded wait for `listings_received` to move on).
  void await_copied_listing(bool right_window, uint32_t listings_before);
  bool resume_inner(uint8_t kind);
  Outcome end();
  // Loads the next batch; false when it cannot be run (kind 15 is left).
  bool chain();
  bool abort(uint8_t kind);
  // Aborts after an interrupted function with the kind for its window and
  // the window the batch starts with.
  bool abort_function(bool right_window);

  bool remote() const { return c_.settings.live.right_window_local == 0; }
  bool right_has_listing() const;
  bool esc_waiting();
  void make_current(bool right_window);
  void idle();
  bool first_is_right() const { return c_.batch.record.start_window != kStartLeft; }
  void set_kind(uint8_t kind);

  shell::Computer& c_;
  BatchDeps d_;
};

}  // namespace crv::batch
