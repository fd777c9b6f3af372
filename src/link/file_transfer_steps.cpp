/*
 * Builds and reads the step blocks of a Remote copy and repeats link operations until they succeed
 * or a time limit passes. The protocol object holds one shared command block: a caller fills it,
 * sends it, and finds the reply in it after a successful wait. The send and receive loops report a
 * timeout as false and leave it to their caller to call link_lost, while exchange_key does so
 * itself. The remaining helpers derive resume keys and poll the keyboard.
 */
#include "link/file_transfer_steps.h"

#include <cstdio>

#include "link/crc32.h"
#include "link/file_transfer.h"
#include "platform/le_bytes.h"
#include "ui/input.h"
#include "windows/listing_buffer.h"

namespace crv::link {

using commands::CopyContext;

StepBlock read_step(const CommandBlock& b) {
  std::span<const uint8_t> bytes(b.bytes);
  return {get_u16le(bytes, step_offset::kPieceLength), bytes[step_offset::kStepCode],
          bytes[step_offset::kOperation]};
}

// Writes only the command, length, code and operation, so a caller adds a step's check or resume
// values to the block afterwards.
void put_step(CommandBlock& b, uint8_t command, const StepBlock& step) {
  std::span<uint8_t> bytes(b.bytes);
  b.set_command(command);
  put_u16le(bytes, step_offset::kPieceLength, step.piece_length);
  bytes[step_offset::kStepCode] = step.step_code;
  bytes[step_offset::kOperation] = step.operation;
}

LinkGate gate_of(const CopyContext& ctx) {
  return {ctx.win.settings.right_window_local != 0, ctx.win.model.listing_changed,
          ctx.win.model.listing.has_listing(windows::Half::kRight)};
}

BlockProtocol& protocol_of(CopyContext& ctx) { return *ctx.protocol; }

namespace {

uint64_t now_ms(CopyContext& ctx) { return ctx.protocol->driver().clock().monotonic_ms(); }

}  // namespace

// A limit on silence, not on total time. With ms = 5000, bytes seen to have moved at 4000 push the
// deadline to 9000; the shift counts from the call that notices them.
ProgressDeadline::ProgressDeadline(BlockProtocol& p, uint32_t ms)
    : p_(p), ms_(ms), seen_(p.bytes_moved), deadline_ms_(p.driver().clock().monotonic_ms() + ms) {}

bool ProgressDeadline::passed() {
  const uint64_t now = p_.driver().clock().monotonic_ms();
  if (p_.bytes_moved != seen_) {
    seen_ = p_.bytes_moved;
    deadline_ms_ = now + ms_;
  }
  return now >= deadline_ms_;
}

// The deadline is looked at only after a failed try, so at least one attempt is made even with a
// limit of zero.
bool send_until_done(CopyContext& ctx) {
  BlockProtocol& p = protocol_of(ctx);
  const uint64_t deadline = now_ms(ctx) + ctx.limits.repeat_ms;
  for (;;) {
    if (p.send_command(gate_of(ctx))) return true;
    if (now_ms(ctx) >= deadline) return false;
  }
}

// Receives a repeated piece into the transfer buffer, using the length held in
// piece_may_come_again; without that length there is nothing to take.
bool take_piece_sent_again(CopyContext& ctx) {
  if (!ctx.state.piece_may_come_again) return false;
  BlockProtocol& p = protocol_of(ctx);
  // A checked piece asked for again is answered while listening for blocks.
  if (p.ext.last_data_checked) return false;
  // Progress is switched off and the total put back afterwards, whether or not the receive
  // succeeds, so a piece that comes twice is not counted twice.
  const bool progress = p.progress_enabled;
  const uint32_t total = p.transfer_total;
  p.progress_enabled = false;
  const bool taken = p.receive_data(
      std::span<uint8_t>(ctx.state.transfer_buffer).first(*ctx.state.piece_may_come_again));
  p.transfer_total = total;
  p.progress_enabled = progress;
  return taken;
}

bool wait_block(CopyContext& ctx) {
  BlockProtocol& p = protocol_of(ctx);
  const uint64_t deadline = now_ms(ctx) + ctx.limits.block_wait_ms;
  for (;;) {
    if (p.receive_command_block()) {
      // A command block has arrived, so from here no repeat of the last piece is expected.
      ctx.state.piece_may_come_again.reset();
      return true;
    }
    take_piece_sent_again(ctx);
    if (now_ms(ctx) >= deadline) return false;
  }
}

bool send_data_until_done(CopyContext& ctx, std::span<const uint8_t> data) {
  BlockProtocol& p = protocol_of(ctx);
  const uint64_t deadline = now_ms(ctx) + ctx.limits.repeat_ms;
  for (;;) {
    if (p.send_data(data) == SendResult::ok) return true;
    if (now_ms(ctx) >= deadline) return false;
  }
}

bool receive_data_until_done(CopyContext& ctx, std::span<uint8_t> buffer) {
  BlockProtocol& p = protocol_of(ctx);
  const uint64_t deadline = now_ms(ctx) + ctx.limits.repeat_ms;
  for (;;) {
    if (p.receive_data(buffer)) return true;
    if (now_ms(ctx) >= deadline) return false;
  }
}

void link_lost(CopyContext& ctx) {
  ctx.state.copy_aborted = commands::kAbortedHere;
  windows::WindowModel& m = ctx.win.model;
  m.listing.put_marker(windows::Half::kRight, 0, windows::kNoListing);
  m.listing_changed = true;
  m.cursor_moved = true;
  ctx.win.link.reset_link();
}

// The key is the size and a CRC-32 over name, size and times, both in hex: 4096 bytes gives
// "00001000." and eight more digits. Changing the field order or widths changes every key, so
// parts kept under old keys would no longer match.
std::string partial_key(const commands::WorkEntry& e, const commands::CarriedName& carried) {
  std::vector<uint8_t> bytes;
  const std::string& name = carried.named() ? carried.meta.name : e.name;
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.resize(bytes.size() + 4 + 8 + 4 + 4, 0);
  std::span<uint8_t> b(bytes);
  size_t at = name.size();
  put_u32le(b, at, e.size);
  // Unsigned, so a time before 1970 splits cleanly: -1 gives ffffffff in both halves.
  const auto sec = static_cast<uint64_t>(carried.meta.mtime_s);
  put_u32le(b, at + 4, static_cast<uint32_t>(sec));
  put_u32le(b, at + 8, static_cast<uint32_t>(sec >> 32));
  put_u32le(b, at + 12, carried.meta.mtime_ns);
  put_u16le(b, at + 16, e.date);
  put_u16le(b, at + 18, e.time);
  char key[32];
  std::snprintf(key, sizeof key, "%08x.%08x", e.size, crc32(bytes));
  return key;
}

std::vector<std::string> pending_partial_keys(const commands::CopyState& st) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < st.work_list.entry_count(); ++i)
    keys.push_back(partial_key(st.work_list.entry(i), st.names.entry(i)));
  return keys;
}

