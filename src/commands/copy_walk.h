#pragma once
// Collecting candidates: add_candidate with the sender's filters, and the
// directory walk that sends a window directory's tree batch by batch,
// depth first, keeping only a stack of entry counts to resume from.

#include <cstdint>
#include <span>
#include <string_view>

#include "commands/copy_context.h"
#include "platform/dos_fs.h"

namespace crv::commands {

// A window entry (its 23-byte record at `entry_ref` in the listing buffer).
void add_candidate(CopyContext& ctx, std::span<const uint8_t> record, uint16_t entry_ref);
// An entry found by a directory search.
void add_candidate(CopyContext& ctx, const platform::FindBlock& found);

// Sends the tree of the current window's directory `name`; false when the
// copy was aborted (the walk state then tells where to go on).
bool walk_directory(CopyContext& ctx, std::string_view name);
// After an abort: sends the pending WorkList again and goes on with the
// walk from where it stopped; true at once when no walk was interrupted.
bool continue_walk(CopyContext& ctx);

// The search mask of the walk: read-only and directories, with hidden
// entries shown also hidden and system.
uint8_t walk_mask(const records::SettingsRecord& s);

}  // namespace crv::commands
