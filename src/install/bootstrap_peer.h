#pragma once
// The installer's side of the dialogue with a running bootstrap: from its
// first "O" to the "D" that says the batch file is written. Each phase is one
// call so that the installer can draw its screen between them; the screen,
// the console typing and the settings adjustment are the installer's own.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "install/boot_line.h"

namespace crv::install {

// Bytes of the line protocol.
namespace boot_byte {
inline constexpr uint8_t kRunning = 'O';
inline constexpr uint8_t kGoOn = 'D';  // installer: go on; bootstrap: batch written
inline constexpr uint8_t kNoRoom = '!';
inline constexpr uint8_t kRoom = '$';
inline constexpr uint8_t kBeginTrial = 'B';
inline constexpr uint8_t kTargetLowered = '<';
inline constexpr uint8_t kTargetKept = '>';
inline constexpr uint8_t kTrialProbe = 'Y';
inline constexpr uint8_t kTrialAnswer = 'U';
inline constexpr uint8_t kAskProgram = 'S';
inline constexpr uint8_t kProgramPresent = '+';
inline constexpr uint8_t kProgramWanted = '-';
inline constexpr uint8_t kReady = 'J';
inline constexpr uint8_t kStart = 'U';
}  // namespace boot_byte

enum class PeerResult {
  kOk,
  kNotResponding,     // a reply did not come in time
  kNoRoom,            // "!": too little room and no program file found there
  kAlreadyInstalled,  // "+": the other computer has the program file already
};

// Reads the next part of the program file into the buffer; returns the
// number of bytes read (0 at the end).
using ProgramReader = std::function<size_t(std::span<uint8_t>)>;

class BootstrapPeer {
 public:
  explicit BootstrapPeer(BootLine& line) : line_(line) {}

  // Waits for "O", sends "D", reads the room answer, sends "B" and reads the
  // speed answer; "<" lowers `target_speed` to 57600.
  PeerResult start(uint8_t& target_speed);
  // From `target_speed` down to 9600: the speed both ends agreed on, or
  // nothing when no speed worked. Leaves the line at that speed.
  std::optional<uint8_t> speed_trial(uint8_t target_speed);
  // Back at 2400 baud after the trial: asks whether the program is wanted.
  // kOk means it is to be sent.
  PeerResult ask_for_program();
  // At the agreed speed: waits for "J", sends "U", then sends `first_block`
  // and the parts `read_next` gives, block by block, each within its time
  // limit; `on_chunk_reply` runs after every chunk reply. Ends at 2400 baud.
  PeerResult send_program(uint8_t agreed_speed, uint16_t chunk_size,
                          std::span<const uint8_t> first_block, const ProgramReader& read_next,
                          const std::function<void()>& on_chunk_reply = {});
  // Waits for the bootstrap's "D": the batch file is written.
  PeerResult wait_batch_written();

 private:
  bool send_block_in_time(std::span<const uint8_t> block, uint16_t chunk_size,
                          const std::function<void()>& on_chunk_reply);

  BootLine& line_;
};

// Time limits of the dialogue, in ticks.
namespace peer_ticks {
inline constexpr uint32_t kRunning = 90;
inline constexpr uint32_t kRoomAnswer = 540;
inline constexpr uint32_t kSpeedAnswer = 90;
inline constexpr uint32_t kTrialPerSpeed = 10;
inline constexpr uint32_t kAfterTrial = 9;
inline constexpr uint32_t kProgramAnswer = 540;
inline constexpr uint32_t kReady = 90;
inline constexpr uint32_t kBlock = 270;
inline constexpr uint32_t kBatchWritten = 180;
}  // namespace peer_ticks

}  // namespace crv::install
