#pragma once
// What goes to a POSIX shell as text: base64 lines, or printf commands for
// a shell without base64, and the POSIX cksum of the bytes they carry, so
// that the far side can check what it decoded with the tools every Linux
// box has.

#include <cstdint>
#include <span>
#include <string>

namespace crv::install {

// RFC 4648 base64 of `bytes`, in lines of `line_chars` (a multiple of 4),
// each ended by "\n".
std::string base64_lines(std::span<const uint8_t> bytes, size_t line_chars);

// POSIX printf commands that write `bytes`, one a line ("printf '...'\n",
// at most `line_chars` characters between the quotes). Printable bytes
// stand as they are; every other byte, and ' \ % !, goes as a three-digit
// octal escape, so that no line holds anything a terminal's line editing or
// the shell acts on; "-" never starts a line (printf would take an option).
std::string printf_lines(std::span<const uint8_t> bytes, size_t line_chars);

// The CRC that POSIX cksum prints for `bytes` (polynomial 0x04C11DB7, the
// length appended, the result inverted).
uint32_t posix_cksum(std::span<const uint8_t> bytes);

// cksum's answer for data read from standard input: "CRC LENGTH".
std::string cksum_answer(std::span<const uint8_t> bytes);

}  // namespace crv::install
