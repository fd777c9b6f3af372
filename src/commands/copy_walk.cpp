/*
 * Gathers copy candidates into the WorkList and walks a directory tree, sending one list after
 * another through send_work_list. run_walk is a loop over stages: it goes down into subdirectories
 * first, then collects and sends the files of the directory it is in, then pops to the parent, so
 * a parent's files go out after those of its subdirectories. Its whole position lives in
 * ctx.state.walk, updated before each send, so that continue_walk can pick up after an abort.
 */
#include "commands/copy_walk.h"

#include <string>

#include "commands/copy_paths.h"
#include "commands/copy_send.h"
#include "windows/dir_entry.h"

namespace crv::commands {
namespace {

enum class Stage { kSubdirectories, kFiles, kSend, kPop };

// Includes hidden and system entries, so a directory's attributes are found whatever the
// show_hidden setting says.
constexpr uint8_t kDirAttrMask = 0x17;

std::string window_path(CopyContext& ctx) {
  return std::string(ctx.win.model.header(ctx.win.model.current_half()).path());
}

std::string pattern_of(CopyContext& ctx, std::string_view rel_path) {
  return join_dos_path(batch_directory(window_path(ctx), rel_path), "*.*");
}

uint8_t directory_attr(CopyContext& ctx, std::string_view rel_path) {
  platform::FindBlock dta;
  if (ctx.win.fs.find_first(join_dos_path(window_path(ctx), rel_path), kDirAttrMask, dta))
    return dta.attr();
  return kUnknownDirAttr;
}

bool is_dot_name(const platform::FindBlock& dta) {
  return dta.bytes[platform::FindBlock::kNameOffset] == '.';
}

// Runs the walk from a stage until its tree is sent or the copy aborts.
bool run_walk(CopyContext& ctx, Stage stage, uint16_t skip) {
  WalkState& w = ctx.state.walk;
  WorkList& list = ctx.state.work_list;
  platform::DosFs& fs = ctx.win.fs;
  const uint8_t mask = walk_mask(ctx.settings());
  // Each stage falls through to the next one below; kPop matches none of the stage tests and goes
  // straight to the stack check.
  for (;;) {
    if (stage == Stage::kSubdirectories) {
      bool entered = false;
      if (ctx.settings().copy_subdirectories != 0) {
        platform::FindBlock dta;
        uint16_t seen = 0;
        for (bool ok = fs.find_first(pattern_of(ctx, w.rel_path), mask, dta); ok;
             ok = fs.find_next(dta)) {
          // Every entry is counted, files and dot names too, because the count is a position in
          // the search. If the fifth entry was entered, 5 is pushed, and the scan after the return
          // skips five and goes on with the sixth.
          if (++seen <= skip) continue;
          if (!(dta.attr() & platform::kAttrDirectory) || is_dot_name(dta)) continue;
          const std::string name = dta.name();
          // Leaves out the directory with its whole tree. With 50 characters so far, a name of 10
          // makes 61 and is entered, one of 11 is not.
          if (w.rel_path.size() + 1 + name.size() > kMaxWalkRelPath) continue;
          w.stack.push_back(seen);
          w.rel_path = join_dos_path(w.rel_path, name);
          w.dir_attr = dta.attr();
          entered = true;
          break;
        }
      }
      // The skip belonged to the directory just scanned; a child entered now, or the file scan,
      // must start at its first entry.
      skip = 0;
      if (entered) continue;
      stage = Stage::kFiles;
    }
    if (stage == Stage::kFiles) {
      list.reset(w.rel_path, w.dir_attr);
      platform::FindBlock dta;
      uint16_t seen = 0;
      for (bool ok = fs.find_first(pattern_of(ctx, w.rel_path), mask, dta); ok;
           ok = fs.find_next(dta)) {
        if (++seen <= skip) continue;
        if (dta.attr() & platform::kAttrDirectory) continue;
        add_candidate(ctx, dta);
        if (list.length() >= kWalkBatchLimit) {
          // Resume point and count are stored before the send, since an abort inside it returns at
          // once and leaves the full list pending.
          w.resume = WalkResume::kFileScan;
          w.file_scan_seen = seen;
          if (!send_work_list(ctx)) return false;
          list.reset(w.rel_path, w.dir_attr);
        }
      }
      skip = 0;
      stage = Stage::kSend;
    }
    if (stage == Stage::kSend) {
      // From here on the directory's file scan is finished, so an abort leaves just this last list
      // to send again before going to the parent.
      w.resume = WalkResume::kPop;
      if (!send_work_list(ctx)) return false;
      list.reset(w.rel_path, w.dir_attr);
    }
    if (w.stack.empty()) {
      w.resume = WalkResume::kNone;
      list.reset();
      return true;
    }
    skip = w.stack.back();
    w.stack.pop_back();
    w.rel_path = parent_rel_path(w.rel_path);
    // The stack holds counts only, so the parent's attributes are looked up again.
    w.dir_attr = directory_attr(ctx, w.rel_path);
    stage = Stage::kSubdirectories;
  }
}

}  // namespace

uint8_t walk_mask(const records::SettingsRecord& s) { return s.show_hidden != 0 ? 0x17 : 0x11; }

void add_candidate(CopyContext& ctx, std::span<const uint8_t> rec, uint16_t entry_ref) {
  const windows::DirEntry d = windows::decode_dir_entry(rec);
  const std::string name(windows::record_name(rec));
  if (!ctx.state.filter.passes(name)) return;
  const std::string_view today(ctx.win.console.today_date_text.data(),
                               ctx.win.console.today_date_text.size());
  if (!date_filter_passes(ctx.settings(), today, d.date)) {
    // Only date rejections are counted; a name the filter refuses has already returned above.
    ++ctx.state.counters.date_rejected;
    return;
  }
  WorkEntry e;
  e.decision = d.tag;
  e.entry_ref = entry_ref;
  e.attr = d.attr;
  e.time = d.time;
  e.date = d.date;
  e.size = d.size;
  e.name = name;
  ctx.state.work_list.append(e);
}

void add_candidate(CopyContext& ctx, const platform::FindBlock& found) {
  const std::string name = found.name();
  if (!ctx.state.filter.passes(name)) return;
  const std::string_view today(ctx.win.console.today_date_text.data(),
                               ctx.win.console.today_date_text.size());
  if (!date_filter_passes(ctx.settings(), today, found.date())) {
    ++ctx.state.counters.date_rejected;
    return;
  }
  WorkEntry e;
  e.attr = found.attr();
  e.time = found.time();
  e.date = found.date();
  e.size = found.size();
  e.name = name;
  ctx.state.work_list.append(e);
}

bool walk_directory(CopyContext& ctx, std::string_view name) {
  windows::WindowModel& m = ctx.win.model;
  if (!ctx.remote()) {
    // The other window shows exactly this directory below the root.
    const std::string_view here = m.header(m.current_half()).path();
    // With "C:\" here and "C:\DOS" there, the directory "DOS" is passed over: nothing is sent and
    // the result is still true.
    const std::string_view there = m.header(windows::other_half(m.current_half())).path();
    if (here.size() >= 2 && there.size() > 3 && here[0] == there[0] && there.substr(3) == name)
      return true;
  }
  WalkState& w = ctx.state.walk;
  w.rel_path = std::string(name);
  w.dir_attr = directory_attr(ctx, name);
  w.stack.clear();
  w.resume = WalkResume::kNone;
  return run_walk(ctx, Stage::kSubdirectories, 0);
}

bool continue_walk(CopyContext& ctx) {
  WalkState& w = ctx.state.walk;
  switch (w.resume) {
    case WalkResume::kNone:
      return true;
    case WalkResume::kFileScan:
      // The pending list must go first, because run_walk resets it on entering the file stage. The
      // resume point is untouched until then, so a second abort here can be continued in the same
      // way.
      if (!send_work_list(ctx)) return false;
      return run_walk(ctx, Stage::kFiles, w.file_scan_seen);
    case WalkResume::kPop:
      if (!send_work_list(ctx)) return false;
      return run_walk(ctx, Stage::kPop, 0);
  }
  return true;
}

}  // namespace crv::commands
