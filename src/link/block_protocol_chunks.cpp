#include "link/block_protocol_chunks.h"

#include <algorithm>

#include "platform/ports.h"

namespace crv::link {

namespace {

using platform::kMcrRts;
using platform::kMsrCts;
using platform::kMsrDsr;

// The receiver keeps polling this long after the last byte or bit before it
// blocks on the port: the handshake lines move a bit every few microseconds
// while both sides poll.
constexpr uint64_t kReceiveSpinUs = 200;
// Without the handshake lines the receiver takes the UART's bytes in
// batches of up to this many (about 5.6 ms at 115200 baud).
constexpr size_t kReceiveBatchBytes = 64;

bool cts_level(uint8_t msr) { return (msr & kMsrCts) != 0; }

// Parallel: the time each byte of a chunk may take, on both sides. A process
// held up by a busy machine (tens of milliseconds, more under heavy load)
// must not cut a chunk the other side is still sending; a lost level still
// ends the chunk well before the sender stops waiting for its reply.
uint64_t parallel_byte_deadline(PortDriver& driver) {
  return driver.clock().monotonic_us() + polls_to_us(kChunkByteGapPolls);
}

}  // namespace

uint8_t two_channel_checksum(std::span<const uint8_t> chunk, size_t line_bytes) {
  uint8_t sum = 0;
  const size_t uart_bytes = chunk.size() - line_bytes;
  for (size_t i = 0; i < chunk.size(); ++i) {
    if (i != uart_bytes) sum = static_cast<uint8_t>(sum + chunk[i]);
  }
  return sum;
}

// Three wires: the chunk goes to the transmitter in bursts, and the sender
// sleeps while the line drains.
uint8_t send_chunk_uart(PortDriver& driver, std::span<const uint8_t> chunk) {
  platform::SerialDevice& dev = *driver.serial();
  platform::Clock& clock = driver.clock();
  const uint64_t stall_us = units_to_us(driver.timing_unit, kSlowSendUnits);
  const uint64_t byte_us = 10'000'000 / kBaudTable[driver.baud_index].baud;
  uint64_t last_progress = clock.monotonic_us();
  uint8_t sum = 0;
  size_t front = 0;
  while (front < chunk.size()) {
    driver.frame();
    const size_t n = dev.write_bytes(chunk.subspan(front));
    for (size_t i = front; i < front + n; ++i) sum = static_cast<uint8_t>(sum + chunk[i]);
    front += n;
    const uint64_t now = clock.monotonic_us();
    if (n > 0) {
      last_progress = now;
      continue;
    }
    // As below: a device that stops taking bytes cuts the chunk short.
    if (now - last_progress >= stall_us) break;
    const auto left = static_cast<uint32_t>(stall_us - (now - last_progress));
    if (!dev.wait_transmitter(platform::frame_slice_us(left)))
      clock.sleep_us(static_cast<uint32_t>(byte_us));
  }
  return sum;
}

uint8_t send_chunk_two_channel(PortDriver& driver, std::span<const uint8_t> chunk) {
  if (!driver.seven_wire_enabled) return send_chunk_uart(driver, chunk);
  platform::SerialDevice& dev = *driver.serial();
  platform::Clock& clock = driver.clock();
  const bool seven_wire = driver.seven_wire_enabled;
  const size_t n = chunk.size();
  size_t front = 0;
  size_t back = n - 1;  // the byte in the shifter
  uint8_t shifter = chunk[back];
  int bits_to_go = 8;
  size_t to_go = n;
  uint8_t sum = 0;
  // The UART always drains on a real line; a host device that stops taking
  // bytes must not hang the loop, so a long standstill cuts the chunk short
  // and the receiver's verdict decides.
  const uint64_t stall_us = units_to_us(driver.timing_unit, kSlowSendUnits);
  const uint64_t byte_us = 10'000'000 / kBaudTable[driver.baud_index].baud;
  uint64_t last_progress = clock.monotonic_us();

  while (to_go > 0) {
    driver.frame();
    bool progress = false;
    if (dev.transmitter_empty()) {
      dev.write_byte(chunk[front]);
      sum = static_cast<uint8_t>(sum + chunk[front]);
      ++front;
      --to_go;
      progress = true;
      if (to_go == 0) break;  // the byte being shifted went through the UART
    }
    if (seven_wire && cts_level(dev.read_modem_status()) == (driver.rts_toggle != 0)) {
      const uint8_t bit = shifter & 1;
      shifter = static_cast<uint8_t>(shifter >> 1);
      driver.rts_toggle ^= 1;
      dev.write_modem_control(static_cast<uint8_t>(driver.rts_toggle * kMcrRts + bit));
      progress = true;
      if (--bits_to_go == 0) {
        driver.seven_wire_used = true;
        --to_go;
        if (to_go > 0) {
          shifter = chunk[--back];
          bits_to_go = 8;
        }
      }
    }
    const uint64_t now = clock.monotonic_us();
    if (progress) {
      last_progress = now;
    } else if (now - last_progress >= stall_us) {
      break;
    } else {
      // Nothing to do until the receiver moves its line or the UART has
      // room: wait for the one, at most a byte's time for the other.
      const uint64_t left = stall_us - (now - last_progress);
      dev.wait_event(dev.read_modem_status(), static_cast<uint32_t>(std::min(left, byte_us)));
    }
  }
  // Bytes from `front` to the end went over the handshake lines; all but the
  // lowest-addressed of them count.
  for (size_t i = front + 1; i < n; ++i) sum = static_cast<uint8_t>(sum + chunk[i]);
  return sum;
}

bool receive_chunk_two_channel(PortDriver& driver, std::span<uint8_t> chunk, uint8_t& checksum,
                               uint64_t deadline_us) {
  platform::SerialDevice& dev = *driver.serial();
  platform::Clock& clock = driver.clock();
  const bool seven_wire = driver.seven_wire_enabled;
  const auto n = static_cast<ptrdiff_t>(chunk.size());
  ptrdiff_t front = 0;
  ptrdiff_t back = n - 1;
  uint8_t shifter = 0;
  int bits_to_go = 8;
  uint8_t sum = 0;

  const uint32_t start_units =
      driver.baud_index <= kSlowBaudLast ? kSlowChunkStartUnits : kChunkStartUnits;
  uint64_t budget_us = std::max(units_to_us(driver.timing_unit, start_units), kChunkStartFloorUs);
  uint64_t spent_us = 0;
  uint64_t last = clock.monotonic_us();
  uint64_t last_event = last;

  while (front <= back) {
    driver.frame();
    bool event = false;
    if (dev.data_ready()) {
      if (auto byte = dev.read_byte()) {
        sum = static_cast<uint8_t>(sum + *byte);
        chunk[static_cast<size_t>(front++)] = *byte;
        budget_us = polls_to_us(kChunkByteGapPolls);
        spent_us = 0;
        event = true;
        if (front > back) break;
      }
    }
    bool bit_taken = false;
    uint8_t msr = dev.read_modem_status();
    if (seven_wire && cts_level(msr) != (driver.rts_toggle != 0)) {
      msr = dev.read_modem_status();
      const uint8_t bit = (msr & kMsrDsr) ? 0x80 : 0x00;
      driver.rts_toggle ^= 1;
      dev.write_modem_control(static_cast<uint8_t>(driver.rts_toggle * kMcrRts));
      shifter = static_cast<uint8_t>((shifter >> 1) | bit);
      if (--bits_to_go == 0) {
        driver.seven_wire_used = true;
        chunk[static_cast<size_t>(back--)] = shifter;
        bits_to_go = 8;
      }
      bit_taken = true;
      event = true;
    }
    uint64_t now = clock.monotonic_us();
    if (!bit_taken) spent_us += now - last;
    last = now;
    if (spent_us >= budget_us) return false;
    if (deadline_us != 0 && now >= deadline_us) return false;
    if (event) {
      last_event = now;
    } else if (!seven_wire) {
      // Only the UART: sleep until a batch of what is still to come has
      // arrived, rather than waking for every byte.
      const auto to_come = static_cast<size_t>(back - front + 1);
      dev.wait_input(std::min(to_come, kReceiveBatchBytes), msr,
                     platform::frame_slice_us(budget_us - spent_us));
      now = clock.monotonic_us();
      spent_us += now - last;
      last = now;
    } else if (now - last_event >= kReceiveSpinUs) {
      dev.wait_event(msr, platform::frame_slice_us(budget_us - spent_us));
      now = clock.monotonic_us();
      spent_us += now - last;
      last = now;
    }
  }
  // Bytes after `back` came over the handshake lines; all but the
  // lowest-addressed of them count.
  for (ptrdiff_t i = back + 2; i < n; ++i)
    sum = static_cast<uint8_t>(sum + chunk[static_cast<size_t>(i)]);
  checksum = sum;
  return true;
}

uint8_t send_chunk_parallel(PortDriver& driver, std::span<const uint8_t> chunk) {
  platform::ParallelDevice& dev = *driver.parallel();
  uint8_t sum = 0;
  driver.hold_idle_after_receive();
  // The receiver already holds its strobe: the chunk is cut short at once.
  if (dev.read_status() & kParallelStrobe) return sum;
  for (uint8_t byte : chunk) {
    driver.frame();
    const uint64_t deadline = parallel_byte_deadline(driver);
    driver.write_parallel(static_cast<uint8_t>(byte >> 4));
    if (!driver.wait_strobe(true, deadline)) {
      driver.write_parallel(kParallelIdle);
      break;
    }
    driver.write_parallel(static_cast<uint8_t>(byte | kParallelIdle));
    if (!driver.wait_strobe(false, deadline)) break;
    sum = parallel_checksum_step(sum, byte);
  }
  return sum;
}

bool receive_chunk_parallel(PortDriver& driver, std::span<uint8_t> chunk, uint8_t& checksum) {
  platform::ParallelDevice& dev = *driver.parallel();
  uint8_t sum = 0;
  for (uint8_t& out : chunk) {
    driver.frame();
    const uint64_t deadline = parallel_byte_deadline(driver);
    if (!driver.wait_strobe(true, deadline)) {
      driver.write_parallel(kParallelIdle);
      return false;
    }
    const uint8_t high = static_cast<uint8_t>((dev.read_status() << 1) & 0xF0);
    driver.write_parallel(kParallelHighAck);
    if (!driver.wait_strobe(false, deadline)) {
      driver.write_parallel(kParallelIdle);
      return false;
    }
    const uint8_t low = static_cast<uint8_t>((dev.read_status() >> 3) & 0x0F);
    driver.write_parallel(kParallelIdle);
    out = static_cast<uint8_t>(high | low);
    sum = parallel_checksum_step(sum, out);
  }
  checksum = sum;
  return true;
}

}  // namespace crv::link
