#include "install/bootstrap_peer.h"

#include <algorithm>

namespace crv::install {

PeerResult BootstrapPeer::start(uint8_t& target_speed) {
  if (!line_.wait_for_byte(boot_byte::kRunning, peer_ticks::kRunning)) {
    return PeerResult::kNotResponding;
  }
  line_.send_byte(boot_byte::kGoOn);
  // The two answers are not zero-terminated, so the string_view below is given its length of 2.
  const char room_answers[] = {static_cast<char>(boot_byte::kNoRoom),
                               static_cast<char>(boot_byte::kRoom)};
  std::optional<uint8_t> room =
      line_.wait_for_one_of(std::string_view(room_answers, 2), peer_ticks::kRoomAnswer);
  if (!room) return PeerResult::kNotResponding;
  if (*room == boot_byte::kNoRoom) return PeerResult::kNoRoom;
  line_.send_byte(boot_byte::kBeginTrial);
  const char speed_answers[] = {static_cast<char>(boot_byte::kTargetLowered),
                                static_cast<char>(boot_byte::kTargetKept)};
  std::optional<uint8_t> speed =
      line_.wait_for_one_of(std::string_view(speed_answers, 2), peer_ticks::kSpeedAnswer);
  if (!speed) return PeerResult::kNotResponding;
  if (*speed == boot_byte::kTargetLowered) target_speed = kSpeed57600;
  return PeerResult::kOk;
}

// Speeds are table indexes, tried from fast to slow. A target of 4800 or slower gives no value
// without a byte being sent.
std::optional<uint8_t> BootstrapPeer::speed_trial(uint8_t target_speed) {
  for (uint8_t speed = target_speed; speed > kSpeed4800; --speed) {
    line_.set_speed(speed);
    line_.set_countdown(1, peer_ticks::kTrialPerSpeed);
    while (!line_.countdown_expired(1)) {
      // The probe is repeated until the countdown ends, so one lost or garbled byte does not rule
      // the speed out.
      line_.send_byte(boot_byte::kTrialProbe);
      if (line_.receive_byte() == boot_byte::kTrialAnswer) return speed;
    }
  }
  return std::nullopt;
}

PeerResult BootstrapPeer::ask_for_program() {
  line_.wait_ticks(peer_ticks::kAfterTrial);
  line_.set_speed(kConsoleSpeed);
  line_.send_byte(boot_byte::kAskProgram);
  const char answers[] = {static_cast<char>(boot_byte::kProgramPresent),
                          static_cast<char>(boot_byte::kProgramWanted)};
  std::optional<uint8_t> answer =
      line_.wait_for_one_of(std::string_view(answers, 2), peer_ticks::kProgramAnswer);
  if (!answer) return PeerResult::kNotResponding;
  return *answer == boot_byte::kProgramPresent ? PeerResult::kAlreadyInstalled : PeerResult::kOk;
}

bool BootstrapPeer::send_block_in_time(std::span<const uint8_t> block, uint16_t chunk_size,
                                       const std::function<void()>& on_chunk_reply) {
  line_.set_countdown(1, peer_ticks::kBlock * line_.timing().block_time_factor);
  do {
    if (line_.send_block(block, chunk_size, on_chunk_reply)) return true;
  } while (!line_.countdown_expired(1));
  return false;
}

PeerResult BootstrapPeer::send_program(uint8_t agreed_speed, uint16_t chunk_size,
                                       std::span<const uint8_t> first_block,
                                       const ProgramReader& read_next,
                                       const std::function<void()>& on_chunk_reply) {
  line_.set_speed(agreed_speed);
  if (!line_.wait_for_byte(boot_byte::kReady, peer_ticks::kReady)) {
    return PeerResult::kNotResponding;
  }
  line_.send_byte(boot_byte::kStart);
  std::vector<uint8_t> buffer;
  // Anything in first_block beyond kBlockSize is not sent, so read_next must continue right after
  // the part used here.
  std::span<const uint8_t> block = first_block.first(std::min(first_block.size(), kBlockSize));
  // An empty file has no block: the bootstrap expects none.
  while (!block.empty()) {
    if (!send_block_in_time(block, chunk_size, on_chunk_reply)) return PeerResult::kNotResponding;
    // A short block is the last one. When the file fills its blocks exactly, read_next is asked
    // once more, returns 0, and the empty block ends the loop.
    if (block.size() < kBlockSize) break;
    buffer.resize(kBlockSize);
    block = std::span<const uint8_t>(buffer).first(std::min(read_next(buffer), kBlockSize));
  }
  // Reached only on success. After a failure the line stays at the agreed speed and the caller
  // must bring it back.
  line_.set_speed(kConsoleSpeed);
  return PeerResult::kOk;
}

// The line must already be at console speed, which both ask_for_program and a successful
// send_program leave behind.
PeerResult BootstrapPeer::wait_batch_written() {
  return line_.wait_for_byte(boot_byte::kGoOn, peer_ticks::kBatchWritten)
             ? PeerResult::kOk
             : PeerResult::kNotResponding;
}

}  // namespace crv::install
