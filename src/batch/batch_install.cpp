/*
 * Builds one object that holds the batch editor and what a batch run needs, and points the
 * computer's run and resume hooks at it. Each hook call makes a fresh BatchRunner, so whatever
 * must survive from an abort to its resumption is kept in the computer and not in the runner. The
 * hooks hold plain references into the returned object.
 */
#include "batch/batch_install.h"

#include "batch/batch_copy_context.h"
#include "batch/batch_editor.h"
#include "batch/batch_runner.h"

namespace crv::batch {
namespace {

struct BatchSubsystem {
  BatchSubsystem(shell::Computer& c, const BatchSetup& s)
      : own_copy(s.copy ? nullptr : std::make_unique<ComputerCopyContext>(c, s.report)),
        copy(s.copy ? *s.copy : own_copy->ctx),
        deps{s.options, s.options_host, s.report, copy},
        editor(c, deps) {}

  // Members are initialised in this order, which the constructor needs: copy reads own_copy, deps
  // is built from copy, and editor from deps.
  std::unique_ptr<ComputerCopyContext> own_copy;
  ContextBatchCopy copy;
  BatchDeps deps;
  BatchEditor editor;
};

}  // namespace

std::shared_ptr<void> install_batch(shell::Computer& c, BatchSetup setup) {
  auto owned = std::make_shared<BatchSubsystem>(c, setup);
  BatchSubsystem& s = *owned;
  c.batch.working_trailer = {static_cast<uint8_t>(c.settings.port_address[0]),
                             static_cast<uint8_t>(c.settings.port_address[1])};
  c.hooks.run_batch = [&c, &s] { BatchRunner(c, s.deps).run_batch(); };
  c.hooks.resume_batch = [&c, &s](uint8_t pending_operation) {
    return BatchRunner(c, s.deps).resume_batch(pending_operation);
  };
  return owned;
}

}  // namespace crv::batch
