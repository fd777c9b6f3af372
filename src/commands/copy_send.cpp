/*
 * Routes one batch over the link or to the local copier, passing the result back unchanged.
 */
#include "commands/copy_send.h"

#include "commands/copy_local.h"
#include "link/file_transfer.h"

namespace crv::commands {

bool send_work_list(CopyContext& ctx) {
  if (ctx.remote()) return link::remote_send_work_list(ctx);
  return local_send_work_list(ctx);
}

}  // namespace crv::commands
