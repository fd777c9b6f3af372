#pragma once
// Remote install onto a Linux box whose serial login console is on the other
// end of the line: the shell there is recognised by a probe, the machine
// type checked, the program sent as base64 lines (printf lines where the
// box has no base64) in chunks that the far shell checks with cksum (a
// damaged chunk goes again), the whole file
// checked, made executable and renamed only then, and `crv --serve` started
// in place of the shell on that same tty. Where the far box has gzip, the
// program goes compressed and is unpacked there before the whole check. Every failure restores the shell
// (echo, history) and removes the temporary file.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "install/installer_screen.h"
#include "install/shell_line.h"

namespace crv::install {

// The kernel name and machine of this build, as `uname -sm` prints them on a
// machine that runs it ("Linux x86_64").
std::string_view build_machine();
// Whether `uname -sm` text names a machine this build runs on.
bool machine_matches(std::string_view uname_sm);

enum class PosixOutcome : uint8_t {
  kNotAShell,  // nothing answered like a shell: the DOS install goes on
  kInstalled,  // crv --serve runs there now
  kFailed,     // a message is on the screen; the shell is as it was
};

struct PosixInstallInput {
  std::span<const uint8_t> program;  // the bytes to send
  uint8_t baud_index = 7;            // the line's speed, for --baud there
};

// Bounds of the waits on the far shell.
struct PosixInstallTiming {
  uint32_t probe_ms = 1500;     // a probe's answer
  uint32_t command_ms = 10000;  // an ordinary command's
  int probe_tries = 3;
  int chunk_tries = 3;
};

class PosixInstall {
 public:
  PosixInstall(ShellLine& shell, InstallerScreen& screen, PosixInstallTiming timing = {})
      : shell_(shell), screen_(screen), timing_(timing) {}

  // The probe alone: `uname -sm` of the far side when a shell answers.
  std::optional<std::string> probe();
  // The whole install, after a probe found `uname_sm`.
  PosixOutcome install(const std::string& uname_sm, const PosixInstallInput& in);

 private:
  PosixOutcome fail(std::string_view message);
  // Which decoder the far shell has; false when it has neither.
  std::optional<bool> choose_decoder();
  std::string chunk_command(std::span<const uint8_t> chunk) const;
  // The program as it goes on the line: gzip'ed where the far shell's gzip
  // takes our stream back and that is shorter, else as it is.
  std::optional<std::vector<uint8_t>> packed_for_line(std::span<const uint8_t> program);
  bool send_chunk(std::span<const uint8_t> chunk);
  void step(std::string_view text);

  ShellLine& shell_;
  InstallerScreen& screen_;
  PosixInstallTiming timing_;
  bool changed_ = false;  // echo or history changed, or the temporary made
  uint32_t baud_ = 115200;
  bool printf_decoder_ = false;  // no base64 there: printf lines instead
};

// The bytes of the program go in chunks of this size, each checked there.
inline constexpr size_t kShellChunkBytes = 8192;
inline constexpr size_t kShellLineChars = 76;
inline constexpr size_t kPrintfLineChars = 120;

}  // namespace crv::install
