#pragma once
// A serial line carried over TCP: raw bytes both ways and no modem lines, as a
// three-wire cable. It joins Corvane to an emulator's null-modem port or to a
// serial-over-IP server in raw mode.
//
//   tcp:HOST:PORT               connect to HOST (a name, an address, [v6])
//   tcp-listen:PORT             listen on 127.0.0.1 for one peer at a time
//   tcp-listen:ADDR:PORT        listen on ADDR (0.0.0.0 for every interface)
//
// The line lives as long as the port hub that opened it: reselecting the port
// keeps the connection, as a cable stays plugged in. A connecting line
// retries about once a second while it has no connection; a listening line
// takes the next peer when the current one goes. Bytes sent while nobody is
// connected are lost, as on an unplugged cable. Sending is paced at the
// programmed speed, ten bit times a byte, as a UART does.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace crv::platform {

inline constexpr std::string_view kTcpConnectPrefix = "tcp:";
inline constexpr std::string_view kTcpListenPrefix = "tcp-listen:";
inline constexpr std::string_view kTcpLoopback = "127.0.0.1";

struct TcpEndpoint {
  bool listen = false;
  std::string host;  // the peer to connect to, or the address to listen on
  uint16_t port = 0;
  friend bool operator==(const TcpEndpoint&, const TcpEndpoint&) = default;
};

// True when `text` is meant as a TCP line (starts with "tcp:" or "tcp-listen:").
bool is_tcp_spec(std::string_view text);
// Parses a TCP line; on failure returns nothing and says why in `error`.
std::optional<TcpEndpoint> parse_tcp_spec(std::string_view text, std::string& error);

// What the line is doing, for diagnostics and tests.
enum class TcpLineState : uint8_t { kWaiting, kConnecting, kConnected };

// The sockets behind one TCP line. Not thread-safe: one computer uses it.
class TcpLine {
 public:
  // Resolves the peer and starts connecting, or binds and listens. Port 0 on
  // a listening line takes a free port (see bound_port). Fails, saying why,
  // when the name does not resolve or the address cannot be bound.
  static std::shared_ptr<TcpLine> open(const TcpEndpoint& endpoint, std::string& error);
  ~TcpLine();
  TcpLine(const TcpLine&) = delete;
  TcpLine& operator=(const TcpLine&) = delete;

  // Accepts a peer, completes or retries a connect, takes what arrived and
  // sends what waits. Waits up to `timeout_us` for a received byte.
  void service(uint64_t timeout_us);
  bool has_data() const { return !received_.empty(); }
  std::optional<uint8_t> take();
  // Sends now, or queues while the socket is full; lost when not connected.
  void send(uint8_t byte);

  TcpLineState state() const;
  uint16_t bound_port() const { return bound_port_; }
  const TcpEndpoint& endpoint() const { return endpoint_; }
  uint64_t lost_bytes() const { return lost_; }

 private:
  explicit TcpLine(TcpEndpoint endpoint) : endpoint_(std::move(endpoint)) {}
  void start_connect(uint64_t now_us);
  void finish_connect(uint64_t now_us);
  void accept_peer();
  void drop_connection(uint64_t now_us);
  void read_available(uint64_t now_us);
  void flush_pending(uint64_t now_us);

  TcpEndpoint endpoint_;
  std::vector<std::vector<uint8_t>> addresses_;  // resolved sockaddrs to connect to
  size_t next_address_ = 0;
  int listen_fd_ = -1;
  int fd_ = -1;  // the connection (or the connect in progress)
  bool connecting_ = false;
  uint64_t retry_at_us_ = 0;
  uint16_t bound_port_ = 0;
  std::deque<uint8_t> received_;
  std::deque<uint8_t> pending_;  // accepted for sending, not yet in the socket
  uint64_t lost_ = 0;
};

class TcpSerial final : public SerialDevice {
 public:
  explicit TcpSerial(std::shared_ptr<TcpLine> line) : line_(std::move(line)) {}

  bool set_speed(uint32_t baud) override;
  bool data_ready() override;
  bool transmitter_empty() override;
  std::optional<uint8_t> read_byte() override;
  void write_byte(uint8_t byte) override;
  void write_modem_control(uint8_t) override {}
  uint8_t read_modem_status() override { return 0; }
  bool wait_event(uint8_t msr_seen, uint32_t timeout_us) override;

  uint32_t speed() const { return baud_; }
  TcpLine& line() { return *line_; }

 private:
  std::shared_ptr<TcpLine> line_;
  uint32_t baud_ = 9600;
  std::chrono::steady_clock::time_point tx_free_at_{};
};

// The TCP lines of one port hub, each opened once and kept.
class TcpLines {
 public:
  std::unique_ptr<TcpSerial> open_serial(const TcpEndpoint& endpoint, std::string& error);

 private:
  std::map<std::string, std::shared_ptr<TcpLine>> lines_;
};

}  // namespace crv::platform
