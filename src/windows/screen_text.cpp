/*
 * Wraps console and line editor calls so that temporary flags are put back afterwards and the menu
 * row is cleared before new content is drawn on it.
 */
#include "windows/screen_text.h"

#include <vector>

namespace crv::windows {

void print_literal(WindowContext& ctx, std::string_view text, ui::Colour colour) {
  // The previous setting is restored, so calls made while markup is already off don't turn it on.
  const bool was = ctx.console.markup_off;
  ctx.console.markup_off = true;
  ctx.console.print_text(text, colour);
  ctx.console.markup_off = was;
}

platform::BiosKey edit_text(WindowContext& ctx, ui::EditFilter filter, std::string& text,
                            size_t capacity, size_t width, bool exit_on_tab) {
  // The extra zero byte terminates a text that fills the whole capacity; longer input is cut to
  // fit.
  std::vector<char> buffer(capacity + 1, '\0');
  text.copy(buffer.data(), std::min(text.size(), capacity));
  ctx.input.exit_on_tab = exit_on_tab;
  const platform::BiosKey end =
      ctx.input.edit_line(filter, buffer, static_cast<int>(capacity), static_cast<int>(width));
  ctx.input.exit_on_tab = false;
  text = std::string(buffer.data());
  return end;
}

void clear_menu_row(WindowContext& ctx) {
  ctx.screen.scroll(ui::kMenuBarRow, 0, ui::kMenuBarRow, platform::kScreenCols - 1, 0,
                    ctx.normal_attr());
}

void redraw_menu_bar(WindowContext& ctx) {
  clear_menu_row(ctx);
  ctx.menus.menu_draw(ui::MenuId::kMainMenu);
}

void show_menu_row_text(WindowContext& ctx, std::string_view text) {
  clear_menu_row(ctx);
  ctx.console.set_cursor(ui::kMenuBarRow, 0);
  ctx.console.print_text(text, ui::Colour::kLoLight);
}

// Peeking first keeps read from waiting for a key once the queue is empty.
void discard_typed_keys(WindowContext& ctx) {
  while (ctx.keyboard.peek()) ctx.keyboard.read();
}

}  // namespace crv::windows
