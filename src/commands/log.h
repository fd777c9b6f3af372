#pragma once
// Log: move the current window to another drive or directory, with a
// proposed target or a typed one; Ctrl-Enter logs into the cursor directory.

#include <cstdint>
#include <string>
#include <string_view>

#include "windows/window_context.h"

namespace crv::commands {

// Who runs log_to_path: the user (messages, redraw, release), the other
// computer (quiet), the Ztree screen or a batch run (no redraw).
enum class LogCaller : uint8_t { kUser, kPeer, kZtree, kBatch };

// The target Log proposes: the window's path, moved into the directory under
// the cursor ("..": the parent, ".": the root).
std::string propose_log_target(const windows::WindowModel& m);

// Logs the current window onto a full target path; true on success.
bool log_to_path(windows::WindowContext& ctx, std::string_view target, LogCaller caller);

// Menu command Log and the Ctrl-Enter key.
bool log_command(windows::WindowContext& ctx);
bool log_cursor_directory(windows::WindowContext& ctx);

}  // namespace crv::commands
