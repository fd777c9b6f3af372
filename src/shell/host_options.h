#pragma once
// Host options: the GNU-style "--" options that configure this host (drives,
// ports, the Corvane home) before the DOS command tail is formed. Every other
// argument goes, in order, into the DOS command tail.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_file_host.h"

namespace crv::shell {

// The exit code of a bad option or value (EX_USAGE).
inline constexpr int kUsageExitCode = 64;
inline constexpr int kPortCount = 4;
// The largest --memory value: one megabyte of DOS memory.
inline constexpr uint32_t kMaxMemoryKb = 1024;

struct DriveOption {
  char letter = 'C';  // upper case
  std::string dir;    // host directory as given
  friend bool operator==(const DriveOption&, const DriveOption&) = default;
};

struct HostOptions {
  std::optional<std::string> home;
  std::optional<char> home_drive;   // upper case
  std::vector<DriveOption> drives;  // in the order given
  // COM1-COM4 and LPT1-LPT4: a device path or an emulated cable "cable:NAME:A".
  std::array<std::optional<std::string>, kPortCount> com;
  std::array<std::optional<std::string>, kPortCount> lpt;
  std::optional<uint32_t> memory_kb;
  bool no_extensions = false;  // only the documented cable protocol
  bool dotfiles = false;       // host dot-files seen through the drives
  bool serve = false;          // no screen, no keyboard: the other computer's side only
  std::optional<uint8_t> baud_index;  // --baud, as the index of the baud table
  // --memory as the 16-byte paragraphs the memory services report.
  std::optional<uint32_t> memory_paragraphs() const {
    if (!memory_kb) return std::nullopt;
    return *memory_kb * 64;
  }
  // Every argument that is not a host option, joined by blanks.
  std::string dos_tail;
};

enum class OptionsOutcome : uint8_t {
  kRun,      // start Corvane with `options`
  kHelp,     // print `text` on stdout, exit 0
  kVersion,  // print `text` on stdout, exit 0
  kError,    // print `text` on stderr, exit kUsageExitCode
};

struct HostOptionsResult {
  OptionsOutcome outcome = OptionsOutcome::kRun;
  HostOptions options;
  std::string text;
  int exit_code() const { return outcome == OptionsOutcome::kError ? kUsageExitCode : 0; }
};

// Parses the arguments after the program name. Pure: directories are not
// looked at.
HostOptionsResult parse_host_options(std::span<const std::string_view> args);

// The directory checks: every --drive directory must exist, and --home must
// be a directory when it exists. An error message, or nothing when all is well.
std::optional<std::string> check_host_directories(const HostOptions& options,
                                                  const platform::HostFiles& files);

// parse_host_options and, when it says run, check_host_directories.
HostOptionsResult read_host_options(int argc, const char* const* argv,
                                    const platform::HostFiles& files);

std::string help_text();
std::string version_text();

}  // namespace crv::shell
