#include "platform/terminal_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace crv::platform {
namespace {

constexpr std::array<int, 9> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr size_t kMaxSequence = 256;

// What a signal handler needs to give the terminal back. A handler receives
// no context, so this is the one process-wide record of the platform layer:
// a process has one controlling terminal, and the record is written only
// while no handler is armed.
struct RestoreRecord {
  std::atomic<bool> armed{false};
  std::atomic<bool> in_use{false};
  int fd = -1;
  struct termios modes {};
  char sequence[kMaxSequence] = {};
  size_t sequence_length = 0;
  bool atexit_registered = false;
  std::array<struct sigaction, kFatalSignals.size()> previous{};
  struct sigaction previous_winch {};
  // The resize pipe: the SIGWINCH handler writes a byte, so that a wait
  // which polls the read end wakes even when the signal comes just before it
  // blocks.
  int resize_read_fd = -1;
  int resize_write_fd = -1;
};

constinit RestoreRecord g_restore;

// Async-signal-safe: write(2) and tcsetattr(3) only.
void restore_now() {
  if (!g_restore.armed.exchange(false)) return;
  size_t done = 0;
  while (done < g_restore.sequence_length) {
    ssize_t n = write(g_restore.fd, g_restore.sequence + done, g_restore.sequence_length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
}

void on_fatal_signal(int sig) {
  const int saved_errno = errno;
  restore_now();
  // The handler was installed with SA_RESETHAND: the signal's own action
  // applies once the handler returns.
  raise(sig);
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  if (g_restore.resize_write_fd >= 0) {
    const char byte = 1;
    // A full pipe already says that a resize is pending.
    [[maybe_unused]] const ssize_t n = write(g_restore.resize_write_fd, &byte, 1);
  }
  errno = saved_errno;
}

void restore_at_exit() { restore_now(); }

}  // namespace

std::string strip_terminfo_padding(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      size_t end = s.find('>', i + 2);
      if (end != std::string_view::npos) {
        bool delay = end > i + 2;
        for (size_t j = i + 2; j < end; ++j)
          if (!((s[j] >= '0' && s[j] <= '9') || s[j] == '.' || s[j] == '*' || s[j] == '/'))
            delay = false;
        if (delay) {
          i = end;
          continue;
        }
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

TerminalRestoreGuard::TerminalRestoreGuard(int fd, std::string_view reset_sequence) {
  if (g_restore.in_use.exchange(true)) throw std::logic_error("the terminal is already in use");
  g_restore.fd = fd;
  if (tcgetattr(fd, &g_restore.modes) != 0) {
    g_restore.in_use = false;
    throw std::runtime_error("cannot read the terminal modes");
  }
  set_reset_sequence(reset_sequence);
  if (!g_restore.atexit_registered) {
    std::atexit(restore_at_exit);
    g_restore.atexit_registered = true;
  }
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &sa, &g_restore.previous[i]);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    g_restore.resize_read_fd = pipe_fds[0];
    g_restore.resize_write_fd = pipe_fds[1];
  }
  struct sigaction winch {};
  winch.sa_handler = on_resize;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &g_restore.previous_winch);
  g_restore.armed = true;
}

TerminalRestoreGuard::~TerminalRestoreGuard() {
  g_restore.armed = false;
  for (size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_restore.previous[i], nullptr);
  sigaction(SIGWINCH, &g_restore.previous_winch, nullptr);
  for (int* fd : {&g_restore.resize_read_fd, &g_restore.resize_write_fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  g_restore.in_use = false;
}

int TerminalRestoreGuard::resize_fd() const { return g_restore.resize_read_fd; }

void drain_resize_fd(int fd) {
  if (fd < 0) return;
  char buf[64];
  // Looks before each read, so that a blocking descriptor never blocks here.
  struct pollfd p {
    fd, POLLIN, 0
  };
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && read(fd, buf, sizeof buf) > 0) {
  }
}

void TerminalRestoreGuard::set_reset_sequence(std::string_view reset_sequence) {
  // Disarmed while the record changes, so that a handler never reads half
  // of it.
  const bool was_armed = g_restore.armed.exchange(false);
  const size_t n = std::min(reset_sequence.size(), kMaxSequence);
  std::memcpy(g_restore.sequence, reset_sequence.data(), n);
  g_restore.sequence_length = n;
  g_restore.armed = was_armed;
}

}  // namespace crv::platform
