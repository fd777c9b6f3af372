#pragma once
// The serial and parallel port hardware as the port drivers see it. A serial
// device offers the UART's line status, data and modem lines; a parallel device
// its data, status and control registers. Modem lines are logical "asserted"
// values.

#include <cstdint>
#include <memory>
#include <optional>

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
};

}  // namespace crv::platform
