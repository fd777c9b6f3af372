#pragma once
// The DOS process services on this host: version 5.0, switch character "-",
// country information from the locale, a DOS-style environment block built
// from the host environment, and child programs run in the real terminal.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/process.h"

namespace crv::platform {

// Conventional memory reported when no limit is given: room for the program
// and its buffers with plenty to spare.
inline constexpr uint32_t kHostAvailableParagraphs = 0x9000;

// A host directory as a DOS path ("/home/u/bin" -> "C:\BIN"), or nothing when
// it lies outside every drive.
using HostToDosPath = std::function<std::optional<std::string>(std::string_view host_path)>;
// A DOS path as a host path, or nothing when it names no host file.
using DosToHostPath = std::function<std::optional<std::string>(std::string_view dos_path)>;

struct HostProcessConfig {
  // "NAME=value" entries, as the host process received them.
  std::vector<std::string> host_environment;
  HostToDosPath host_to_dos;
  DosToHostPath dos_to_host;
  // The host directory a child program starts in (the current DOS
  // directory); the process's own working directory when unset or empty.
  std::function<std::optional<std::string>()> child_directory;
  // This program's full DOS path, placed after the environment block.
  std::string program_path;
  std::string command_tail;
  std::optional<uint32_t> memory_limit_paragraphs;
  // The locale whose date format gives the country information; empty: the
  // one the host environment names (LC_ALL, LC_TIME, LANG).
  std::string time_locale;
};

// The host process's own environment, for HostProcessConfig.
std::vector<std::string> current_host_environment();

// The DOS view of a host environment: COMSPEC (the user's shell), PATH (the
// host PATH entries inside the DOS world, joined by ";"), then every other
// variable whose name and value are plain printable ASCII.
std::vector<std::string> dos_environment(const std::vector<std::string>& host_environment,
                                         const HostToDosPath& host_to_dos);

// "NAME=value\0" ... "\0", the count 1 (16-bit), the program path and a NUL.
std::vector<uint8_t> environment_block_of(const std::vector<std::string>& variables,
                                          std::string_view program_path);

// Country information from strftime-style date and time formats ("%d.%m.%Y",
// "%H:%M:%S"); a format it cannot read gives the default for that half.
CountryInfo country_from_formats(std::string_view date_format, std::string_view time_format);

// Country information of a named locale; the default for C, POSIX, their
// UTF-8 variants, an empty name, and locales the host does not have.
CountryInfo country_of_locale(const std::string& locale_name);

class HostProcess final : public Process {
 public:
  // The display is given up to a child program for as long as it runs.
  HostProcess(HostProcessConfig config, Display& display);

  DosVersion version() const override { return DosVersion{5, 0}; }
  CountryInfo country() const override { return country_; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override;
  std::optional<std::string> get_env(std::string_view name) const override;
  std::string command_tail() const override { return config_.command_tail; }
  uint32_t available_paragraphs() const override;
  // `program` is a host path ("/bin/bash", as COMSPEC holds it) or a DOS path;
  // `args` is split at blanks into the child's arguments, never given to a
  // shell. Returns the exit status (128 + the signal for a child that was
  // killed), or nothing when the program could not be started.
  std::optional<int> run_program(std::string_view program, std::string_view args) override;

 private:
  HostProcessConfig config_;
  Display& display_;
  std::vector<std::string> dos_vars_;
  CountryInfo country_;
};

}  // namespace crv::platform
