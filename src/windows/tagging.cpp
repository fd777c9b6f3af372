/*
 * Changes the tag byte of listing records, for the entry under the cursor or for groups chosen by
 * wildcard, and keeps the other computer informed. The commands first load the stored state of the
 * current window, because the cursor and drawing calls use the working state. Before tags change,
 * a pending operation of that window is cancelled. The tag columns are then redrawn from the
 * listing, which is the one place the tags are held.
 */
#include "windows/tagging.h"

#include <algorithm>
#include <array>

#include "records/pending_operation.h"
#include "windows/cursor_keys.h"
#include "windows/name_match.h"
#include "windows/screen_text.h"
#include "windows/window_draw.h"

namespace crv::windows {
namespace {

constexpr std::string_view kDefaultSpec = "*.*";
constexpr size_t kSpecCapacity = 63;
constexpr size_t kSpecWidth = 55;
constexpr uint8_t kTabChar = 0x09;
constexpr uint8_t kShiftTabScan = 0x0F;
constexpr uint8_t kEnterChar = 0x0D;

// Indexed by group_tag_mode, so the order must match kUngroupPrompts and kGroupModeLetters.
constexpr std::array<std::string_view, 3> kGroupPrompts = {
    "^{GroupTag files: ", "^{GroupTag directories: ", "^{GroupTag files/dirs: "};
constexpr std::array<std::string_view, 3> kUngroupPrompts = {
    "^{UngroupTag files: ", "^{UngroupTag directories: ", "^{UngroupTag files/dirs: "};

// The closing steps of the tag commands on the message line and menu bar.
void restore_command_lines(WindowContext& ctx) {
  ctx.console.clear_message_line();
  ctx.shell.draw_status_line();
  redraw_menu_bar(ctx);
}

bool is_tab(platform::BiosKey k) { return k.ch == kTabChar; }
// The editor returns Shift-Tab as its scan code in both halves.
bool is_shift_tab(platform::BiosKey k) { return k.ch != kTabChar && k.scan == kShiftTabScan; }

}  // namespace

// Sends the 0 even when nothing was pending and leaves the status line alone, unlike the cancel
// below.
void clear_pending_operation(WindowContext& ctx) {
  ctx.pending_operation = 0;
  ctx.link.send_pending(0);
}

// An operation pending on the other window is left standing; only a match of its window bit with
// the current window cancels it.
void cancel_pending_of_current_window(WindowContext& ctx) {
  const uint8_t op = ctx.pending_operation;
  if (records::pending_kind(op) == records::kPendingNone) return;
  if (records::pending_on_right(op) != ctx.model.right_current) return;
  ctx.pending_operation = 0;
  ctx.shell.draw_status_line();
  ctx.link.send_pending(0);
}

void apply_group_tag(WindowModel& m, uint8_t tag_value, char mode_letter, std::string_view list) {
  const Half h = m.current_half();
  for (const std::string& spec : spec_list_items(list)) {
    // The end marker stops the loop, so an empty listing is passed over. The tag is set rather
    // than toggled, so an entry matched by two specifications ends the same as one matched once.
    for (size_t i = 0; !m.listing.is_marker(h, i); ++i) {
      auto rec = m.listing.record(h, i);
      if (record_is_dot(rec)) continue;
      const bool dir = record_is_directory(rec);
      if (mode_letter == 'D' && !dir) continue;
      if (mode_letter == 'F' && dir) continue;
      if (name_matches(spec, record_name(rec))) rec[dir_entry_offset::kTag] = tag_value;
    }
  }
}

void again_tag(WindowModel& m) {
  const Half h = m.current_half();
  for (size_t i = 0; !m.listing.is_marker(h, i); ++i) {
    uint8_t& tag = m.listing.record(h, i)[dir_entry_offset::kTag];
    if (tag == kTagCopied) tag = kTagTagged;
  }
}

bool tag_command(WindowContext& ctx) {
  WindowModel& m = ctx.model;
  m.load_window_state();
  cancel_pending_of_current_window(ctx);
  const Half h = m.current_half();
  // While listing_changed is set the whole listing is still due to be sent, so no single tag goes
  // out.
  if (ctx.remote_mode() && !m.listing_changed) {
    // Adding 0x8000 in 16 bits flips the top bit, since this computer's left window is the other's
    // right one: 0x0015 becomes 0x8015, and 0x8015 wraps to 0x0015.
    const auto peer =
        static_cast<uint16_t>(ListingBuffer::position(h, m.state.cursor_index) + 0x8000);
    // The send comes before the local change, so a failed link leaves the tag here as it was.
    if (!ctx.link.send_tag(peer)) {
      ctx.link.reset_link();
      return false;
    }
  }
  if (m.listing.empty(h)) return false;
  // The bar is toggled at the old row before move_down changes the cursor, and again at the new
  // row once the columns are drawn.
  toggle_bar(ctx);
  auto rec = m.cursor_record();
  if (!record_is_dot(rec)) {
    uint8_t& tag = rec[dir_entry_offset::kTag];
    // Any value other than kTagTagged, kTagCopied included, becomes tagged. The cursor moves on
    // even from a "." entry, which keeps its tag.
    tag = tag == kTagTagged ? kTagNone : kTagTagged;
  }
  move_down(ctx);
  draw_scroll_bar(ctx);
  draw_tag_columns(ctx, h);
  toggle_bar(ctx);
  return false;
}

namespace {

bool group_command(WindowContext& ctx, bool ungroup) {
  WindowModel& m = ctx.model;
  m.load_window_state();
  const Half h = m.current_half();
  if (!ungroup) {
    if (!ctx.link.take_control()) return false;
    if (m.listing.unreadable(h)) {
      ctx.link.release_control();
      return false;
    }
  } else {
    if (m.listing.unreadable(h)) {
      ctx.link.release_control();
      return false;
    }
    if (!ctx.link.take_control()) return false;
  }
  const uint8_t tag_value = ungroup ? kTagNone : kTagTagged;
  show_menu_row_text(
      ctx, ungroup ? "Press [Tab] to select UngroupTag mode: files, directories, or files/dirs."
                   : "Press [Tab] to select GroupTag mode: files, directories, or files/dirs.");
  const auto& prompts = ungroup ? kUngroupPrompts : kGroupPrompts;

  // The text outlives a change of mode: Tab redraws the prompt and reopens the editor on what was
  // typed. While it is empty, the default is offered again.
  std::string text;
  for (;;) {
    ctx.console.clear_message_line();
    ctx.console.print_text(prompts[m.group_tag_mode], ui::Colour::kLoLight);
    if (text.empty()) {
      print_literal(ctx, kDefaultSpec, ui::Colour::kLoLight);
      // The key is only peeked at, so it is still waiting when the editor opens. Enter is read
      // away here because the editor is skipped for it.
      const platform::BiosKey k = ctx.input.wait_then_peek();
      if (k.ch == kEnterChar) {
        ctx.keyboard.read();
        text = kDefaultSpec;
        break;
      }
      // Any other key erases the default and starts the editor with it.
      ctx.console.clear_message_line();
      ctx.console.print_text(prompts[m.group_tag_mode], ui::Colour::kLoLight);
    }
    const platform::BiosKey end =
        edit_text(ctx, ui::EditFilter::kWildcardList, text, kSpecCapacity, kSpecWidth, true);
    if (is_tab(end)) {
      m.group_tag_mode = static_cast<uint8_t>((m.group_tag_mode + 1) % 3);
    } else if (is_shift_tab(end)) {
      // Adding 2 steps back one mode without going negative: 0 becomes 2, and 1 becomes 0. The
      // mode is kept in the model, so the next group command starts with it.
      m.group_tag_mode = static_cast<uint8_t>((m.group_tag_mode + 2) % 3);
    } else {
      break;  // Enter, or Esc with the text as it was
    }
  }
  ctx.link.release_control();
  // Leaving the editor with no text changes no tags and keeps a pending operation, since the
  // cancel comes after this test.
  if (text.empty()) {
    restore_command_lines(ctx);
    return false;
  }
  cancel_pending_of_current_window(ctx);
  const std::string list = build_spec_list(text);
  const char letter = kGroupModeLetters[m.group_tag_mode];
  if (ctx.remote_mode()) {
    // The message block has a fixed length; a shorter list leaves zeros after it, and the min
    // keeps the copy inside the array.
    std::array<uint8_t, kGroupTagListBytes> first{};
    std::copy_n(list.begin(), std::min(list.size(), first.size()), first.begin());
    ctx.link.send_group_tag(tag_value, letter, first);
  }
  apply_group_tag(m, tag_value, letter, list);
  draw_tag_columns(ctx, h);
  toggle_bar(ctx);
  restore_command_lines(ctx);
  return false;
}

}  // namespace

bool group_tag_command(WindowContext& ctx) { return group_command(ctx, false); }
bool ungroup_tag_command(WindowContext& ctx) { return group_command(ctx, true); }

bool again_tag_command(WindowContext& ctx) {
  WindowModel& m = ctx.model;
  m.load_window_state();
  cancel_pending_of_current_window(ctx);
  // For the other computer's window only the request is sent; the tags in this copy of its listing
  // are not touched here.
  if (ctx.current_is_remote()) {
    if (!ctx.link.take_control()) return false;
    ctx.link.send_again_tag();
    ctx.link.release_control();
    return false;
  }
  // No tag message is sent on this path; the flag marks the left listing as due to go to the other
  // computer.
  m.listing_changed = true;
  again_tag(m);
  draw_tag_columns(ctx, Half::kLeft);
  draw_tag_columns(ctx, Half::kRight);
  toggle_bar(ctx);
  restore_command_lines(ctx);
  return false;
}

}  // namespace crv::windows
