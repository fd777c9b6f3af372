#pragma once
// A serial device on a loopback TCP connection, as DOSBox's null-modem port
// speaks it with transparent:1 (raw bytes both ways). Sending is paced at the
// programmed speed like a UART, so the far end sees the timing a cable gives.
// A fault hook can drop or change bytes in either direction.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/ports.h"

namespace crv::install::testing {

// A listening socket on 127.0.0.1 with a port chosen by the system.
class TcpListener {
 public:
  TcpListener();
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  bool ok() const { return fd_ >= 0; }
  uint16_t port() const { return port_; }
  // The connected socket, or -1 when nobody connected within the time.
  int accept_within(int timeout_ms);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

enum class Direction { kToPeer, kFromPeer };
// Returns the byte as it arrives, or nothing when it is lost.
using LineFault = std::function<std::optional<uint8_t>(Direction, uint8_t byte, uint32_t baud)>;

class TcpSerialDevice final : public platform::SerialDevice {
 public:
  explicit TcpSerialDevice(int fd);  // takes the socket
  ~TcpSerialDevice() override;
  TcpSerialDevice(const TcpSerialDevice&) = delete;
  TcpSerialDevice& operator=(const TcpSerialDevice&) = delete;

  bool set_speed(uint32_t baud) override;
  bool data_ready() override;
  bool transmitter_empty() override;
  std::optional<uint8_t> read_byte() override;
  void write_byte(uint8_t byte) override;
  void write_modem_control(uint8_t) override {}
  uint8_t read_modem_status() override;
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override;

  void set_fault(LineFault fault) { fault_ = std::move(fault); }
  // The far end closed the connection (DOSBox ended).
  bool closed() const { return closed_; }
  uint32_t baud() const { return baud_; }

 private:
  void pull(int timeout_ms);

  int fd_;
  bool closed_ = false;
  uint32_t baud_ = 2400;
  std::chrono::steady_clock::time_point tx_free_at_{};
  std::deque<uint8_t> received_;
  LineFault fault_;
};

}  // namespace crv::install::testing
