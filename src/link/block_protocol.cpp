#include "link/block_protocol.h"

#include <algorithm>
#include <array>

#include "platform/clock.h"

namespace crv::link {

namespace {

// Between two looks at the keyboard while a send of the idle loop waits for
// its answer.
constexpr uint64_t kKeyCheckUs = 10000;
// A side that listens answers a request within a few milliseconds; only an
// answer this late is given up for a waiting key.
constexpr uint64_t kAnswerGraceUs = 20000;

}  // namespace

bool BlockProtocol::send_command_block(bool stop_on_key) {
  if (ext.checked_framing()) return send_checked_command_block(stop_on_key);
  uint16_t checksum = 0;
  driver_.flush_input();
  driver_.settle_before_request();
  bool ready = false;
  for (int attempt = 0; attempt < kBlockRequestAttempts && !ready; ++attempt) {
    if (stop_on_key && ui_.peek_key()) return false;
    driver_.send_byte(kBlockRequest);
    const auto reply = receive_answer(stop_on_key);
    if (!reply) continue;
    // Anything else, such as the other side's own request, ends it at once.
    if (*reply != kBlockReady) return false;
    ready = true;
  }
  if (!ready) return false;
  for (uint8_t b : block.bytes) {
    driver_.send_byte(b);
    checksum = static_cast<uint16_t>(checksum + b);
  }
  driver_.send_byte(static_cast<uint8_t>(checksum));
  driver_.send_byte(static_cast<uint8_t>(checksum >> 8));
  for (int attempt = 0; attempt < kBlockVerdictAttempts; ++attempt) {
    if (const auto verdict = driver_.receive_byte()) return *verdict == kAck;
  }
  return false;
}

std::optional<uint8_t> BlockProtocol::receive_request(bool stop_on_key, uint64_t listen_us) {
  if (!stop_on_key) return driver_.receive_byte();
  // Blocks on the cable and the keyboard together where the host can; the
  // loop looks at the keyboard whenever the wait ends without a byte.
  const uint64_t deadline = driver_.clock().monotonic_us() + listen_us;
  for (;;) {
    const uint64_t now = driver_.clock().monotonic_us();
    if (now >= deadline) return std::nullopt;
    if (driver_.wait_input_or(ui_.key_descriptor(), deadline) ==
        platform::SerialDevice::Woken::kInput) {
      return driver_.receive_byte();
    }
    if (ui_.peek_key()) return std::nullopt;
  }
}

std::optional<uint8_t> BlockProtocol::receive_answer(bool stop_on_key) {
  if (!stop_on_key) return driver_.receive_byte();
  const uint64_t start = driver_.clock().monotonic_us();
  const uint64_t deadline = driver_.deadline_after_units(kReceiveUnits);
  for (;;) {
    const uint64_t now = driver_.clock().monotonic_us();
    if (now >= deadline) return std::nullopt;
    if (driver_.wait_input_until(std::min(deadline, now + kKeyCheckUs))) {
      return driver_.receive_byte();
    }
    if (now >= start + kAnswerGraceUs && ui_.peek_key()) return std::nullopt;
  }
}

bool BlockProtocol::receive_command_block(bool stop_on_key, uint64_t listen_us) {
  // A request that came while this side was still busy is answered.
  const std::array<uint8_t, 2> requests = {kBlockRequest, kCheckedBlockRequest};
  driver_.flush_input_keeping(std::span(requests).first(ext.allowed ? 2 : 1), 1);
  std::optional<uint8_t> request;
  for (int attempt = 0; attempt < kBlockRequestAttempts && !request; ++attempt) {
    if (stop_on_key && ui_.peek_key()) return false;
    const auto b = receive_request(stop_on_key, listen_us);
    if (!b) continue;
    if (*b == kBlockRequest || (ext.allowed && *b == kCheckedBlockRequest)) {
      request = b;
    } else if (ext.allowed && *b == kCheckedDataRequest) {
      // A data block this side has taken, asked for again.
      if (const auto r = read_data_request()) answer_repeated_request(*r);
    }  // other bytes count as attempts
  }
  if (!request) return false;
  driver_.send_byte(kBlockReady);
  if (*request == kBlockRequest) return take_command_block();
  return take_checked_command_block(false) == Taken::kBlock;
}

bool BlockProtocol::take_command_block() {
  uint16_t checksum = 0;
  ext.last_block_checked = false;
  std::optional<uint8_t> first;
  for (int attempt = 0; attempt < kBlockFirstByteAttempts && !first; ++attempt) {
    first = driver_.receive_byte();
  }
  if (!first || *first != kCommandBlockStart) return false;  // no answer at all
  block.bytes[0] = *first;
  checksum = *first;
  bool whole = true;
  for (size_t i = 1; i < kCommandBlockSize; ++i) {
    const auto b = driver_.receive_byte();
    if (!b) {
      whole = false;
      continue;
    }
    block.bytes[i] = *b;
    checksum = static_cast<uint16_t>(checksum + *b);
  }
  const auto low = driver_.receive_byte();
  const auto high = driver_.receive_byte();
  if (whole && low && high && checksum == static_cast<uint16_t>(*low | (*high << 8))) {
    driver_.send_byte(kAck);
    return true;
  }
  driver_.send_byte(kNak);
  return false;
}

bool BlockProtocol::send_command(const LinkGate& gate) {
  // True here means nothing had to be sent, not that a block was acknowledged.
  if (gate.right_window_local) return true;
  // The link is not up yet: the idle loop brings both sides' state across.
  if (gate.listing_changed && !gate.remote_listing_valid) return true;
  platform::Clock& clock = driver_.clock();
  uint32_t budget = kSendCommandBudgetTicks;
  uint32_t noted = clock.ticks();
  for (;;) {
    if (send_command_block()) return true;
    const uint32_t now = clock.ticks();
    uint32_t elapsed = now - noted;
    // The tick count restarts at midnight: from 5 ticks before it to 3 after, the wrapped
    // difference plus a day's ticks gives 8.
    if ((now >> 16) < (noted >> 16)) elapsed += platform::kTicksPerDay;  // past midnight
    if (elapsed >= 0x10000) return false;
    noted = now;
    if (elapsed == 0) continue;
    // The budget is checked only after a failed try, so at least one is made. With tries of 40
    // ticks, 91 falls to 51, then 11, and the third failure ends it.
    if (elapsed >= budget) return false;
    budget -= elapsed;
  }
}

}  // namespace crv::link
