#include "commands/xport.h"

#include <array>

#include "commands/copy_runs.h"
#include "shell/computer.h"
#include "ui/tables/handler_ids.h"
#include "windows/dir_entry.h"
#include "windows/screen_text.h"

namespace crv::commands {
namespace {

enum class PathFileKind : uint8_t { kXport, kImport };

// Lives on run_choice's stack and is reached through the handlers' void pointer, so no binding may
// point at it once run_choice returns.
struct Pick {
  std::optional<PathFileKind> chosen;
  bool cancelled = false;
};

// The result goes into the Pick; the loop in run_choice watches that and ignores what the dispatch
// returns.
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
    engine.menu_dispatch(ui::MenuId::kXportImportChoice, key);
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
  // The key is only peeked at: Enter is then removed by the read below, while any other key stays
  // waiting for edit_text.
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

bool xport_import_command(CopyContext& ctx) {
  windows::WindowContext& win = ctx.win;
  // The command needs the other computer.
  if (!ctx.remote()) {
    check_failed(ctx, kRemoteNotAvailable);
    return false;
  }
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
  if (*kind == PathFileKind::kXport) {
    run_xport(ctx, name);
  } else {
    run_import(ctx, name);
  }
  return false;
}

namespace {

bool run_command(void* p) { return xport_import_command(*static_cast<CopyContext*>(p)); }

}  // namespace

void install_xport(shell::Computer& c, CopyContext& ctx) {
  c.menus.handlers.bind(ui::HandlerId::kMainXportImport, {run_command, &ctx});
}

}  // namespace crv::commands
