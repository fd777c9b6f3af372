#pragma once
// A conversation with a POSIX shell on the other end of the serial line (a
// Linux box's login console). Every command is followed by an echo of a
// marker that only the shell's own output can hold: the marker is formed by
// shell arithmetic ("$((n+1))"), so the echo of the typed line, which shows
// the expression, never matches. What the marker line carries (the exit
// status, or a probe's answer) is the command's result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/ports.h"

namespace crv::install {

inline constexpr uint8_t kShellKillLine = 0x15;  // Ctrl-U: the typed line is dropped
inline constexpr uint8_t kShellInterrupt = 0x03;  // Ctrl-C

class ShellLine {
 public:
  ShellLine(platform::SerialDevice& device, platform::Clock& clock, uint32_t token);

  // Sends `text` as it is (a command line ends in "\r").
  void send(std::string_view text);
  // Drops what the line has brought so far.
  void discard_input();
  // Runs `command` ("" for none) and then echoes `expression` within the
  // marker; the expression's value, or nothing when the marker did not come
  // within `timeout_ms`.
  std::optional<std::string> ask(std::string_view command, std::string_view expression,
                                 uint32_t timeout_ms);
  // Runs `command`; its exit status, or nothing without an answer in time.
  std::optional<int> run(std::string_view command, uint32_t timeout_ms);

 private:
  // Waits until the text received holds `tail` after "crv:"; the text
  // between them.
  std::optional<std::string> await_marker(const std::string& tail, uint32_t timeout_ms);

  platform::SerialDevice& device_;
  platform::Clock& clock_;
  std::string token_;
  uint32_t sequence_ = 0;
  std::string received_;
};

}  // namespace crv::install
