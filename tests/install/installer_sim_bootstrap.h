#pragma once
// A model of the bootstrap receiver for the simulated console: it reads the
// image the console received (so the installer's patches are checked), then
// speaks the bootstrap's line protocol, receives CRV.EXE in checksummed blocks
// and writes the batch file, as the real image does. Its switches stand for
// machines the real image cannot be made into here: a UART that refuses
// divisor 1, a line that does not carry above some speed, a program already
// on the PATH, an image that never starts.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "installer_sim_console.h"

namespace crv::install::testing {

struct ModelSetup {
  bool divisor_one_fails = false;  // answers "<"
  uint8_t fastest_speed = 7;       // above this speed index nothing carries
  bool program_on_path = false;    // answers "+"
  bool never_starts = false;       // sends nothing at all
};

struct ModelRecord {
  bool image_intact = false;  // 1730 bytes, the jump and names in place
  uint16_t chunk_size = 0;
  std::string size_text;
  uint8_t wanted_speed = 0;
  uint8_t com_index = 0;
  std::string batch_text;  // with its CRs restored
  std::string program_name;
  std::optional<uint8_t> agreed_speed;
  int blocks = 0;
  int refused_chunks = 0;
  bool wrote_program = false;
  bool wrote_batch = false;
  bool sent_done = false;
};

class BootstrapModel {
 public:
  explicit BootstrapModel(ModelSetup setup) : setup_(setup) {}
  void run(BootContext& ctx);
  ModelRecord record() const;

 private:
  ModelSetup setup_;
  mutable std::mutex mutex_;
  ModelRecord record_;
};

// A runner for ConsoleSetup::bootstrap that runs `model`.
BootstrapRunner model_runner(std::shared_ptr<BootstrapModel> model);

}  // namespace crv::install::testing
