// The target side of a Remote copy (command 0x0B): every batch from its
// WorkList to its closing step, the files written whole under a temporary
// name, and the end block with the summary.

#include <algorithm>
#include <optional>
#include <string>

#include "commands/copy_decide.h"
#include "commands/copy_end.h"
#include "commands/copy_outcome.h"
#include "commands/copy_paths.h"
#include "commands/copy_pieces.h"
#include "commands/copy_progress.h"
#include "commands/copy_screen.h"
#include "commands/copy_target.h"
#include "commands/xport.h"
#include "link/crc32.h"
#include "link/file_transfer.h"
#include "link/file_transfer_steps.h"
#include "link/host_names_table.h"
#include "platform/le_bytes.h"
#include "records/pending_operation.h"
#include "ui/input.h"
#include "windows/read_listing.h"

namespace crv::link {
namespace {

using commands::CopyContext;
using commands::WorkEntry;
using commands::WorkList;

constexpr int kReadyRow = 23;

// The target side's answer to `step`: `answer`, unless the disk is full
// (STEP_TARGET_FULL) or Esc was pressed (STEP_ABORT); a resume answer
// carries `length` and `crc`. The code that went out, or nothing when the
// link was lost.
std::optional<uint8_t> answer_step(CopyContext& ctx, StepBlock step, uint8_t answer,
                                   uint32_t length = 0, uint32_t crc = 0) {
  BlockProtocol& p = protocol_of(ctx);
  const uint64_t deadline = p.driver().clock().monotonic_ms() + ctx.limits.repeat_ms;
  for (;;) {
    if (ctx.state.target_full) {
      step.step_code = kStepTargetFull;
    } else if (esc_waiting(ctx)) {
      step.step_code = kStepAbort;
    } else {
      step.step_code = answer;
    }
    put_step(p.block, kStepCommand, step);
    if (step.step_code == kStepResumeHave) {
      put_u32le(p.block.bytes, step_offset::kResumeLength, length);
      put_u32le(p.block.bytes, step_offset::kResumeCrc, crc);
    }
    if (p.send_command(gate_of(ctx))) return step.step_code;
    if (p.driver().clock().monotonic_ms() >= deadline) {
      link_lost(ctx);
      return std::nullopt;
    }
  }
}

// The sender's next step, when it is `expected`; otherwise the sender ends
// the copy and its block goes back as the reply. False also when the link
// was lost.
bool take_step(CopyContext& ctx, uint8_t expected) {
  if (!wait_block(ctx)) {
    link_lost(ctx);
    return false;
  }
  if (read_step(protocol_of(ctx).block).step_code == expected) return true;
  send_until_done(ctx);
  ctx.state.copy_aborted = commands::kAbortedHere;
  return false;
}

// One step exchange on the target side; false when the copy ends.
bool file_step_receive(CopyContext& ctx) {
  if (!take_step(ctx, kStepContinue)) return false;
  const auto sent = answer_step(ctx, read_step(protocol_of(ctx).block), kStepContinue);
  if (!sent) return false;
  if (*sent == kStepContinue) return true;
  ctx.state.copy_aborted = commands::kAbortedHere;
  return false;
}

// The pieces of one COPY entry into `out`, made as `target`. False when the
// copy ended during the file.
//
// The file is made once its first step went through, so that whatever fails
// here (the create, a write, the commit) comes after the file's data has
// started, and the next step tells the sender: a copy that the target ends at
// a file's first step always means that the file before it did not arrive.
bool receive_pieces(CopyContext& ctx, size_t index, const WorkEntry& e, const std::string& target,
                    const platform::HostMeta* host, commands::TargetFile& out, uint32_t start) {
  BlockProtocol& p = protocol_of(ctx);
  p.transfer_total = 0;
  p.receive_errors = 0;
  commands::progress_file_start(ctx);
  std::span<uint8_t> buffer(ctx.state.transfer_buffer);
  commands::PieceCursor pieces(e.size);
  for (uint32_t skipped = 0; skipped < start; skipped += kMaxDataBlock) pieces.next();
  while (!pieces.done) {
    const uint32_t n = pieces.next();
    if (!file_step_receive(ctx)) return false;                // `out` removes the partial file
    if (!ctx.state.target_full) ctx.state.last_data = index;  // also a file resumed
    if (!out.open() && !ctx.state.target_full && !out.create(target, host))
      ctx.state.target_full = true;  // the next step tells the sender
    p.progress_enabled = true;
    bool received = false;
    ProgressDeadline deadline(p, ctx.limits.repeat_ms);
    while (!received) {
      received = p.receive_data(buffer.first(n));
      if (received || p.report_receive_timeout() == TimeoutVerdict::abort) break;
      if (deadline.passed()) {
        link_lost(ctx);
        break;
      }
    }
    p.progress_enabled = false;
    if (!received) return false;
    ctx.state.piece_may_come_again = n;
    if (out.open() && !out.write(buffer.first(n))) {
      ctx.state.target_full = true;  // the next step tells the sender
      out.discard();
    }
    if (ctx.state.aborted()) return false;
  }
  return true;
}

enum class Check : uint8_t { kMatched, kDiffers, kEnded };

// The sender's whole-file check: the file is committed only when the
// CRC-32C of what this disk holds of it, read back, is the sender's. The
// reply says which.
Check file_check_receive(CopyContext& ctx, const WorkEntry& e, commands::TargetFile& out) {
  if (!take_step(ctx, kStepCheck)) return Check::kEnded;
  BlockProtocol& p = protocol_of(ctx);
  const StepBlock step = read_step(p.block);
  const uint32_t sent = get_u32le(p.block.bytes, step_offset::kFileCheck);
  Crc32c crc;
  if (out.open() && !out.read_back(ctx.state.transfer_buffer,
                                   [&](std::span<const uint8_t> bytes) { crc.update(bytes); }))
    ctx.state.target_full = true;  // what was written cannot be read: a write error
  const bool same = sent == crc.value();
  if (same && !ctx.state.target_full && out.open() && !out.commit(e)) ctx.state.target_full = true;
  if (!same) out.discard();
  const auto answered = answer_step(ctx, step, same ? kStepContinue : kStepCheckFailed);
  if (!answered) return Check::kEnded;
  if (*answered == kStepContinue) return Check::kMatched;
  if (*answered == kStepCheckFailed) return Check::kDiffers;
  ctx.state.copy_aborted = commands::kAbortedHere;
  return Check::kEnded;
}

// Before a file's first piece, when the batch may resume: the length this
// side kept of the file (whole pieces, short of the whole file) and its
// CRC-32C; then the sender's offset, from which the pieces come. `out` then
// holds the kept part, or nothing. False when the copy ended.
bool resume_receive(CopyContext& ctx, const WorkEntry& e, const std::string& target,
                    const platform::HostMeta* host, const std::string& key,
                    commands::TargetFile& out, uint32_t& start) {
  start = 0;
  if (!take_step(ctx, kStepResumeAsk)) return false;
  BlockProtocol& p = protocol_of(ctx);
  StepBlock step = read_step(p.block);
  uint32_t held = 0;
  Crc32c crc;
  if (out.reopen(target, key, host)) {
    const uint64_t length = out.length().value_or(0);
    const uint64_t whole = length / kMaxDataBlock * kMaxDataBlock;
    if (whole > 0 && whole < e.size &&
        out.read_back_first(whole, ctx.state.transfer_buffer,
                            [&](std::span<const uint8_t> bytes) { crc.update(bytes); }))
      held = static_cast<uint32_t>(whole);
  }
  const auto have = answer_step(ctx, step, kStepResumeHave, held, crc.value());
  if (!have || *have != kStepResumeHave) {
    if (have) ctx.state.copy_aborted = commands::kAbortedHere;
    return false;
  }
  if (!take_step(ctx, kStepResumeFrom)) return false;
  step = read_step(p.block);
  const uint32_t from = get_u32le(p.block.bytes, step_offset::kResumeLength);
  if (from > 0 && from == held) {
    if (!out.cut(from)) ctx.state.target_full = true;  // the answer ends the copy
    start = from;
  } else {
    out.discard();  // it is not the source's any more: the file comes whole
    if (from != 0) ctx.state.target_full = true;  // an offset this side does not hold
  }
  const auto sent = answer_step(ctx, step, kStepContinue);
  if (!sent) return false;
  if (*sent == kStepContinue) return true;
  ctx.state.copy_aborted = commands::kAbortedHere;
  return false;
}

// One COPY entry's data, written under a temporary name and put in place
// only when whole (and, with the whole-file check, only when it matched).
// When the batch may resume, a file interrupted during its pieces keeps
// what was written of it (whole pieces, each checked as it came) for the
// next copy of it. False when the copy ended during the file.
bool receive_file(CopyContext& ctx, size_t index, const WorkEntry& e, const std::string& target) {
  commands::start_bytes_copied(ctx.win.console);
  const commands::CarriedName& carried = ctx.state.names.entry(index);
  const platform::HostMeta* host = carried.named() ? &carried.meta : nullptr;
  const std::string key = ctx.state.resume ? partial_key(e, carried) : std::string();
  for (int attempt = 1;; ++attempt) {
    commands::TargetFile out(ctx.win.fs);
    uint32_t start = 0;
    if (attempt == 1 && ctx.state.resume && !resume_receive(ctx, e, target, host, key, out, start))
      return false;
    if (!receive_pieces(ctx, index, e, target, host, out, start)) {
      if (ctx.state.resume && out.open()) out.keep(key);
      return false;
    }
    if (!ctx.state.file_check) {
      if (out.open() && !out.commit(e)) ctx.state.target_full = true;
      return true;
    }
    const Check check = file_check_receive(ctx, e, out);
    if (check == Check::kMatched) return true;
    if (check == Check::kEnded) return false;
    if (attempt == kFileCheckAttempts) {
      // The sender ends the copy with its next step.
      file_step_receive(ctx);
      return false;
    }
    commands::start_bytes_copied(ctx.win.console);
  }
}

// Decides the received list against this computer's disk. Entries whose
// directory or name would leave the target directory are refused.
void decide_list(CopyContext& ctx, const std::string& target_dir, bool rel_ok) {
  WorkList& list = ctx.state.work_list;
  for (size_t i = 0; i < list.entry_count(); ++i) {
    const WorkEntry e = list.entry(i);
    const commands::CarriedName& carried = ctx.state.names.entry(i);
    if (!rel_ok || !commands::received_name_allowed(ctx.state, list.rel_path(), e.name) ||
        carried.state == commands::CarriedState::kRefused) {
      list.set_decision(i, commands::kSkipSilent);
      continue;
    }
    list.set_decision(i, commands::decide_entry(ctx.win.fs, ctx.settings(), target_dir, e,
                                                carried.named() ? &carried.meta : nullptr));
  }
}

// Pairs every entry with the sender; false when the copy was aborted.
bool handle_entries(CopyContext& ctx, const std::string& target_dir) {
  WorkList& list = ctx.state.work_list;
  ui::Console& con = ctx.win.console;
  for (size_t i = 0; i < list.entry_count(); ++i) {
    commands::handling(ctx, i);
    const WorkEntry e = list.entry(i);
    uint8_t d = list.decision(i);
    if (d == commands::kSkipSilent) continue;
    const std::string target = commands::join_dos_path(target_dir, e.name);
    const std::string shown = commands::shown_path(ctx.state.names, i, target_dir, e.name);
    commands::outcome_start(ctx);
    if (d == commands::kAskOverwrite) {
      commands::write_overwrite_question(con, shown);
      if (ctx.simulate()) {
        if (!file_step_receive(ctx)) return false;
        continue;
      }
      const uint8_t key = exchange_key(ctx);
      if (key == ui::kKeyEsc) {
        ctx.state.copy_aborted = commands::kAbortedHere;
        return false;
      }
      if (!commands::echo_overwrite_answer(con, key)) {
        commands::progress_drop(ctx, e.size);
        continue;
      }
      list.set_decision(i, commands::kCopy);
      commands::copy_new_line(con);
      d = commands::kCopy;
    }
    if (d == commands::kCopy) {
      commands::announce_receive(con, shown, e.size);
      if (ctx.simulate()) {
        if (!file_step_receive(ctx)) return false;
        continue;
      }
      const bool received = receive_file(ctx, i, e, target);
      commands::progress_file_end(ctx, e.size, received);
      if (!received) return false;
      continue;
    }
    if (!file_step_receive(ctx)) return false;
    commands::write_not_copied(ctx, shown, d, false);
  }
  commands::handling(ctx, list.entry_count());
  return file_step_receive(ctx);
}

// The rel_path parts a host names table has records for: none for an
// Import's list, which names its directory in full.
size_t named_dir_count(std::string_view rel_path) {
  if (rel_path.empty() || commands::is_path_file_directory(rel_path)) return 0;
  return static_cast<size_t>(std::count(rel_path.begin(), rel_path.end(), '\\')) + 1;
}

// The host names table after the list, `length` bytes; false when the link
// was lost. A table that is not well formed refuses the whole batch
// (`refused`); one sent to a computer started with --no-extensions is taken
// off the line and not used.
bool receive_host_names(CopyContext& ctx, uint32_t length, bool& refused) {
  if (length > kHostNamesMax) return false;
  std::vector<uint8_t> table(length);
  std::span<uint8_t> all(table);
  for (size_t at = 0; at < table.size(); at += kMaxDataBlock) {
    const size_t n = std::min<size_t>(kMaxDataBlock, table.size() - at);
    if (!receive_data_until_done(ctx, all.subspan(at, n))) return false;
  }
  if (!protocol_of(ctx).ext.allowed) return true;
  const WorkList& list = ctx.state.work_list;
  auto names = decode_host_names(table, named_dir_count(list.rel_path()), list.entry_count());
  refused = !names;
  if (names) ctx.state.names = std::move(*names);
  return true;
}

// One batch after its start block (`names_length`: the length of the host
// names table that follows its list); false when the link was lost.
bool receive_batch(CopyContext& ctx, uint16_t length, std::optional<uint32_t> names_length) {
  BlockProtocol& p = protocol_of(ctx);
  WorkList& list = ctx.state.work_list;
  ctx.state.target_path = std::string(ctx.win.model.left_header.path());
  ctx.state.source_path = std::string(ctx.win.model.right_header.path());
  commands::begin_list(ctx);
  ctx.state.piece_may_come_again.reset();
  std::span<uint8_t> buffer = list.buffer();
  if (length > buffer.size() || !receive_data_until_done(ctx, buffer.first(length))) {
    link_lost(ctx);
    return false;
  }
  list.adopt_received(length);
  ctx.state.names = {};
  bool names_refused = false;
  if (names_length && !receive_host_names(ctx, *names_length, names_refused)) {
    link_lost(ctx);
    return false;
  }
  auto directory =
      commands::received_list_directory(ctx.state, ctx.state.target_path, list.rel_path());
  if (names_refused) directory.reset();
  if (directory && !ctx.state.names.dirs.empty())
    directory = commands::named_target_directory(ctx.win.fs, ctx.state.target_path, list.rel_path(),
                                                 ctx.state.names, ctx.simulate());
  const bool rel_ok = directory.has_value();
  const std::string target_dir = directory.value_or(ctx.state.target_path);
  if (!ctx.simulate() && rel_ok) {
    commands::create_target_directories(ctx.win.fs, target_dir);
    // Partial files kept for an entry of this batch are spared.
    const std::vector<std::string> keys =
        ctx.state.resume ? pending_partial_keys(ctx.state) : std::vector<std::string>{};
    ctx.win.fs.remove_stale_temps(target_dir, keys);
  }
  decide_list(ctx, target_dir, rel_ok);
  commands::progress_add_list(ctx);
  if (!send_data_until_done(ctx, std::span<const uint8_t>(buffer.first(length)))) {
    link_lost(ctx);
    return false;
  }
  const bool whole = handle_entries(ctx, target_dir);
  if (!ctx.simulate()) commands::apply_directory_meta(ctx.win.fs, ctx.state.names);
  if (whole) {
    commands::finish_list(ctx);
  } else {
    // The report stops before a file that did not arrive whole: the sender
    // counts it as not copied, and [P] sends it again.
    size_t handled = ctx.state.handling;
    if (ctx.state.target_full && ctx.state.last_data)
      handled = std::min(handled, *ctx.state.last_data);
    commands::report_entries(ctx, handled);
  }
  p.progress_enabled = false;
  return ctx.win.model.listing.has_listing(windows::Half::kRight);
}

void set_pending_kind(CopyContext& ctx, uint8_t operation) {
  const uint8_t kind = operation & records::kPendingKindMask;
  uint8_t value = 0;
  if (kind != 0) {
    value = kind;
    if (ctx.win.model.right_current) value |= records::kPendingRightWindow;
  }
  ctx.win.pending_operation = value;
}

// The end of the copy on this side: the summary, the listing read again,
// the other computer's tags cleared, the main screen drawn again.
void finish_target(CopyContext& ctx, const commands::CopyCounters* counters, bool aborted) {
  windows::WindowModel& m = ctx.win.model;
  commands::end_import(ctx.state);
  if (counters) {
    if (ctx.settings().generate_report != 0)
      ctx.report.copy_summary(*counters, ctx.simulate(), aborted, ctx.state.target_full,
                              commands::copy_check(ctx));
    commands::show_copy_summary(ctx, *counters, aborted, ctx.state.target_full);
  }
  m.store_window_state();
  const bool right = m.right_current;
  m.right_current = false;
  m.load_window_state();
  windows::read_listing(ctx.win);
  commands::update_free_space(ctx.win, windows::Half::kLeft);
  m.right_current = right;
  m.load_window_state();
  if (m.listing.has_listing(windows::Half::kRight)) {
    for (size_t i = 0; !m.listing.is_marker(windows::Half::kRight, i); ++i) {
      uint8_t& tag = m.listing.record(windows::Half::kRight, i)[windows::dir_entry_offset::kTag];
      if (tag == windows::kTagTagged) tag = windows::kTagNone;
    }
  }
  ctx.state.receiving = false;
  ctx.shell.redraw_main_screen();
}

}  // namespace

void receive_copy(CopyContext& ctx, const CommandBlock& first) {
  BlockProtocol& p = protocol_of(ctx);
  windows::WindowModel& m = ctx.win.model;
  CopyContext& c = ctx;
  const commands::CopyProgressLine progress(ctx);
  c.state.receiving = true;
  c.shell.set_remote_in_control(false);
  c.state.copy_aborted = commands::kNotAborted;
  c.state.target_full = false;
  c.state.file_check_used = false;
  commands::draw_copy_screen(ctx.win.console, m.left_header.path(), ctx.settings());
  ctx.win.console.set_cursor(kReadyRow, 0);
  ctx.win.console.print_text("Ready to receive files...", ui::Colour::kHiLight);
  bool any_aborted = false;
  CommandBlock block = first;
  for (;;) {
    const StepBlock step = read_step(block);
    set_pending_kind(ctx, step.operation);
    if (step.step_code != kStepContinue) {
      const commands::CopyCounters counters = commands::decode_copy_counters(
          std::span<const uint8_t>(block.bytes)
              .subspan(step_offset::kCopyCounters, commands::kCopyCountersSize));
      const bool aborted = any_aborted || (step.operation & records::kPendingKindMask) != 0;
      finish_target(ctx, &counters, aborted);
      return;
    }
    c.state.file_check =
        p.ext.last_block_checked && block.bytes[step_offset::kFileCheck] == kFileCheckMark;
    if (c.state.file_check) c.state.file_check_used = true;
    c.state.resume = c.state.file_check && block.bytes[step_offset::kResume] == kResumeMark;
    std::optional<uint32_t> names_length;
    if (p.ext.last_block_checked && block.bytes[step_offset::kHostNames] == kHostNamesMark)
      names_length = get_u32le(block.bytes, step_offset::kHostNamesLength);
    const bool linked = receive_batch(ctx, step.piece_length, names_length);
    if (ctx.state.aborted()) any_aborted = true;
    if (!linked) {
      finish_target(ctx, nullptr, true);
      return;
    }
    if (ctx.state.copy_aborted == commands::kAbortedByTargetUser) {
      // Esc in a time-out report here: this side leaves the copy at once.
      m.store_window_state();
      m.right_current = false;
      m.load_window_state();
      m.listing_changed = true;
      m.cursor_moved = true;
      finish_target(ctx, nullptr, true);
      return;
    }
    // An Import here asks for its next file; the other computer then sends
    // it, or ends the copy.
    if (!ctx.state.aborted() && !commands::continue_import(ctx)) {
      link_lost(ctx);
      finish_target(ctx, nullptr, true);
      return;
    }
    if (!wait_block(ctx)) {
      link_lost(ctx);
      finish_target(ctx, nullptr, true);
      return;
    }
    block = p.block;
  }
}

}  // namespace crv::link
