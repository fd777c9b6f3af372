/*
 * Carries a serial port over TCP, either dialling out to a host or listening for one peer at a
 * time. A text spec is parsed into an endpoint, TcpLines keeps one TcpLine per endpoint, and the
 * TcpSerial objects on it add character timing. A TcpLine has no thread of its own: accepting,
 * reading and reconnecting go forward in service, which readers and waiters call. Received bytes
 * queue until taken; bytes to send wait in pending_ while the socket is full, and those given up
 * are counted in lost_.
 */
#include "platform/tcp_serial.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

namespace crv::platform {
namespace {

// A connecting line tries again this long after a failed or lost connection.
constexpr uint64_t kRetryUs = 1'000'000;
// Bytes that wait for room in a full socket; beyond this they are lost, as on
// an overrun line (the peer has stopped reading).
constexpr size_t kPendingLimit = 65536;
constexpr size_t kReadChunk = 4096;

uint64_t now_us() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

timespec to_timespec(uint64_t us) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(us / 1'000'000);
  ts.tv_nsec = static_cast<long>(us % 1'000'000) * 1000;
  return ts;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void set_no_delay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::optional<uint16_t> parse_port(std::string_view text) {
  uint32_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end check refuses 80x; a sign
  // or leading blank is refused too, and overflow shows in ec.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value == 0 ||
      value > 65535) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

// "HOST:PORT" with HOST possibly "[v6]"; the host without brackets.
bool split_host_port(std::string_view text, std::string& host, std::string_view& port) {
  if (text.starts_with('[')) {
    size_t close = text.find(']');
    // [::1]:5000 splits into ::1 and 5000, while [::1] alone fails for lack of a port.
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return false;
    }
    host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
    return !host.empty();
  }
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  host = std::string(text.substr(0, colon));
  port = text.substr(colon + 1);
  // An IPv6 address must be bracketed, so that its colons are not taken for
  // the port's.
  return !host.empty() && host.find(':') == std::string::npos;
}

// The host is compared as written, so two spellings of one machine give two lines; the prefix
// keeps listening and connecting lines with the same host and port apart.
std::string endpoint_key(const TcpEndpoint& e) {
  return std::string(e.listen ? kTcpListenPrefix : kTcpConnectPrefix) + e.host + "|" +
         std::to_string(e.port);
}

}  // namespace

bool is_tcp_spec(std::string_view text) {
  return text.starts_with(kTcpConnectPrefix) || text.starts_with(kTcpListenPrefix);
}

std::optional<TcpEndpoint> parse_tcp_spec(std::string_view text, std::string& error) {
  TcpEndpoint e;
  std::string_view rest;
  if (text.starts_with(kTcpListenPrefix)) {
    e.listen = true;
    rest = text.substr(kTcpListenPrefix.size());
  } else if (text.starts_with(kTcpConnectPrefix)) {
    rest = text.substr(kTcpConnectPrefix.size());
  } else {
    error = "a TCP line starts with tcp: or tcp-listen:";
    return std::nullopt;
  }
  std::string_view port_text = rest;
  if (e.listen && rest.find(':') == std::string_view::npos) {
    e.host = std::string(kTcpLoopback);  // only this machine, unless told otherwise
  } else if (!split_host_port(rest, e.host, port_text)) {
    error = e.listen ? "tcp-listen takes PORT or ADDRESS:PORT" : "tcp takes HOST:PORT";
    return std::nullopt;
  }
  auto port = parse_port(port_text);
  if (!port) {
    error = "a TCP port is a number from 1 to 65535";
    return std::nullopt;
  }
  e.port = *port;
  return e;
}

// ---- TcpLine ----

std::shared_ptr<TcpLine> TcpLine::open(const TcpEndpoint& endpoint, std::string& error) {
  std::shared_ptr<TcpLine> line(new TcpLine(endpoint));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (endpoint.listen ? AI_PASSIVE : 0);
  addrinfo* found = nullptr;
  const std::string service = std::to_string(endpoint.port);
  int rc = ::getaddrinfo(endpoint.host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    error = "cannot resolve " + endpoint.host + ": " + ::gai_strerror(rc);
    return nullptr;
  }
  for (addrinfo* a = found; a; a = a->ai_next) {
    const auto* p = reinterpret_cast<const uint8_t*>(a->ai_addr);
    line->addresses_.emplace_back(p, p + a->ai_addrlen);
  }
  ::freeaddrinfo(found);
  if (line->addresses_.empty()) {
    error = "no address for " + endpoint.host;
    return nullptr;
  }

  // Once the name resolves, a connecting line is returned even if the peer does not answer;
  // service completes or retries the attempt.
  if (!endpoint.listen) {
    line->start_connect(now_us());
    return line;
  }
  const std::vector<uint8_t>& addr = line->addresses_.front();
  const auto* sa = reinterpret_cast<const sockaddr*>(addr.data());
  int fd = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, sa, static_cast<socklen_t>(addr.size())) != 0 || ::listen(fd, 4) != 0) {
    error = "cannot listen on " + endpoint.host + ":" + service + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) == 0) {
    line->bound_port_ = bound.ss_family == AF_INET6
                            ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                            : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  }
  line->listen_fd_ = fd;
  return line;
}

