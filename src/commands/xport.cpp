#include "commands/xport.h"

#include <array>

#include "commands/copy_end.h"
#include "commands/copy_local.h"
#include "commands/copy_paths.h"
#include "commands/copy_runs.h"
#include "commands/copy_screen.h"
#include "commands/copy_walk.h"
#include "platform/le_bytes.h"
#include "shell/computer.h"
#include "ui/tables/handler_ids.h"
#include "windows/dir_entry.h"
#include "windows/screen_text.h"

namespace crv::commands {
namespace {

using windows::Half;

// Searches include read-only, hidden and system files.
constexpr uint8_t kPathFileSearchMask = 0x07;

// A directory compared with an entry's directory part: always ending in "\".
std::string with_backslash(std::string_view dir) {
  std::string d(dir);
  if (d.empty() || d.back() != '\\') d.push_back('\\');
  return d;
}

std::optional<platform::FindBlock> find_exact(platform::DosFs& fs, std::string_view path,
                                              std::string_view name) {
  platform::FindBlock found;
  if (!fs.find_first(path, kPathFileSearchMask, found)) return std::nullopt;
  if (found.name() != name) return std::nullopt;
  return found;
}

// An Xport entry that can be copied: it can be opened for reading and
// found by a search.
std::optional<platform::FindBlock> usable_source(platform::DosFs& fs, const PathEntry& e) {
  const std::string full = e.full();
  const auto h = fs.open(full, platform::OpenMode::kRead);
  if (!h) return std::nullopt;
  fs.close(*h);
  return find_exact(fs, full, e.name);
}

// What every copy run does first.
void prepare_copy(CopyContext& ctx, std::string_view target_dir) {
  CopyState& st = ctx.state;
  ctx.win.pending_operation = 0;
  st.filter.set_copy_all();
  st.work_list.reset();
  st.walk = {};
  st.directory_walking.reset();
  st.source_failed = false;
  st.target_path = std::string(target_dir);
  draw_copy_screen(ctx.win.console, st.target_path, ctx.settings());
}

// Copies the one file of the WorkList between two directories; false when
// the copy ended (an error or Esc).
bool copy_one(CopyContext& ctx, std::string_view source_dir, std::string_view target_dir) {
  if (ctx.state.work_list.empty()) return true;
  ctx.state.source_path = std::string(source_dir);
  ctx.state.target_path = std::string(target_dir);
  local_send_work_list(ctx, source_dir, target_dir);
  return !ctx.state.aborted();
}

void finish_run(CopyContext& ctx) {
  ctx.win.pending_operation = 0;
  end_of_copy(ctx);
  // A run of a path file leaves nothing for [P].
  ctx.win.pending_operation = 0;
  ctx.state.work_list.reset();
}

}  // namespace

bool local_xport(CopyContext& ctx, XportState& xs, std::string_view name) {
  windows::WindowContext& win = ctx.win;
  const Half here = win.model.current_half();
  const std::string source_window(win.model.header(here).path());
  const std::string target(win.model.header(windows::other_half(here)).path());
  PathFile file(win.fs);
  if (!file.open(source_window, name)) return false;
  std::optional<PathEntry> entry;
  std::optional<platform::FindBlock> found;
  auto next_usable = [&] {
    while ((entry = file.next_valid_entry())) {
      // A file already in the target directory is not copied onto itself.
      if (entry->directory == with_backslash(target)) continue;
      if ((found = usable_source(win.fs, *entry))) return true;
    }
    return false;
  };
  if (!next_usable()) return false;
  prepare_copy(ctx, target);
  xs.exporting = true;
  do {
    ctx.state.work_list.reset();
    add_candidate(ctx, *found);
    if (!copy_one(ctx, entry->directory, target)) break;
  } while (next_usable());
  file.close();
  xs.exporting = false;
  finish_run(ctx);
  return true;
}

bool local_import(CopyContext& ctx, XportState& xs, std::string_view name) {
  windows::WindowContext& win = ctx.win;
  const Half here = win.model.current_half();
  const std::string here_dir(win.model.header(here).path());
  // The serving directory: the other window's, and only that one.
  const std::string serve_dir(win.model.header(windows::other_half(here)).path());
  PathFile file(win.fs);
  if (!file.open(here_dir, name)) return false;
  bool started = false;
  while (const auto entry = file.next_valid_entry()) {
    if (entry->directory == with_backslash(serve_dir)) continue;
    const auto found = find_exact(win.fs, join_dos_path(serve_dir, entry->name), entry->name);
    if (!found) continue;
    if (!import_target_allowed(*entry, entry->directory, found->name())) continue;
    if (!started) {
      prepare_copy(ctx, entry->directory);
      xs.importing = true;
      started = true;
    }
    ctx.state.work_list.reset();
    add_candidate(ctx, *found);
    if (!copy_one(ctx, serve_dir, entry->directory)) break;
  }
  file.close();
  if (!started) return false;
  xs.importing = false;
  finish_run(ctx);
  return true;
}

namespace {

struct Pick {
  std::optional<PathFileKind> chosen;
  bool cancelled = false;
};

template <PathFileKind K>
bool choose(void* p) {
  static_cast<Pick*>(p)->chosen = K;
  return false;
}

bool cancel(void* p) {
  static_cast<Pick*>(p)->cancelled = true;
  return false;
}

// The Xport/Import choice on the message line; nothing for Esc.
std::optional<PathFileKind> run_choice(CopyContext& ctx) {
  using ui::HandlerId;
  ui::MenuEngine& engine = ctx.win.menus;
  Pick pick;
  constexpr std::array<HandlerId, 3> kIds = {HandlerId::kXport, HandlerId::kImport,
                                             HandlerId::kXportImportCancel};
  std::array<ui::HandlerBinding, 3> saved{};
  for (size_t i = 0; i < kIds.size(); ++i) saved[i] = engine.handlers.binding(kIds[i]);
  engine.handlers.bind(HandlerId::kXport, {choose<PathFileKind::kXport>, &pick});
  engine.handlers.bind(HandlerId::kImport, {choose<PathFileKind::kImport>, &pick});
  engine.handlers.bind(HandlerId::kXportImportCancel, {cancel, &pick});
  engine.menu_reset_highlight(ui::MenuId::kXportImportChoice);
  engine.menu_draw(ui::MenuId::kXportImportChoice);
  while (!pick.chosen && !pick.cancelled) {
    const platform::BiosKey key = ctx.win.input.wait_key_quiet();
    engine.menu_dispatch(ui::MenuId::kXportImportChoice, {key.ch, key.scan});
  }
  for (size_t i = 0; i < kIds.size(); ++i) engine.handlers.bind(kIds[i], saved[i]);
  return pick.chosen;
}

// The path file name: Enter takes the default (the cursor entry's name),
// any other key starts the line editor on an empty field.
std::string ask_path_file_name(CopyContext& ctx, PathFileKind kind) {
  windows::WindowContext& win = ctx.win;
  windows::WindowModel& m = win.model;
  m.load_window_state();
  const auto rec = m.cursor_record();
  const std::string default_name(windows::record_name(rec));
  win.console.clear_message_line();
  const std::string_view prompt = kind == PathFileKind::kXport ? kXportPrompt : kImportPrompt;
  win.console.print_text(prompt, ui::Colour::kHiLight);
  if (!windows::record_is_directory(rec))
    windows::print_literal(win, default_name, ui::Colour::kLoLight);
  const platform::BiosKey key = win.input.wait_then_peek();
  if (key.ch == ui::kKeyEnter) {
    win.keyboard.read();
    return default_name;
  }
  win.console.clear_message_line();
  win.console.print_text(prompt, ui::Colour::kHiLight);
  std::string name;
  windows::edit_text(win, ui::EditFilter::kFileName, name, kPathFileNameCapacity,
                     kPathFileNameWidth);
  return name;
}

}  // namespace

bool xport_import_command(CopyContext& ctx, XportState& xs) {
  windows::WindowContext& win = ctx.win;
  if (!copy_checks(ctx)) return false;
  if (!win.link.take_control()) return false;
  windows::show_menu_row_text(win, kXportBarText);
  win.console.clear_message_line();
  const auto kind = run_choice(ctx);
  if (!kind) {
    win.link.release_control();
    win.console.clear_message_line();
    win.shell.draw_status_line();
    windows::redraw_menu_bar(win);
    return false;
  }
  windows::redraw_menu_bar(win);
  const std::string name = ask_path_file_name(ctx, *kind);
  win.console.clear_message_line();
  win.shell.draw_status_line();
  windows::redraw_menu_bar(win);
  win.link.release_control();
  if (name.empty()) return false;
  return *kind == PathFileKind::kXport ? local_xport(ctx, xs, name) : local_import(ctx, xs, name);
}

void encode_path_file_request(link::CommandBlock& b, PathFileKind kind, std::string_view name) {
  b.set_command(kCmdPathFile);
  auto args = b.arguments();
  args[path_file_args::kKind] = static_cast<uint8_t>(kind);
  put_text(args, path_file_args::kName, path_file_args::kNameSize,
                     name.substr(0, path_file_args::kNameSize - 1));
}

std::optional<PathFileRequest> decode_path_file_request(const link::CommandBlock& b) {
  const auto args = b.arguments();
  PathFileRequest r;
  r.kind = args[path_file_args::kKind] == static_cast<uint8_t>(PathFileKind::kImport)
               ? PathFileKind::kImport
               : PathFileKind::kXport;
  r.name = std::string(get_text(args, path_file_args::kName, path_file_args::kNameSize));
  if (!is_path_file_name(r.name)) return std::nullopt;
  return r;
}

void encode_path_entry_request(link::CommandBlock& b, const PathEntry& e) {
  b.set_command(kCmdPathEntry);
  put_text(b.arguments(), path_entry_args::kEntry, path_entry_args::kEntrySize,
                     e.full());
}

std::optional<PathEntry> decode_path_entry_request(const link::CommandBlock& b) {
  const std::string_view text =
      get_text(b.arguments(), path_entry_args::kEntry, path_entry_args::kEntrySize);
  if (text.size() >= kPathFileEntryLimit) return std::nullopt;
  return parse_path_entry(text, [](uint8_t) { return true; });
}

uint8_t serve_import_request(CopyContext& ctx, const link::CommandBlock& b,
                             std::string_view serve_dir) {
  const auto entry = decode_path_entry_request(b);
  if (!entry) return kImportNotFound;
  const auto found = find_exact(ctx.win.fs, join_dos_path(serve_dir, entry->name), entry->name);
  if (!found) return kImportNotFound;
  ctx.state.filter.set_copy_all();
  ctx.state.work_list.reset(entry->directory);
  add_candidate(ctx, *found);
  ctx.state.source_path = std::string(serve_dir);
  return ctx.state.work_list.empty() ? kImportNotFound : kImportFound;
}

bool import_target_allowed(const PathEntry& requested, std::string_view received_dir,
                           std::string_view received_name) {
  return with_backslash(received_dir) == requested.directory && received_name == requested.name &&
         is_plain_entry_name(received_name);
}

namespace {

class XportCopyShell final : public CopyShell {
 public:
  explicit XportCopyShell(shell::Computer& c) : c_(c) {}
  bool send_cursor_state() override { return true; }
  void redraw_main_screen() override { c_.main_screen.draw_title_and_frame(); }

 private:
  shell::Computer& c_;
};

struct XportCommand {
  explicit XportCommand(shell::Computer& c)
      : computer(c), copy_shell(c), ctx{c.windows, state, report, copy_shell} {}
  shell::Computer& computer;
  CopyState state;
  NoCopyReport report;
  XportCopyShell copy_shell;
  CopyContext ctx;
  XportState xs;
};

bool run_command(void* p) {
  auto& x = *static_cast<XportCommand*>(p);
  shell::Computer& c = x.computer;
  if (!c.right_window_local()) {
    // The cable half of the command is not served by this computer yet.
    ui::Console& con = c.console;
    con.clear_message_line();
    con.beep();
    con.print_text(kRemoteNotAvailable, ui::Colour::kHiLight);
    c.input.timed_pause();
    con.clear_message_line();
    c.main_screen.draw_status_line();
    return false;
  }
  return xport_import_command(x.ctx, x.xs);
}

}  // namespace

std::shared_ptr<void> install_xport(shell::Computer& c) {
  auto owned = std::make_shared<XportCommand>(c);
  c.menus.handlers.bind(ui::HandlerId::kMainXportImport, {run_command, owned.get()});
  return owned;
}

}  // namespace crv::commands
