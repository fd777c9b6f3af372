#pragma once
// Wildcopy: the include spec and the exclude spec, read on the message line
// with Tab alternating between them, then the run.

#include <string_view>

#include "commands/copy_context.h"

namespace crv::commands {

inline constexpr std::string_view kWildcopyBarText =
    "Press [Tab] to alternate between \"Wildcopy\" and \"Exclude from Wildcopy\"";
inline constexpr std::string_view kWildcopyPrompt = "Wildcopy: ";
inline constexpr std::string_view kExcludePrompt = "Exclude from wildcopy: ";
inline constexpr std::string_view kAllFiles = "*.*";

// Reads both specs into the copy state; true for go.
bool wildcopy_prompt(CopyContext& ctx);

// The menu command (key W).
bool wildcopy_command(CopyContext& ctx);

}  // namespace crv::commands
