/*
 * Turns bytes from a terminal descriptor into a queue of decoded keys. pump() does the polling,
 * reading and decoding, and peek(), read() and wait() call it only when the queue is empty. The
 * decoder and the time of the last byte outlive a call, so a sequence split between two calls is
 * still joined. A resize or a signal ends a pump early, and the end of the input is thrown as
 * TerminalInputClosed.
 */
#include "platform/terminal_keyboard.h"

#include <errno.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "platform/terminal_restore.h"

namespace crv::platform {
namespace {

// A steady clock never runs backwards, so the unsigned subtractions below cannot wrap.
uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The keyboard lock flags of a Linux virtual console, or nothing elsewhere.
std::optional<char> console_lock_flags(int fd) {
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) != 0) return std::nullopt;
  return flags;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, int resize_fd)
    : fd_(fd), resize_fd_(resize_fd), console_(console_lock_flags(fd).has_value()) {}

bool TerminalKeyboard::pump(int64_t timeout_ms) {
  const uint64_t start = now_ms();
  std::vector<BiosKey> out;
  for (;;) {
    const uint64_t now = now_ms();
    // What remains of the caller's limit: with 100 ms allowed and 30 gone it is 70, and -1 means
    // no limit.
    int64_t left =
        timeout_ms < 0 ? -1 : std::max<int64_t>(0, timeout_ms - static_cast<int64_t>(now - start));
    if (decoder_.pending()) {
      const uint64_t since = now - last_byte_ms_;
      if (since >= kEscTimeoutMs) {
        // An empty decode that carries the elapsed time settles an unfinished sequence, so a lone
        // Esc needs no further byte to come out.
        decoder_.decode({}, static_cast<uint32_t>(since), out);
        keys_.insert(keys_.end(), out.begin(), out.end());
        out.clear();
        if (!keys_.empty()) return true;
        continue;
      }
      const auto until_timeout = static_cast<int64_t>(kEscTimeoutMs - since);
      left = left < 0 ? until_timeout : std::min(left, until_timeout);
    }

    struct pollfd p[2] = {{fd_, POLLIN, 0}, {resize_fd_, POLLIN, 0}};
    // poll takes an int, so longer waits are cut to 1 << 30 ms and the loop goes round again.
    const int r =
        poll(p, resize_fd_ >= 0 ? 2 : 1, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
    if (r < 0) {
      if (errno == EINTR) return false;
      throw std::system_error(errno, std::generic_category(), "poll on the terminal");
    }
    // Checked before the input; bytes that came at the same time stay unread for the next call.
    if (resize_fd_ >= 0 && (p[1].revents & POLLIN)) {
      drain_resize_fd(resize_fd_);
      return false;
    }
    if (r == 0) {
      const uint64_t t = now_ms();
      if (decoder_.pending() && t - last_byte_ms_ >= kEscTimeoutMs) continue;  // resolved above
      if (timeout_ms >= 0 && t - start >= static_cast<uint64_t>(timeout_ms)) return !keys_.empty();
      continue;
    }

    uint8_t buf[256];
    // A hang-up also ends up here, where the failed or empty read turns it into the exception.
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) return false;
      if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
      throw TerminalInputClosed();
    }
    if (n == 0) throw TerminalInputClosed();
    const uint64_t arrived = now_ms();
    // Before the first byte the stored time is 0, so this can be huge; it is clamped below to fit
    // 32 bits.
    const uint64_t since = arrived - last_byte_ms_;
    last_byte_ms_ = arrived;
    decoder_.decode({buf, static_cast<size_t>(n)},
                    static_cast<uint32_t>(std::min<uint64_t>(since, UINT32_MAX)), out);
    keys_.insert(keys_.end(), out.begin(), out.end());
    out.clear();
    if (!keys_.empty()) return true;
  }
}

std::optional<BiosKey> TerminalKeyboard::peek() {
  if (keys_.empty()) pump(0);
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

// Interrupted pumps are simply repeated, so only a key or an exception ends this.
BiosKey TerminalKeyboard::read() {
  while (keys_.empty()) pump(-1);
  BiosKey k = keys_.front();
  keys_.pop_front();
  return k;
}

bool TerminalKeyboard::wait(std::chrono::milliseconds timeout) {
  if (!keys_.empty()) return true;
  pump(std::max<int64_t>(0, timeout.count()));
  return !keys_.empty();
}

void TerminalKeyboard::take_in(std::chrono::milliseconds timeout) {
  // Unlike wait(), this reads even when keys are already queued.
  pump(std::max<int64_t>(0, timeout.count()));
}

uint8_t TerminalKeyboard::shift_state() {
  if (!console_) return 0;
  std::optional<char> flags = console_lock_flags(fd_);
  return flags && (*flags & LED_NUM) ? kShiftNumLock : 0;
}

}  // namespace crv::platform
