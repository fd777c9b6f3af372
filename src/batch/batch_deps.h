#pragma once
// The subsystems the batch runner and the batch editor call, beyond the
// computer's own parts.

#include "batch/batch_copy.h"
#include "options/options_host.h"
#include "options/options_screen.h"
#include "report/report_file.h"

namespace crv::batch {

struct BatchDeps {
  options::OptionsScreen& options;
  options::OptionsHost& options_host;
  report::ReportFile& report;
  BatchCopy& copy;
};

}  // namespace crv::batch
