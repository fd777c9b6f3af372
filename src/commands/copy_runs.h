#pragma once
// The three copy runs (the cursor entry, the tagged entries, Wildcopy), the
// checks made before any copy, the request that hands a copy of the right
// window to the other computer, and [P] resuming an interrupted copy.

#include <cstdint>

#include "commands/copy_context.h"
#include "link/command_block.h"

namespace crv::commands {

// The runs, as the copy request names them.
enum class CopyRun : uint8_t { kCursorEntry = 1, kTagged = 2, kWildcopy = 3 };

inline constexpr std::string_view kRemoteNotAvailable = "Remote system not available...";
inline constexpr std::string_view kSameDirectory = "Cannot copy files to the same directory";

// A failed check: the message with a beep, the timed pause, the status
// line back.
void check_failed(CopyContext& ctx, std::string_view message);

// Go / no go before any copy (also used by Wildcopy, Xport/Import and the
// batch runner).
bool copy_checks(CopyContext& ctx);

void copy_cursor_entry(CopyContext& ctx);
void copy_tagged(CopyContext& ctx);
// The specs are in the copy state.
void wildcopy_run(CopyContext& ctx);

// [P]: resumes the copy that pending_operation records; false when there is
// nothing of a copy to resume.
bool resume_copy(CopyContext& ctx);

// The handler of CMD_COPY: the other computer asks this one to run a copy
// from its left window.
void handle_copy_request(CopyContext& ctx, const link::CommandBlock& block);
// The same with the request decoded: the run and, for Wildcopy, the specs.
void handle_copy_request(CopyContext& ctx, uint8_t run, std::string_view include_spec,
                         std::string_view exclude_spec);

// Wildcopy specs travel in 40-byte fields: up to 39 characters pass
// unchanged, longer ones are cut to 39.
inline constexpr size_t kCopyRequestSpecSize = 40;

}  // namespace crv::commands
