#include "install/shell_text.h"

#include <array>
#include <string_view>

namespace crv::install {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

uint32_t crc_step(uint32_t crc, uint8_t byte) {
  return (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
}

}  // namespace

std::string base64_lines(std::span<const uint8_t> bytes, size_t line_chars) {
  std::string out;
  out.reserve(bytes.size() / 3 * 4 + bytes.size() / 48 + 8);
  size_t in_line = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (n > 1) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) v |= bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[v & 63] : '=';
    in_line += 4;
    if (in_line >= line_chars) {
      out += '\n';
      in_line = 0;
    }
  }
  if (in_line != 0) out += '\n';
  return out;
}

std::string printf_lines(std::span<const uint8_t> bytes, size_t line_chars) {
  static constexpr std::string_view kEscaped = "'\\%!";
  std::string out;
  std::string line;
  const auto end_line = [&] {
    if (line.empty()) return;
    out += "printf '" + line + "'\n";
    line.clear();
  };
  for (const uint8_t b : bytes) {
    const bool plain = b >= 0x20 && b <= 0x7E &&
                       kEscaped.find(static_cast<char>(b)) == std::string_view::npos &&
                       !(b == '-' && line.empty());
    if (plain) {
      line += static_cast<char>(b);
    } else {
      line += '\\';
      line += static_cast<char>('0' + (b >> 6));
      line += static_cast<char>('0' + ((b >> 3) & 7));
      line += static_cast<char>('0' + (b & 7));
    }
    if (line.size() >= line_chars) end_line();
  }
  end_line();
  return out;
}

uint32_t posix_cksum(std::span<const uint8_t> bytes) {
  uint32_t crc = 0;
  for (uint8_t b : bytes) crc = crc_step(crc, b);
  for (uint64_t len = bytes.size(); len != 0; len >>= 8)
    crc = crc_step(crc, static_cast<uint8_t>(len & 0xFF));
  return ~crc;
}

std::string cksum_answer(std::span<const uint8_t> bytes) {
  return std::to_string(posix_cksum(bytes)) + " " + std::to_string(bytes.size());
}

}  // namespace crv::install
