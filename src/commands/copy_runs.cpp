/*
 * Starts, drives and resumes the copy runs. Each run passes through start_run, which either hands
 * the job to the other computer or empties the shared copy state; the loops then feed directories
 * to walk_directory and files, in batches, to send_work_list, and end_of_copy closes the run. The
 * phase, the pending work list and the two loop positions are updated as the work advances, so
 * that resume_copy can pick up an interrupted run at the same place. A request sent by
 * send_copy_request comes out in handle_copy_request, which starts the same runs from the left
 * window.
 */
#include "commands/copy_runs.h"

#include <string>

#include "commands/copy_end.h"
#include "commands/copy_progress.h"
#include "commands/copy_screen.h"
#include "commands/copy_send.h"
#include "commands/copy_walk.h"
#include "link/block_protocol.h"
#include "link/file_transfer.h"
#include "platform/le_bytes.h"
#include "records/pending_operation.h"
#include "ui/input.h"
#include "windows/dir_entry.h"
#include "windows/window_ops.h"

namespace crv::commands {
namespace {

using windows::Half;

link::LinkGate gate_of(CopyContext& ctx) {
  return {ctx.win.settings.right_window_local != 0, ctx.win.model.listing_changed,
          ctx.win.model.listing.has_listing(Half::kRight)};
}

// CMD_COPY to the other computer, which then runs the copy as sender.
bool send_copy_request(CopyContext& ctx, CopyRun run) {
  if (!ctx.protocol) return false;
  link::CommandBlock& b = ctx.protocol->block;
  b.set_command(link::CMD_COPY);
  auto args = b.arguments();
  args[0] = static_cast<uint8_t>(run);
  if (run == CopyRun::kWildcopy) {
    // The run code takes argument byte 0, the include spec bytes 1-40 and the exclude spec bytes
    // 41-80. Cutting to 39 characters leaves one byte of each field free. handle_copy_request
    // reads the same layout, so both must change together.
    put_text(args, 1, kCopyRequestSpecSize,
             std::string_view(ctx.state.include_spec).substr(0, kCopyRequestSpecSize - 1));
    put_text(args, 1 + kCopyRequestSpecSize, kCopyRequestSpecSize,
             std::string_view(ctx.state.exclude_spec).substr(0, kCopyRequestSpecSize - 1));
  }
  return ctx.protocol->send_command(gate_of(ctx));
}

// The common start of a run. False when the run ends here: handed to the
// other computer, or the checks say no go.
bool start_run(CopyContext& ctx, CopyRun run) {
  windows::WindowModel& m = ctx.win.model;
  CopyState& st = ctx.state;
  ctx.win.pending_operation = records::kPendingStartedHere;
  if (m.right_current) ctx.win.pending_operation |= records::kPendingRightWindow;
  if (run == CopyRun::kCursorEntry && !ctx.win.link.take_control()) return false;
  ctx.win.link.release_control();
  // This comes before copy_checks: when the current window shows the other computer, the checks
  // are left to the start_run over there. Both results return false, since a request handed over
  // successfully also ends the run here.
  if (ctx.win.current_is_remote()) {
    if (!send_copy_request(ctx, run)) {
      ctx.win.link.reset_link();
      return false;
    }
    ctx.shell.set_remote_in_control(true);
    return false;
  }
  if (run != CopyRun::kWildcopy && !copy_checks(ctx)) return false;
  if (ctx.remote()) ctx.win.link.settle_extensions();
  if (run == CopyRun::kWildcopy) {
    st.filter.set_from_specs(st.include_spec, st.exclude_spec);
  } else {
    st.filter.set_copy_all();
  }
  // Everything a resume relies on is cleared here. A position left from an earlier run would make
  // directory_loop start partway down the listing and skip entries.
  st.work_list.reset();
  st.walk = {};
  st.directory_walking.reset();
  st.directory_loop_next = 0;
  st.file_loop_next = 0;
  st.source_failed = false;
  // Against the other computer the source is the left half whichever window is current; in a local
  // copy it is the current half, and the target is the half opposite.
  const Half source = ctx.remote() ? Half::kLeft : m.current_half();
  st.source_path = std::string(m.header(source).path());
  st.target_path = std::string(m.header(windows::other_half(source)).path());
  draw_copy_screen(ctx.win.console, st.target_path, ctx.settings());
  return true;
}

bool esc_typed(CopyContext& ctx) {
  // The peek comes first so that a copy in progress does not stop to wait for a key. A key other
  // than Esc is read and dropped.
  if (!ctx.win.keyboard.peek()) return false;
  return ctx.win.keyboard.read().ch == ui::kKeyEsc;
}

std::span<const uint8_t> record_at(CopyContext& ctx, size_t index) {
  return ctx.win.model.listing.record(ctx.win.model.current_half(), index);
}

uint16_t position_of(CopyContext& ctx, size_t index) {
  return windows::ListingBuffer::position(ctx.win.model.current_half(), index);
}

// The directory loop of phases 4 (tagged directories) and 6 (Wildcopy):
// walks every directory it takes from `directory_loop_next` on.
bool directory_loop(CopyContext& ctx, bool tagged) {
  CopyState& st = ctx.state;
  windows::ListingBuffer& listing = ctx.win.model.listing;
  const Half h = ctx.win.model.current_half();
  for (size_t i = st.directory_loop_next; !listing.is_marker(h, i); ++i) {
    // Recorded before the Esc test, so an abort here leaves this entry as the first one to look at
    // on resume.
    st.directory_loop_next = i;
    if (esc_typed(ctx)) {
      st.copy_aborted = kAbortedHere;
      return false;
    }
    const auto rec = record_at(ctx, i);
    if (!windows::record_is_directory(rec) || windows::record_is_dot(rec)) continue;
    if (tagged && rec[windows::dir_entry_offset::kTag] != windows::kTagTagged) continue;
    // From here the directory belongs to the walk and the loop position moves past it. If the walk
    // of entry 5 is interrupted, directory_walking holds 5 and directory_loop_next 6:
    // resume_directories finishes 5 and the loop goes on at 6.
    st.directory_walking = i;
    st.directory_loop_next = i + 1;
    if (!walk_directory(ctx, windows::record_name(rec))) return false;
    st.directory_walking.reset();
    // The tag changes only after the whole directory was walked, and a simulated copy leaves it
    // alone so that the entries stay tagged for a real one.
    if (tagged && !ctx.simulate())
      listing.record(h, i)[windows::dir_entry_offset::kTag] = windows::kTagCopied;
  }
  st.directory_loop_next = 0;
  return true;
}

// The file loop of phases 5 (tagged files) and 7 (Wildcopy), from
// `file_loop_next` on, in batches of 4071 bytes; ends with the last batch.
bool file_loop(CopyContext& ctx, bool tagged) {
  CopyState& st = ctx.state;
  windows::ListingBuffer& listing = ctx.win.model.listing;
  const Half h = ctx.win.model.current_half();
  st.work_list.reset();
  for (size_t i = st.file_loop_next; !listing.is_marker(h, i); ++i) {
    const auto rec = record_at(ctx, i);
    if (windows::record_is_directory(rec)) continue;
    if (tagged && rec[windows::dir_entry_offset::kTag] != windows::kTagTagged) continue;
    add_candidate(ctx, rec, position_of(ctx, i));
    // The length counts the 70-byte header and the 2-byte end word. The test follows the append,
    // so a list of 4070 bytes can still take an entry of up to 25 bytes and go out at 4095.
    if (st.work_list.length() >= kWindowBatchLimit) {
      // Set before sending: if the send is aborted, the unfinished entries are still in the work
      // list and the scan must go on after them, not repeat them.
      st.file_loop_next = i + 1;
      if (!send_work_list(ctx)) return false;
      st.work_list.reset();
    }
  }
  // Also set before the send, so that an abort in the last batch resumes with the pending list
  // alone. That last list may hold no entries and is passed on all the same.
  st.file_loop_next = SIZE_MAX;  // nothing left to scan
  return send_work_list(ctx);
}

bool files_phase(CopyContext& ctx, bool tagged) {
  ctx.set_phase(tagged ? kPhaseTaggedFiles : kPhaseWildcopyFiles);
  ctx.state.file_loop_next = 0;
  return file_loop(ctx, tagged);
}

// A resumed file phase: the pending list, then the rest of the loop.
bool resume_files(CopyContext& ctx, bool tagged) {
  // The pending list has to go first, because file_loop begins by emptying the work list.
  if (!send_work_list(ctx)) return false;
  if (ctx.state.file_loop_next == SIZE_MAX) return true;
  return file_loop(ctx, tagged);
}

// A resumed directory phase: the walk that was interrupted, then the loop.
bool resume_directories(CopyContext& ctx, bool tagged) {
  CopyState& st = ctx.state;
  if (st.directory_walking) {
    if (!continue_walk(ctx)) return false;
    // directory_loop_next is already past this directory, so the loop will not come back to mark
    // it; the tag has to be changed here.
    if (tagged && !ctx.simulate())
      ctx.win.model.listing.record(ctx.win.model.current_half(),
                                   *st.directory_walking)[windows::dir_entry_offset::kTag] =
          windows::kTagCopied;
    st.directory_walking.reset();
  }
  if (tagged || ctx.settings().copy_subdirectories != 0) {
    if (!directory_loop(ctx, tagged)) return false;
  }
  return files_phase(ctx, tagged);
}

}  // namespace

void check_failed(CopyContext& ctx, std::string_view message) {
  ui::Console& con = ctx.win.console;
  con.clear_message_line();
  con.beep();
  con.print_text(message, ui::Colour::kHiLight);
  ctx.win.input.timed_pause();
  con.clear_message_line();
  ctx.win.shell.draw_status_line();
}

bool copy_checks(CopyContext& ctx) {
  windows::WindowModel& m = ctx.win.model;
  const Half h = m.current_half();
  // An empty listing refuses the copy without a message, unlike the two checks below.
  if (m.listing.empty(h)) return false;
  if (!m.listing.has_listing(windows::other_half(h))) {
    check_failed(ctx, kRemoteNotAvailable);
    return false;
  }
  // Equal paths matter only within one computer; the same path on two computers names two
  // different directories.
  if (!ctx.remote() && m.left_header.path() == m.right_header.path()) {
    check_failed(ctx, kSameDirectory);
    return false;
  }
  // The flag is cleared only once the cursor state has been sent, so a failed send leaves it set
  // for the next attempt.
  if (m.cursor_moved) {
    if (!ctx.shell.send_cursor_state()) {
      ctx.win.link.reset_link();
      return false;
    }
    m.cursor_moved = false;
  }
  return true;
}

void copy_cursor_entry(CopyContext& ctx) {
  const CopyProgressLine progress(ctx);
  windows::WindowModel& m = ctx.win.model;
  m.load_window_state();
  // Tested before start_run, so a dot entry leaves the pending operation and the screen untouched.
  if (windows::record_is_dot(m.cursor_record())) return;
  if (!start_run(ctx, CopyRun::kCursorEntry)) return;
  windows::copy_cursor_name(m);
  const auto rec = m.cursor_record();
  if (windows::record_is_directory(rec)) {
    ctx.set_phase(kPhaseCursorDirectory);
    // The result is not needed: end_of_copy follows a finished and an aborted walk alike.
    walk_directory(ctx, windows::record_name(rec));
  } else {
    ctx.set_phase(kPhaseCursorFile);
    add_candidate(ctx, rec, position_of(ctx, m.state.cursor_index));
    send_work_list(ctx);
  }
  end_of_copy(ctx);
}

void copy_tagged(CopyContext& ctx) {
  const CopyProgressLine progress(ctx);
  if (!start_run(ctx, CopyRun::kTagged)) return;
  ctx.set_phase(kPhaseTaggedDirectories);
  // After an abort in the directories the phase stays at the directory phase. resume_directories
  // then completes them and goes on to the files itself.
  if (directory_loop(ctx, true)) files_phase(ctx, true);
  end_of_copy(ctx);
}

void wildcopy_run(CopyContext& ctx) {
  const CopyProgressLine progress(ctx);
  if (!start_run(ctx, CopyRun::kWildcopy)) return;
  ctx.set_phase(kPhaseWildcopyDirectories);
  bool ok = true;
  if (ctx.settings().copy_subdirectories != 0) ok = directory_loop(ctx, false);
  if (ok) files_phase(ctx, false);
  end_of_copy(ctx);
}

bool resume_copy(CopyContext& ctx) {
  const uint8_t phase = ctx.phase();
  // Refused before anything is changed, so a caller can go on to try another kind of pending
  // operation.
  if (phase < kPhaseCursorDirectory || phase > kPhaseWildcopyFiles) return false;
  windows::WindowModel& m = ctx.win.model;
  m.load_window_state();
  m.name_buffer = m.saved_name_buffer;
  // The rest goes where the target window is now (the other computer may
  // have started again in another directory): the screen names that.
  const Half source = ctx.remote() ? Half::kLeft : m.current_half();
  ctx.state.target_path = std::string(m.header(windows::other_half(source)).path());
  const CopyProgressLine progress(ctx);
  draw_copy_screen(ctx.win.console, ctx.state.target_path, ctx.settings());
  // start_run is left out on purpose: it would empty the work list and reset the loop positions
  // that these branches continue from.
  switch (phase) {
    case kPhaseCursorFile:
      send_work_list(ctx);
      break;
    case kPhaseCursorDirectory:
      continue_walk(ctx);
      break;
    case kPhaseTaggedFiles:
      resume_files(ctx, true);
      break;
    case kPhaseWildcopyFiles:
      resume_files(ctx, false);
      break;
    case kPhaseTaggedDirectories:
      resume_directories(ctx, true);
      break;
    case kPhaseWildcopyDirectories:
      resume_directories(ctx, false);
      break;
    default:
      break;
  }
  end_of_copy(ctx);
  // True means there was a copy to resume, even if it was aborted again.
  return true;
}

void handle_copy_request(CopyContext& ctx, uint8_t run, std::string_view include_spec,
                         std::string_view exclude_spec) {
  windows::WindowModel& m = ctx.win.model;
  // The copy runs from this computer's own left window.
  m.store_window_state();
  // Switched between the store and the load, so that the old window's state is saved under its own
  // half before the left one's is loaded.
  m.right_current = false;
  m.load_window_state();
  // A run code outside 1 to 3 matches no case and starts nothing.
  switch (static_cast<CopyRun>(run)) {
    case CopyRun::kCursorEntry:
      copy_cursor_entry(ctx);
      break;
    case CopyRun::kTagged:
      copy_tagged(ctx);
      break;
    case CopyRun::kWildcopy:
      ctx.state.include_spec = std::string(include_spec);
      ctx.state.exclude_spec = std::string(exclude_spec);
      wildcopy_run(ctx);
      break;
  }
  // Run for the other computer, it is resumed there.
  ctx.win.pending_operation &= static_cast<uint8_t>(~records::kPendingStartedHere);
}

void handle_copy_request(CopyContext& ctx, const link::CommandBlock& block) {
  const auto args = block.arguments();
  handle_copy_request(ctx, args[0], get_text(args, 1, kCopyRequestSpecSize),
                      get_text(args, 1 + kCopyRequestSpecSize, kCopyRequestSpecSize));
}

}  // namespace crv::commands
