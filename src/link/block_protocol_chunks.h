#pragma once
// The inner loops of the data block: one chunk sent or received over the UART
// and the handshake-line bit channel at once (serial), or by the nibble
// handshake (parallel), each with its 8-bit checksum.

#include <cstdint>
#include <span>

#include "link/port_driver.h"

namespace crv::link {

// Serial: the UART sends from the front of the chunk while the handshake lines
// carry bytes from the back; returns the checksum to send.
uint8_t send_chunk_two_channel(PortDriver& driver, std::span<const uint8_t> chunk);
// Fills `chunk` from both channels; false when a wait ran out, or when the
// chunk is not whole by `deadline_us` (0: no bound on the whole chunk).
bool receive_chunk_two_channel(PortDriver& driver, std::span<uint8_t> chunk, uint8_t& checksum,
                               uint64_t deadline_us = 0);

// Sum of the UART bytes and of the bytes that came over the handshake lines,
// those being the last `line_bytes` of the chunk, less the lowest-addressed of
// them.
uint8_t two_channel_checksum(std::span<const uint8_t> chunk, size_t line_bytes);

uint8_t send_chunk_parallel(PortDriver& driver, std::span<const uint8_t> chunk);
bool receive_chunk_parallel(PortDriver& driver, std::span<uint8_t> chunk, uint8_t& checksum);

// The parallel checksum: rotate right by one bit, then add the byte.
constexpr uint8_t parallel_checksum_step(uint8_t sum, uint8_t byte) {
  const auto rotated = static_cast<uint8_t>((sum >> 1) | (sum << 7));
  return static_cast<uint8_t>(rotated + byte);
}
constexpr uint8_t parallel_checksum(std::span<const uint8_t> bytes) {
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = parallel_checksum_step(sum, b);
  return sum;
}

}  // namespace crv::link
