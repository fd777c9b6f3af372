#pragma once
// The Dos command: the user's command processor runs in the real terminal
// while Corvane waits, and both windows are brought up to date afterwards.

#include <optional>
#include <span>
#include <string>

#include "shell/computer.h"

namespace crv::shell {

inline constexpr const char* kShellWarning =
    "WARNING: Proceed may be affected by adding,\r\n\t  erasing, renaming or modifying\r\n\t  "
    "files or subdirectories.\r\n\nType \"EXIT\" to return\r\n";
inline constexpr const char* kShellReturnHint = "\r\n\nType \"EXIT\" to return\r\n";
inline constexpr const char* kShellFailed =
    "Not enough room for Command processor or COMMAND.COM not found...\r\n\nPress any key to "
    "continue... ";

// COMSPEC's value from a DOS environment block, found as DOS finds it.
std::optional<std::string> find_comspec(std::span<const uint8_t> environment);

// Main menu Dos; returns the redraw request.
bool shell_command(Computer& c);

}  // namespace crv::shell
