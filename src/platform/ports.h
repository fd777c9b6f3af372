#pragma once
// The serial and parallel port hardware as the port drivers see it. A serial
// device offers the UART's line status, data and modem lines; a parallel device
// its data, status and control registers. Modem lines are logical "asserted"
// values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <span>

namespace crv::platform {

// Modem control (MCR) and modem status (MSR) bits, as on the UART.
inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // 8N1 at `baud`, no flow control.
  virtual bool set_speed(uint32_t baud) = 0;
  // LSR bit 0: a received byte waits.
  virtual bool data_ready() = 0;
  // LSR bit 5: the transmitter can take a byte.
  virtual bool transmitter_empty() = 0;
  virtual std::optional<uint8_t> read_byte() = 0;
  virtual void write_byte(uint8_t byte) = 0;
  virtual void write_modem_control(uint8_t mcr) = 0;
  virtual uint8_t read_modem_status() = 0;
  // Block until a byte waits, the modem status differs from `msr_seen`, or
  // `timeout_us` passes; true unless the time ran out.
  virtual bool wait_event(uint8_t msr_seen, uint32_t timeout_us) = 0;

  // Hands the transmitter as many of `bytes` as it takes now, in order;
  // returns how many it took. A device with an output queue takes them in
  // one go instead of a call per byte.
  virtual size_t write_bytes(std::span<const uint8_t> bytes) {
    size_t n = 0;
    while (n < bytes.size() && transmitter_empty()) write_byte(bytes[n++]);
    return n;
  }
  // Blocks until the transmitter has room again or `timeout_us` passes;
  // false when the device cannot wait on it (the caller then sleeps).
  virtual bool wait_transmitter(uint32_t timeout_us) {
    (void)timeout_us;
    return false;
  }
  // As wait_event, but a device that can tell how much has arrived waits
  // until `count` bytes are there (at most about as long as they take on
  // the line), so that a receiver that knows what is coming takes it in
  // batches instead of waking for every byte.
  virtual bool wait_input(size_t count, uint8_t msr_seen, uint32_t timeout_us) {
    (void)count;
    return wait_event(msr_seen, timeout_us);
  }
  // Blocks until a byte waits, `other` (a descriptor another input, such as
  // the keyboard, offers: see Keyboard::wake_descriptor) is readable, or
  // `timeout_us` passes. A device that cannot wait on both waits on itself
  // for a short slice and says kSlice, so that its caller looks at the
  // other input in between.
  enum class Woken : uint8_t { kInput, kOther, kSlice };
  virtual Woken wait_input_or(int other, uint32_t timeout_us) {
    (void)other;
    return wait_event(read_modem_status(), std::min(timeout_us, kWaitSliceUs)) ? Woken::kInput
                                                                                : Woken::kSlice;
  }
  static constexpr uint32_t kWaitSliceUs = 10'000;
};

class ParallelDevice {
 public:
  virtual ~ParallelDevice() = default;
  virtual void write_data(uint8_t value) = 0;
  virtual uint8_t read_status() = 0;
  virtual void write_control(uint8_t value) = 0;
  // Block until the status register differs from `status_seen` or
  // `timeout_us` passes; true unless the time ran out.
  virtual bool wait_status_change(uint8_t status_seen, uint32_t timeout_us) = 0;
  // Whether every level the other side writes is seen by a later status
  // read, however late it comes (a queued cable); a real port shows only the
  // level of the moment.
  virtual bool shows_every_level() const { return false; }
};

// The machine's ports: the BIOS data area tables and the devices behind them.
class PortHub {
 public:
  virtual ~PortHub() = default;
  // BIOS data area words: COM1-COM4 (index 0-3), LPT1-LPT4 (index 0-3).
  virtual uint16_t bios_com_address(int index) = 0;
  virtual uint16_t bios_lpt_address(int index) = 0;
  // The UART at an I/O address, when one answers there (the UART test).
  virtual std::unique_ptr<SerialDevice> open_serial(uint16_t base) = 0;
  virtual std::unique_ptr<ParallelDevice> open_parallel(uint16_t base) = 0;
  // Why the last open failed, in words for the user ("in use by process
  // 1234"), or nothing; called when the failure is shown for `port_name`,
  // so that the host can also log it.
  virtual std::string report_open_failure(std::string_view /*port_name*/) { return {}; }
};

}  // namespace crv::platform
