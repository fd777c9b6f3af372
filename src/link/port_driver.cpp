#include "link/port_driver.h"

#include <algorithm>

namespace crv::link {

namespace {

// A clock that does not tick within this time cannot be measured.
constexpr uint64_t kCalibrationLimitUs = 500000;

// An index past the table becomes the last row, so 200 is treated as 7, which is 115200 baud.
uint8_t valid_baud_index(uint8_t index) {
  // Settings from a batch file or the other computer may hold anything.
  return index < kBaudTable.size() ? index : static_cast<uint8_t>(kBaudTable.size() - 1);
}

}  // namespace

// "02F8" runs through 0, 2, 47 and 760, which is 0x2F8. Four digits at most are read, so the value
// cannot overflow. Lower-case letters are skipped like other characters, and text without a digit
// gives 0, which select_port takes as no port.
uint16_t parse_port_address(std::string_view port_address) {
  uint16_t value = 0;
  for (char c : port_address.substr(0, 4)) {
    if (c >= '0' && c <= '9') {
      value = static_cast<uint16_t>(value * 16 + (c - '0'));
    } else if (c >= 'A' && c <= 'F') {
      value = static_cast<uint16_t>(value * 16 + (c - 'A' + 10));
    }
  }
  return value;
}

void PortDriver::calibrate_timing() {
  // Both loops share this one limit. When it passes, timing_unit keeps the value it had.
  const uint64_t limit = clock_.monotonic_us() + kCalibrationLimitUs;
  // Start counting on a tick edge.
  const uint32_t before = clock_.ticks();
  while (clock_.ticks() == before) {
    if (clock_.monotonic_us() > limit) return;
    clock_.sleep_ms(1);
  }
  const uint32_t edge = clock_.ticks();
  const uint64_t start_us = clock_.monotonic_us();
  while (clock_.ticks() == edge) {
    if (clock_.monotonic_us() > limit) return;
    clock_.sleep_ms(1);
  }
  // A tick of about 54,925 us gives 54,925 / 25 = 2197. The lower clamp keeps the unit from being
  // 0, which would make every deadline pass at once.
  const uint64_t iterations = (clock_.monotonic_us() - start_us) / kCalibrationIterationUs;
  timing_unit = static_cast<uint16_t>(std::clamp<uint64_t>(iterations, 1, 0xFFFF));
}

void PortDriver::close_devices() {
  serial_.reset();
  parallel_.reset();
  port_base = 0;
}

bool PortDriver::select_port(platform::PortHub& hub, uint8_t port, std::string_view port_address) {
  // The old device is released before the new one is opened, so the same port can be selected
  // again, and a failed selection leaves port_base at 0.
  close_devices();
  uint16_t base = 0;
  if (port < kPortUserAddress) {
    base = hub.bios_com_address(port);
    if (base != 0) serial_ = hub.open_serial(base);
    // Reached both when the BIOS has no address and when its address does not open. base is
    // replaced as well, so port_base names the UART really in use.
    if (!serial_) {
      base = kStandardComAddresses[port];
      serial_ = hub.open_serial(base);
    }
  } else if (port < kPortLpt1) {
    base = parse_port_address(port_address);
    if (base != 0) serial_ = hub.open_serial(base);
  } else if (port < kPortCount) {
    base = hub.bios_lpt_address(port - kPortLpt1);
    // No hardware test for a printer port; a host device that cannot be
    // opened counts as absent.
    if (base != 0) parallel_ = hub.open_parallel(base);
    if (parallel_) parallel_->write_control(kParallelControlInactive);
  }
  if (!serial_ && !parallel_) return false;
  port_base = base;
  return true;
}

void PortDriver::program_uart(uint8_t new_baud_index) {
  // The index is stored even with no serial device, already limited to the table, because
  // settle_before_request uses it as a row number unchecked.
  baud_index = valid_baud_index(new_baud_index);
  if (serial_) serial_->set_speed(kUartClockBaud / kBaudTable[baud_index].divisor);
}

void PortDriver::set_chunk_size(bool parallel_mode, bool turbo_copy, uint8_t for_baud_index) {
  if (parallel_mode) {
    chunk_size = turbo_copy ? kParallelChunkTurboOn : kParallelChunkTurboOff;
    return;
  }
  const BaudRow& row = kBaudTable[valid_baud_index(for_baud_index)];
  chunk_size = turbo_copy ? row.chunk_size_turbo_on : row.chunk_size_turbo_off;
}

void PortDriver::flush_input() {
  kept_count_ = 0;
  if (!serial_) return;
  const uint64_t deadline = deadline_after_units(kFlushUnits);
  while (serial_->data_ready()) {
    serial_->read_byte();
    if (clock_.monotonic_us() >= deadline) break;
  }
}

void PortDriver::flush_input_keeping(std::span<const uint8_t> starts, size_t max_tail) {
  kept_count_ = 0;
  if (!serial_) return;
  max_tail = std::min(max_tail, kKeptMax);
  // The last max_tail bytes drained, in a ring; `tail` counts from the last
  // byte that starts a request (0: none seen since).
  std::array<uint8_t, kKeptMax> ring{};
  size_t written = 0;
  size_t tail = 0;
  const uint64_t deadline = deadline_after_units(kFlushUnits);
  while (serial_->data_ready()) {
    const auto b = serial_->read_byte();
    if (!b) break;
    ring[written++ % kKeptMax] = *b;
    // A start value inside a request frame still to be completed is one of
    // that frame's bytes (its CRC may hold any value); only after the
    // frame does it start the next request.
    const bool starts_request = std::find(starts.begin(), starts.end(), *b) != starts.end();
    if (starts_request && (tail == 0 || tail >= max_tail)) {
      tail = 1;
    } else if (tail != 0) {
      ++tail;
    }
    if (clock_.monotonic_us() >= deadline) break;
  }
  if (tail == 0 || tail > max_tail) return;
  for (size_t i = 0; i < tail; ++i) kept_[i] = ring[(written - tail + i) % kKeptMax];
  kept_at_ = 0;
  kept_count_ = tail;
}

bool PortDriver::send_wait_serial(uint64_t deadline_us) {
  for (;;) {
    if (serial_->transmitter_empty()) return true;
    const uint64_t now = clock_.monotonic_us();
    if (now >= deadline_us) return false;
    clock_.sleep_us(static_cast<uint32_t>(std::min<uint64_t>(deadline_us - now, 50)));
    frame();
  }
}

void PortDriver::send_byte(uint8_t byte) {
  frame();
  if (serial_) {
    const uint32_t units = baud_index <= kSlowBaudLast ? kSlowSendUnits : kSendUnits;
    send_wait_serial(deadline_after_units(units));
    serial_->write_byte(byte);  // written whether or not the wait succeeded
    last_sent_us_ = clock_.monotonic_us();
  } else if (parallel_) {
    send_byte_parallel(byte);
  }
}

void PortDriver::settle_before_request() {
  if (!serial_) return;
  const uint64_t byte_us = 10'000'000 / kBaudTable[baud_index].baud;
  const uint64_t until = last_sent_us_ + byte_us + kRequestSettleUs;
  sleep_until_us(until);
}

void PortDriver::sleep_until_us(uint64_t until_us) {
  for (uint64_t now = clock_.monotonic_us(); now < until_us; now = clock_.monotonic_us()) {
    clock_.sleep_us(platform::frame_slice_us(until_us - now));
    frame();
  }
}

void PortDriver::hold_idle_after_receive() {
  // A cable that queues every level shows the idle level to the other side
  // however soon the next one follows.
  if (parallel_ && parallel_->shows_every_level()) return;
  sleep_until_us(idle_hold_until_us_);
}

void PortDriver::send_byte_parallel(uint8_t byte) {
  platform::ParallelDevice& dev = *parallel_;
  hold_idle_after_receive();
  // The other side is presenting a nibble itself: send nothing.
  if ((dev.read_status() & kParallelStrobe) == 0) {
    write_parallel(static_cast<uint8_t>(byte >> 4));  // high nibble, D4 = 0
    const uint64_t deadline = deadline_after_units(kParallelSendUnits);
    if (wait_strobe(true, deadline)) {
      write_parallel(static_cast<uint8_t>(byte | kParallelIdle));  // low nibble, D4 = 1
      wait_strobe(false, deadline);
    }
  }
  write_parallel(kParallelIdle);
}

void PortDriver::write_parallel(uint8_t value) {
  parallel_->write_data(value);
  last_edge_us_ = clock_.monotonic_us();
}

bool PortDriver::wait_strobe(bool strobe_set, uint64_t deadline_us) {
  platform::ParallelDevice& dev = *parallel_;
  const uint64_t spin_until = spin_ ? last_edge_us_ + kParallelSpinUs : 0;
  uint32_t reads = 0;
  for (;;) {
    const uint8_t status = dev.read_status();
    const uint64_t now = clock_.monotonic_us();
    if (((status & kParallelStrobe) != 0) == strobe_set) {
      // Poll next time only if this answer came within the window: on a
      // crowded machine the other side is often not running, and a side
      // that polls in vain loses its turn to the processes that run.
      spin_ = now - last_edge_us_ <= kParallelSpinUs;
      last_edge_us_ = now;
      return true;
    }
    if (now >= deadline_us) return false;
    if (now < spin_until && ++reads < kParallelSpinReads) continue;
    dev.wait_status_change(status, platform::frame_slice_us(deadline_us - now));
    frame();
  }
}

std::optional<uint8_t> PortDriver::receive_byte() {
  return receive_byte_until(deadline_after_units(kReceiveUnits));
}

std::optional<uint8_t> PortDriver::receive_byte_until(uint64_t deadline_us) {
  frame();
  if (serial_) return receive_serial_until(deadline_us);
  if (parallel_) return receive_parallel_until(deadline_us);
  // No port: the partner is absent, so the wait simply runs out.
  sleep_until_us(deadline_us);
  return std::nullopt;
}

bool PortDriver::wait_input_until(uint64_t deadline_us) {
  if (parallel_) return wait_strobe(true, deadline_us);
  if (kept_count_ > 0) return true;
  for (;;) {
    if (serial_ && serial_->data_ready()) return true;
    const uint64_t now = clock_.monotonic_us();
    if (now >= deadline_us) return false;
    const uint32_t left = platform::frame_slice_us(deadline_us - now);
    if (serial_) {
      serial_->wait_event(serial_->read_modem_status(), left);
    } else {
      clock_.sleep_us(left);
    }
    frame();
  }
}

platform::SerialDevice::Woken PortDriver::wait_input_or(int other, uint64_t deadline_us) {
  using Woken = platform::SerialDevice::Woken;
  if (kept_count_ > 0) return Woken::kInput;
  const uint64_t now = clock_.monotonic_us();
  if (now >= deadline_us) return Woken::kSlice;
  const uint64_t left = deadline_us - now;
  if (serial_) {
    if (serial_->data_ready()) return Woken::kInput;
    // The one wait longer than a frame slice: the caller has presented the
    // screen, and the line or the other input ends it at once.
    const Woken woken =
        serial_->wait_input_or(other, static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX)));
    frame();
    return woken;
  }
  const uint64_t slice = std::min<uint64_t>(left, platform::SerialDevice::kWaitSliceUs);
  return wait_input_until(now + slice) ? Woken::kInput : Woken::kSlice;
}

