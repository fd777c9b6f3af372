#pragma once
// A batch of a Local copy: this computer decides, copies and reports every
// entry of the WorkList between its two windows.

#include <string_view>

#include "commands/copy_context.h"

namespace crv::commands {

// Sends the current WorkList from the current window's directory to the
// other window's; false when the copy was aborted (the list then holds the
// unfinished entries).
bool local_send_work_list(CopyContext& ctx);
// The same between two given directories (the batch's rel_path is added to
// both), for copies whose files do not come from a window's directory.
bool local_send_work_list(CopyContext& ctx, std::string_view source_base,
                          std::string_view target_base);

}  // namespace crv::commands
