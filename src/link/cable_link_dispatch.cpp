// The dispatch of received command blocks, and the handlers that change only
// this computer's state: holding, pending operations, tags and cursors.

#include <algorithm>
#include <string>

#include "link/cable_link.h"
#include "link/command_args.h"
#include "link/command_table.h"
#include "link/listing_exchange.h"
#include "platform/le_bytes.h"
#include "records/pending_operation.h"
#include "shell/computer.h"
#include "shell/main_loop.h"
#include "windows/cursor_keys.h"
#include "windows/name_match.h"
#include "windows/tagging.h"
#include "windows/window_draw.h"
#include "windows/window_headers.h"

namespace crv::link {
namespace {

// Carries out what the other computer asks. dispatch_command looks the command byte up in
// kHandlers, and the handler found there reads its arguments from protocol_.block, changes the
// shell state or the window model, and redraws what changed. A listing needs more than its block:
// the data follow and are gathered in received_listing_, and they replace the right window's
// listing only after passing the checks. Handlers that need an answer sent back often just raise
// listing_changed or cursor_moved and leave the sending to idle_poll.
constexpr uint8_t kPendingReceivedMask = 0x8F;
constexpr std::string_view kAllNames = "*.*";

}  // namespace

// The command code is the index, so the order must follow the code values; on_copy stands twice
// because two codes share it. Leaving an entry out would still compile, but the later handlers
// would shift down by one code and the last place would hold a null pointer.
const std::array<CableLink::Handler, kCommandCount> CableLink::kHandlers = {
    &CableLink::on_cursor,
    &CableLink::on_listing,
    &CableLink::on_hold,
    &CableLink::on_release,
    &CableLink::on_leave,
    &CableLink::on_log,
    &CableLink::on_tree,
    &CableLink::on_directory,
    &CableLink::on_tree_data,
    &CableLink::on_erase,
    &CableLink::on_rename,
    &CableLink::on_files,
    &CableLink::on_copy,
    &CableLink::on_copy,
    &CableLink::on_tag,
    &CableLink::on_group_tag,
    &CableLink::on_tag_directories,
    &CableLink::on_settings,
    &CableLink::on_view,
    &CableLink::on_again_tag,
    &CableLink::on_send_listing,
    &CableLink::on_batch_hold,
    &CableLink::on_report_logged,
    &CableLink::on_report_erased,
    &CableLink::on_pending,
    &CableLink::on_proceed,
    &CableLink::on_path_file,
    &CableLink::on_path_entry,
    &CableLink::on_store_tree,
};

void CableLink::dispatch_command() {
  const uint8_t code = protocol_.block.command();
  if (code == CMD_EXTENSIONS) {
    if (handlers.received) handlers.received("CMD_EXTENSIONS", protocol_.block);
    on_extensions();
    return;
  }
  const CommandInfo* info = command_info(code);
  if (!info) return;
  if (handlers.received) handlers.received(info->name, protocol_.block);
  const platform::ServingPeerScope serving(c_.host.fs, true);
  (this->*kHandlers[code])();
}

// --- Holding.

void CableLink::on_hold() {
  c_.shell.remote_in_control = true;
  show_remote_in_control();
}

void CableLink::on_release() {
  c_.shell.remote_in_control = false;
  c_.console.clear_message_line();
  c_.main_screen.draw_status_line();
}

void CableLink::on_leave() { reset_link(); }

void CableLink::on_batch_hold() {
  c_.shell.remote_batch_hold = protocol_.block.arguments()[value_args::kValue];
  c_.main_screen.draw_status_line();
}

void CableLink::on_pending() {
  // The mask keeps bits 0 to 3 and bit 7 and clears bits 4 to 6: a received 0xF5 is stored as
  // 0x85.
  c_.shell.pending_operation =
      protocol_.block.arguments()[value_args::kValue] & kPendingReceivedMask;
  // While the other computer is in control the status line is left alone; on_release draws it with
  // the new value.
  if (!c_.shell.remote_in_control) c_.main_screen.draw_status_line();
}

void CableLink::on_proceed() {
  const uint8_t sent = protocol_.block.arguments()[value_args::kValue];
  const uint8_t kind = records::pending_kind(sent);
  if (kind == records::kPendingNone || kind == records::kPendingNotResumable) return;
  if (c_.settings.live.generate_report != 0 && c_.hooks.report_proceeded)
    c_.hooks.report_proceeded(kind);
  // The operation was started here: as this computer sees it, its window is
  // the other one, and it is resumed here.
  const auto own =
      static_cast<uint8_t>(records::pending_for_peer(sent) | records::kPendingStartedHere);
  if (kind < records::kPendingBatchFirst) {
    windows::WindowModel& m = c_.window_model;
    m.store_window_state();
    m.right_current = records::pending_on_right(own);
    m.load_window_state();
  }
  shell::resume_pending_operation(c_, own);
}

void CableLink::on_report_logged() {
  const auto path = field_text(protocol_.block.arguments(), report_args::kPath, kPathFieldSize);
  // The text goes into the report only if the field holds a valid path and reporting is on;
  // otherwise the message is dropped without an answer.
  if (!path || !is_peer_path(*path) || c_.settings.live.generate_report == 0) return;
  c_.main_screen.write_report_line("-> Logged: " + std::string(*path));
}

void CableLink::on_report_erased() {
  const auto path = field_text(protocol_.block.arguments(), report_args::kPath, kPathFieldSize);
  if (!path || !is_peer_path(*path) || c_.settings.live.generate_report == 0) return;
  c_.main_screen.write_report_line("-> Erased: " + std::string(*path));
}

// Sends nothing itself: idle_poll sees the flag and sends the listing on a later pass.
void CableLink::on_send_listing() { c_.window_model.listing_changed = true; }

// --- Tags.

void CableLink::on_tag() {
  windows::WindowModel& m = c_.window_model;
  windows::WindowContext& ctx = c_.windows;
  const auto ref =
      locate_record(m.listing, get_u16le(protocol_.block.arguments(), tag_args::kPosition));
  if (!ref) return;  // outside the listing, or an empty one
  const auto rec = m.listing.record(ref->half, ref->index);
  // The command carries a position but no tag value, so the tag is flipped, and the two copies
  // agree afterwards only if they agreed before. A dot entry keeps its tag, yet the cursor still
  // steps on below.
  if (!windows::record_is_dot(rec)) {
    uint8_t& tag = rec[windows::dir_entry_offset::kTag];
    tag = tag == windows::kTagTagged ? windows::kTagNone : windows::kTagTagged;
  }
  if (ref->half != m.current_half()) {
    // The sender's cursor moved in its window; this computer's mirror of it
    // is not the current one here, so its stored state steps down.
    windows::WindowState& s = m.stored_state(ref->half);
    // On the last entry nothing moves. Elsewhere the index grows by one and the row goes with it;
    // on the bottom row the index grows alone, which scrolls the page, so the whole window is
    // drawn again instead of just the tag columns.
    if (s.cursor_index < s.last_index) {
      ++s.cursor_index;
      if (s.page_row < windows::kWindowLines - 1) {
        ++s.page_row;
        ++s.screen_row;
      } else {
        windows::clear_window_area(ctx, ref->half);
        windows::draw_window(ctx, ref->half);
        return;
      }
    }
    windows::draw_tag_columns(ctx, ref->half);
    return;
  }
  m.load_window_state();
  // The bar is switched off at the old row before the move and on again at the new one, so these
  // two calls must stay paired.
  windows::toggle_bar(ctx);
  windows::move_down(ctx);
  windows::draw_scroll_bar(ctx);
  windows::draw_tag_columns(ctx, ref->half);
  windows::toggle_bar(ctx);
}

void CableLink::on_group_tag() {
  const auto args = protocol_.block.arguments();
  const uint8_t value = args[group_tag_args::kTagValue];
  const char mode = static_cast<char>(args[group_tag_args::kMode]);
  // Value and mode are checked before any state changes, so a bad block leaves the tags and the
  // window as they were.
  if (value != windows::kTagTagged && value != windows::kTagNone) return;
  if (mode != 'F' && mode != 'D' && mode != 'B') return;
  // Built with an explicit length because the list is a fixed field filled up with 0xFF, not a
  // null-terminated string.
  const std::string list(reinterpret_cast<const char*>(args.data() + group_tag_args::kList),
                         group_tag_args::kListSize);
  windows::WindowModel& m = c_.window_model;
  m.load_window_state();
  windows::apply_group_tag(m, value, mode, list);
  windows::draw_tag_columns(c_.windows, m.current_half());
  windows::toggle_bar(c_.windows);
}

void CableLink::on_tag_directories() {
  windows::WindowModel& m = c_.window_model;
  m.load_window_state();
  windows::apply_group_tag(m, windows::kTagTagged, 'D', windows::build_spec_list(kAllNames));
  windows::draw_tag_columns(c_.windows, m.current_half());
  windows::toggle_bar(c_.windows);
}

void CableLink::on_again_tag() {
  windows::WindowModel& m = c_.window_model;
  make_left_current();
  // The tags are about to change in this computer's own listing, so the other computer's copy has
  // to be replaced.
  m.listing_changed = true;
  windows::again_tag(m);
  windows::draw_tag_columns(c_.windows, windows::Half::kLeft);
  windows::toggle_bar(c_.windows);
}

// --- Cursors and listings.

void CableLink::on_cursor() {
  if (!c_.window_model.listing.has_listing(windows::Half::kRight)) {
    c_.window_model.cursor_moved = true;  // our own position goes back instead
    return;
  }
  mirror_cursor();
}

void CableLink::mirror_cursor() {
  windows::WindowModel& m = c_.window_model;
  windows::WindowContext& ctx = c_.windows;
  const auto args = protocol_.block.arguments();
  // The sender has already turned the flag round, so it names a window as this computer sees it.
  const bool right = args[cursor_args::kWindowFlag] != 0;
  const windows::WindowState got =
      windows::decode_window_state(args.subspan(cursor_args::kState, windows::kWindowStateSize));
  m.load_window_state();
  windows::toggle_bar(ctx);
  if (right != m.right_current) {
    m.store_window_state();
    m.right_current = right;
    m.load_window_state();
    c_.main_screen.draw_status_line();
  }
  windows::WindowState& s = m.state;
  // A position past this computer's copy of the listing stops at its last
  // entry (only a listing send that failed before this cursor send did leaves
  // the copies apart).
  const windows::WindowState want = clamp_window_state(got, s.last_index);
  const unsigned from = s.cursor_index;
  // Targets up to 20 entries away are reached step by step, farther ones by a full redraw. Raising
  // from to 20 before subtracting keeps the unsigned value from wrapping: from 50 the range is 30
  // to 70, from 5 it is 0 to 40.
  const unsigned lo = std::max(from, 20u) - 20;
  const unsigned hi = lo + 40;
  if (want.cursor_index >= lo && want.cursor_index <= hi) {
    while (s.cursor_index < want.cursor_index) windows::move_down(ctx);
    while (s.cursor_index > want.cursor_index) windows::move_up(ctx);
    // Compared with got, not want, so that a clamped position does not pass as a full match. If
    // last_index is 9 here and the sender is on 12, the walk stops at 9, the test fails and the
    // window is drawn afresh.
    if (s.page_row == got.page_row && s.last_index == got.last_index &&
        s.cursor_index == got.cursor_index) {
      s.screen_row = static_cast<uint8_t>(s.page_row + windows::kWindowTopRow);
      m.store_window_state();
      windows::draw_scroll_bar(ctx);
      windows::toggle_bar(ctx);
      return;
    }
  }
  // last_index is not taken over, because it describes this computer's copy of the listing.
  s.page_row = want.page_row;
  s.cursor_index = want.cursor_index;
  s.screen_row = static_cast<uint8_t>(s.page_row + windows::kWindowTopRow);
  m.store_window_state();
  windows::clear_window_area(ctx, m.current_half());
  windows::draw_current_window(ctx);
  windows::draw_scroll_bar(ctx);
  windows::toggle_bar(ctx);
}

void CableLink::on_listing() { store_received_listing(); }

void CableLink::store_received_listing() {
  windows::WindowModel& m = c_.window_model;
  windows::WindowContext& ctx = c_.windows;
  const CommandBlock announced = protocol_.block;
  const uint16_t length = announced.listing_length();
  const auto data = std::span<uint8_t>(received_listing_)
                        .first(std::min<size_t>(length, received_listing_.size()));
  const auto args = announced.arguments();
  const auto header =
      std::span<const uint8_t>(args).subspan(listing_args::kHeader, windows::kHeaderBlockSize);
  // A listing that does not cross whole, or does not fit once it has, counts
  // as a failed reception.
  std::optional<windows::WindowState> state;
  if (listing_length_fits(length) && protocol_.receive_data(data, kListingChunkSize))
    state = check_received_listing(
        data,
        windows::decode_window_state(args.subspan(listing_args::kState, windows::kWindowStateSize)),
        header);
  if (!state) {
    listing_reception_failed();
    if (--listing_failures == 0) c_.port.disable_seven_wire();
    return;
  }
  listing_failures = kListingFailuresStart;
  ++listings_received;
  const auto half = m.listing.half(windows::Half::kRight);
  std::copy(data.begin(), data.end(), half.begin());
  m.right_state = *state;
  std::copy(header.begin(), header.end(), m.right_header.block().begin());
  if (m.right_current) m.load_window_state();
  if (c_.shell.main_screen_covered) return;
  windows::clear_window_area(ctx, windows::Half::kRight);
  c_.main_screen.draw_title_and_frame();
  windows::draw_window_headers(ctx);
  windows::draw_right_window(ctx);
  windows::draw_scroll_bar(ctx);
  if (m.right_current) windows::toggle_bar(ctx);
  if (c_.shell.remote_in_control) show_remote_in_control();
}

// Gives up less than reset_link does: the left window's contents and the changed flags stay as
// they are, and a later listing can fill the right window again.
void CableLink::listing_reception_failed() {
  windows::WindowModel& m = c_.window_model;
  m.listing.put_marker(windows::Half::kRight, 0, windows::kNoListing);
  draw_link_message(c_.windows.normal_attr());
  // A window without a listing must not stay current, so the left one takes over and gets the bar.
  if (m.right_current) {
    m.right_current = false;
    m.load_window_state();
    windows::toggle_bar(c_.windows);
  }
}

}  // namespace crv::link
