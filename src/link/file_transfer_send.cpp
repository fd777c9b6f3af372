// The sender's side of a Remote copy: batch start, entry pairing, the step
// before every piece, the file data, and the end block.

#include <algorithm>
#include <optional>
#include <string>

#include "commands/copy_outcome.h"
#include "commands/copy_paths.h"
#include "commands/copy_pieces.h"
#include "commands/copy_progress.h"
#include "commands/copy_screen.h"
#include "link/crc32.h"
#include "link/file_transfer.h"
#include "link/file_transfer_steps.h"
#include "link/host_names_table.h"
#include "platform/le_bytes.h"
#include "ui/input.h"

namespace crv::link {
namespace {

using commands::CopyContext;
using commands::WorkEntry;
using commands::WorkList;

struct StepAnswer {
  uint8_t sent;   // the code that went out
  uint8_t reply;  // the target's
};

// One step exchange: a step with `code` (STEP_ABORT once Esc is pressed)
// and `value` (in a check step the file's CRC-32C, in a resume step the
// offset); nothing when the link was lost.
std::optional<StepAnswer> exchange_step(CopyContext& ctx, uint16_t piece_length, uint8_t code,
                                        uint32_t value = 0) {
  BlockProtocol& p = protocol_of(ctx);
  const uint64_t deadline = p.driver().clock().monotonic_ms() + ctx.limits.repeat_ms;
  for (;;) {
    if (esc_waiting(ctx)) code = kStepAbort;
    put_step(p.block, kStepCommand, {piece_length, code, ctx.win.pending_operation});
    if (code == kStepCheck) put_u32le(p.block.bytes, step_offset::kFileCheck, value);
    if (code == kStepResumeFrom) put_u32le(p.block.bytes, step_offset::kResumeLength, value);
    if (p.send_command(gate_of(ctx))) break;
    if (p.driver().clock().monotonic_ms() >= deadline) {
      link_lost(ctx);
      return std::nullopt;
    }
  }
  if (!wait_block(ctx)) {
    link_lost(ctx);
    return std::nullopt;
  }
  return StepAnswer{code, read_step(p.block).step_code};
}

// The copy ends at a step: by this side (Esc, a source that cannot be read)
// or, when this side sent `expected`, by the target.
void end_at_step(CopyContext& ctx, const StepAnswer& a, uint8_t expected) {
  ctx.state.copy_aborted = commands::kAbortedHere;
  if (a.reply == kStepTargetFull) ctx.state.target_full = true;
  ctx.state.abort_from_target = a.sent == expected;
}

// The step before a piece (or of an entry that is not copied); false when
// either side ended the copy.
bool file_step_send(CopyContext& ctx, uint16_t piece_length, bool source_failed) {
  const auto a = exchange_step(ctx, piece_length, source_failed ? kStepAbort : kStepContinue);
  if (!a) return false;
  if (a->sent == kStepContinue && a->reply == kStepContinue) return true;
  end_at_step(ctx, *a, kStepContinue);
  return false;
}

// The pieces of one COPY entry from offset `start` (a whole number of
// pieces), a step before every piece; `crc` takes the bytes sent. A source
// that cannot be read as listed ends the copy with STEP_ABORT before its
// piece.
bool send_pieces(CopyContext& ctx, size_t index, const WorkEntry& e, const std::string& source,
                 Crc32c& crc, uint32_t start) {
  BlockProtocol& p = protocol_of(ctx);
  platform::DosFs& fs = ctx.win.fs;
  p.transfer_total = 0;
  commands::progress_file_start(ctx);
  const auto src = fs.open(source, platform::OpenMode::kRead);
  const bool placed = src && (start == 0 || fs.seek(*src, start, platform::SeekOrigin::kStart));
  std::span<uint8_t> buffer(ctx.state.transfer_buffer);
  bool ok = true;
  commands::PieceCursor pieces(e.size);
  for (uint32_t skipped = 0; skipped < start; skipped += kMaxDataBlock) pieces.next();
  for (; ok && !pieces.done;) {
    const uint32_t n = pieces.next();
    bool readable = false;
    if (placed) {
      const auto got = fs.read(*src, buffer.first(n));
      readable = got && *got == n;
      if (readable && pieces.done) {
        uint8_t probe = 0;
        const auto more = fs.read(*src, std::span<uint8_t>(&probe, 1));
        readable = more && *more == 0;
      }
    }
    if (!file_step_send(ctx, static_cast<uint16_t>(n), !readable)) {
      if (!readable) ctx.state.source_failed = true;
      ok = false;
      break;
    }
    // The file's data starts only once its first step went through: a
    // target that ends the copy at that step is reporting an earlier file.
    ctx.state.last_data = index;
    ctx.state.last_data_done = false;
    crc.update(buffer.first(n));
    p.no_answer_errors = 0;
    p.refused_errors = 0;
    p.progress_enabled = true;
    ProgressDeadline deadline(p, ctx.limits.repeat_ms);
    for (;;) {
      const SendResult r = p.send_data(buffer.first(n));
      if (r == SendResult::ok) break;
      if (p.report_send_timeout(r) == TimeoutVerdict::abort) {
        ctx.state.copy_aborted = commands::kAbortedHere;
        ok = false;
        break;
      }
      if (deadline.passed()) {
        link_lost(ctx);
        ok = false;
        break;
      }
    }
    p.progress_enabled = false;
  }
  if (src) fs.close(*src);
  return ok;
}

enum class Check : uint8_t { kMatched, kDiffers, kEnded };

// The whole-file check after the last piece: the target compares the
// CRC-32C of what it wrote with the sender's before it commits the file.
Check file_check_send(CopyContext& ctx, uint32_t crc) {
  const auto a = exchange_step(ctx, 0, kStepCheck, crc);
  if (!a) return Check::kEnded;
  if (a->sent == kStepCheck && a->reply == kStepContinue) return Check::kMatched;
  if (a->sent == kStepCheck && a->reply == kStepCheckFailed) return Check::kDiffers;
  end_at_step(ctx, *a, kStepCheck);
  return Check::kEnded;
}

// The CRC-32C of the first `count` bytes of the source; nothing when they
// cannot all be read.
std::optional<Crc32c> source_prefix_crc(CopyContext& ctx, const std::string& source,
                                        uint32_t count) {
  platform::DosFs& fs = ctx.win.fs;
  const auto src = fs.open(source, platform::OpenMode::kRead);
  if (!src) return std::nullopt;
  std::span<uint8_t> buffer(ctx.state.transfer_buffer);
  Crc32c crc;
  bool whole = true;
  for (uint32_t done = 0; whole && done < count;) {
    const auto n = fs.read(*src, buffer.first(std::min<size_t>(buffer.size(), count - done)));
    whole = n && *n > 0;
    if (!whole) break;
    crc.update(buffer.first(*n));
    done += static_cast<uint32_t>(*n);
  }
  fs.close(*src);
  if (!whole) return std::nullopt;
  return crc;
}

// Before a file's first piece, when the batch may resume: the target says
// how much it kept of the file and that part's CRC-32C; when it is the
// source's, the pieces start after it (`crc` then holds it). The offset
// they start at, or nothing when the copy ended.
std::optional<uint32_t> resume_send(CopyContext& ctx, const WorkEntry& e, const std::string& source,
                                    Crc32c& crc) {
  BlockProtocol& p = protocol_of(ctx);
  const auto ask = exchange_step(ctx, 0, kStepResumeAsk);
  if (!ask) return std::nullopt;
  if (ask->sent != kStepResumeAsk || ask->reply != kStepResumeHave) {
    end_at_step(ctx, *ask, kStepResumeAsk);
    return std::nullopt;
  }
  const uint32_t held = get_u32le(p.block.bytes, step_offset::kResumeLength);
  const uint32_t held_crc = get_u32le(p.block.bytes, step_offset::kResumeCrc);
  uint32_t start = 0;
  if (held > 0 && held < e.size && held % kMaxDataBlock == 0) {
    const auto prefix = source_prefix_crc(ctx, source, held);
    if (prefix && prefix->value() == held_crc) {
      start = held;
      crc = *prefix;
    }
  }
  const auto from = exchange_step(ctx, 0, kStepResumeFrom, start);
  if (!from) return std::nullopt;
  if (from->sent != kStepResumeFrom || from->reply != kStepContinue) {
    end_at_step(ctx, *from, kStepResumeFrom);
    return std::nullopt;
  }
  return start;
}

// The data of one COPY entry. With the whole-file check a file that arrived
// different is sent again; it counts as copied only once its check matched.
bool send_file(CopyContext& ctx, size_t index, const WorkEntry& e, const std::string& source) {
  commands::start_bytes_copied(ctx.win.console);
  for (int attempt = 1;; ++attempt) {
    Crc32c crc;
    uint32_t start = 0;
    if (attempt == 1 && ctx.state.resume) {
      const auto from = resume_send(ctx, e, source, crc);
      if (!from) return false;
      start = *from;
    }
    if (!send_pieces(ctx, index, e, source, crc, start)) return false;
    if (!ctx.state.file_check) break;
    const Check check = file_check_send(ctx, crc.value());
    if (check == Check::kMatched) break;
    if (check == Check::kEnded) return false;
    if (attempt == kFileCheckAttempts) {
      // It keeps arriving different: the copy ends with this file first in
      // what [P] resumes.
      file_step_send(ctx, 0, true);
      ctx.state.copy_aborted = commands::kAbortedHere;
      return false;
    }
    commands::start_bytes_copied(ctx.win.console);
  }
  commands::file_sent(ctx, index, e);
  return true;
}

// The host names table in blocks of up to a piece each.
bool send_host_names(CopyContext& ctx, std::span<const uint8_t> table) {
  for (size_t at = 0; at < table.size(); at += kMaxDataBlock) {
    const size_t n = std::min<size_t>(kMaxDataBlock, table.size() - at);
    if (!send_data_until_done(ctx, table.subspan(at, n))) return false;
  }
  return true;
}

// The decisions of the returned list, taken into the list as sent: nothing
// else the other side returns is used.
bool take_decisions(CopyContext& ctx, std::span<const uint8_t> returned) {
  WorkList& list = ctx.state.work_list;
  for (size_t i = 0; i < list.entry_count(); ++i) {
    // The offsets come from the list kept here, so the returned bytes cannot shift where a
    // decision is read.
    const size_t at = list.entry_offsets()[i];
    list.set_decision(i, returned[at]);
  }
  return true;
}

bool handle_entries(CopyContext& ctx) {
  WorkList& list = ctx.state.work_list;
  ui::Console& con = ctx.win.console;
  const std::string source_dir =
      commands::list_source_directory(ctx.state.source_path, list.rel_path());
  for (size_t i = 0; i < list.entry_count(); ++i) {
    commands::handling(ctx, i);
    const WorkEntry e = list.entry(i);
    uint8_t d = list.decision(i);
    if (d == commands::kSkipSilent) continue;
    const std::string source = commands::join_dos_path(source_dir, e.name);
    const std::string shown = commands::shown_path(ctx.state.names, i, source_dir, e.name);
    commands::outcome_start(ctx);
    if (d == commands::kAskOverwrite) {
      commands::write_overwrite_question(con, shown);
      if (ctx.simulate()) {
        if (!file_step_send(ctx, 0, false)) return false;
        ++ctx.state.counters.overwrite_rejected;
        continue;
      }
      const uint8_t key = exchange_key(ctx);
      if (key == ui::kKeyEsc) {
        ctx.state.copy_aborted = commands::kAbortedHere;
        return false;
      }
      if (!commands::echo_overwrite_answer(con, key)) {
        ++ctx.state.counters.overwrite_rejected;
        commands::progress_drop(ctx, e.size);
        continue;
      }
      list.set_decision(i, commands::kCopy);
      commands::copy_new_line(con);
      d = commands::kCopy;
    }
    if (d == commands::kCopy) {
      commands::announce_send(ctx, shown, e.size);
      if (ctx.simulate()) {
        if (!file_step_send(ctx, 0, false)) return false;
        ctx.state.counters.bytes_copied += e.size;
        ctx.state.handling_counted = false;
        continue;
      }
      const bool sent = send_file(ctx, i, e, source);
      commands::progress_file_end(ctx, e.size, sent);
      if (!sent) return false;
      continue;
    }
    if (!file_step_send(ctx, 0, false)) return false;
    commands::write_not_copied(ctx, shown, d, true);
  }
  commands::handling(ctx, list.entry_count());
  return file_step_send(ctx, 0, false);
}

}  // namespace

bool remote_send_work_list(CopyContext& ctx) {
  BlockProtocol& p = protocol_of(ctx);
  WorkList& list = ctx.state.work_list;
  commands::begin_list(ctx);
  const size_t length = list.length();
  put_step(p.block, CMD_FILES,
           {static_cast<uint16_t>(length), kStepContinue, ctx.win.pending_operation});
  ctx.state.file_check = p.ext.file_check();
  if (ctx.state.file_check) ctx.state.file_check_used = true;
  ctx.state.resume = p.ext.resume();
  p.block.bytes[step_offset::kFileCheck] = ctx.state.file_check ? kFileCheckMark : 0;
  // Between two Corvanes the host names follow the list (a block that goes
  // out in the documented framing keeps these bytes as they were).
  ctx.state.names = {};
  std::vector<uint8_t> table;
  if (p.ext.host_names()) {
    ctx.state.names = commands::gather_host_names(ctx.win.fs, ctx.state.source_path, list);
    table = encode_host_names(ctx.state.names);
    if (table.size() > kHostNamesMax) {
      ctx.state.names = {};
      table.clear();
    }
  }
  if (p.ext.checked_framing()) {
    p.block.bytes[step_offset::kHostNames] = table.empty() ? 0 : kHostNamesMark;
    put_u32le(p.block.bytes, step_offset::kHostNamesLength, static_cast<uint32_t>(table.size()));
    p.block.bytes[step_offset::kResume] = ctx.state.resume ? kResumeMark : 0;
  }
  bool ok = send_until_done(ctx) && send_data_until_done(ctx, list.bytes()) &&
            send_host_names(ctx, table);
  std::span<uint8_t> returned = std::span<uint8_t>(ctx.state.transfer_buffer).first(length);
  ok = ok && receive_data_until_done(ctx, returned);
  if (!ok) {
    link_lost(ctx);
    commands::handling(ctx, 0);
    return commands::finish_aborted_list(ctx);
  }
  take_decisions(ctx, returned);
  commands::progress_add_list(ctx);
  if (!handle_entries(ctx)) {
    ctx.state.copy_aborted = commands::kAbortedHere;
    return commands::finish_aborted_list(ctx);
  }
  commands::finish_list(ctx);
  return true;
}

// Any step code but continue makes the target leave its batch loop and decode the counters from
// this same block. If the pending operation has kind bits set, the target reports the copy as
// aborted.
bool send_copy_end(CopyContext& ctx) {
  BlockProtocol& p = protocol_of(ctx);
  put_step(p.block, kStepCommand, {0, kStepEnd, ctx.win.pending_operation});
  commands::encode_copy_counters(
      ctx.state.counters, std::span<uint8_t>(p.block.bytes)
                              .subspan(step_offset::kCopyCounters, commands::kCopyCountersSize));
  if (send_until_done(ctx)) return true;
  link_lost(ctx);
  return false;
}

}  // namespace crv::link
