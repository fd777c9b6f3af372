/*
 * Runs an incremental search: each accepted key changes the text, which is looked up at once in
 * the current half, and the window cursor follows. The command holds control of the link from
 * before the window state is loaded until the key loop has ended. The lookup itself only reads the
 * model; moving the cursor, storing the state and redrawing happen in a separate step. Leaving by
 * any key keeps the cursor where the last match put it.
 */
#include "windows/find.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "windows/cursor_keys.h"
#include "windows/screen_text.h"
#include "windows/window_draw.h"

namespace crv::windows {
namespace {

constexpr int kMessageRow = 23;
// Equals the length of the prompt "Find: ".
constexpr int kFindTextCol = 6;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanDown = 0x50;
// The dot is not in the list, so an extension can be typed.
constexpr std::string_view kRefused = "^*+=|\\[]:;\"<>?/, ";

void go_to(WindowContext& ctx, uint16_t target) {
  WindowModel& m = ctx.model;
  // The placement is tried on a copy, because the bar has to be turned off while the state still
  // holds its old row.
  WindowState probe = m.state;
  if (place_cursor_at(probe, target)) {
    toggle_bar(ctx);
    m.state = probe;
    m.state.cursor_index = target;
    m.store_window_state();
    clear_window_area(ctx, m.current_half());
    draw_current_window(ctx);
    toggle_bar(ctx);
  } else {
    m.state.cursor_index = target;
    m.store_window_state();
  }
  draw_scroll_bar(ctx);
}

}  // namespace

std::optional<uint16_t> find_target(const WindowModel& m, const records::SettingsRecord& s,
                                    std::string_view text) {
  const Half h = m.current_half();
  // The key is zero-filled to the full name field and compared over all 13 bytes, so a shorter
  // name sorts before a longer one that begins with it. Ascending, "B" passes ALPHA and stops at
  // DELTA; in the other orders the whole name must be equal.
  std::array<uint8_t, kDirNameSize> key{};
  std::copy_n(text.begin(), std::min(text.size(), kDirNameSize), key.begin());
  const bool by_name = s.sort_by == records::kSortName;
  const bool ascending = by_name && s.sort_descending == 0;
  for (size_t i = 0; !m.listing.is_marker(h, i); ++i) {
    const auto rec = m.listing.record(h, i);
    if (by_name && record_is_directory(rec)) continue;
    const int cmp = std::memcmp(rec.data() + dir_entry_offset::kName, key.data(), kDirNameSize);
    if (ascending ? cmp >= 0 : cmp == 0) return static_cast<uint16_t>(i);
  }
  // Every name sorts before the text.
  if (ascending) return m.stored_state(h).last_index;
  return std::nullopt;
}

bool find_command(WindowContext& ctx) {
  if (!ctx.link.take_control()) return false;
  WindowModel& m = ctx.model;
  m.load_window_state();
  ctx.console.clear_message_line();
  ctx.console.print_text("Find: ", ui::Colour::kHiLight);
  ctx.console.show_cursor();
  std::string text;
  for (;;) {
    const platform::BiosKey peeked = ctx.input.wait_then_peek();
    // Up and Down end Find and are left for the main loop to move the cursor.
    if (peeked.ch == 0 && (peeked.scan == kScanUp || peeked.scan == kScanDown)) break;
    const platform::BiosKey k = ctx.keyboard.read();
    // Editing keys are tested before the length limit, so Backspace still works when the text is
    // full.
    if (k.ch == kBackspace || (k.ch == 0 && k.scan == kScanLeft)) {
      if (text.empty()) continue;
      text.pop_back();
    } else if (k.ch == kEsc || k.ch == kEnter) {
      break;
    } else if (k.ch < 0x20) {
      continue;
    } else if (text.size() >= kFindTextMax) {
      ctx.console.beep();
      continue;
    } else {
      char c = static_cast<char>(k.ch);
      // The lookup compares bytes and does not fold case.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (kRefused.find(c) != std::string_view::npos) {
        ctx.console.beep();
        continue;
      }
      text.push_back(c);
    }
    ctx.console.set_cursor(kMessageRow, kFindTextCol);
    print_literal(ctx, text, ui::Colour::kLoLight);
    // Blanks out what a longer text left behind after a Backspace.
    print_literal(ctx, std::string(13, ' '), ui::Colour::kLoLight);
    ctx.console.hide_cursor();
    // The row is saved before the redraw, which may move the text cursor. The column comes from
    // the text length, since the blanks above have already carried the cursor past it: three
    // characters give 9.
    const int row = ctx.console.cursor_row();
    const int col = kFindTextCol + static_cast<int>(text.size());
    if (const auto target = find_target(m, ctx.settings, text)) go_to(ctx, *target);
    ctx.console.set_cursor(row, col);
    ctx.console.show_cursor();
  }
  ctx.link.release_control();
  ctx.console.hide_cursor();
  ctx.console.clear_message_line();
  ctx.shell.draw_status_line();
  m.cursor_moved = true;
  return false;
}

}  // namespace crv::windows
