// Xport and Import over the cable: which file of a path file is copied from
// where to where, and the request sequence of an Import. The copying is the
// copy machinery's, one file per WorkList.

#include <string>

#include "commands/copy_end.h"
#include "commands/copy_paths.h"
#include "commands/copy_progress.h"
#include "commands/copy_screen.h"
#include "commands/copy_send.h"
#include "commands/copy_walk.h"
#include "commands/xport.h"
#include "link/command_args.h"
#include "link/command_codes.h"
#include "link/file_transfer.h"
#include "link/file_transfer_steps.h"

namespace crv::commands {
namespace {

// Searches include read-only, hidden and system files.
constexpr uint8_t kPathFileSearchMask = 0x07;
// The command byte that ends an Import's requests.
constexpr uint8_t kImportEnd = 0xFF;

std::optional<platform::FindBlock> find_exact(platform::DosFs& fs, std::string_view dir,
                                              std::string_view name) {
  platform::FindBlock found;
  if (!fs.find_first(join_dos_path(dir, name), kPathFileSearchMask, found)) return std::nullopt;
  if (found.name() != name) return std::nullopt;
  return found;
}

// An Xport entry that can be copied: it can be opened for reading and found
// by a search.
std::optional<platform::FindBlock> usable_source(platform::DosFs& fs, const PathEntry& e) {
  const auto h = fs.open(e.full(), platform::OpenMode::kRead);
  if (!h) return std::nullopt;
  fs.close(*h);
  return find_exact(fs, e.directory, e.name);
}

// The copy runs from this computer's own left window.
void make_left_current(windows::WindowModel& m) {
  m.store_window_state();
  m.right_current = false;
  m.load_window_state();
}

// What every copy does first.
void prepare_copy(CopyContext& ctx) {
  CopyState& st = ctx.state;
  const windows::WindowModel& m = ctx.win.model;
  ctx.win.pending_operation = 0;
  st.filter.set_copy_all();
  st.work_list.reset();
  st.walk = {};
  st.directory_walking.reset();
  st.source_failed = false;
  st.source_path = std::string(m.left_header.path());
  st.target_path = std::string(m.right_header.path());
  draw_copy_screen(ctx.win.console, st.target_path, ctx.settings());
}

// CMD_PATH_FILE to the other computer, which runs the command itself.
void send_path_file(CopyContext& ctx, bool import, std::string_view name) {
  if (!ctx.protocol) return;
  link::CommandBlock& b = ctx.protocol->block;
  b.set_command(link::CMD_PATH_FILE);
  link::encode_path_file_request(b.arguments(), import, name);
  if (!ctx.protocol->send_command(link::gate_of(ctx))) ctx.win.link.reset_link();
}

enum class Reply : uint8_t { kFound, kNotFound, kLost };

// One CMD_PATH_ENTRY, repeated until it is taken, and its reply.
Reply request_entry(CopyContext& ctx, const PathEntry& e) {
  link::CommandBlock& b = ctx.protocol->block;
  b.set_command(link::CMD_PATH_ENTRY);
  link::encode_path_entry_request(b.arguments(), e.full());
  if (!link::send_until_done(ctx) || !link::wait_block(ctx)) return Reply::kLost;
  return b.command() == link::kResultOk ? Reply::kFound : Reply::kNotFound;
}

// Asks for the file of every entry left until the other computer has one.
// When none is left the requests end with the 0xFF block. False when the
// link was lost.
bool request_next_file(CopyContext& ctx) {
  PathFileCopy& pc = ctx.state.path_copy;
  pc.requested.reset();
  while (pc.file) {
    const auto entry = pc.file->next_valid_entry();
    if (!entry) break;
    const Reply r = request_entry(ctx, *entry);
    if (r == Reply::kLost) return false;
    if (r == Reply::kFound) {
      pc.requested = entry;
      return true;
    }
  }
  ctx.protocol->block.set_command(kImportEnd);
  return link::send_until_done(ctx);
}

// The path file from the left window's directory, kept open in the copy
// state; false when it cannot be opened.
bool open_path_file(CopyContext& ctx, std::string_view name) {
  PathFileCopy& pc = ctx.state.path_copy;
  pc.file = std::make_unique<PathFile>(ctx.win.fs);
  if (pc.file->open(ctx.win.model.left_header.path(), name)) return true;
  pc.file.reset();
  return false;
}

}  // namespace

void run_xport(CopyContext& ctx, std::string_view name) {
  windows::WindowContext& win = ctx.win;
  if (win.model.right_current) {
    send_path_file(ctx, false, name);
    return;
  }
  if (!ctx.remote() || !ctx.protocol) return;
  if (!win.link.take_control()) return;
  PathFileCopy& pc = ctx.state.path_copy;
  if (!open_path_file(ctx, name)) {
    win.link.release_control();
    return;
  }
  std::optional<PathEntry> entry;
  std::optional<platform::FindBlock> found;
  auto next_usable = [&] {
    while ((entry = pc.file->next_valid_entry())) {
      if ((found = usable_source(win.fs, *entry))) return true;
    }
    return false;
  };
  if (!next_usable()) {
    pc.file.reset();
    win.link.release_control();
    return;
  }
  const CopyProgressLine progress(ctx);
  if (ctx.remote()) win.link.settle_extensions();
  prepare_copy(ctx);
  pc.exporting = true;
  do {
    // The list holds just this file; its source is the entry's directory,
    // its target the other computer's current directory.
    ctx.state.work_list.reset();
    ctx.state.source_path = entry->directory;
    add_candidate(ctx, *found);
    if (!send_work_list(ctx)) break;
  } while (next_usable());
  win.pending_operation = 0;
  pc.file.reset();
  pc.exporting = false;
  end_of_copy(ctx);
  // A path file's copy leaves nothing for [P].
  win.pending_operation = 0;
  ctx.state.work_list.reset();
}

void run_import(CopyContext& ctx, std::string_view name) {
  windows::WindowContext& win = ctx.win;
  if (win.model.right_current) {
    send_path_file(ctx, true, name);
    return;
  }
  if (!ctx.remote() || !ctx.protocol) return;
  PathFileCopy& pc = ctx.state.path_copy;
  if (!open_path_file(ctx, name)) return;
  ctx.win.link.settle_extensions();
  if (!request_next_file(ctx)) {
    end_import(ctx.state);
    link::link_lost(ctx);
    return;
  }
  if (pc.requested) {
    // The other computer now sends the file through the copy protocol; its
    // receiving side here goes on with the Import.
    pc.importing = true;
    return;
  }
  // Nothing to import: the other computer ends the copy it prepared.
  end_import(ctx.state);
  if (!link::wait_block(ctx)) {
    link::link_lost(ctx);
    return;
  }
  if (ctx.protocol->block.command() == link::kStepCommand) link::receive_copy(ctx, ctx.protocol->block);
}

void handle_path_file_request(CopyContext& ctx, bool import, std::string_view name) {
  make_left_current(ctx.win.model);
  if (import) {
    run_import(ctx, name);
  } else {
    run_xport(ctx, name);
  }
}

bool serve_import_request(CopyContext& ctx, std::string_view entry_path) {
  PathFileCopy& pc = ctx.state.path_copy;
  windows::WindowModel& m = ctx.win.model;
  if (!pc.serving) {
    make_left_current(m);
    prepare_copy(ctx);
    pc.serving = true;
  }
  ctx.state.work_list.reset();
  // The drive is the requesting computer's: only the form is checked here.
  const auto entry = parse_path_entry(entry_path, [](uint8_t) { return true; });
  if (!entry) return false;
  const std::string serve_dir(m.left_header.path());
  const auto found = find_exact(ctx.win.fs, serve_dir, entry->name);
  if (!found) return false;
  ctx.state.work_list.reset(entry->directory);
  add_candidate(ctx, *found);
  ctx.state.source_path = serve_dir;
  return !ctx.state.work_list.empty();
}

bool send_import_file(CopyContext& ctx) {
  const bool ok = send_work_list(ctx) && !ctx.state.aborted();
  ctx.state.work_list.reset();
  return ok;
}

void end_import_serving(CopyContext& ctx, bool link_lost) {
  PathFileCopy& pc = ctx.state.path_copy;
  if (!pc.serving) return;
  pc.serving = false;
  ctx.state.work_list.reset();
  if (link_lost) {
    ctx.win.pending_operation = 0;
    ctx.shell.redraw_main_screen();
    return;
  }
  end_of_copy(ctx);
  // An Import leaves nothing for [P] on the serving computer.
  ctx.win.pending_operation = 0;
  ctx.state.work_list.reset();
}

bool continue_import(CopyContext& ctx) {
  if (!ctx.state.path_copy.importing) return true;
  return request_next_file(ctx);
}

void end_import(CopyState& st) {
  st.path_copy.importing = false;
  st.path_copy.requested.reset();
  st.path_copy.file.reset();
}

std::optional<std::string> received_list_directory(const CopyState& st,
                                                   std::string_view window_path,
                                                   std::string_view rel_path) {
  if (!is_path_file_directory(rel_path)) {
    if (!is_safe_rel_path(rel_path)) return std::nullopt;
    return batch_directory(window_path, rel_path);
  }
  // A full directory only for the file this computer's Import asked for,
  // and only the one its path file names.
  const PathFileCopy& pc = st.path_copy;
  if (!pc.importing || !pc.requested || with_backslash(rel_path) != pc.requested->directory)
    return std::nullopt;
  return pc.requested->directory;
}

bool received_name_allowed(const CopyState& st, std::string_view rel_path, std::string_view name) {
  if (!is_plain_entry_name(name)) return false;
  const PathFileCopy& pc = st.path_copy;
  if (!pc.importing || !is_path_file_directory(rel_path)) return true;
  return pc.requested && name == pc.requested->name;
}

}  // namespace crv::commands
