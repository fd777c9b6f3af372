/*
 * Turns stop signals into Esc keys. StopSignals blocks the signals and drains them from a
 * signalfd; ServeKeyboard collects them into two flags at the start of every call that reports a
 * key or a stop. One flag is the Esc now waiting, which a read clears, while the other stays set
 * for good. The keyboard holds the signals by reference, so they must outlive it.
 */
#include "platform/serve_keyboard.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace crv::platform {
namespace {

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = stop_set();
  if (pthread_sigmask(SIG_BLOCK, &set, &previous_) != 0)
    throw std::runtime_error("cannot block the stop signals");
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    throw std::runtime_error("cannot watch the stop signals");
  }
}

StopSignals::~StopSignals() {
  close(fd_);
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StopSignals::take() {
  bool got = false;
  // The descriptor is non-blocking, so the loop ends once it is empty; several pending signals
  // count as one stop.
  signalfd_siginfo info{};
  while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) got = true;
  return got;
}

bool StopSignals::wait(std::chrono::milliseconds timeout) {
  pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
  // A negative timeout would make poll wait without end, so it becomes 0.
  const int ms = static_cast<int>(std::max<int64_t>(0, timeout.count()));
  if (poll(&p, 1, ms) < 0 && errno != EINTR) return false;
  return take();
}

void ServeKeyboard::take_signals() {
  if (signals_.take()) {
    esc_waiting_ = true;
    stop_requested_ = true;
  }
}

std::optional<BiosKey> ServeKeyboard::peek() {
  take_signals();
  if (esc_waiting_) return kEsc;
  return std::nullopt;
}

BiosKey ServeKeyboard::read() {
  take_signals();
  // Only the waiting Esc is used up; stop_requested_ stays, so the next wait() raises another.
  esc_waiting_ = false;
  return kEsc;
}

bool ServeKeyboard::wait(std::chrono::milliseconds timeout) {
  take_signals();
  // After a stop every wait for a key gets an Esc, so that each screen on
  // the way out ends; a loop that only empties the keyboard still ends.
  if (stop_requested_) esc_waiting_ = true;
  if (!esc_waiting_ && signals_.wait(timeout)) esc_waiting_ = stop_requested_ = true;
  return esc_waiting_;
}

bool ServeKeyboard::stop_requested() {
  take_signals();
  return stop_requested_;
}

}  // namespace crv::platform
