#pragma once
// Terminal input bytes to BIOS keys. A pure parser: it is given the bytes and
// the time that passed since the previous byte, and never reads a clock, so
// the lone-Esc timeout is decided by the caller's figures alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace crv::platform {

// An Esc byte followed by nothing for this long is the Esc key itself; bytes
// that come sooner belong to one escape sequence.
inline constexpr uint32_t kEscTimeoutMs = 50;

// The US-layout scan code of a printable ASCII character (0x20-0x7E), or 0.
uint8_t ascii_scan_code(uint8_t ch);

// The BIOS key of one plain byte below 0x80 (printable, control, DEL); Esc
// gives 0x1B/0x01. Used by the decoder for every byte outside a sequence.
BiosKey key_of_byte(uint8_t byte);

class KeyDecoder {
 public:
  // Decodes `bytes`, which arrived `ms_since_last_byte` after the previous
  // byte, appending the finished keys to `out`. An empty span only reports
  // the passing time: a pending lone Esc whose timeout has run becomes the Esc
  // key, and any other unfinished sequence is dropped.
  void decode(std::span<const uint8_t> bytes, uint32_t ms_since_last_byte,
              std::vector<BiosKey>& out);

  // True while an unfinished sequence waits for more bytes or its timeout.
  bool pending() const { return !seq_.empty(); }

 private:
  void feed(uint8_t byte, std::vector<BiosKey>& out);
  void finish_escape(std::vector<BiosKey>& out);
  void finish_utf8(std::vector<BiosKey>& out);
  void expire(std::vector<BiosKey>& out);

  std::string seq_;  // the unfinished sequence (escape or UTF-8), or empty
  size_t utf8_need_ = 0;
};

}  // namespace crv::platform