TcpLine::~TcpLine() {
  close_fd(fd_);
  close_fd(listen_fd_);
}

TcpLineState TcpLine::state() const {
  if (fd_ < 0) return TcpLineState::kWaiting;
  return connecting_ ? TcpLineState::kConnecting : TcpLineState::kConnected;
}

void TcpLine::start_connect(uint64_t now) {
  const std::vector<uint8_t>& addr = addresses_[next_address_];
  // Stepping on before the attempt makes each retry use the next address: with two, they take
  // turns.
  next_address_ = (next_address_ + 1) % addresses_.size();
  const auto* sa = reinterpret_cast<const sockaddr*>(addr.data());
  fd_ = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    retry_at_us_ = now + kRetryUs;
    return;
  }
  set_no_delay(fd_);
  // On a non-blocking socket connect usually gives EINPROGRESS; the socket turns writable once the
  // attempt ends, and service then calls finish_connect.
  if (::connect(fd_, sa, static_cast<socklen_t>(addr.size())) == 0) {
    connecting_ = false;
  } else if (errno == EINPROGRESS) {
    connecting_ = true;
  } else {
    drop_connection(now);
  }
}

void TcpLine::finish_connect(uint64_t now) {
  int err = 0;
  socklen_t len = sizeof err;
  // Writable means finished, not successful: the result is held in SO_ERROR.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
    drop_connection(now);
    return;
  }
  connecting_ = false;
}

void TcpLine::accept_peer() {
  int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  // The extra peer is accepted and closed rather than left queued, since a waiting one would keep
  // listen_fd_ readable and ppoll returning at once.
  if (fd_ >= 0) {
    ::close(fd);  // one peer at a time: the line is taken
    return;
  }
  set_no_delay(fd);
  fd_ = fd;
  connecting_ = false;
}

// Unsent bytes are counted as lost and cleared, so that the next connection does not begin with
// them. Bytes in received_ stay and can still be taken.
void TcpLine::drop_connection(uint64_t now) {
  close_fd(fd_);
  connecting_ = false;
  lost_ += pending_.size();
  pending_.clear();
  retry_at_us_ = now + kRetryUs;
}

void TcpLine::read_available(uint64_t now) {
  std::array<uint8_t, kReadChunk> buf{};
  ssize_t n = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
  if (n > 0) {
    received_.insert(received_.end(), buf.begin(), buf.begin() + n);
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    drop_connection(now);  // the peer went away
  }
}

void TcpLine::flush_pending(uint64_t now) {
  while (!pending_.empty() && fd_ >= 0 && !connecting_) {
    std::array<uint8_t, kReadChunk> buf{};
    size_t count = std::min(pending_.size(), buf.size());
    std::copy_n(pending_.begin(), count, buf.begin());
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // would by default end the program.
    ssize_t n = ::send(fd_, buf.data(), count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      pending_.erase(pending_.begin(), pending_.begin() + n);
    } else {
      // A full socket is no failure: the bytes stay queued, and service polls for POLLOUT until
      // they are gone.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) drop_connection(now);
      return;
    }
  }
}

