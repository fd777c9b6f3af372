#pragma once
// The DOS command tail: switches after the switch character and the batch
// name (the last other word).

#include <string>
#include <string_view>

namespace crv::shell {

inline constexpr size_t kBatchNameMax = 13;

struct CommandTail {
  bool right_window_local = false;  // switch L or l
  bool seven_wire_off = false;      // switch 3
  std::string batch_name;           // up to 13 characters; empty = none
};

CommandTail parse_command_tail(std::string_view tail, char switch_char);

// The batch name as a file name: letters upper-cased, the base cut to 8
// characters and the extension forced to CVB ("nightly" -> "NIGHTLY.CVB",
// "verylongname.xyz" -> "VERYLONG.CVB").
std::string normalize_batch_name(std::string_view name);

}  // namespace crv::shell
