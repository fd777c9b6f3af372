#pragma once
// The port drivers: find the port the cable is plugged into, set the serial
// line speed, and move single bytes to and from the other computer. One
// PortDriver per computer; it owns the opened device and the driver state.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "link/port_driver_tables.h"
#include "link/port_driver_timing.h"
#include "platform/clock.h"
#include "platform/frame_hook.h"
#include "platform/ports.h"

namespace crv::link {

class PortDriver {
 public:
  explicit PortDriver(platform::Clock& clock) : clock_(clock) {}
  PortDriver(const PortDriver&) = delete;
  PortDriver& operator=(const PortDriver&) = delete;

  // Driver state, for the whole run.
  uint16_t port_base = 0;  // 0: no port selected
  uint16_t timing_unit = kNominalTimingUnit;
  uint16_t chunk_size = kParallelChunkTurboOff;
  bool seven_wire_enabled = true;  // the handshake-line channel may be used
  bool seven_wire_used = false;    // a whole byte has crossed on it
  bool port_missing = false;       // selection failed; the main loop reports it
  uint8_t baud_index = 7;          // as last given to program_uart
  uint8_t rts_toggle = 0;          // own RTS level of the handshake-line channel

  // Counts clock-tick length in calibration iterations (see port_driver_timing.h).
  void calibrate_timing();
  // Opens the port of `port` (0-11); `port_address` holds the four hex
  // characters used for ports 4-7. Not found: port_base 0, no device.
  bool select_port(platform::PortHub& hub, uint8_t port, std::string_view port_address);
  void program_uart(uint8_t new_baud_index);
  void set_chunk_size(bool parallel_mode, bool turbo_copy, uint8_t for_baud_index);
  void flush_input();
  // As flush_input, but a request of the other side that came in before
  // this side was ready to listen is kept for the next receive: the bytes
  // from the last one that is in `starts` on, when at most `max_tail` of
  // them wait. Without this, a side that is busy a moment after its last
  // answer throws the next request away and costs a receive time-out.
  void flush_input_keeping(std::span<const uint8_t> starts, size_t max_tail);
  void send_byte(uint8_t byte);
  std::optional<uint8_t> receive_byte();
  void disable_seven_wire();

  // Data blocks start with all modem outputs off, so both toggles start at 0.
  void reset_seven_wire();

  bool is_serial() const { return serial_ != nullptr; }
  bool is_parallel() const { return parallel_ != nullptr; }
  platform::SerialDevice* serial() { return serial_.get(); }
  platform::ParallelDevice* parallel() { return parallel_.get(); }
  platform::Clock& clock() { return clock_; }

  // Every blocking wait of the link is cut into slices of at most
  // platform::kFrameSliceUs with a frame() between them, and the chunk
  // loops call frame() as they go, so that the screen stays live.
  void set_frame_hook(platform::FrameHook* hook) { frame_hook_ = hook; }
  void frame() {
    if (frame_hook_) frame_hook_->frame();
  }

  // A real-time deadline `units` x timing_unit polls from now.
  uint64_t deadline_after_units(uint32_t units) {
    return clock_.monotonic_us() + units_to_us(timing_unit, units);
  }
  // Serial: waits for a byte until `deadline_us`. Parallel: the nibble
  // handshake of one byte within that deadline.
  std::optional<uint8_t> receive_byte_until(uint64_t deadline_us);
  // Waits until a byte starts to arrive (serial: data ready; parallel: the
  // other side's strobe) or the deadline passes; reads nothing.
  bool wait_input_until(uint64_t deadline_us);
  // As wait_input_until, but also ends when `other` is readable (kOther),
  // or after a slice of the wait when the port cannot watch both (kSlice):
  // either way the caller looks at its other input and calls again.
  platform::SerialDevice::Woken wait_input_or(int other, uint64_t deadline_us);
  // Parallel: waits until status bit 7 is `strobe_set`; false at the deadline.
  // Inside a handshake it polls briefly before it blocks (kParallelSpinUs).
  bool wait_strobe(bool strobe_set, uint64_t deadline_us);
  // Parallel: writes the data register as one step of the handshake.
  void write_parallel(uint8_t value);
  // Serial: before the first request of an exchange, give the other side
  // time to take this side's last byte and clear its receiver (every
  // exchange starts there with flush_input), so that the request is not
  // flushed with the leftovers.
  void settle_before_request();
  // Parallel: a side that has just received a byte keeps its idle level
  // until the other side can have seen it, before it presents a byte itself.
  void hold_idle_after_receive();

 private:
  void close_devices();
  bool send_wait_serial(uint64_t deadline_us);
  void send_byte_parallel(uint8_t byte);
  std::optional<uint8_t> receive_serial_until(uint64_t deadline_us);
  std::optional<uint8_t> receive_parallel_until(uint64_t deadline_us);

  // The sliced waits: until the deadline or the event, whichever first.
  void sleep_until_us(uint64_t until_us);

  platform::Clock& clock_;
  platform::FrameHook* frame_hook_ = nullptr;
  // Parallel: after the last acknowledgement of a received byte the data
  // register stays idle until then, so that the other side sees it before
  // this side presents a byte of its own.
  uint64_t idle_hold_until_us_ = 0;
  // Parallel: when this side last wrote a handshake level or saw the strobe
  // it waited for.
  uint64_t last_edge_us_ = 0;
  bool spin_ = true;  // parallel: the last wait was answered within the poll window
  uint64_t last_sent_us_ = 0;  // serial: when send_byte last wrote
  // Serial: bytes kept by flush_input_keeping, handed out before the port's.
  static constexpr size_t kKeptMax = 16;
  std::array<uint8_t, kKeptMax> kept_{};
  size_t kept_at_ = 0;
  size_t kept_count_ = 0;
  std::unique_ptr<platform::SerialDevice> serial_;
  std::unique_ptr<platform::ParallelDevice> parallel_;
};

// Base address from the four characters of `port_address`: "0"-"9" and
// "A"-"F" are digits, most significant first; any other character is skipped.
uint16_t parse_port_address(std::string_view port_address);

}  // namespace crv::link
