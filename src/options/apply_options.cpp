#include "options/apply_options.h"

namespace crv::options {
namespace {

bool is_set(uint8_t b) { return b != records::kNo; }

}  // namespace

void apply_options(records::SettingsState& state, OptionsHost& host) {
  const records::SettingsRecord old = state.live;
  const records::SettingsRecord& next = state.working;
  const bool old_remote = !is_set(old.right_window_local);
  const bool new_remote = !is_set(next.right_window_local);

  // 1. The link: the hold ends; a new port means this computer leaves it.
  if (old_remote) {
    host.release_control();
    if (next.port != old.port) {
      host.clear_seven_wire_used();
      host.leave_link();
      host.reset_right_window();
    }
  }
  // 2-3. Local to Remote starts afresh; a link that stays is told the news.
  if (!old_remote && new_remote) {
    host.reset_right_window();
  } else if (old_remote) {
    host.send_settings(next);
  }
  // 4. The port for a Remote window.
  if (new_remote) {
    if (!host.select_port(next.port)) host.set_port_missing();
    host.program_uart(next.baud_index);
  }
  // 5. The settings again, now at the new speed.
  state.live.parallel_mode = next.parallel_mode;
  if (new_remote) host.send_settings(next);
  // 6. The right window changes sides.
  if (old_remote != new_remote) {
    if (!new_remote) {
      host.leave_link();
      host.init_local_right_window();
    } else {
      host.right_window_to_remote();
    }
  }
  // 7. The working copy becomes the live record.
  state.live = next;
  // 8. The report file.
  if (is_set(old.generate_report) && !is_set(next.generate_report)) {
    host.report_stop();
  } else if (!is_set(old.generate_report) && is_set(next.generate_report)) {
    host.report_start();
    host.read_both_listings();
  }
  // 9. The listings: read again when what they hold changes, else sorted.
  const bool hidden_changed = is_set(old.show_hidden) != is_set(next.show_hidden);
  const bool now_unsorted = next.sort_by == records::kSortNone && old.sort_by != records::kSortNone;
  if (hidden_changed || now_unsorted) {
    host.reset_both_cursors();
    host.read_both_listings();
    host.mark_listing_pending();
  } else if (next.sort_by != old.sort_by ||
             is_set(next.sort_descending) != is_set(old.sort_descending)) {
    host.sort_both_listings();
  }
  // 10. Transfer parameters; a pending listing goes out at once.
  host.set_chunk_size(state.live);
  if (host.listing_pending() && new_remote) host.idle_poll();
}

}  // namespace crv::options
