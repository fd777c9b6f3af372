#pragma once
// File transfer over the cable: the sender's side of a batch (the WorkList
// out and back, then each entry paired with the other computer, file data in
// pieces of up to 65,535 bytes), the end block with the counters, and the
// target side that the other computer runs inside command 0x0B.

#include <cstdint>

#include "commands/copy_context.h"
#include "link/command_block.h"
#include "link/command_codes.h"

namespace crv::link {

// Step message fields, at block offsets 10 onwards.
namespace step_offset {
inline constexpr size_t kPieceLength = 10;  // 16-bit
inline constexpr size_t kStepCode = 12;
inline constexpr size_t kOperation = 13;
inline constexpr size_t kCopyCounters = 14;  // 20 bytes
// The extension: in the batch-start block the whole-file check mark, in a
// check step the CRC-32C of the file (32-bit).
inline constexpr size_t kFileCheck = 34;
// The extension, in the batch-start block: the host names mark, and the
// length of the host names table that follows the WorkList (32-bit).
inline constexpr size_t kHostNames = 35;
inline constexpr size_t kHostNamesLength = 36;
// The extension, in the batch-start block: the resume mark; in the resume
// steps the length the target holds (32-bit) and the CRC-32C of it.
inline constexpr size_t kResume = 40;
inline constexpr size_t kResumeLength = 34;
inline constexpr size_t kResumeCrc = 38;
}  // namespace step_offset

// The batch-start mark: every file of the batch is checked end to end. Only
// taken from a block that came checked (a computer that knows only the
// documented protocol never sends one).
inline constexpr uint8_t kFileCheckMark = 0x01;
// The batch-start mark: a host names table follows the WorkList. Only taken
// from a block that came checked.
inline constexpr uint8_t kHostNamesMark = 0x01;
// The batch-start mark: a file of the batch may go on from what the target
// kept of it. Only taken from a block that came checked.
inline constexpr uint8_t kResumeMark = 0x01;

enum StepCode : uint8_t {
  kStepContinue = 0,
  kStepAbort = 1,
  kStepTargetFull = 2,
  kStepEnd = 4,
  // The extension's whole-file check, after the last piece of a file.
  kStepCheck = 0x10,        // sender: the file's CRC-32C follows
  kStepCheckFailed = 0x11,  // target: it differs; the file comes again
  // The extension's resume, before the first piece of a file.
  kStepResumeAsk = 0x12,   // sender: what is kept of this file?
  kStepResumeHave = 0x13,  // target: this length, with this CRC-32C
  kStepResumeFrom = 0x14,  // sender: the pieces start at this offset
};

// A file whose check fails is sent this often in all before the copy ends.
inline constexpr int kFileCheckAttempts = 3;

// Sender: one batch (Remote mode); false when the copy was aborted.
bool remote_send_work_list(commands::CopyContext& ctx);
// Sender: the end block with the counters, repeated until it goes through.
bool send_copy_end(commands::CopyContext& ctx);

// Target side: the handler of command 0x0B, from the first batch block
// (already received) to the end block.
void receive_copy(commands::CopyContext& ctx, const CommandBlock& first);

}  // namespace crv::link
