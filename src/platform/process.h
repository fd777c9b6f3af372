#pragma once
// DOS process and system services: version, country information, switch
// character, the environment block, memory, running a child program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crv::platform {

enum class DateOrder : uint8_t { kMonthDayYear = 0, kDayMonthYear = 1, kYearMonthDay = 2 };

struct CountryInfo {
  DateOrder date_order = DateOrder::kMonthDayYear;
  char date_separator = '-';
  char time_separator = ':';
};

struct DosVersion {
  uint8_t major = 5;
  uint8_t minor = 0;
};

class Process {
 public:
  virtual ~Process() = default;
  virtual DosVersion version() const = 0;
  virtual CountryInfo country() const = 0;
  virtual char switch_char() const = 0;
  // The DOS environment block: "NAME=value\0"... "\0", a 16-bit count of 1,
  // then the program's own full DOS path and a NUL.
  virtual std::vector<uint8_t> environment_block() const = 0;
  virtual std::optional<std::string> get_env(std::string_view name) const = 0;
  // The DOS command tail after the program name (host options removed).
  virtual std::string command_tail() const = 0;
  // Largest block of conventional memory the system would grant, in 16-byte
  // paragraphs.
  virtual uint32_t available_paragraphs() const = 0;
  // Runs a program (a DOS path or COMSPEC's host shell) in the real terminal
  // and waits for it; the exit code, or nothing when it could not be started.
  virtual std::optional<int> run_program(std::string_view program, std::string_view args) = 0;
};

}  // namespace crv::platform
