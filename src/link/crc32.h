#pragma once
// CRC-32 as zlib, ZIP and PNG compute it (reflected polynomial 0xEDB88320,
// initial and final value 0xFFFFFFFF). The link's extension checks every
// chunk, block and whole file with it: its Hamming distance is 4 for
// messages up to 91,607 bits, more than the largest chunk, so any three bit
// errors in a chunk are found, and a user can check a file's value with any
// common tool.

#include <cstdint>
#include <span>

namespace crv::link {

class Crc32 {
 public:
  void update(std::span<const uint8_t> bytes);
  void update(uint8_t byte) { update(std::span<const uint8_t>(&byte, 1)); }
  uint32_t value() const { return ~state_; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
};

inline uint32_t crc32(std::span<const uint8_t> bytes) {
  Crc32 c;
  c.update(bytes);
  return c.value();
}

}  // namespace crv::link
