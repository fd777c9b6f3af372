#include "batch/batch_runner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "batch/batch_form.h"
#include "batch/batch_load.h"
#include "commands/erase.h"
#include "commands/log.h"
#include "options/apply_options.h"
#include "records/pending_operation.h"
#include "shell/command_tail.h"
#include "shell/main_loop.h"
#include "shell/main_screen.h"
#include "windows/name_match.h"
#include "windows/tagging.h"
#include "windows/window_draw.h"
#include "windows/window_headers.h"

namespace crv::batch {
namespace {

using windows::Half;

constexpr uint8_t kHoldOn = 0xFF;
constexpr uint8_t kHoldOff = 0x00;
constexpr uint8_t kEscChar = 0x1B;
constexpr int kSettingsTries = 2;
// How long one pass of a link wait waits for a key once the link was served.
constexpr auto kLinkWaitPass = std::chrono::milliseconds(20);
// The other computer sends its listing within a few idle passes after a copy;
// a link that stays silent this long is left to the next step to find.
constexpr uint64_t kCopiedListingWaitMs = 10000;

// The scan ends at the marker that closes the half, so an empty listing gives false.
bool any_tagged(const windows::WindowModel& m) {
  const Half h = m.current_half();
  for (size_t i = 0; !m.listing.is_marker(h, i); ++i)
    if (m.listing.record(h, i)[windows::dir_entry_offset::kTag] == windows::kTagTagged) return true;
  return false;
}

}  // namespace

bool BatchRunner::right_has_listing() const {
  return c_.window_model.listing.has_listing(Half::kRight);
}

bool BatchRunner::esc_waiting() {
  if (!c_.host.keyboard.peek()) return false;
  // One waiting key is taken off per call, and a key other than Esc is dropped, so it cannot hide
  // an Esc typed behind it for more than a pass.
  return c_.host.keyboard.read().ch == kEscChar;
}

// One pass of a wait loop: the link is served first, since that is what can end the wait, and the
// short wait for a key keeps the loop from spinning.
void BatchRunner::idle() {
  c_.peer->idle_poll();
  c_.console.present();
  c_.host.keyboard.wait(kLinkWaitPass);
}

void BatchRunner::set_kind(uint8_t kind) {
  c_.shell.pending_operation = static_cast<uint8_t>(records::kPendingStartedHere | kind);
}

void BatchRunner::make_current(bool right_window) {
  windows::WindowModel& m = c_.window_model;
  if (m.right_current != right_window) {
    // The state is stored while the old side is still current; after the switch it would be taken
    // for the other window's. Loading happens even when the side does not change.
    m.store_window_state();
    m.right_current = right_window;
  }
  m.load_window_state();
}

// --- Entry points.

bool BatchRunner::run_batch() {
  // 1. A run started here.
  c_.shell.pending_operation = records::kPendingStartedHere;
  if (c_.window_model.right_current) c_.shell.pending_operation |= records::kPendingRightWindow;
  c_.window_model.cursor_moved = false;
  // 2.
  if (!right_has_listing()) show_in_progress();
  return run_with_report(Stage::kLinkWait);
}

bool BatchRunner::resume_batch(uint8_t pending_operation) {
  const uint8_t kind = records::pending_kind(pending_operation);
  if (kind < kKindLinkWait || kind >= kKindNextBatch) return false;
  c_.shell.pending_operation = 0;
  c_.peer->send_pending(0);
  shell::draw_status_line(c_);
  c_.shell.batch_name = c_.batch.disarmed_name;
  if (kind == kKindLeftLog || kind == kKindLeftFirstLeftFunction ||
      kind == kKindRightFirstLeftFunction)
    make_current(false);
  if (kind == kKindRightLog || kind == kKindLeftFirstRightFunction ||
      kind == kKindRightFirstRightFunction)
    make_current(true);

  Stage from = Stage::kEnd;
  if (kind == kKindLinkWait) {
    if (!right_has_listing()) show_in_progress();
    from = Stage::kLinkWait;
  } else {
    c_.peer->send_batch_hold(kHoldOn);
    if (kind == kKindLeftLog) from = Stage::kLeftLog;
    if (kind == kKindRightLog) from = Stage::kRightLog;
    if (kind >= kKindLeftFirstLeftFunction) {
      if (!resume_inner(kind)) return !c_.shell.quit;
      // The first function was interrupted: the second one follows.
      const bool first = kind == kKindLeftFirstLeftFunction || kind == kKindRightFirstRightFunction;
      from = first ? Stage::kSecondFunction : Stage::kEnd;
    }
  }
  if (run_from(from) == Outcome::kChained) return run_with_report(Stage::kLinkWait);
  return !c_.shell.quit;
}

// The run from step 3: the report line, the steps, and every batch it
// chains to.
bool BatchRunner::run_with_report(Stage from) {
  // Chained batches go round this loop instead of calling deeper, so a batch that names itself can
  // repeat without using up the stack. The report switch is read on each pass, since a chained
  // batch brings its own settings.
  for (;;) {
    if (c_.settings.live.generate_report) d_.report.report_batch_started(c_.shell.batch_name);
    if (run_from(from) == Outcome::kEnded) return !c_.shell.quit;
    from = Stage::kLinkWait;
  }
}

// The comparisons rely on the stages being declared in running order: starting at kSecondFunction
// skips all the steps before it, and kEnd skips everything but end.
BatchRunner::Outcome BatchRunner::run_from(Stage from) {
  if (from <= Stage::kLinkWait && !link_wait()) return Outcome::kEnded;
  if (from <= Stage::kLink && !establish_link()) return Outcome::kEnded;
  if (from <= Stage::kLeftLog && !log_left()) return Outcome::kEnded;
  if (from <= Stage::kRightLog && !log_right()) return Outcome::kEnded;
  const bool right_first = first_is_right();
  if (from <= Stage::kFirstFunction && !run_function(right_first, false)) return Outcome::kEnded;
  if (from <= Stage::kSecondFunction && !run_function(!right_first, true)) return Outcome::kEnded;
  return end();
}

// --- The steps.

void BatchRunner::show_in_progress() {
  ui::Console& con = c_.console;
  windows::clear_window_area(c_.windows, Half::kRight);
  // The margin makes the line breaks below return to the progress column; it must be 0 again
  // before other text is printed.
  con.left_margin = kProgressCol;
  con.set_cursor(kProgressRow, kProgressCol);
  con.print_text(kBatchLabel, ui::Colour::kReverse);
  con.markup_off = true;
  con.print_text(c_.shell.batch_name, ui::Colour::kReverse);
  con.markup_off = false;
  con.print_text(kInProgress, ui::Colour::kReverse);
  con.print_text("\r\n", ui::Colour::kLoLight);
  con.print_text(kAttemptingLink, ui::Colour::kLoLight);
  con.print_text("\r\n", ui::Colour::kLoLight);
  con.print_text(kPressEscToAbort, ui::Colour::kLoLight);
  con.left_margin = 0;
}

// 4. Until the right window holds a listing; Esc aborts.
bool BatchRunner::link_wait() {
  while (!right_has_listing()) {
    if (esc_waiting()) return abort(kKindLinkWait);
    idle();
  }
  return true;
}

// 5. Remote mode: the batch's settings govern both computers, and the other
// one holds still until the batch ends. A link that goes quiet here can be
// left with Esc, as the link wait can.
bool BatchRunner::establish_link() {
  if (!remote()) return true;
  // An abort in this step is recorded as the link-wait kind, so a resume passes through here again
  // and sends the settings afresh.
  while (!c_.peer->send_settings(c_.settings.live, kSettingsTries)) {
    if (esc_waiting()) return abort(kKindLinkWait);
    idle();
  }
  // The body runs at least once, so the hold is sent even when no listing change is outstanding.
  do {
    if (esc_waiting()) return abort(kKindLinkWait);
    c_.peer->send_batch_hold(kHoldOn);
    c_.peer->idle_poll();
  } while (c_.window_model.listing_changed);
  return true;
}

// 6.
bool BatchRunner::log_left() {
  if (esc_waiting()) return abort(kKindLeftLog);
  make_current(false);
  windows::WindowModel& m = c_.window_model;
  const std::string_view path = field_text(c_.batch.record.left.path);
  // An empty path means the window's present directory, which is still logged again so that the
  // listing is fresh.
  m.name_buffer = std::string(path.empty() ? m.left_header.path() : path);
  // The path is passed as a copy because name_buffer belongs to the model that the call works on.
  if (!commands::log_to_path(c_.windows, std::string(m.name_buffer), commands::LogCaller::kBatch))
    return abort(kKindLeftLog);
  // In remote mode the step is not over until the changed listing has been dealt with, which
  // happens while idle serves the link.
  while (remote() && m.listing_changed) {
    if (esc_waiting()) return abort(kKindLeftLog);
    idle();
  }
  shell::draw_title_and_frame(c_);
  windows::draw_window_headers(c_.windows);
  windows::clear_window_area(c_.windows, Half::kLeft);
  windows::draw_left_window(c_.windows);
  windows::toggle_bar(c_.windows);
  return true;
}

// 7.
bool BatchRunner::log_right() {
  if (esc_waiting()) return abort(kKindRightLog);
  make_current(true);
  windows::WindowModel& m = c_.window_model;
  if (remote()) {
    // The flag is raised here and the loop runs until serving the link has cleared it, so the
    // logging below starts only after that.
    m.cursor_moved = true;
    while (m.cursor_moved) {
      if (esc_waiting()) return abort(kKindRightLog);
      idle();
    }
  }
  const std::string_view path = field_text(c_.batch.record.right.path);
  m.name_buffer = std::string(path.empty() ? m.right_header.path() : path);
  if (!commands::log_to_path(c_.windows, std::string(m.name_buffer), commands::LogCaller::kBatch))
    return abort(kKindRightLog);
  // The log call returning is not enough in remote mode: the functions need entries to work on, so
  // the step waits for a listing.
  while (remote() && !right_has_listing()) {
    if (esc_waiting()) return abort(kKindRightLog);
    idle();
  }
  windows::clear_window_area(c_.windows, Half::kRight);
  windows::draw_right_window(c_.windows);
  windows::toggle_bar(c_.windows);
  return true;
}

// 8. One window's function.
bool BatchRunner::run_function(bool right_window, bool second) {
  make_current(right_window);
  const WindowJob& job = right_window ? c_.batch.record.right : c_.batch.record.left;
  // A window without a function runs nothing, so there is no second job for
  // the pause to let the user see coming.
  if (field_text(job.include).empty()) return true;
  if (second) c_.input.timed_pause();
  switch (job.function) {
    case kFunctionWildcopy:
      wildcopy(job, right_window);
      break;
    case kFunctionDircopy:
      dircopy(job, right_window);
      break;
    case kFunctionErase:
      erase(job);
      break;
    default:
      break;  // no such function: nothing to do
  }
  if (records::pending_kind(c_.shell.pending_operation) == records::kPendingNone) return true;
  c_.batch.inner_kind = c_.shell.pending_operation;
  return abort_function(right_window);
}

void BatchRunner::wildcopy(const WindowJob& job, bool right_window) {
  if (!d_.copy.copy_checks()) return;
  // The count is taken before the copy so that a listing that arrives during it is noticed: 4
  // before and 5 after means no wait.
  const uint32_t listings = c_.cable_link.listings_received;
  d_.copy.wildcopy_run(field_text(job.include), field_text(job.exclude));
  receive_remote_copy(right_window);
  await_copied_listing(right_window, listings);
}

void BatchRunner::dircopy(const WindowJob& job, bool right_window) {
  if (!d_.copy.copy_checks()) return;
  // Includes are tagged first and excludes untagged after them; in the other order a file matching
  // both would end up tagged.
  group_tag(windows::kTagTagged, 'D', field_text(job.include));
  group_tag(windows::kTagNone, 'B', field_text(job.exclude));
  c_.input.timed_pause();
  const uint32_t listings = c_.cable_link.listings_received;
  d_.copy.copy_tagged();
  receive_remote_copy(right_window);
  await_copied_listing(right_window, listings);
}

// A copy from the left window wrote into the other computer's directory,
// which reads its listing again and sends it. Until it has arrived the right
// window shows entries that are no longer where they were, and a right-window
// step (tags, Erase by position) would act on the old ones.
void BatchRunner::await_copied_listing(bool right_window, uint32_t listings_before) {
  if (right_window || !remote()) return;
  if (records::pending_kind(c_.shell.pending_operation) != records::kPendingNone) return;
  const uint64_t deadline = c_.host.clock.monotonic_ms() + kCopiedListingWaitMs;
  while (right_has_listing() && c_.cable_link.listings_received == listings_before &&
         c_.host.clock.monotonic_ms() < deadline)
    idle();
}

void BatchRunner::erase(const WindowJob& job) {
  group_tag(windows::kTagTagged, 'F', field_text(job.include));
  group_tag(windows::kTagNone, 'B', field_text(job.exclude));
  c_.input.timed_pause();
  // Tags set before the batch count too, so the erase can run even when the include text matched
  // nothing.
  if (any_tagged(c_.window_model)) commands::tag_erase(c_.windows, true, false);
}

// Adds to the tags already set, here and on the other computer.
void BatchRunner::group_tag(uint8_t tag_value, char mode_letter, std::string_view spec) {
  const std::string list = windows::build_spec_list(spec);
  if (remote()) {
    // The message to the other computer has a fixed-size list: a shorter one is filled with zeros
    // and a longer one is cut to fit.
    std::array<uint8_t, windows::kGroupTagListBytes> first{};
    std::copy_n(list.begin(), std::min(list.size(), first.size()), first.begin());
    c_.windows.link.send_group_tag(tag_value, mode_letter, first);
  }
  windows::apply_group_tag(c_.window_model, tag_value, mode_letter, list);
  windows::draw_tag_columns(c_.windows, c_.window_model.current_half());
}

void BatchRunner::receive_remote_copy(bool right_window) {
  // A copy out of the left window sends from this side, so there is nothing to receive.
  if (!right_window || !remote()) return;
  // The other computer sends the files. What it sends before the transfer
  // (it releases this computer as its copy starts) is handled on the way;
  // the transfer (CMD_FILES) runs this computer's receiving side to the end.
  link::CableLink& cable = c_.cable_link;
  while (right_has_listing() && cable.await_next_block()) {
    // The code is kept before the dispatch so that the test below does not depend on what the
    // handler leaves in the block.
    const uint8_t code = cable.block().command();
    cable.dispatch_command();
    if (code == link::CMD_FILES) return;
  }
}

// Kinds 11-14: the copy or erase that was interrupted goes on first.
bool BatchRunner::resume_inner(uint8_t kind) {
  const bool right_window =
      kind == kKindLeftFirstRightFunction || kind == kKindRightFirstRightFunction;
  c_.shell.pending_operation = c_.batch.inner_kind;
  const uint8_t inner = records::pending_kind(c_.batch.inner_kind);
  if (inner == records::kPendingTagErase) {
    commands::tag_erase(c_.windows, true, false);
  } else if (inner != records::kPendingNone) {
    const uint32_t listings = c_.cable_link.listings_received;
    d_.copy.resume_copy();
    receive_remote_copy(right_window);
    await_copied_listing(right_window, listings);
  }
  if (records::pending_kind(c_.shell.pending_operation) == records::kPendingNone) return true;
  c_.batch.inner_kind = c_.shell.pending_operation;
  return abort_function(right_window);
}

bool BatchRunner::abort_function(bool right_window) {
  // The kind records both which window started and which was interrupted, because a resume needs
  // both to know whether a function is still to come. With the right window first and the left one
  // interrupted, none is.
  if (!first_is_right())
    return abort(right_window ? kKindLeftFirstRightFunction : kKindLeftFirstLeftFunction);
  return abort(right_window ? kKindRightFirstRightFunction : kKindRightFirstLeftFunction);
}

// 9.
BatchRunner::Outcome BatchRunner::end() {
  c_.shell.batch_name.clear();
  // The hold is released even when another batch follows; that batch sets it again in
  // establish_link.
  c_.peer->send_batch_hold(kHoldOff);
  switch (c_.batch.record.when_complete) {
    case kQuitCorvane:
      if (c_.settings.live.generate_report) d_.report.report_batch_complete();
      c_.console.show_cursor();
      shell::quit_program(c_);
      return Outcome::kEnded;
    case kRunNextBatch:
      // A batch that chains writes no completion line to the report.
      return chain() ? Outcome::kChained : Outcome::kEnded;
    default:
      break;
  }
  if (c_.settings.live.generate_report) d_.report.report_batch_complete();
  ui::Console& con = c_.console;
  con.clear_message_line();
  con.beep();
  con.print_text(kBatchComplete, ui::Colour::kHiLight);
  c_.input.timed_pause();
  shell::draw_status_line(c_);
  c_.peer->release_control();
  return Outcome::kEnded;
}

bool BatchRunner::chain() {
  const std::string next(field_text(c_.batch.record.next_batch));
  const std::string name = shell::normalize_batch_name(next);
  c_.shell.batch_name = name;
  // A failed load does not go through abort: no name is kept for a resume, and the recorded kind
  // is one that resume_batch refuses.
  if (!load_batch_file(c_, name, next)) {
    set_kind(kKindNextBatch);
    c_.peer->send_pending(c_.shell.pending_operation);
    c_.shell.batch_name.clear();
    return false;
  }
  // The load filled only the working copy of the settings, so they are applied before
  // run_with_report reads the live ones for the next batch.
  options::apply_options(c_.settings, d_.options_host);
  c_.batch.current_batch_name = name;
  load_batch_form(c_.menus, c_.batch.record);
  windows::clear_window_area(c_.windows, Half::kLeft);
  windows::draw_left_window(c_.windows);
  shell::draw_status_line(c_);
  return true;
}

bool BatchRunner::abort(uint8_t kind) {
  // The kind is set first because it is sent to the other computer further down.
  set_kind(kind);
  c_.peer->take_control();
  d_.copy.clear_copy_aborted();
  ui::Console& con = c_.console;
  con.clear_message_line();
  con.beep();
  con.print_text(kBatchAborted, ui::Colour::kHiLight);
  c_.input.timed_pause();
  con.clear_message_line();
  c_.peer->send_pending(c_.shell.pending_operation);
  // The name is set aside before it is cleared; without this a resume would run and report under
  // an empty name.
  c_.batch.disarmed_name = c_.shell.batch_name;
  c_.shell.batch_name.clear();
  if (c_.settings.live.generate_report) d_.report.report_batch_aborted();
  c_.peer->send_batch_hold(kHoldOff);
  c_.peer->release_control();
  // The result is false in every case, so a step can abort and stop the run in one return
  // statement.
  return false;
}

}  // namespace crv::batch