// Empties the keyboard queue rather than stopping at Esc, so other keys typed ahead are dropped.
bool esc_waiting(CopyContext& ctx) {
  bool esc = false;
  while (const auto k = ctx.win.keyboard.peek()) {
    ctx.win.keyboard.read();
    if (k->ch == ui::kKeyEsc) esc = true;
  }
  return esc;
}

// Waits without a time limit for a key from either side. A local key that cannot be delivered
// within repeat_ms ends as Esc, which the sender's overwrite question treats as ending the copy.
uint8_t exchange_key(CopyContext& ctx) {
  BlockProtocol& p = protocol_of(ctx);
  ctx.win.console.present();
  for (;;) {
    if (ctx.win.keyboard.peek()) {
      const uint8_t key = ctx.win.keyboard.read().ch;
      const uint64_t deadline = now_ms(ctx) + ctx.limits.repeat_ms;
      for (;;) {
        p.block.set_command(key);
        if (p.send_command_block()) return key;
        // Both pressed at once: the other side's key, if it gets through
        // first, is the answer on both.
        if (p.receive_command_block()) return p.block.command();
        if (now_ms(ctx) >= deadline) {
          link_lost(ctx);
          return ui::kKeyEsc;
        }
      }
    }
    if (p.receive_command_block(true)) {
      ctx.state.piece_may_come_again.reset();
      return p.block.command();
    }
    take_piece_sent_again(ctx);
  }
}

}  // namespace crv::link
