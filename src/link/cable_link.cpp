// The sending side of the link, the bounded waits, losing the link and the
// idle pass.

#include "link/cable_link.h"

#include "link/command_args.h"
#include "link/listing_exchange.h"
#include "platform/le_bytes.h"
#include "records/pending_operation.h"
#include "shell/computer.h"
#include "windows/window_draw.h"
#include "windows/window_headers.h"

namespace crv::link {
namespace {

// Builds commands in the one block that protocol_ owns, sends them and waits for the answers. A
// sender fills the block with prepare and arguments() and then passes it on; a reply is received
// into that same block, so what was put there is gone after a wait. The timed waits share
// retry_within, which ends on success, on Esc or at the deadline. When the other computer stops
// answering, reset_link gives up its listing and returns to the left window. In the background,
// idle_poll sends a changed listing or cursor and dispatches a command that has come in.
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kIdlePollEvery = 2;

}  // namespace

// ui_ is declared before protocol_ in the class and is therefore built first, which matters
// because protocol_ is given it here.
CableLink::CableLink(shell::Computer& c)
    : c_(c), ui_(*this), protocol_(c.port, ui_), received_listing_(windows::kListingHalfSize) {}

bool CableLink::local() const { return c_.right_window_local(); }

// Built anew for each send, as the listing flags change between sends.
LinkGate CableLink::gate() const {
  return LinkGate{
      .right_window_local = local(),
      .listing_changed = c_.window_model.listing_changed,
      .remote_listing_valid = c_.window_model.listing.has_listing(windows::Half::kRight)};
}

void CableLink::prepare(uint8_t code) { protocol_.block.set_command(code); }

bool CableLink::send_command() { return protocol_.send_command(gate()); }

// Takes Esc out of the keyboard buffer when it finds it. Without drop_other_keys just the front
// key is looked at: any other key stays there for whoever reads it next, and Esc counts only once
// it is the next key.
bool CableLink::esc_pressed(bool drop_other_keys) {
  platform::Keyboard& kb = c_.host.keyboard;
  while (const auto key = kb.peek()) {
    if (key->ch == kEsc) {
      kb.read();
      return true;
    }
    if (!drop_other_keys) return false;
    kb.read();
  }
  return false;
}

// The attempt comes before both checks, so it is made at least once even when ms is 0. A running
// attempt is not cut short: with ms at 20000, one that starts at 19,900 and takes 500 still
// finishes, and the wait ends at 20,400.
template <class Attempt>
bool CableLink::retry_within(uint32_t ms, bool drop_other_keys, Attempt attempt) {
  platform::Clock& clock = c_.host.clock;
  const uint64_t deadline = clock.monotonic_ms() + ms;
  for (;;) {
    if (attempt()) return true;
    if (esc_pressed(drop_other_keys)) return false;
    if (clock.monotonic_ms() >= deadline) return false;
  }
}

bool CableLink::send_until_acknowledged() {
  if (local()) return true;
  return retry_within(bounds.resend_ms, false, [this] { return send_command(); });
}

bool CableLink::send_block_until_taken() {
  if (local()) return true;
  return retry_within(bounds.resend_ms, false, [this] { return protocol_.send_command_block(); });
}

bool CableLink::await_reply(std::optional<int> attempts) {
  if (attempts) {
    // A given count replaces the time limit, so the wait lasts as long as that many receive calls
    // take; Esc still ends it early.
    for (int i = 0; i < *attempts; ++i) {
      if (protocol_.receive_command_block()) return true;
      if (esc_pressed(false)) return false;
    }
    return false;
  }
  return retry_within(bounds.reply_ms, false, [this] { return protocol_.receive_command_block(); });
}

bool CableLink::await_next_block() {
  return retry_within(bounds.sequence_ms, c_.shell.remote_in_control,
                      [this] { return protocol_.receive_command_block(); });
}

bool CableLink::send_data_retried(std::span<const uint8_t> data, uint16_t chunk_size) {
  return retry_within(bounds.data_ms, false,
                      [&] { return protocol_.send_data(data, chunk_size) == SendResult::ok; });
}

bool CableLink::receive_data_retried(std::span<uint8_t> buffer, uint16_t chunk_size) {
  return retry_within(bounds.data_ms, false,
                      [&] { return protocol_.receive_data(buffer, chunk_size); });
}

// --- Holding and releasing.

bool CableLink::take_control() {
  prepare(CMD_HOLD);
  if (send_command()) return true;
  // A hold that is not acknowledged counts as a lost link; release_control, by contrast, ignores
  // its result.
  reset_link();
  return false;
}

void CableLink::release_control() {
  prepare(CMD_RELEASE);
  send_command();
}

void CableLink::show_remote_in_control() {
  c_.console.clear_message_line();
  c_.console.print_text(kRemoteInControl, ui::Colour::kHiLight);
}

void CableLink::reset_link() {
  if (local()) return;
  ui::Console& con = c_.console;
  const int row = con.cursor_row();
  const int col = con.cursor_col();
  windows::WindowModel& m = c_.window_model;
  protocol_.ext.forget_peer();
  offer_attempts = 0;
  settle_tried = false;
  m.listing.put_marker(windows::Half::kRight, 0, windows::kNoListing);
  m.right_state = windows::kInitialRightState;
  m.listing_changed = true;
  m.cursor_moved = true;
  draw_link_message(c_.windows.normal_attr());
  if (m.right_current) m.right_current = false;
  m.load_window_state();
  c_.main_screen.draw_title_and_frame();
  windows::draw_window_headers(c_.windows);
  windows::clear_window_area(c_.windows, windows::Half::kLeft);
  windows::draw_left_window(c_.windows);
  windows::draw_scroll_bar(c_.windows);
  windows::toggle_bar(c_.windows);
  con.set_cursor(row, col);
}

// --- Small sends.

bool CableLink::send_pending_operation(uint8_t pending_operation) {
  prepare(CMD_PENDING);
  protocol_.block.arguments()[value_args::kValue] = records::pending_for_peer(pending_operation);
  return send_command();
}

bool CableLink::send_leave() {
  prepare(CMD_LEAVE);
  return send_command();
}

bool CableLink::send_proceed(uint8_t pending_operation) {
  prepare(CMD_PROCEED);
  protocol_.block.arguments()[value_args::kValue] = pending_operation;
  return send_command();
}

bool CableLink::send_batch_hold(uint8_t value) {
  prepare(CMD_BATCH_HOLD);
  protocol_.block.arguments()[value_args::kValue] = value;
  return send_command();
}

bool CableLink::send_settings(const records::SettingsRecord& source, int tries) {
  if (local()) return true;
  for (int i = 0; i < tries; ++i) {
    prepare(CMD_SETTINGS);
    encode_settings_message(source, protocol_.block.arguments());
    if (protocol_.send_command_block()) return true;
  }
  return false;
}

void CableLink::fill_cursor_block() {
  const windows::WindowModel& m = c_.window_model;
  prepare(CMD_CURSOR);
  const auto args = protocol_.block.arguments();
  // Each computer shows its own files on the left, so the left window here is the right one over
  // there, and the flag is sent as the receiver will use it.
  args[cursor_args::kWindowFlag] = window_flag_for_peer(m.right_current);
  // What goes out is the stored state, so a move still held only in m.state is not in it.
  windows::encode_window_state(m.stored_state(m.current_half()), args.subspan(cursor_args::kState));
}

bool CableLink::send_cursor() {
  if (local()) return true;
  fill_cursor_block();
  return send_command();
}

bool CableLink::send_cursor_once() {
  fill_cursor_block();
  return protocol_.send_command_block(true);
}

bool CableLink::send_listing() {
  const uint16_t length = fill_listing_block(c_.window_model, c_.port.chunk_size, protocol_.block);
  prepare(CMD_LISTING);
  if (!protocol_.send_command_block(true)) return false;
  const auto half = c_.window_model.listing.half(windows::Half::kLeft);
  return protocol_.send_data(half.first(length), kListingChunkSize) == SendResult::ok;
}

void CableLink::idle_poll() {
  if (local()) return;
  shell::ShellState& sh = c_.shell;
  windows::WindowModel& m = c_.window_model;
  const LinkExtension& ext = protocol_.ext;
  auto due = [&] {
    return m.listing_changed || (m.cursor_moved && sh.remote_batch_hold == 0) ||
           (ext.allowed && ext.offer_due && offer_attempts < kOfferAttemptsMax);
  };
  // A pass that had something to send ends soon, also when it sent it: the
  // caller may be waiting for just that.
  const bool was_due = due();
  if (--sh.idle_poll_countdown == 0) {
    sh.idle_poll_countdown = kIdlePollEvery;
    if (m.listing_changed) {
      if (send_listing()) {
        m.listing_changed = false;
      } else {
        // Both computers may be offering their listings in step, each
        // finding the other sending: a pass more or less on one side lets
        // one of them listen while the other sends.
        const uint64_t us = c_.host.clock.monotonic_us();
        sh.idle_poll_countdown = static_cast<uint8_t>(kIdlePollEvery + (us / 1000) % 3);
      }
    }
    if (sh.remote_batch_hold == 0 && m.cursor_moved && send_cursor_once()) m.cursor_moved = false;
    offer_extensions();
  }
  // With nothing of its own to send, a pass may rest on the cable and the
  // keyboard: either ends the wait at once.
  const bool quiet = !was_due && !due();
  if (protocol_.receive_command_block(true, quiet ? kIdleRestUs : kIdleListenUs)) dispatch_command();
}

// --- The file windows' sends.

bool CableLink::send_tag(uint16_t peer_position) {
  prepare(CMD_TAG);
  put_u16le(protocol_.block.arguments(), tag_args::kPosition, peer_position);
  return send_command();
}

bool CableLink::send_group_tag(uint8_t tag_value, char mode_letter,
                               std::span<const uint8_t> spec_list_60) {
  prepare(CMD_GROUP_TAG);
  const auto args = protocol_.block.arguments();
  args[group_tag_args::kTagValue] = tag_value;
  args[group_tag_args::kMode] = static_cast<uint8_t>(mode_letter);
  // A list that is too long is cut and a short one filled up with 0xFF. The receiver takes all
  // kListSize bytes, so without the filling it would also read what an earlier command left there.
  const size_t n = std::min(spec_list_60.size(), group_tag_args::kListSize);
  std::copy_n(spec_list_60.begin(), n, args.begin() + group_tag_args::kList);
  std::fill_n(args.begin() + group_tag_args::kList + n, group_tag_args::kListSize - n, 0xFF);
  return send_command();
}

bool CableLink::send_again_tag() {
  prepare(CMD_AGAIN_TAG);
  return send_command();
}

void CableLink::request_listing() {
  if (local()) return;
  prepare(CMD_SEND_LISTING);
  protocol_.send_command_block();
}

windows::RemoteResult CableLink::remote_log(std::string_view target, bool expect_listing) {
  if (local()) return windows::RemoteResult::kDone;
  prepare(CMD_LOG);
  put_field_text(protocol_.block.arguments(), log_args::kPath, kPathFieldSize, target);
  if (!send_command()) return windows::RemoteResult::kNotSent;
  if (!await_reply()) {
    reset_link();
    return windows::RemoteResult::kNotSent;
  }
  // Log returns its result in the first argument byte, while the replies to Erase and Rename carry
  // it in the command byte.
  if (protocol_.block.arguments()[0] != kResultOk) return windows::RemoteResult::kFailed;
  if (expect_listing) {
    if (!await_reply()) {
      reset_link();
      return windows::RemoteResult::kNotSent;
    }
    // The listing block is only the announcement; its data are still to cross, and the listing
    // handler receives them.
    dispatch_command();  // the other computer's new listing
  }
  return windows::RemoteResult::kDone;
}

bool CableLink::remote_erase(uint16_t peer_position, std::string_view path) {
  if (local()) return true;
  prepare(CMD_ERASE);
  const auto args = protocol_.block.arguments();
  put_u16le(args, erase_args::kPosition, peer_position);
  put_field_text(args, erase_args::kPath, kPathFieldSize, path);
  // The reply is awaited only once the command has been acknowledged; a failure of either step
  // counts as a lost link.
  if (!send_until_acknowledged() || !await_reply()) {
    reset_link();
    return false;
  }
  // The reply has taken the place of CMD_ERASE in the block, so this reads the answer and not the
  // command sent.
  return protocol_.block.command() == kResultOk;
}

bool CableLink::remote_rename(std::string_view new_name) {
  if (local()) return true;
  prepare(CMD_RENAME);
  put_field_text(protocol_.block.arguments(), rename_args::kName, kNameFieldSize, new_name);
  if (!send_until_acknowledged() || !await_reply()) {
    reset_link();
    return false;
  }
  return protocol_.block.command() == kResultOk;
}

void CableLink::report_logged(std::string_view path) {
  prepare(CMD_REPORT_LOGGED);
  put_field_text(protocol_.block.arguments(), report_args::kPath, kPathFieldSize, path);
  // Sent once with the result ignored: a report that gets lost does not hold up the work it
  // describes.
  send_command();
}

void CableLink::report_erased(std::string_view path) {
  prepare(CMD_REPORT_ERASED);
  put_field_text(protocol_.block.arguments(), report_args::kPath, kPathFieldSize, path);
  send_command();
}

// --- What the block protocol asks of the screen and keyboard.

void CableLink::Ui::write_tty(std::string_view text) {
  link_.c_.console.print_text(text, ui::Colour::kLoLight);
}

void CableLink::Ui::write_at(int row, int col, std::string_view text) {
  link_.c_.console.set_cursor(row, col);
  link_.c_.console.print_text(text, ui::Colour::kHiLight);
}

std::optional<platform::BiosKey> CableLink::Ui::peek_key() { return link_.c_.host.keyboard.peek(); }

platform::BiosKey CableLink::Ui::read_key() { return link_.c_.host.keyboard.read(); }

int CableLink::Ui::key_descriptor() { return link_.c_.host.keyboard.wake_descriptor(); }

void CableLink::Ui::invalidate_remote_listing() {
  link_.c_.window_model.listing.put_marker(windows::Half::kRight, 0, windows::kNoListing);
}

void CableLink::Ui::set_copy_aborted(uint8_t value) {
  // The handler may be unset; the value is then dropped.
  if (link_.handlers.set_copy_aborted) link_.handlers.set_copy_aborted(value);
}

void CableLink::Ui::set_cursor_moved_and_listing_changed() {
  link_.c_.window_model.cursor_moved = true;
  link_.c_.window_model.listing_changed = true;
}

}  // namespace crv::link
