#pragma once
// Small output and input steps the window commands share, on the console and
// the line editor.

#include <cstddef>
#include <string>
#include <string_view>

#include "windows/window_context.h"

namespace crv::windows {

// Prints a file name or path as it is (markup characters shown).
void print_literal(WindowContext& ctx, std::string_view text, ui::Colour colour);
// Runs the line editor on a string: at most `capacity` characters in a field
// `width` wide; Tab and Shift-Tab end it when `exit_on_tab`.
platform::BiosKey edit_text(WindowContext& ctx, ui::EditFilter filter, std::string& text,
                            size_t capacity, size_t width, bool exit_on_tab = false);
// Clears row 24 and draws the main menu there again.
void clear_menu_row(WindowContext& ctx);
void redraw_menu_bar(WindowContext& ctx);
// Shows a text on row 24, blank-padded to the end of the row.
void show_menu_row_text(WindowContext& ctx, std::string_view text);
// Takes every key already typed.
void discard_typed_keys(WindowContext& ctx);

}  // namespace crv::windows
