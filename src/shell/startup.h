#pragma once
// Start-up, from the settings block loaded with the program file to the
// first drawing of the main screen.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "shell/computer.h"
#include "shell/program_file.h"

namespace crv::shell {

inline constexpr const char* kStaleBootstrapBatch = "JUG0A13L.BAT";
inline constexpr size_t kBatchRecordSize = 278;
inline constexpr uint8_t kBatchMagic0 = 0x1A;
inline constexpr uint8_t kBatchMagic1 = 0xFF;

struct StartupInput {
  SettingsBlock block;  // as the program file carries it
  // The image the remote install sends; start-up refuses to run when it is
  // damaged (it must hold no 0x1A).
  std::span<const uint8_t> bootstrap_image;
};

// What start-up read from a batch file named on the command line.
struct StartupBatch {
  std::string file_name;  // "NIGHTLY.CVB"
  std::array<uint8_t, kBatchRecordSize> record{};
};

// Runs the start-up steps. Returns an exit code when the program must end
// here (its message is already on the screen), nothing when the main loop is
// to run.
std::optional<int> startup(Computer& c, const StartupInput& in, StartupBatch* batch_out);

}  // namespace crv::shell
