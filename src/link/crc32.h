#pragma once
// The link's CRCs, both reflected 32-bit CRCs with initial and final value
// 0xFFFFFFFF:
// - Crc32, CRC-32 as zlib, ZIP and PNG compute it (polynomial 0xEDB88320),
//   checks every chunk and block of the extension. Its Hamming distance is 4
//   for messages up to 91,607 bits, more than the largest chunk, so any
//   three bit errors in a chunk are found.
// - Crc32c, CRC-32C (Castagnoli, polynomial 0x82F63B78), checks whole files.
//   A different polynomial on purpose: damage that happens to be a multiple
//   of one polynomial, and so passes every chunk check, is caught by the
//   other.

#include <array>
#include <cstdint>
#include <span>

namespace crv::link {

template <uint32_t Polynomial>
class ReflectedCrc32 {
 public:
  void update(std::span<const uint8_t> bytes) {
    uint32_t c = state_;
    for (uint8_t b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    state_ = c;
  }
  uint32_t value() const { return ~state_; }

 private:
  static constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? Polynomial ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }
  static constexpr std::array<uint32_t, 256> kTable = make_table();
  uint32_t state_ = 0xFFFFFFFFu;
};

using Crc32 = ReflectedCrc32<0xEDB88320u>;
using Crc32c = ReflectedCrc32<0x82F63B78u>;

inline uint32_t crc32(std::span<const uint8_t> bytes) {
  Crc32 c;
  c.update(bytes);
  return c.value();
}

}  // namespace crv::link
