#pragma once
// The end of a copy: the pending operation, the report summary, the end
// block in Remote mode, the summary screen and the windows read again.

#include "commands/copy_context.h"

namespace crv::commands {

// Called at the end of every copy run (and of a resumed one).
void end_of_copy(CopyContext& ctx);

// The summary in the scrolling area of the copy screen; unless a batch
// runs, waits for a key (in Remote mode an arriving command also ends the
// wait), which releases the other computer. Clears the counters.
// How this copy's files were checked, for the report.
CopyCheck copy_check(const CopyContext& ctx);
void show_copy_summary(CopyContext& ctx, const CopyCounters& counters, bool aborted,
                       bool target_full);

// Reads the listing of the window that is not current (Local mode).
void read_other_listing(windows::WindowContext& win);
// The free-space text of a window from its drive.
void update_free_space(windows::WindowContext& win, windows::Half h);

}  // namespace crv::commands
