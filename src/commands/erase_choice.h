#pragma once
// The Erase choice on the message line: the cursor item or TaggedItems.

#include <string_view>

#include "windows/window_context.h"

namespace crv::commands {

enum class EraseChoice : uint8_t { kCursorItem, kTaggedItems, kCancel };

// Runs the choice with the menu engine; the first choice shows the cursor
// entry's name (12 characters, blank-padded) and is highlighted first.
EraseChoice run_erase_choice(windows::WindowContext& ctx, std::string_view name12);

}  // namespace crv::commands
