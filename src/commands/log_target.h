#pragma once
// Building the target path of Log from the window's path and a typed text.

#include <optional>
#include <string>
#include <string_view>

namespace crv::commands {

inline constexpr size_t kMaxLogTarget = 64;

// The parent of a path: cut at its last backslash, keeping the backslash when
// only the drive remains ("C:\\DOS\\BIN" -> "C:\\DOS", "C:\\DOS" -> "C:\\").
std::string parent_path(std::string_view path);
// The drive, colon and backslash of a path.
std::string root_path(std::string_view path);
// The path, a backslash unless it ends in one, then the name.
std::string join_path(std::string_view path, std::string_view name);

// Completes a typed text: ".." the parent, "." the root, "X:..." as given,
// "\\..." on the window's drive, anything else below the window's path.
// Nothing when the result is longer than 64 characters.
std::optional<std::string> complete_log_target(std::string_view window_path, std::string_view text);

}  // namespace crv::commands
