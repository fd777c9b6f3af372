#pragma once
// BIOS keys from the terminal's input: bytes read as they come (poll(2)
// before every read, so nothing blocks and nothing spins) and decoded by
// KeyDecoder. NumLock is read on a Linux virtual console and off elsewhere.

#include <cstdint>
#include <deque>
#include <stdexcept>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace crv::platform {

// The terminal's input has ended (hung up or closed): no key can come again.
struct TerminalInputClosed : std::runtime_error {
  TerminalInputClosed() : std::runtime_error("the terminal's input has closed") {}
};

class TerminalKeyboard final : public Keyboard {
 public:
  // `fd` is the terminal's input, already in raw mode (TerminalDisplay puts
  // it there); any readable descriptor works, which tests use. When
  // `resize_fd` becomes readable (TerminalDisplay::resize_fd) a wait ends
  // early, as for a signal, and the descriptor is drained.
  explicit TerminalKeyboard(int fd, int resize_fd = -1);

  std::optional<BiosKey> peek() override;
  BiosKey read() override;
  // Returns early, without a key, when a resize or a signal interrupts it.
  bool wait(std::chrono::milliseconds timeout) override;
  uint8_t shift_state() override;
  void take_in(std::chrono::milliseconds timeout) override;
  int wake_descriptor() override { return keys_.empty() && !decoder_.pending() ? fd_ : -1; }

 private:
  // Reads and decodes what arrives within `timeout_ms` (negative: no limit)
  // until a key is ready; false when interrupted by a signal.
  bool pump(int64_t timeout_ms);

  int fd_;
  int resize_fd_;
  bool console_;
  KeyDecoder decoder_;
  std::deque<BiosKey> keys_;
  uint64_t last_byte_ms_ = 0;
};

}  // namespace crv::platform
