#pragma once
// The installer's side of the bootstrap's serial and timing primitives: the
// same behaviour as the routines in the image (countdown slots, byte sends and
// receives with time-outs, draining, waiting for a byte or for silence, the
// checksummed block sender), on this computer's serial device and clock.
// Countdowns are real-time deadlines in PC timer ticks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "platform/clock.h"
#include "platform/frame_hook.h"
#include "platform/ports.h"

namespace crv::install {

// Line speed indexes of the baud table (0 1200 ... 7 115200).
inline constexpr uint8_t kSpeed2400 = 1;
inline constexpr uint8_t kSpeed4800 = 2;
inline constexpr uint8_t kSpeed9600 = 3;
inline constexpr uint8_t kSpeed57600 = 6;
inline constexpr uint8_t kSpeed115200 = 7;
inline constexpr uint8_t kConsoleSpeed = kSpeed2400;
inline constexpr std::array<uint32_t, 8> kBootBaudRates = {1200,  2400,  4800,  9600,
                                                           19200, 38400, 57600, 115200};

inline constexpr uint8_t kChunkAck = 0x06;
inline constexpr uint8_t kChunkNak = 0xFF;
inline constexpr uint8_t kBlockHello = 'E';
inline constexpr uint8_t kBlockReady = 'N';
inline constexpr int kHelloTries = 10;
inline constexpr size_t kBlockSize = 32768;  // the most one block carries

// Milliseconds for a number of PC timer ticks (18.2 a second).
uint64_t ticks_to_ms(uint32_t ticks);

// Real-time lengths of the image's timing-constant polls. The image scales its
// polls to the machine's speed so that they last about 12 ms (receive) and
// 6 ms (drain) on any machine; here they are fixed, with room for a busy host.
struct LineTiming {
  uint32_t byte_timeout_ms = 40;  // boot_receive_byte
  uint32_t drain_quiet_ms = 20;   // boot_drain
  // Multiplies the time one whole block may take. A real machine keeps time
  // with this one; an emulated one on a busy host runs slower than the clock
  // here, and a block that crosses it can need several times as long.
  uint32_t block_time_factor = 1;
};

class BootLine {
 public:
  BootLine(platform::SerialDevice& port, platform::Clock& clock, LineTiming timing = {});
  // The countdown waits keep the screen live through this hook.
  void set_frame_hook(platform::FrameHook* hook) { frame_ = hook; }

  // 8N1 at the speed of the baud table index; false when the device refuses.
  bool set_speed(uint8_t speed_index);
  uint8_t speed() const { return speed_; }
  const LineTiming& timing() const { return timing_; }

  // Countdown slots 0-2: a slot has expired once its ticks have passed.
  void set_countdown(int slot, uint32_t ticks);
  bool countdown_expired(int slot) const;
  // Slot 0.
  void wait_ticks(uint32_t ticks);

  // Waits (without limit) for the transmitter, then sends.
  void send_byte(uint8_t byte);
  // One byte within the byte time-out, or nothing.
  std::optional<uint8_t> receive_byte();
  // Discards received bytes until the line stays silent for the drain time.
  void drain();
  // Slot 1: reads bytes, discarding others, until `expected` arrives.
  bool wait_for_byte(uint8_t expected, uint32_t ticks);
  // Slot 1: the first of `wanted` that arrives, discarding others.
  std::optional<uint8_t> wait_for_one_of(std::string_view wanted, uint32_t ticks);
  // Slot 2: true as soon as a whole tick passes with nothing received; false
  // when the line never falls quiet within `ticks`.
  bool wait_quiet(uint32_t ticks);

  // One attempt at sending a block in chunks of `chunk_size`, each followed by
  // its 16-bit sum, low byte first. `on_chunk_reply` runs after every chunk
  // reply, whatever it was. False when the receiver did not greet or a chunk
  // was not acknowledged.
  bool send_block(std::span<const uint8_t> block, uint16_t chunk_size,
                  const std::function<void()>& on_chunk_reply = {});

 private:
  // Until a byte waits or the monotonic deadline passes.
  bool wait_data_until(uint64_t deadline_ms);

  platform::SerialDevice& port_;
  platform::Clock& clock_;
  LineTiming timing_;
  platform::FrameHook* frame_ = nullptr;
  uint8_t speed_ = kConsoleSpeed;
  std::array<uint64_t, 3> deadline_ms_{};
};

}  // namespace crv::install
