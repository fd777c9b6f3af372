/*
 * Folds bytes into a running CRC-32, one table lookup each, with the table built at compile time.
 */
#include "link/crc32.h"

#include <array>

namespace crv::link {
namespace {

constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Entry 128 shifts down to 1 in seven rounds, and the eighth makes it 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint32_t, 256> kTable = make_table();

}  // namespace

void Crc32::update(std::span<const uint8_t> bytes) {
  uint32_t c = state_;
  for (uint8_t b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  // Kept without the final inversion, so the next call carries on from here.
  state_ = c;
}

}  // namespace crv::link
