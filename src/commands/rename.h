#pragma once
// Rename: give the item under the cursor a new name.

#include <string_view>

#include "windows/window_context.h"

namespace crv::commands {

// Renames the cursor entry of the current window to `new_name` on the local
// disk (or through the other computer for a Remote right window); the listing
// is updated and sorted. With `quiet` no messages are shown.
bool rename_entry(windows::WindowContext& ctx, std::string_view old_name, std::string_view new_name,
                  bool quiet);

// The menu command.
bool rename_command(windows::WindowContext& ctx);

}  // namespace crv::commands
