#pragma once
// The exchanges both sides of a Remote copy share: step messages, the
// bounded repeats of exchanges that must go through, the keys of the
// overwrite question, and losing the link.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commands/copy_context.h"
#include "link/block_protocol.h"

namespace crv::link {

// Step messages carry no dispatchable command code.
inline constexpr uint8_t kStepCommand = 0xFF;

struct StepBlock {
  uint16_t piece_length = 0;
  uint8_t step_code = 0;
  uint8_t operation = 0;
};
StepBlock read_step(const CommandBlock& b);
// Writes a step into the block; bytes it does not set keep their values.
void put_step(CommandBlock& b, uint8_t command, const StepBlock& step);

LinkGate gate_of(const commands::CopyContext& ctx);

// The block protocol of the copy; only called in Remote mode.
BlockProtocol& protocol_of(commands::CopyContext& ctx);

// The bound of a data block tried again and again: it counts from the last
// time a chunk crossed, so a long piece on a slow or noisy line goes on
// while data moves and ends when the line has stood still.
class ProgressDeadline {
 public:
  ProgressDeadline(BlockProtocol& p, uint32_t ms);
  bool passed();

 private:
  BlockProtocol& p_;
  uint32_t ms_;
  uint64_t seen_;
  uint64_t deadline_ms_;
};

// send_command repeated until it succeeds, within the repeat bound.
bool send_until_done(commands::CopyContext& ctx);
// The next command block, within the block-wait bound. On the target side a
// piece that the sender sends again (it missed the piece's final ACK) is
// taken in the meantime and dropped: it was written already.
bool wait_block(commands::CopyContext& ctx);
// One look for such a piece sent again; true when one was taken.
bool take_piece_sent_again(commands::CopyContext& ctx);
bool send_data_until_done(commands::CopyContext& ctx, std::span<const uint8_t> data);
bool receive_data_until_done(commands::CopyContext& ctx, std::span<uint8_t> buffer);

// The link gave no answer within its bounds: the copy is aborted and the
// link counts as lost.
void link_lost(commands::CopyContext& ctx);

// The key of the partial file the target keeps of an interrupted entry: its
// name, size and time, so that a source that changed since finds none.
std::string partial_key(const commands::WorkEntry& e, const commands::CarriedName& carried);
// The keys of every entry of the batch, which the sweep of stale partial
// files spares.
std::vector<std::string> pending_partial_keys(const commands::CopyState& st);

// Takes every waiting key; true when one was Esc.
bool esc_waiting(commands::CopyContext& ctx);

// The overwrite question's answer, from whichever computer's user pressed a
// key first: a key here is sent to the other side, a block from there is
// its key. Esc when the link fails.
uint8_t exchange_key(commands::CopyContext& ctx);

}  // namespace crv::link
