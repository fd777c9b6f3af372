#pragma once
// Typing into the other computer's DOS console, whose input and output CTTY
// has put on its COM port: every typed character must come back as DOS's
// echo, and a probe byte tells whether DOS is reading its command line.

#include <cstdint>
#include <string_view>

#include "install/boot_line.h"

namespace crv::install {

inline constexpr uint8_t kProbeByte = 0xCF;  // echoed at the prompt, then erased
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kCtrlC = 0x03;  // cancels the command line
inline constexpr uint8_t kCtrlZ = 0x1A;  // ends a COPY from the COM port
inline constexpr uint8_t kBlank = 0x20;

// Countdowns, in ticks.
namespace console_ticks {
inline constexpr uint32_t kQuiet = 54;       // before each typed character
inline constexpr uint32_t kEcho = 18;        // for its echo
inline constexpr uint32_t kProbe = 90;       // for the probe's echo
inline constexpr uint32_t kProbeErase = 4;   // before the probe is erased
inline constexpr uint32_t kCopyAnswer = 18;  // for DOS's answer to a COPY
inline constexpr uint32_t kCopiedLine = 90;  // for the copied-files line
}  // namespace console_ticks

class RemoteConsole {
 public:
  explicit RemoteConsole(BootLine& line) : line_(line) {}

  // For each character: a quiet line, the character, its echo. False as soon
  // as one of them does not come.
  bool type_text(std::string_view text);
  // Sends the probe byte and waits for its echo; then erases it.
  bool probe_console();
  // "A" (answers a DOS question with Abort), the probe, then "CTTY CON": the
  // other computer's keyboard works again. Whatever happens is ignored.
  void recover_console();

  BootLine& line() { return line_; }

 private:
  BootLine& line_;
};

}  // namespace crv::install
