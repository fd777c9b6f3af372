#pragma once
// Start-up, from the settings block loaded with the program file to the
// first drawing of the main screen.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "batch/batch_record.h"
#include "records/program_file.h"
#include "shell/computer.h"

namespace crv::shell {

inline constexpr const char* kStaleBootstrapBatch = "JUG0A13L.BAT";
inline constexpr size_t kBatchRecordSize = batch::kBatchRecordSize;
inline constexpr uint8_t kBatchMagic0 = batch::kBatchMagic0;
inline constexpr uint8_t kBatchMagic1 = batch::kBatchMagic1;

struct StartupInput {
  records::SettingsBlock block;  // as the program file carries it
  // The image the remote install sends; start-up refuses to run when it is
  // damaged (it must hold no 0x1A).
  std::span<const uint8_t> bootstrap_image;
};

// What start-up read from a batch file named on the command line (it is
// also the computer's batch in memory, c.batch.record).
struct StartupBatch {
  std::string file_name;  // "NIGHTLY.CVB"
  batch::BatchRecord record;
};

// Runs the start-up steps. Returns an exit code when the program must end
// here (its message is already on the screen), nothing when the main loop is
// to run.
std::optional<int> startup(Computer& c, const StartupInput& in, StartupBatch* batch_out);

}  // namespace crv::shell
