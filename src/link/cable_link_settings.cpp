// CMD_SETTINGS received: the other computer's options become this
// computer's, so that both copy, sort and filter alike.

#include "link/cable_link.h"
#include "link/command_args.h"
#include "shell/computer.h"
#include "windows/read_listing.h"
#include "windows/window_draw.h"
#include "windows/window_ops.h"

namespace crv::link {
namespace {

// A batch run's settings win on both computers.
constexpr int kBatchAnswerTries = 2;

}  // namespace

void CableLink::on_settings() {
  records::SettingsRecord& live = c_.settings.live;
  if (!c_.shell.batch_name.empty()) {
    send_settings(live, kBatchAnswerTries);
    return;
  }
  const auto taken = apply_settings_message(live, protocol_.block.arguments());
  if (!taken) return;
  const records::SettingsRecord before = live;
  live = *taken;
  live.generate_report = before.generate_report;  // each computer keeps its own

  link::PortDriver& port = c_.port;
  port.program_uart(live.baud_index);
  port.set_chunk_size(live.parallel_mode != 0, live.turbo_copy != 0, live.baud_index);

  windows::WindowModel& m = c_.window_model;
  if (live.show_hidden != before.show_hidden) {
    const bool right = m.right_current;
    read_left_listing();
    m.right_current = right;
    m.load_window_state();
    windows::reset_both_cursors(m);
    m.cursor_moved = true;
    m.listing_changed = true;
  } else if (live.sort_by != before.sort_by || live.sort_descending != before.sort_descending) {
    if (live.sort_by == records::kSortNone && before.sort_by != records::kSortNone) {
      const bool right = m.right_current;
      read_left_listing();
      m.right_current = right;
      m.load_window_state();
    }
    m.sort_right_half = false;
    windows::sort_listing(m, live);
    if (m.listing.has_listing(windows::Half::kRight)) {
      m.sort_right_half = true;
      windows::sort_listing(m, live);
    }
  }
  windows::draw_both_windows(c_.windows);
  c_.main_screen.draw_status_line();
  if (c_.shell.remote_in_control) show_remote_in_control();
}

}  // namespace crv::link
