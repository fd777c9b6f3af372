#pragma once
// Puts batch files to work on one computer: the main menu's Batch entry with
// its Run/Edit bar and the BATCH EDIT screen, and the shell's hooks that run
// and resume batches.

#include <memory>

#include "commands/copy_context.h"
#include "options/options_host.h"
#include "options/options_screen.h"
#include "report/report_file.h"
#include "shell/computer.h"

namespace crv::batch {

struct BatchSetup {
  options::OptionsScreen& options;
  options::OptionsHost& options_host;
  report::ReportFile& report;
  // The copy context the shell's copy commands use; without one the batch
  // makes its own from the computer.
  commands::CopyContext* copy = nullptr;
};

// Binds the handlers and hooks; the returned object must outlive their use
// (the caller keeps it with the computer's other subsystems).
std::shared_ptr<void> install_batch(shell::Computer& c, BatchSetup setup);

}  // namespace crv::batch
