/*
 * Plays a serial port over a loopback socket: the listener hands out a connected descriptor, which
 * the device then owns and closes. Arriving bytes pass the fault hook into a queue that
 * read_byte() empties. Each written byte pushes a transmit clock forward, and transmitter_empty()
 * sleeps against it, so writers are paced only if they call it between bytes. A hang-up or socket
 * error latches closed_, which also drops the modem lines.
 */
#include "tcp_serial_device.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace crv::install::testing {

TcpListener::TcpListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // The port is known only after bind(), so getsockname() writes it back into addr.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
}

TcpListener::~TcpListener() {
  if (fd_ >= 0) ::close(fd_);
}

int TcpListener::accept_within(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return -1;
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    // Bytes go out one per send(); without this, TCP could hold them back and bunch them.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

TcpSerialDevice::TcpSerialDevice(int fd) : fd_(fd) {}

TcpSerialDevice::~TcpSerialDevice() {
  if (fd_ >= 0) ::close(fd_);
}

bool TcpSerialDevice::set_speed(uint32_t baud) {
  if (baud == 0) return false;
  baud_ = baud;
  return true;
}

void TcpSerialDevice::pull(int timeout_ms) {
  if (closed_) return;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return;
  uint8_t buf[4096];
  ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
  // Zero means the peer hung up. EAGAIN and EINTR keep the line open, and n = -1 then skips the
  // loop below.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    closed_ = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    std::optional<uint8_t> b = fault_ ? fault_(Direction::kFromPeer, buf[i], baud_) : buf[i];
    if (b) received_.push_back(*b);
  }
}

bool TcpSerialDevice::data_ready() {
  if (received_.empty()) pull(0);
  return !received_.empty();
}

bool TcpSerialDevice::transmitter_empty() {
  // Up to a couple of milliseconds of bytes may be on their way, as in a
  // UART's FIFO; beyond that, wait here rather than have the caller spin.
  auto allowed = tx_free_at_ - std::chrono::milliseconds(2);
  if (std::chrono::steady_clock::now() < allowed) std::this_thread::sleep_until(allowed);
  return true;
}

std::optional<uint8_t> TcpSerialDevice::read_byte() {
  if (!data_ready()) return std::nullopt;
  uint8_t b = received_.front();
  received_.pop_front();
  return b;
}

void TcpSerialDevice::write_byte(uint8_t byte) {
  // Ten bit times a byte: start, eight data bits, stop.
  auto byte_time = std::chrono::nanoseconds(10'000'000'000ll / baud_);
  // Idle time earns no credit, and a byte the hook drops still costs its time. At 2400 baud that
  // is about 4.17 ms.
  tx_free_at_ = std::max(tx_free_at_, std::chrono::steady_clock::now()) + byte_time;
  std::optional<uint8_t> b = fault_ ? fault_(Direction::kToPeer, byte, baud_) : byte;
  if (!b || closed_) return;
  uint8_t out = *b;
  if (::send(fd_, &out, 1, MSG_NOSIGNAL) != 1) closed_ = true;
}

uint8_t TcpSerialDevice::read_modem_status() {
  return closed_ ? 0 : platform::kMsrCts | platform::kMsrDsr;
}

bool TcpSerialDevice::wait_event(uint8_t msr_seen, uint32_t timeout_us) {
  if (data_ready() || read_modem_status() != msr_seen) return true;
  // Sleeps out the timeout so that a looping caller doesn't spin; microseconds round up, 1001
  // giving 2 ms.
  if (closed_) {  // a cut line: nothing ever comes
    ::poll(nullptr, 0, static_cast<int>((timeout_us + 999) / 1000));
    return false;
  }
  pull(static_cast<int>((timeout_us + 999) / 1000));
  return !received_.empty() || read_modem_status() != msr_seen;
}

}  // namespace crv::install::testing
