#include "commands/copy_end.h"

#include "commands/copy_progress.h"
#include "commands/copy_screen.h"
#include "link/block_protocol.h"
#include "link/file_transfer.h"
#include "windows/read_listing.h"

namespace crv::commands {
namespace {

constexpr uint64_t kSummaryPollUs = 50000;

// A key, or (Remote mode) the other computer starting a command; true for
// a key.
bool wait_key_or_command(CopyContext& ctx) {
  platform::Keyboard& kb = ctx.win.keyboard;
  if (!ctx.protocol) {
    ctx.win.input.wait_key_quiet();
    return true;
  }
  link::PortDriver& driver = ctx.protocol->driver();
  ctx.win.console.present();
  for (;;) {
    if (kb.peek()) {
      kb.read();
      return true;
    }
    if (driver.wait_input_until(driver.clock().monotonic_us() + kSummaryPollUs)) return false;
    kb.wait(std::chrono::milliseconds(1));
  }
}

}  // namespace

void update_free_space(windows::WindowContext& win, windows::Half h) {
  windows::WindowHeader& header = win.model.header(h);
  header.set_free_text(windows::get_free_space(win.fs, windows::path_drive_number(header.path())));
}

void read_other_listing(windows::WindowContext& win) {
  windows::WindowModel& m = win.model;
  m.store_window_state();
  // read_listing is given no half, so the other window is made current for the call. The flip back
  // comes before load_window_state, so that the window the user was in is the one loaded.
  m.right_current = !m.right_current;
  windows::read_listing(win);
  m.right_current = !m.right_current;
  m.load_window_state();
}

CopyCheck copy_check(const CopyContext& ctx) {
  if (!ctx.remote()) return CopyCheck::kLocal;
  return ctx.state.file_check_used ? CopyCheck::kWholeFile : CopyCheck::kSumsOnly;
}

void show_copy_summary(CopyContext& ctx, const CopyCounters& counters, bool aborted,
                       bool target_full) {
  while (ctx.win.keyboard.peek()) ctx.win.keyboard.read();
  progress_finish(ctx);
  write_copy_summary(ctx.win.console, counters, ctx.simulate(), aborted);
  if (!ctx.shell.batch_running()) {
    write_summary_key_request(ctx.win.console, target_full);
    // Only a key ends the hold of the other computer: a summary ended by
    // the other computer's command (its own release, most often) sends
    // nothing, or both would be sending at once until one gives up.
    if (wait_key_or_command(ctx)) ctx.win.link.release_control();
  }
  ctx.state.counters = {};
  ctx.state.file_check_used = false;
}

void end_of_copy(CopyContext& ctx) {
  CopyState& st = ctx.state;
  windows::WindowModel& m = ctx.win.model;
  const bool aborted = st.aborted();
  if (!aborted || st.source_failed) ctx.win.pending_operation = 0;
  // In Remote mode the end block carries the pending operation to the other
  // computer, which is still inside the copy and would take a separate
  // message for a step of it.
  if (ctx.settings().generate_report != 0)
    ctx.report.copy_summary(st.counters, ctx.simulate(), aborted, st.target_full, copy_check(ctx));
  const CopyCounters counters = st.counters;
  if (ctx.remote()) {
    link::send_copy_end(ctx);
    show_copy_summary(ctx, counters, aborted, st.target_full);
    if (st.source_failed) windows::read_listing(ctx.win);
  } else {
    show_copy_summary(ctx, counters, aborted, st.target_full);
    update_free_space(ctx.win, windows::Half::kLeft);
    update_free_space(ctx.win, windows::Half::kRight);
    read_other_listing(ctx.win);
  }
  st.source_failed = false;
  m.saved_name_buffer = m.name_buffer;
  ctx.shell.redraw_main_screen();
}

}  // namespace crv::commands
