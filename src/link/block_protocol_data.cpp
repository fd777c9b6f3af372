// The data block: a byte string of up to 65,535 bytes in acknowledged chunks.

#include <algorithm>
#include <array>

#include "link/block_protocol.h"
#include "link/block_protocol_chunks.h"

namespace crv::link {

namespace {
// A sender that missed a done reply asks again a few times at most.
constexpr int kRepeatedRequestsAnswered = 5;
}  // namespace

// Moves one block between the two computers as a run of chunks, each followed by a checksum byte
// and answered before the next goes out. The sender opens by repeating kDataRequest until
// kDataReady comes back; the receiver then answers a chunk with kAck, kResend or kGiveUp. Both
// ends must use the same chunk size, since this code sends no length. Either direction saves
// transfer_total on entry, so that the time-out reports can take a failed block out of the count
// again.
SendResult BlockProtocol::send_data(std::span<const uint8_t> data) {
  return send_data(data, driver_.chunk_size);
}

bool BlockProtocol::receive_data(std::span<uint8_t> buffer) {
  return receive_data(buffer, driver_.chunk_size);
}

uint8_t BlockProtocol::send_chunk(std::span<const uint8_t> chunk) {
  if (driver_.is_serial()) return send_chunk_two_channel(driver_, chunk);
  if (driver_.is_parallel()) return send_chunk_parallel(driver_, chunk);
  return 0;
}

bool BlockProtocol::receive_chunk(std::span<uint8_t> chunk, uint8_t& checksum,
                                  uint64_t deadline_us) {
  if (driver_.is_serial()) return receive_chunk_two_channel(driver_, chunk, checksum, deadline_us);
  if (driver_.is_parallel()) return receive_chunk_parallel(driver_, chunk, checksum);
  driver_.receive_byte();  // no port: the wait runs out
  return false;
}

SendResult BlockProtocol::send_data(std::span<const uint8_t> data, uint16_t chunk_size) {
  total_before_block_ = transfer_total;
  if (data.empty()) {
    show_transfer_progress();
    return SendResult::ok;
  }
  if (data.size() > kMaxDataBlock) return SendResult::refused;
  if (ext.checked_framing()) return send_checked_data(data, chunk_size);
  const size_t chunk_limit = std::max<uint16_t>(chunk_size, 1);
  driver_.reset_seven_wire();
  remaining = static_cast<uint16_t>(data.size());
  driver_.flush_input();
  driver_.settle_before_request();

  bool ready = false;
  for (int attempt = 0; attempt < kDataRequestAttempts && !ready; ++attempt) {
    driver_.send_byte(kDataRequest);
    const auto reply = driver_.receive_byte();
    ready = reply && *reply == kDataReady;
  }
  if (!ready) return SendResult::no_answer;
  driver_.rts_toggle = 0;
  // However the replies come, a chunk that is never acknowledged ends the
  // block: two sides out of step could otherwise resend it for ever.
  platform::Clock& clock = driver_.clock();
  const uint64_t bound_us = no_progress_us(static_cast<uint16_t>(chunk_limit));
  uint64_t last_ack = clock.monotonic_us();

  while (remaining > 0) {
    const size_t start = data.size() - remaining;
    const auto n = static_cast<uint16_t>(std::min<size_t>(remaining, chunk_limit));
    remaining = static_cast<uint16_t>(remaining - n);
    transfer_total += n;
    const uint8_t toggle_at_start = driver_.rts_toggle;
    for (;;) {
      driver_.send_byte(send_chunk(data.subspan(start, n)));
      std::optional<uint8_t> reply;
      for (int attempt = 0; attempt < kChunkReplyAttempts && !reply; ++attempt) {
        reply = driver_.receive_byte();
      }
      if (reply && *reply == kAck) {
        bytes_moved += n;
        show_transfer_progress();
        driver_.send_byte(kAckSeen);
        last_ack = clock.monotonic_us();
        break;
      }
      // GIVE_UP, another byte, or silence.
      if (!reply || *reply != kResend) return SendResult::refused;
      if (clock.monotonic_us() - last_ack >= bound_us) return SendResult::refused;
      driver_.rts_toggle = toggle_at_start;  // resent, not counted again
    }
  }
  return SendResult::ok;
}

bool BlockProtocol::wait_ack_seen() {
  // The other side answers an ACK at once; silence for as long as it would
  // wait for that ACK means it has gone. Esc ends the wait too (the key is
  // left for the caller).
  for (int attempt = 0; attempt < kAckSeenAttempts; ++attempt) {
    if (driver_.receive_byte()) return true;  // any byte counts
    if (const auto key = ui_.peek_key(); key && key->ch == kEscChar) return false;
  }
  return false;
}

bool BlockProtocol::receive_data(std::span<uint8_t> buffer, uint16_t chunk_size) {
  total_before_block_ = transfer_total;
  if (buffer.empty()) {
    show_transfer_progress();
    return true;
  }
  if (buffer.size() > kMaxDataBlock) return false;
  const size_t chunk_limit = std::max<uint16_t>(chunk_size, 1);
  driver_.reset_seven_wire();
  remaining = static_cast<uint16_t>(buffer.size());
  // A request that came while this side was still busy is answered.
  const std::array<uint8_t, 2> requests = {kDataRequest, kCheckedDataRequest};
  driver_.flush_input_keeping(std::span(requests).first(ext.allowed ? 2 : 1),
                              ext.allowed ? kRequestFrameSize : 1);

  bool requested = false;
  int repeats = 0;
  for (int attempt = 0; attempt < kDataRequestAttempts && !requested; ++attempt) {
    const auto b = driver_.receive_byte();
    if (ext.allowed && b && *b == kCheckedDataRequest) {
      const auto r = read_data_request();
      if (!r) continue;
      // The block before this one, asked for again: its done reply goes out
      // once more and this block's request is still to come.
      if (answer_repeated_request(*r) && repeats++ < kRepeatedRequestsAnswered) {
        --attempt;
        continue;
      }
      if (r->length != buffer.size()) {
        // The two sides disagree on what comes: refused, never taken.
        send_reply_frame(kReplyRefuse, r->id, 0, 0);
        return false;
      }
      return receive_checked_data(buffer, chunk_size, r->id);
    }
    requested = b && *b == kDataRequest;  // other bytes count as attempts
  }
  if (!requested) return false;
  ext.last_data_checked = false;

  uint8_t reply = kDataReady;
  chunk_retries = 0;
  driver_.rts_toggle = 0;
  for (;;) {
    if (remaining == 0) {  // the last chunk has just been accepted
      driver_.send_byte(kAck);
      wait_ack_seen();  // the data are whole either way
      return true;
    }
    const size_t start = buffer.size() - remaining;
    const auto n = static_cast<uint16_t>(std::min<size_t>(remaining, chunk_limit));
    remaining = static_cast<uint16_t>(remaining - n);
    transfer_total += n;
    const uint8_t toggle_at_start = driver_.rts_toggle;
    for (;;) {
      if (reply == kAck) {
        chunk_retries = 0;
        driver_.send_byte(kAck);
        if (!wait_ack_seen()) return false;
      } else {
        driver_.send_byte(reply);
      }
      uint8_t computed = 0;
      const bool whole = receive_chunk(buffer.subspan(start, n), computed);
      const auto sent = driver_.receive_byte();
      if (whole && sent && *sent == computed) {
        bytes_moved += n;
        show_transfer_progress();
        reply = kAck;
        break;
      }
      if (++chunk_retries >= kChunkAttemptsMax) {
        driver_.send_byte(kGiveUp);
        return false;
      }
      driver_.rts_toggle = toggle_at_start;
      reply = kResend;
    }
  }
}

}  // namespace crv::link
