#include "platform/termios_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/device_open_error.h"

namespace crv::platform {
namespace {

struct SpeedCode {
  uint32_t baud;
  speed_t code;
};

constexpr std::array<SpeedCode, 8> kSpeeds = {{{1200, B1200},
                                               {2400, B2400},
                                               {4800, B4800},
                                               {9600, B9600},
                                               {19200, B19200},
                                               {38400, B38400},
                                               {57600, B57600},
                                               {115200, B115200}}};

// The transmitter counts as empty while the driver's output queue holds
// less than this much line time: the writer can sleep between bursts and a
// writer woken late on a busy host still finds the line busy, while the
// queue stays short enough that what is queued is soon on the wire.
constexpr uint64_t kTxQueueUs = 20'000;
constexpr int kTxQueueMin = 4;
// While the caller waits for a modem-line change (which poll cannot report),
// the lines are read this often.
constexpr uint64_t kModemPollUs = 1000;
// A hung-up tty wakes poll at once; wait in steps of this instead.
constexpr uint64_t kHangupStepUs = 10'000;
// How long a write may wait for room in a full output queue.
constexpr int kWriteStallMs = 100;
constexpr uint32_t kOpenBaud = 9600;
constexpr int kSettableLines = TIOCM_DTR | TIOCM_RTS;

const SpeedCode* find_speed(uint32_t baud) {
  for (const SpeedCode& s : kSpeeds)
    if (s.baud == baud) return &s;
  return nullptr;
}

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

// Raw 8N1: no line editing, no character translation, no flow control of
// any kind, reads that never block.
void make_line_raw(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
  t.c_iflag |= IGNBRK;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

}  // namespace

bool termios_speed_supported(uint32_t baud) { return find_speed(baud) != nullptr; }

std::unique_ptr<TermiosSerial> TermiosSerial::open(const std::string& path, std::string& error,
                                                   const std::string& lock_directory) {
  std::unique_ptr<SerialLock> lock;
  if (!lock_directory.empty() && access(path.c_str(), F_OK) == 0) {
    lock = SerialLock::take(lock_directory, path, error);
    if (!lock) return nullptr;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = device_open_failure(path, errno);
    return nullptr;
  }
  // A second open (TIOCEXCL stops all but root's) or a second flock fails.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "in use by another program" : device_open_failure(path, errno);
    close(fd);
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    error = path + " is not a serial line: " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  termios raw = saved;
  make_line_raw(raw);
  cfsetispeed(&raw, B9600);
  cfsetospeed(&raw, B9600);
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    error = "cannot set up " + path + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  tcflush(fd, TCIOFLUSH);
  int lines = 0;
  bool modem_lines = ioctl(fd, TIOCMGET, &lines) == 0;
  std::unique_ptr<TermiosSerial> serial(
      new TermiosSerial(fd, saved, modem_lines, lines & ~kSettableLines, std::move(lock)));
  serial->set_speed(kOpenBaud);
  return serial;
}

TermiosSerial::TermiosSerial(int fd, const termios& saved, bool modem_lines, int kept_lines,
                             std::unique_ptr<SerialLock> lock)
    : fd_(fd),
      saved_(saved),
      modem_lines_(modem_lines),
      kept_lines_(kept_lines),
      lock_(std::move(lock)) {}

TermiosSerial::~TermiosSerial() {
  tcsetattr(fd_, TCSANOW, &saved_);
  ioctl(fd_, TIOCNXCL);
  close(fd_);
}

bool TermiosSerial::set_speed(uint32_t baud) {
  const SpeedCode* speed = find_speed(baud);
  if (speed == nullptr) return false;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return false;
  cfsetispeed(&t, speed->code);
  cfsetospeed(&t, speed->code);
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  // tcsetattr succeeds when any part applies: check the speed did.
  if (tcgetattr(fd_, &t) != 0 || cfgetospeed(&t) != speed->code) return false;
  byte_us_ = 10'000'000 / baud;
  tx_limit_ = std::max(kTxQueueMin, static_cast<int>(kTxQueueUs / byte_us_));
  return true;
}

int TermiosSerial::queued_output() {
  int queued = 0;
  if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return 0;
  return queued;
}

void TermiosSerial::wait_writable(uint64_t timeout_us) {
  pollfd p{fd_, POLLOUT, 0};
  timespec ts = to_timespec(timeout_us);
  ppoll(&p, 1, &ts, nullptr);
}

bool TermiosSerial::fill_read_ahead() {
  int waiting = 0;
  if (ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return false;
  size_t want = std::min(sizeof(read_ahead_), static_cast<size_t>(waiting));
  ssize_t got = ::read(fd_, read_ahead_, want);
  if (got <= 0) return false;
  read_at_ = 0;
  read_count_ = static_cast<size_t>(got);
  return true;
}

bool TermiosSerial::data_ready() { return read_count_ > 0 || fill_read_ahead(); }

bool TermiosSerial::transmitter_empty() { return queued_output() < tx_limit_; }

size_t TermiosSerial::write_bytes(std::span<const uint8_t> bytes) {
  const int room = tx_limit_ - queued_output();
  if (room <= 0 || bytes.empty()) return 0;
  const size_t want = std::min(bytes.size(), static_cast<size_t>(room));
  for (;;) {
    const ssize_t n = ::write(fd_, bytes.data(), want);
    if (n > 0) {
      tx_full_ = static_cast<size_t>(n) < want;
      return static_cast<size_t>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    tx_full_ = n < 0 && errno == EAGAIN;
    return 0;  // full, or the line is gone: the protocol notices
  }
}

bool TermiosSerial::wait_transmitter(uint32_t timeout_us) {
  if (tx_full_) {
    tx_full_ = false;
    wait_writable(timeout_us);
    return true;
  }
  // Sleep until the queue is down to half its depth, so that the next
  // burst is worth a wake-up.
  const int over = queued_output() - tx_limit_ / 2;
  if (over <= 0) return true;
  timespec ts = to_timespec(std::min<uint64_t>(timeout_us, static_cast<uint64_t>(over) * byte_us_));
  nanosleep(&ts, nullptr);
  return true;
}

bool TermiosSerial::wait_input(size_t count, uint8_t msr_seen, uint32_t timeout_us) {
  const uint64_t deadline = now_us() + timeout_us;
  if (!wait_event(msr_seen, timeout_us)) return false;
  // The first byte is in; the rest of the batch follows at the line's
  // pace. Sleep about as long as they take, then take what has come.
  if (count <= 1) return true;
  int waiting = 0;
  if (ioctl(fd_, FIONREAD, &waiting) != 0) return true;
  const size_t have = read_count_ + static_cast<size_t>(std::max(waiting, 0));
  if (have >= count) return true;
  const uint64_t now = now_us();
  if (now >= deadline) return true;
  timespec ts = to_timespec(std::min<uint64_t>(deadline - now, (count - have) * byte_us_));
  nanosleep(&ts, nullptr);
  return true;
}

std::optional<uint8_t> TermiosSerial::read_byte() {
  if (!data_ready()) return std::nullopt;
  --read_count_;
  return read_ahead_[read_at_++];
}

void TermiosSerial::write_byte(uint8_t byte) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) {
      --attempt;
      continue;
    }
    if (n < 0 && errno != EAGAIN) return;  // the line is gone; the protocol notices
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, kWriteStallMs);
  }
  // Still no room: the byte is lost, as on an overrun line.
}

