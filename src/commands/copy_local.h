#pragma once
// A batch of a Local copy: this computer decides, copies and reports every
// entry of the WorkList between its two windows.

#include "commands/copy_context.h"

namespace crv::commands {

// Sends the current WorkList from the current window's directory to the
// other window's; false when the copy was aborted (the list then holds the
// unfinished entries).
bool local_send_work_list(CopyContext& ctx);

}  // namespace crv::commands
