#pragma once
// Erase: delete the item under the cursor or every tagged item (files and
// empty directories), with the read-only question and the tag-Erase that Esc
// interrupts and [P] resumes.

#include <cstddef>

#include "windows/window_context.h"

namespace crv::commands {

// Erases one item of the current listing, whose name is in name_buffer. In
// tag-Erase mode read-only items are refused; otherwise the user is asked.
// With `quiet` no messages are shown. The record itself stays.
bool erase_entry(windows::WindowContext& ctx, size_t index, bool tag_mode, bool quiet);

// Deletes one record from the current listing (working state) and stores the
// state; the last record leaves the 0xFFFE marker.
void remove_entry(windows::WindowModel& m, size_t index);

// Erases every record tagged 0xFF of the current window. The question is
// asked unless a batch runs or `ask` is false ([P] has asked it already). Esc
// stops the walk and leaves a pending tag-Erase.
void tag_erase(windows::WindowContext& ctx, bool batch_running, bool ask = true);

// The menu command.
bool erase_command(windows::WindowContext& ctx);

}  // namespace crv::commands