std::optional<uint8_t> PortDriver::receive_serial_until(uint64_t deadline_us) {
  if (kept_count_ > 0) {
    --kept_count_;
    return kept_[kept_at_++];
  }
  platform::SerialDevice& dev = *serial_;
  for (;;) {
    if (dev.data_ready()) {
      if (auto byte = dev.read_byte()) return byte;
    }
    const uint64_t now = clock_.monotonic_us();
    if (now >= deadline_us) return std::nullopt;
    dev.wait_event(dev.read_modem_status(), platform::frame_slice_us(deadline_us - now));
    frame();
  }
}

std::optional<uint8_t> PortDriver::receive_parallel_until(uint64_t deadline_us) {
  platform::ParallelDevice& dev = *parallel_;
  if (!wait_strobe(true, deadline_us)) return std::nullopt;
  const uint8_t high = static_cast<uint8_t>((dev.read_status() << 1) & 0xF0);
  write_parallel(kParallelHighAck);
  if (!wait_strobe(false, deadline_us)) {
    write_parallel(kParallelIdle);
    return std::nullopt;
  }
  const uint8_t low = static_cast<uint8_t>((dev.read_status() >> 3) & 0x0F);
  write_parallel(kParallelIdle);
  idle_hold_until_us_ =
      clock_.monotonic_us() + units_to_us(timing_unit, 1) / kParallelTurnaroundDivisor;
  return static_cast<uint8_t>(high | low);
}

void PortDriver::disable_seven_wire() {
  seven_wire_enabled = false;
  seven_wire_used = false;
}

void PortDriver::reset_seven_wire() {
  if (serial_) serial_->write_modem_control(0);
  rts_toggle = 0;
}

}  // namespace crv::link
