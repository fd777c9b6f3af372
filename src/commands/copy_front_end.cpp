/*
 * Starts a copy from the menu, going straight to the cursor entry or, when something is tagged,
 * through a small choice menu. That menu answers through its handlers: each one writes its choice
 * into a Pick local to run_copy_choice, whose loop runs until a choice is there. copy_command
 * takes control of the link before it shows the choice.
 */
#include "commands/copy_front_end.h"

#include <array>
#include <optional>
#include <string>

#include "commands/copy_runs.h"
#include "windows/dir_entry.h"
#include "windows/screen_text.h"

namespace crv::commands {
namespace {

using ui::HandlerId;
using ui::MenuId;

struct Pick {
  std::optional<CopyChoice> chosen;
};

// A handler is a plain function with a void pointer, so the choice is a template argument and each
// choice gets its own function; the pointer leads to the Pick.
template <CopyChoice C>
bool choose(void* p) {
  static_cast<Pick*>(p)->chosen = C;
  return false;
}

bool any_tagged(const windows::WindowModel& m) {
  const windows::Half h = m.current_half();
  // The listing's end is found by its marker record, not by a count, so the marker must be there.
  for (size_t i = 0; !m.listing.is_marker(h, i); ++i)
    if (m.listing.record(h, i)[windows::dir_entry_offset::kTag] == windows::kTagTagged) return true;
  return false;
}

}  // namespace

void show_menu_row_reverse(windows::WindowContext& win, std::string_view text) {
  windows::clear_menu_row(win);
  win.console.set_cursor(ui::kMenuBarRow, 0);
  win.console.print_text(text, ui::Colour::kReverse);
}

CopyChoice run_copy_choice(CopyContext& ctx, std::string_view name12) {
  ui::MenuEngine& engine = ctx.win.menus;
  // A string_view need not end in a zero, which c_str must supply; the copy also lives until the
  // menu is done.
  const std::string name(name12);
  engine.area.set_text(ui::TextSlot::kCopyCursorName, name.c_str());
  Pick pick;
  constexpr std::array<HandlerId, 3> kIds = {HandlerId::kCopyCursorItem,
                                             HandlerId::kCopyTaggedItems, HandlerId::kCopyCancel};
  std::array<ui::HandlerBinding, 3> saved{};
  // The old bindings are put back before returning, since the new ones point to the local Pick and
  // would dangle afterwards.
  for (size_t i = 0; i < kIds.size(); ++i) saved[i] = engine.handlers.binding(kIds[i]);
  engine.handlers.bind(HandlerId::kCopyCursorItem, {choose<CopyChoice::kCursorItem>, &pick});
  engine.handlers.bind(HandlerId::kCopyTaggedItems, {choose<CopyChoice::kTaggedItems>, &pick});
  engine.handlers.bind(HandlerId::kCopyCancel, {choose<CopyChoice::kCancel>, &pick});
  engine.menu_reset_highlight(MenuId::kCopyChoice);
  engine.menu_draw(MenuId::kCopyChoice);
  // A key that triggers none of the three handlers leaves the Pick empty, and the loop waits for
  // another.
  while (!pick.chosen) {
    const platform::BiosKey key = ctx.win.input.wait_key_quiet();
    engine.menu_dispatch(MenuId::kCopyChoice, {key.ch, key.scan});
  }
  for (size_t i = 0; i < kIds.size(); ++i) engine.handlers.bind(kIds[i], saved[i]);
  return *pick.chosen;
}

bool copy_command(CopyContext& ctx) {
  windows::WindowContext& win = ctx.win;
  windows::WindowModel& m = win.model;
  if (!copy_checks(ctx)) return false;
  m.load_window_state();
  const auto rec = m.cursor_record();
  const bool dot = windows::record_is_dot(rec);
  bool copied = false;
  if (!any_tagged(m)) {
    if (dot) return false;
    copy_cursor_entry(ctx);
    copied = true;
  } else {
    if (!win.link.take_control()) return false;
    show_menu_row_reverse(win, kChoiceBarText);
    win.console.clear_message_line();
    std::string name12 = dot ? std::string() : std::string(windows::record_name(rec));
    name12.resize(12, ' ');
    switch (run_copy_choice(ctx, name12)) {
      case CopyChoice::kCursorItem:
        if (!dot) {
          copy_cursor_entry(ctx);
          copied = true;
        }
        break;
      case CopyChoice::kTaggedItems:
        copy_tagged(ctx);
        copied = true;
        break;
      case CopyChoice::kCancel:
        // Cancel starts no copy, so no summary follows to give control back, and it is released
        // here.
        win.link.release_control();
        break;
    }
  }
  win.shell.draw_status_line();
  windows::redraw_menu_bar(win);
  return copied;
}

}  // namespace crv::commands
