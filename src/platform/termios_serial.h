#pragma once
// A serial line on a host tty (/dev/ttyS*, /dev/ttyUSB*, a pseudo-terminal),
// as the UART the port drivers expect: raw 8N1, no flow control. Line status
// comes from the driver's input count and output queue, the modem lines from
// the modem-line ioctls. A tty without modem lines (a pseudo-terminal) acts as
// a three-wire cable: its modem status reads 0 and modem-control writes are
// ignored.

#include <termios.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ports.h"
#include "platform/serial_lock.h"

namespace crv::platform {

// The speeds a TermiosSerial can be set to: those of the link's baud table.
bool termios_speed_supported(uint32_t baud);

class TermiosSerial final : public SerialDevice {
 public:
  // Opens `path` as a serial line at 9600 baud, for this process alone: under
  // a lock file in `lock_directory` (none when empty), with the tty in
  // exclusive mode and an flock on it. Fails, saying why in words for the
  // user ("in use by process 1234", "Permission denied: add your user to
  // the dialout group"), when it cannot be opened or is no tty.
  static std::unique_ptr<TermiosSerial> open(const std::string& path, std::string& error,
                                             const std::string& lock_directory =
                                                 default_lock_directory());
  ~TermiosSerial() override;
  TermiosSerial(const TermiosSerial&) = delete;
  TermiosSerial& operator=(const TermiosSerial&) = delete;

  bool set_speed(uint32_t baud) override;
  bool data_ready() override;
  bool transmitter_empty() override;
  std::optional<uint8_t> read_byte() override;
  void write_byte(uint8_t byte) override;
  void write_modem_control(uint8_t mcr) override;
  uint8_t read_modem_status() override;
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override;
  size_t write_bytes(std::span<const uint8_t> bytes) override;
  bool wait_transmitter(uint32_t timeout_us) override;
  bool wait_input(size_t count, uint8_t msr_seen, uint32_t timeout_us) override;
  Woken wait_input_or(int other, uint32_t timeout_us) override;

  bool has_modem_lines() const { return modem_lines_; }
  // For a caller that polls the line together with other descriptors.
  int fd() const { return fd_; }

 private:
  TermiosSerial(int fd, const termios& saved, bool modem_lines, int kept_lines,
                std::unique_ptr<SerialLock> lock);
  bool fill_read_ahead();
  // Bytes in the driver's output queue (0 where the tty cannot tell).
  int queued_output();
  // Waits until the descriptor can take output, at most `timeout_us`.
  void wait_writable(uint64_t timeout_us);

  int fd_;
  termios saved_;  // restored on close
  bool modem_lines_;
  int kept_lines_;  // modem-control bits other than DTR and RTS, left as found
  int written_lines_ = -1;
  // The queue's depth in bytes and one byte's time on the line, from the
  // speed.
  int tx_limit_ = 4;
  uint64_t byte_us_ = 1042;
  // A write found the driver's buffer full (a pseudo-terminal does not
  // report its queue, so this is how its writer learns to wait).
  bool tx_full_ = false;
  uint8_t read_ahead_[4096] = {};
  size_t read_at_ = 0;
  size_t read_count_ = 0;
  std::unique_ptr<SerialLock> lock_;  // dropped after the line is closed
};

}  // namespace crv::platform
