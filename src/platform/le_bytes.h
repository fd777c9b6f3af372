#pragma once
// Little-endian field access on byte buffers: every record on the wire and in
// files is encoded and decoded through these, never by casting.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace crv {

inline uint8_t get_u8(std::span<const uint8_t> b, size_t at) { return b[at]; }
inline uint16_t get_u16le(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t get_u32le(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline void put_u8(std::span<uint8_t> b, size_t at, uint8_t v) { b[at] = v; }
inline void put_u16le(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32le(std::span<uint8_t> b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Copies text into a fixed field, NUL-padded; text longer than the field is cut.
inline void put_text(std::span<uint8_t> b, size_t at, size_t size, std::string_view text) {
  for (size_t i = 0; i < size; ++i) b[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}
// Reads a NUL-terminated text from a fixed field.
inline std::string_view get_text(std::span<const uint8_t> b, size_t at, size_t size) {
  size_t n = 0;
  while (n < size && b[at + n] != 0) ++n;
  return std::string_view(reinterpret_cast<const char*>(b.data() + at), n);
}

}  // namespace crv
