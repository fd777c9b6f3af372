#include "install/boot_line.h"

namespace crv::install {

// Rounds up, so a wait is not cut short: 1 tick is 54.9 ms and gives 55, and 0 gives 0. The 64-bit
// product cannot overflow for any 32-bit tick count.
uint64_t ticks_to_ms(uint32_t ticks) {
  // 65536 / 1193180 seconds per tick.
  return (static_cast<uint64_t>(ticks) * 65536ull * 1000ull + 1193179ull) / 1193180ull;
}

BootLine::BootLine(platform::SerialDevice& port, platform::Clock& clock, LineTiming timing)
    : port_(port), clock_(clock), timing_(timing) {}

bool BootLine::set_speed(uint8_t speed_index) {
  if (speed_index >= kBootBaudRates.size()) return false;
  speed_ = speed_index;
  return port_.set_speed(kBootBaudRates[speed_index]);
}

void BootLine::set_countdown(int slot, uint32_t ticks) {
  // at() throws for a slot outside 0-2; a negative one becomes a huge index and is caught too.
  deadline_ms_.at(static_cast<size_t>(slot)) = clock_.monotonic_ms() + ticks_to_ms(ticks);
}

bool BootLine::countdown_expired(int slot) const {
  return clock_.monotonic_ms() >= deadline_ms_.at(static_cast<size_t>(slot));
}

void BootLine::wait_ticks(uint32_t ticks) {
  set_countdown(0, ticks);
  for (uint64_t now = clock_.monotonic_ms(); now < deadline_ms_[0]; now = clock_.monotonic_ms()) {
    clock_.sleep_us(platform::frame_slice_us((deadline_ms_[0] - now) * 1000));
    if (frame_) frame_->frame();
  }
}

void BootLine::send_byte(uint8_t byte) {
  while (!port_.transmitter_empty()) {
  }
  port_.write_byte(byte);
}

bool BootLine::wait_data_until(uint64_t deadline_ms) {
  for (;;) {
    // Tested before the deadline, so a byte already waiting counts even when the time is up.
    if (port_.data_ready()) return true;
    uint64_t now = clock_.monotonic_ms();
    if (now >= deadline_ms) return false;
    port_.wait_event(port_.read_modem_status(), static_cast<uint32_t>((deadline_ms - now) * 1000));
  }
}

std::optional<uint8_t> BootLine::receive_byte() {
  if (!wait_data_until(clock_.monotonic_ms() + timing_.byte_timeout_ms)) return std::nullopt;
  return port_.read_byte();
}

void BootLine::drain() {
  while (wait_data_until(clock_.monotonic_ms() + timing_.drain_quiet_ms)) port_.read_byte();
}

bool BootLine::wait_for_byte(uint8_t expected, uint32_t ticks) {
  const char wanted = static_cast<char>(expected);
  return wait_for_one_of(std::string_view(&wanted, 1), ticks).has_value();
}

std::optional<uint8_t> BootLine::wait_for_one_of(std::string_view wanted, uint32_t ticks) {
  set_countdown(1, ticks);
  while (!countdown_expired(1)) {
    // All bytes share the one deadline; unwanted ones do not extend it.
    if (!wait_data_until(deadline_ms_[1])) break;
    std::optional<uint8_t> b = port_.read_byte();
    if (b && wanted.find(static_cast<char>(*b)) != std::string_view::npos) return b;
  }
  return std::nullopt;
}

bool BootLine::wait_quiet(uint32_t ticks) {
  set_countdown(2, ticks);
  while (!countdown_expired(2)) {
    wait_ticks(1);
    if (!port_.data_ready()) return true;
    // A UART holds one byte, so a tick's noise is gone once it is read; the
    // host's receive buffer may hold more, all of it from the same tick.
    while (port_.data_ready()) port_.read_byte();
  }
  return false;
}

bool BootLine::send_block(std::span<const uint8_t> block, uint16_t chunk_size,
                          const std::function<void()>& on_chunk_reply) {
  if (chunk_size == 0) return false;
  // Clears out old bytes, which could otherwise be taken for the receiver's greeting.
  drain();
  bool greeted = false;
  for (int i = 0; i < kHelloTries && !greeted; ++i) {
    send_byte(kBlockHello);
    greeted = receive_byte() == kBlockReady;
  }
  if (!greeted) return false;
  // The last chunk may be shorter: 1000 bytes in chunks of 300 go as 300, 300, 300 and 100. An
  // empty block succeeds on the greeting alone.
  for (size_t at = 0; at < block.size(); at += chunk_size) {
    std::span<const uint8_t> chunk =
        block.subspan(at, std::min<size_t>(chunk_size, block.size() - at));
    uint16_t sum = 0;
    for (uint8_t b : chunk) {
      send_byte(b);
      sum = static_cast<uint16_t>(sum + b);
    }
    send_byte(static_cast<uint8_t>(sum));
    send_byte(static_cast<uint8_t>(sum >> 8));
    std::optional<uint8_t> reply = receive_byte();
    if (on_chunk_reply) on_chunk_reply();
    // A time-out leaves reply empty and fails the block just as a wrong byte does; no chunk is
    // repeated here.
    if (reply != kChunkAck) return false;
  }
  return true;
}

}  // namespace crv::install
