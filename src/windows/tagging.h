#pragma once
// Tags: Tag, GroupTag, UngroupTag and AgainTag, and the operations the other
// computer's tag messages also run.

#include <cstdint>
#include <string_view>

#include "windows/window_context.h"

namespace crv::windows {

// Mode letters of a group tag by group_tag_mode.
inline constexpr char kGroupModeLetters[3] = {'F', 'D', 'B'};
inline constexpr size_t kGroupTagListBytes = 60;

// A pending operation of the current window is cancelled (and the other
// computer told).
void cancel_pending_of_current_window(WindowContext& ctx);
// Sets the pending operation to 0 and tells the other computer.
void clear_pending_operation(WindowContext& ctx);

// Applies a specification list to the current listing: matching entries of
// the mode ('F' files, 'D' directories, 'B' both) get the tag value; "." and
// ".." never do.
void apply_group_tag(WindowModel& m, uint8_t tag_value, char mode_letter, std::string_view list);
// Every 0xFE tag of the current listing becomes 0xFF.
void again_tag(WindowModel& m);

// Menu commands; each returns whether the main screen must be redrawn.
bool tag_command(WindowContext& ctx);
bool group_tag_command(WindowContext& ctx);
bool ungroup_tag_command(WindowContext& ctx);
bool again_tag_command(WindowContext& ctx);

}  // namespace crv::windows