void TermiosSerial::write_modem_control(uint8_t mcr) {
  if (!modem_lines_) return;
  int lines = kept_lines_ | ((mcr & kMcrDtr) ? TIOCM_DTR : 0) | ((mcr & kMcrRts) ? TIOCM_RTS : 0);
  if (lines == written_lines_) return;
  // One call sets both lines together: a bit on DTR is valid when RTS moves.
  if (ioctl(fd_, TIOCMSET, &lines) == 0) written_lines_ = lines;
}

uint8_t TermiosSerial::read_modem_status() {
  if (!modem_lines_) return 0;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) return 0;
  return static_cast<uint8_t>(((lines & TIOCM_CTS) ? kMsrCts : 0) |
                              ((lines & TIOCM_DSR) ? kMsrDsr : 0));
}

SerialDevice::Woken TermiosSerial::wait_input_or(int other, uint32_t timeout_us) {
  // Modem lines cannot be polled; such a line is watched in slices.
  if (other < 0 || modem_lines_) return SerialDevice::wait_input_or(other, timeout_us);
  if (data_ready()) return Woken::kInput;
  pollfd p[2] = {{fd_, POLLIN, 0}, {other, POLLIN, 0}};
  timespec ts = to_timespec(timeout_us);
  const int ready = ppoll(p, 2, &ts, nullptr);
  if (ready > 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) return Woken::kOther;
  if (ready > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    // Nobody on the other side: nothing will arrive, but do not spin.
    timespec step = to_timespec(std::min<uint64_t>(timeout_us, kHangupStepUs));
    nanosleep(&step, nullptr);
  }
  return data_ready() ? Woken::kInput : Woken::kSlice;
}

bool TermiosSerial::wait_event(uint8_t msr_seen, uint32_t timeout_us) {
  const uint64_t deadline = now_us() + timeout_us;
  for (;;) {
    if (data_ready() || read_modem_status() != msr_seen) return true;
    const uint64_t now = now_us();
    if (now >= deadline) return false;
    uint64_t slice = deadline - now;
    if (modem_lines_) slice = std::min(slice, kModemPollUs);
    pollfd p{fd_, POLLIN, 0};
    timespec ts = to_timespec(slice);
    int ready = ppoll(&p, 1, &ts, nullptr);
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      // Nobody on the other side: nothing will arrive, but do not spin.
      timespec step = to_timespec(std::min(slice, kHangupStepUs));
      nanosleep(&step, nullptr);
    }
  }
}

}  // namespace crv::platform