// Makes at least one pass, even with a timeout of 0, and returns after a pass that finds data
// queued or the deadline reached. A new peer or a finished connection alone does not end the wait.
void TcpLine::service(uint64_t timeout_us) {
  const uint64_t deadline = now_us() + timeout_us;
  for (;;) {
    uint64_t now = now_us();
    if (!endpoint_.listen && fd_ < 0 && now >= retry_at_us_) start_connect(now);

    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    if (fd_ >= 0) {
      short events = connecting_ ? POLLOUT : POLLIN;
      // POLLOUT is asked for only with bytes waiting, as an idle socket is nearly always writable
      // and would make ppoll return at once.
      if (!connecting_ && !pending_.empty()) events |= POLLOUT;
      fds[count++] = {fd_, events, 0};
    }
    // fd_ is handled before listen_fd_, so a peer lost in this pass frees the line for one
    // accepted in the same pass.
    if (listen_fd_ >= 0) fds[count++] = {listen_fd_, POLLIN, 0};

    uint64_t wait = deadline > now ? deadline - now : 0;
    // Without a socket the sleep ends at the retry time, so that the loop can start the next
    // attempt before the deadline.
    if (!endpoint_.listen && fd_ < 0) {
      wait = std::min(wait, retry_at_us_ > now ? retry_at_us_ - now : 0);
    }
    timespec ts = to_timespec(wait);
    int ready = ::ppoll(count ? fds.data() : nullptr, count, &ts, nullptr);
    now = now_us();
    if (ready > 0) {
      for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == listen_fd_) {
          accept_peer();
        } else if (connecting_) {
          finish_connect(now);
        } else {
          if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) read_available(now);
          if (fd_ >= 0) flush_pending(now);
        }
      }
    }
    if (has_data() || now >= deadline) return;
  }
}

std::optional<uint8_t> TcpLine::take() {
  if (received_.empty()) return std::nullopt;
  uint8_t b = received_.front();
  received_.pop_front();
  return b;
}

void TcpLine::send(uint8_t byte) {
  if (fd_ < 0 || connecting_) {
    service(0);  // perhaps a peer has just arrived
    if (fd_ < 0 || connecting_) {
      ++lost_;
      return;
    }
  }
  // Sending straight to the socket is allowed only with nothing queued; otherwise this byte would
  // overtake earlier ones.
  if (pending_.empty()) {
    ssize_t n = ::send(fd_, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == 1) return;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      drop_connection(now_us());
      // pending_ is empty here, so drop_connection has not counted this byte.
      ++lost_;
      return;
    }
  }
  if (pending_.size() >= kPendingLimit) {
    ++lost_;
    return;
  }
  pending_.push_back(byte);
  flush_pending(now_us());
}

// ---- TcpSerial ----

bool TcpSerial::set_speed(uint32_t baud) {
  // baud_ is a divisor in the timing below, so 0 must not get in.
  if (baud == 0) return false;
  baud_ = baud;
  return true;
}

bool TcpSerial::data_ready() {
  if (!line_->has_data()) line_->service(0);
  return line_->has_data();
}

// At 9600 baud a character of 10 bits takes about 1.04 ms. One byte written to an idle line leaves
// this true; a second straight after makes it false for about that long.
bool TcpSerial::transmitter_empty() {
  // The holding register frees when the previous byte moves on to the
  // shifter: one character may still be on its way.
  const auto character = std::chrono::nanoseconds(10'000'000'000ll / baud_);
  return std::chrono::steady_clock::now() + character >= tx_free_at_;
}

std::optional<uint8_t> TcpSerial::read_byte() {
  if (!data_ready()) return std::nullopt;
  return line_->take();
}

void TcpSerial::write_byte(uint8_t byte) {
  const auto character = std::chrono::nanoseconds(10'000'000'000ll / baud_);
  // An idle line counts from now, a busy one from the end of its last character, so quick writes
  // add up. Only the reported state is paced: the byte goes to the line at once.
  tx_free_at_ = std::max(tx_free_at_, std::chrono::steady_clock::now()) + character;
  line_->send(byte);
}

bool TcpSerial::wait_event(uint8_t msr_seen, uint32_t timeout_us) {
  if (data_ready() || msr_seen != read_modem_status()) return true;
  line_->service(timeout_us);
  return line_->has_data();
}

// ---- TcpLines ----

std::unique_ptr<TcpSerial> TcpLines::open_serial(const TcpEndpoint& endpoint, std::string& error) {
  const std::string key = endpoint_key(endpoint);
  auto it = lines_.find(key);
  // A second open of the same endpoint shares the existing connection and its received bytes, so a
  // byte goes to whichever port takes it first. A failed open is not stored and can be tried
  // again.
  if (it == lines_.end()) {
    std::shared_ptr<TcpLine> line = TcpLine::open(endpoint, error);
    if (!line) return nullptr;
    it = lines_.emplace(key, std::move(line)).first;
  }
  return std::make_unique<TcpSerial>(it->second);
}

}  // namespace crv::platform
