#pragma once
// Gives the terminal back on the exit paths that skip destructors: exit(),
// fatal signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and crashes (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT). The handler only writes the reset
// sequence, puts the saved terminal modes back and re-raises the signal.

#include <string>
#include <string_view>

namespace crv::platform {

// A terminfo string without its "$<n>" padding delays, ready to be written
// as it is.
std::string strip_terminfo_padding(std::string_view s);

// Empties the resize pipe (it never blocks).
void drain_resize_fd(int fd);

class TerminalRestoreGuard {
 public:
  // Saves the terminal modes of `fd` (the user's shell modes) and arms the
  // restore with `reset_sequence` (leave the alternate screen, show the
  // cursor, plain attributes). Also installs a SIGWINCH handler that
  // interrupts waits and makes resize_fd readable, so that a resize is
  // noticed at once. Only
  // one guard can be armed at a time in a process (it has one terminal);
  // a second one throws std::logic_error.
  TerminalRestoreGuard(int fd, std::string_view reset_sequence);
  // Disarms and puts the previous signal handlers back.
  ~TerminalRestoreGuard();
  TerminalRestoreGuard(const TerminalRestoreGuard&) = delete;
  TerminalRestoreGuard& operator=(const TerminalRestoreGuard&) = delete;

  // Readable after a resize (SIGWINCH) until drained with drain_resize_fd;
  // -1 when the pipe could not be made (the signal then only interrupts).
  int resize_fd() const;

  // Changes the sequence (once the terminal's capabilities are known).
  void set_reset_sequence(std::string_view reset_sequence);
};

}  // namespace crv::platform
