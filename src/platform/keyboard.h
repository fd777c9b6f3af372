#pragma once
// BIOS keyboard services: keys as (character, scan code) pairs with peek, read
// and the shift state.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>

#include "platform/bios_key.h"

namespace crv::platform {

// Bits of the BIOS shift-state byte that the program reads.
inline constexpr uint8_t kShiftRight = 0x01;
inline constexpr uint8_t kShiftLeft = 0x02;
inline constexpr uint8_t kShiftCtrl = 0x04;
inline constexpr uint8_t kShiftAlt = 0x08;
inline constexpr uint8_t kShiftNumLock = 0x20;
inline constexpr uint8_t kShiftInsert = 0x80;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key without taking it, if one waits.
  virtual std::optional<BiosKey> peek() = 0;
  // Take the next key, waiting for one.
  virtual BiosKey read() = 0;
  // Wait up to `timeout` for a key to be waiting; true if one is.
  virtual bool wait(std::chrono::milliseconds timeout) = 0;
  virtual uint8_t shift_state() = 0;
  // A descriptor that polls readable when a key may be coming, for a wait
  // that also watches the cable; -1 when the keyboard cannot be waited on
  // that way, or when only the passing of time can finish a key (a lone
  // Esc being told from a sequence).
  virtual int wake_descriptor() { return -1; }
  // Takes in what is typed within `timeout` (or until a resize) and keeps it
  // for later, without waking for keys already waiting: while keys are held,
  // a key typed meanwhile is still read with its own timing.
  virtual void take_in(std::chrono::milliseconds timeout) { (void)timeout; }
};

// Raised by ScriptedKeyboard when a test's script runs out, so that a loop that
// waits for more keys than the test gave fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("keyboard script exhausted") {}
};

class ScriptedKeyboard final : public Keyboard {
 public:
  void push(BiosKey key) { keys_.push_back(key); }
  void push_char(char c, uint8_t scan = 0) { keys_.push_back({static_cast<uint8_t>(c), scan}); }
  void push_text(const char* text) {
    for (; *text; ++text) push_char(*text);
  }
  size_t pending() const { return keys_.size(); }

  std::optional<BiosKey> peek() override {
    if (keys_.empty()) return std::nullopt;
    return keys_.front();
  }
  BiosKey read() override {
    if (keys_.empty()) throw ScriptExhausted();
    BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
  }
  bool wait(std::chrono::milliseconds) override {
    if (keys_.empty() && ++empty_waits_ > kMaxEmptyWaits) throw ScriptExhausted();
    return !keys_.empty();
  }
  uint8_t shift_state() override { return shift; }

  uint8_t shift = 0;

 private:
  static constexpr int kMaxEmptyWaits = 100000;
  std::deque<BiosKey> keys_;
  int empty_waits_ = 0;
};

}  // namespace crv::platform
