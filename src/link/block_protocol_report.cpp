// The running byte count of a transfer and the time-out reports of the file
// transfer.

#include <string>

#include "link/block_protocol.h"

namespace crv::link {

namespace {

constexpr std::string_view kTimeoutErrorText = "Timeout error # ";
constexpr int kTimeoutRow = 23;
constexpr int kTimeoutCol = 23;
constexpr std::string_view kTenBlanks = "          ";
constexpr size_t kProgressWidth = 9;

std::string right_aligned(uint32_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() < kProgressWidth) digits.insert(0, kProgressWidth - digits.size(), ' ');
  return digits;
}

}  // namespace

void BlockProtocol::show_transfer_progress() {
  if (progress_enabled) ui_.write_tty("\r" + right_aligned(transfer_total));
}

namespace {

// The part both reports share; true when the user asked to abort with Esc.
bool report_timeout(LinkUi& ui, uint32_t counter, uint32_t& transfer_total, uint32_t total_before) {
  ui.write_at(kTimeoutRow, kTimeoutCol,
              std::string(kTimeoutErrorText) + std::to_string(counter) + std::string(kTenBlanks));
  transfer_total = total_before;
  ui.write_tty("\r" + std::string(kTenBlanks) + "\r" + right_aligned(transfer_total));
  if (!ui.peek_key()) return false;
  return ui.read_key().ch == kEscChar;  // any other key is dropped
}

}  // namespace

TimeoutVerdict BlockProtocol::report_send_timeout(SendResult reason) {
  uint32_t& counter = reason == SendResult::no_answer ? no_answer_errors : refused_errors;
  ++counter;
  if (!report_timeout(ui_, counter, transfer_total, total_before_block_)) {
    return TimeoutVerdict::retry;
  }
  ui_.invalidate_remote_listing();
  ui_.set_copy_aborted(kAbortedHere);
  ui_.set_cursor_moved_and_listing_changed();
  return TimeoutVerdict::abort;
}

TimeoutVerdict BlockProtocol::report_receive_timeout() {
  ++receive_errors;
  if (!report_timeout(ui_, receive_errors, transfer_total, total_before_block_)) {
    return TimeoutVerdict::retry;
  }
  ui_.invalidate_remote_listing();
  ui_.set_copy_aborted(kAbortedByTargetUser);
  return TimeoutVerdict::abort;
}

}  // namespace crv::link
