#include "commands/copy_local.h"

#include <algorithm>
#include <string>

#include "commands/copy_decide.h"
#include "commands/copy_outcome.h"
#include "commands/copy_paths.h"
#include "commands/copy_progress.h"
#include "commands/copy_screen.h"
#include "commands/copy_target.h"
#include "ui/input.h"

namespace crv::commands {
namespace {

// Takes every waiting key; true when one of them was Esc.
bool esc_waiting(CopyContext& ctx) {
  bool esc = false;
  while (const auto k = ctx.win.keyboard.peek()) {
    ctx.win.keyboard.read();
    if (k->ch == ui::kKeyEsc) esc = true;
  }
  return esc;
}

// Local copy steps: whole megabytes, about this long each.
constexpr uint64_t kStepUnit = 1 << 20;
constexpr uint64_t kFirstStepBytes = kStepUnit;
constexpr uint64_t kMaxStepUnits = 4096;
constexpr uint64_t kStepTargetMs = 250;

void abort_copy(CopyContext& ctx) { ctx.state.copy_aborted = kAbortedHere; }

void target_failed(CopyContext& ctx) {
  ctx.state.target_full = true;
  abort_copy(ctx);
}

// How one file's copy ended.
enum class FileResult { kCopied, kSkipped, kAborted };

FileResult copy_one_file(CopyContext& ctx, size_t index, const WorkEntry& e,
                         const std::string& source, const std::string& target) {
  platform::DosFs& fs = ctx.win.fs;
  ui::Console& con = ctx.win.console;
  announce_send(ctx, source, e.size);
  if (ctx.simulate()) {
    if (esc_waiting(ctx)) {
      abort_copy(ctx);
      return FileResult::kAborted;
    }
    ctx.state.counters.bytes_copied += e.size;
    ctx.state.handling_counted = false;
    return FileResult::kCopied;
  }
  start_bytes_copied(con);
  uint32_t transfer_total = 0;
  auto skip = [&] {
    // A source that cannot be read as listed is passed over, not counted.
    ctx.state.work_list.set_decision(index, kSkipSilent);
    --ctx.state.counters.files_copied;
    ctx.state.handling_counted = false;
    if (esc_waiting(ctx)) abort_copy(ctx);
    return ctx.state.aborted() ? FileResult::kAborted : FileResult::kSkipped;
  };
  const auto src = fs.open(source, platform::OpenMode::kRead);
  if (!src) return skip();
  TargetFile out(fs);
  if (!out.create(target)) {
    fs.close(*src);
    target_failed(ctx);
    return FileResult::kAborted;
  }
  ctx.state.last_data = index;
  ctx.state.last_data_done = false;
  // The host copies in steps sized to take about kStepTargetMs each, so that
  // a large file moves in few calls while Esc and the progress line are
  // still served. Steps are whole megabytes: the host copies fastest
  // between page-aligned offsets.
  uint32_t remaining = e.size;
  uint64_t step_bytes = kFirstStepBytes;
  platform::Clock& clock = con.clock();
  do {
    if (esc_waiting(ctx)) {
      fs.close(*src);
      abort_copy(ctx);
      return FileResult::kAborted;  // the target file goes with `out`
    }
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(remaining, step_bytes));
    const uint64_t started_ms = clock.monotonic_ms();
    const TargetFile::CopyResult r = out.copy_from(*src, want);
    if (r == TargetFile::CopyResult::kTargetFailed) {
      fs.close(*src);
      target_failed(ctx);
      return FileResult::kAborted;
    }
    bool as_listed = r == TargetFile::CopyResult::kDone;
    remaining -= want;
    if (as_listed && remaining == 0) {
      // A source that has grown since it was listed is not cut silently.
      uint8_t probe = 0;
      const auto more = fs.read(*src, std::span<uint8_t>(&probe, 1));
      as_listed = more && *more == 0;
    }
    if (!as_listed) {
      fs.close(*src);
      out.discard();
      return skip();
    }
    transfer_total += want;
    copy_progress(con, transfer_total);
    ctx.state.progress.file_bytes = transfer_total;
    con.frame();
    // The next step: what the last one's speed moves in the target time.
    const uint64_t took_ms = std::max<uint64_t>(clock.monotonic_ms() - started_ms, 1);
    const uint64_t megabytes = step_bytes * kStepTargetMs / took_ms / kStepUnit;
    step_bytes = std::clamp<uint64_t>(megabytes, 1, kMaxStepUnits) * kStepUnit;
  } while (remaining > 0);
  fs.close(*src);
  if (!out.commit(e)) {
    target_failed(ctx);
    return FileResult::kAborted;
  }
  file_sent(ctx, index, e);
  return FileResult::kCopied;
}

}  // namespace

bool local_send_work_list(CopyContext& ctx) {
  windows::WindowModel& m = ctx.win.model;
  const windows::Half source_half = m.current_half();
  return local_send_work_list(ctx, m.header(source_half).path(),
                              m.header(windows::other_half(source_half)).path());
}

bool local_send_work_list(CopyContext& ctx, std::string_view source_base,
                          std::string_view target_base) {
  WorkList& list = ctx.state.work_list;
  begin_list(ctx);
  ctx.state.names = {};  // host names cross only between two Corvanes
  const std::string source_dir = batch_directory(source_base, list.rel_path());
  const std::string target_dir = batch_directory(target_base, list.rel_path());
  if (!ctx.simulate()) {
    make_target_directories(ctx.win.fs, target_dir);
    ctx.win.fs.remove_stale_temps(target_dir);
  }
  for (size_t i = 0; i < list.entry_count() && !ctx.state.aborted(); ++i) {
    handling(ctx, i);
    if (esc_waiting(ctx)) {
      abort_copy(ctx);
      break;
    }
    WorkEntry e = list.entry(i);
    const Decision d = decide_entry(ctx.win.fs, ctx.settings(), target_dir, e);
    list.set_decision(i, d);
    if (d == kCopy || d == kAskOverwrite) progress_add(ctx, e.size);
    if (d == kSkipSilent) continue;
    outcome_start(ctx);
    const std::string source = join_dos_path(source_dir, e.name);
    const std::string target = join_dos_path(target_dir, e.name);
    if (d == kAskOverwrite) {
      write_overwrite_question(ctx.win.console, source);
      const platform::BiosKey key = ctx.win.input.wait_key();
      if (key.ch == ui::kKeyEsc) {
        abort_copy(ctx);
        break;
      }
      if (!echo_overwrite_answer(ctx.win.console, key.ch)) {
        ++ctx.state.counters.overwrite_rejected;
        progress_drop(ctx, e.size);
        continue;
      }
      list.set_decision(i, kCopy);
      copy_new_line(ctx.win.console);
    } else if (d != kCopy) {
      write_not_copied(ctx, source, d, true);
      continue;
    }
    progress_file_start(ctx);
    const FileResult copied = copy_one_file(ctx, i, e, source, target);
    progress_file_end(ctx, e.size, copied == FileResult::kCopied);
  }
  if (ctx.state.aborted()) {
    ctx.state.handling = std::min(ctx.state.handling, list.entry_count());
    return finish_aborted_list(ctx);
  }
  finish_list(ctx);
  return true;
}

}  // namespace crv::commands
