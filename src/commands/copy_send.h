#pragma once
// Sending one WorkList batch: in Local mode this computer does both sides,
// in Remote mode the batch crosses the cable to the other computer.

#include "commands/copy_context.h"

namespace crv::commands {

// Sends the current WorkList; false when the copy was aborted (the list
// then holds the unfinished entries for [P]).
bool send_work_list(CopyContext& ctx);

}  // namespace crv::commands
