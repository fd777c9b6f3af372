#pragma once
// The Copy command: the cursor entry at once when nothing is tagged, else
// the choice between the cursor entry and the tagged items.

#include <string_view>

#include "commands/copy_context.h"

namespace crv::commands {

inline constexpr std::string_view kChoiceBarText =
    "Press [Tab] to select.  Press [Enter] or [T] to execute.   ";

enum class CopyChoice : uint8_t { kCursorItem, kTaggedItems, kCancel };

// The Copy: choice on the message line; `name12` is the cursor entry's name
// padded to 12 characters (12 blanks for a "." name).
CopyChoice run_copy_choice(CopyContext& ctx, std::string_view name12);

// The menu command (key C); returns whether the main screen must be drawn
// again.
bool copy_command(CopyContext& ctx);

// A text on the menu bar row in inverse video.
void show_menu_row_reverse(windows::WindowContext& win, std::string_view text);

}  // namespace crv::commands
