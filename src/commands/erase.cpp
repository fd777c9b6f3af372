/*
 * Erases the cursor item or the tagged items of the current window, on this computer or over the
 * link. erase_command picks between erase_single and tag_erase; both delete through erase_entry,
 * take the record out with remove_entry and end in finish, which repairs the cursor and redraws.
 * The bare item name travels in the model's name_buffer, which erase_entry turns into a full path,
 * so it has to be filled anew before each call. Link control is taken before the questions are
 * asked, and cancel_steps gives it back after telling the other side the pending operation.
 */
#include "commands/erase.h"

#include <string>

#include "commands/erase_choice.h"
#include "records/pending_operation.h"
#include "windows/cursor_keys.h"
#include "windows/read_listing.h"
#include "windows/screen_text.h"
#include "windows/tagging.h"
#include "windows/window_draw.h"
#include "windows/window_headers.h"
#include "windows/window_ops.h"

namespace crv::commands {
namespace {

using windows::Half;
using windows::WindowContext;

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kChoiceNameWidth = 12;
constexpr uint16_t kPeerPositionMask = 0x7FFF;

// The common way out, also run at the end of finish. pending_operation must have its final value
// by then, because it is sent from here.
void cancel_steps(WindowContext& ctx) {
  ctx.console.hide_cursor();
  ctx.console.clear_message_line();
  ctx.shell.draw_status_line();
  ctx.link.send_pending(ctx.pending_operation);
  ctx.link.release_control();
}

// Any key other than 'Y' is a no, Enter included, which matches the N shown as the default.
bool ask_yes(WindowContext& ctx) { return ctx.input.wait_key().ch == 'Y'; }

void recompute_free_space(WindowContext& ctx, Half h) {
  windows::WindowHeader& header = ctx.model.header(h);
  header.set_free_text(windows::get_free_space(ctx.fs, windows::path_drive_number(header.path())));
}

// After an erase: free space, both areas, the clamped cursor, the windows.
void finish(WindowContext& ctx) {
  windows::WindowModel& m = ctx.model;
  const Half h = m.current_half();
  const bool local_mode = !ctx.remote_mode();
  // Free space is read from this computer's file system, so a window showing the other computer is
  // left out.
  if (!ctx.current_is_remote()) recompute_free_space(ctx, h);
  // In local mode both windows may show the same drive, so the other one is refreshed too.
  if (local_mode) recompute_free_space(ctx, windows::other_half(h));
  windows::clear_window_area(ctx, h);
  if (local_mode) windows::clear_window_area(ctx, windows::other_half(h));
  m.load_window_state();
  // Erasing the last record can leave the cursor past the end: with cursor and last index both 7,
  // the last index becomes 6 and the cursor follows. This has to come before the cursor is placed
  // and the state stored.
  if (m.state.cursor_index > m.state.last_index) m.state.cursor_index = m.state.last_index;
  windows::place_cursor_at(m.state, m.state.cursor_index);
  m.store_window_state();
  windows::sync_same_directory(ctx);
  windows::draw_window_headers(ctx);
  windows::draw_window(ctx, h);
  if (local_mode) windows::draw_window(ctx, windows::other_half(h));
  if (h == Half::kLeft) m.listing_changed = true;
  windows::draw_scroll_bar(ctx);
  windows::toggle_bar(ctx);
  cancel_steps(ctx);
}

// The result is false in every case, so a caller can return it directly as its own failure.
bool erase_failed(WindowContext& ctx, std::string_view path, bool quiet) {
  if (quiet) return false;
  ctx.console.clear_message_line();
  ctx.console.beep();
  ctx.console.print_text("Cannot erase ", ui::Colour::kHiLight);
  windows::print_literal(ctx, path, ui::Colour::kLoLight);
  ctx.input.pause_keep_esc();
  return false;
}

void erase_single(WindowContext& ctx) {
  windows::WindowModel& m = ctx.model;
  const bool left = m.current_half() == Half::kLeft;
  const bool was_changed = m.listing_changed;
  if (left) m.listing_changed = true;
  ctx.console.clear_message_line();
  if (!ctx.link.take_control()) {
    // Without control nothing was erased, so the flag set above goes back to its former value.
    m.listing_changed = was_changed;
    return;
  }
  windows::clear_pending_operation(ctx);
  // Fills name_buffer, which both the question and erase_entry read.
  windows::copy_cursor_name(m);
  // Keys typed ahead must not answer the question below.
  windows::discard_typed_keys(ctx);
  ctx.console.print_text("Ok to erase ", ui::Colour::kHiLight);
  windows::print_literal(ctx, m.name_buffer, ui::Colour::kHiLight);
  ctx.console.print_text("?", ui::Colour::kHiLight);
  // The backspace puts the cursor back onto the N.
  ctx.console.print_text(" (Y/N) N\b", ui::Colour::kHiLight);
  ctx.console.show_cursor();
  if (!ask_yes(ctx)) {
    cancel_steps(ctx);
    return;
  }
  ctx.console.clear_message_line();
  const size_t index = m.state.cursor_index;
  // On failure or refusal the record stays in the listing, so the windows need no redraw.
  if (!erase_entry(ctx, index, false, false)) {
    cancel_steps(ctx);
    return;
  }
  remove_entry(m, index);
  ctx.link.release_control();
  finish(ctx);
}

}  // namespace

bool erase_entry(WindowContext& ctx, size_t index, bool tag_mode, bool quiet) {
  windows::WindowModel& m = ctx.model;
  const Half h = m.current_half();
  const uint8_t attr = m.listing.record(h, index)[windows::dir_entry_offset::kAttr];
  const bool remote = ctx.current_is_remote();
  // Saved before make_entry_path replaces the bare name in name_buffer with the full path; the
  // read-only question shows the short form.
  const std::string name = m.name_buffer;
  if ((attr & platform::kAttrReadOnly) != 0) {
    windows::make_entry_path(m);
    if (tag_mode) return erase_failed(ctx, m.name_buffer, quiet);
    ctx.console.clear_message_line();
    ctx.console.beep();
    windows::print_literal(ctx, name, ui::Colour::kHiLight);
    ctx.console.print_text(" is marked as read-only. Ok to erase?", ui::Colour::kHiLight);
    ctx.console.print_text(" (Y/N) N\b", ui::Colour::kHiLight);
    ctx.console.show_cursor();
    const platform::BiosKey k = ctx.input.wait_key();
    if (k.ch >= 'A')
      windows::print_literal(ctx, std::string(1, static_cast<char>(k.ch)), ui::Colour::kHiLight);
    if (k.ch != 'Y') return false;
    // The mask clears the read-only bit 0x01 and the directory bit 0x10, so 0x21 becomes 0x20.
    // Without this the delete below would be refused for a read-only file.
    if (!remote) ctx.fs.set_attributes(m.name_buffer, attr & 0xEE);
  } else {
    windows::make_entry_path(m);
  }
  const std::string path = m.name_buffer;
  if (!quiet) {
    ctx.console.clear_message_line();
    ctx.console.print_text("Erasing ", ui::Colour::kHiLight);
    windows::print_literal(ctx, path, ui::Colour::kLoLight);
  }
  bool ok;
  if (remote) {
    const auto position = windows::ListingBuffer::position(h, index);
    // The other computer gets the record's position with the top bit cleared, along with the path.
    ok = ctx.link.remote_erase(static_cast<uint16_t>(position & kPeerPositionMask), path);
  } else if ((attr & platform::kAttrDirectory) != 0) {
    ok = ctx.fs.remove_dir(path);
  } else {
    ok = ctx.fs.remove(path);
  }
  if (!ok) return erase_failed(ctx, path, quiet);
  // The report line is written even when `quiet` holds back the screen messages.
  if (ctx.settings.generate_report != 0) {
    std::string line = h == Half::kLeft ? "<- Erased: " : "-> Erased: ";
    ctx.shell.write_report_line(line.append(path));
  }
  if (!quiet && h == Half::kLeft && ctx.remote_mode()) ctx.link.report_erased(path);
  return true;
}

void remove_entry(windows::WindowModel& m, size_t index) {
  const Half h = m.current_half();
  m.listing.remove_record(h, index);
  if (m.state.last_index == 0) {
    // When the only record goes, the marker takes its place and last_index stays 0 instead of
    // wrapping below it. The cursor is not adjusted here; finish does that.
    m.listing.put_marker(h, 0, windows::kUnreadable);
  } else {
    --m.state.last_index;
  }
  m.store_window_state();
}

void tag_erase(WindowContext& ctx, bool batch_running, bool ask) {
  windows::WindowModel& m = ctx.model;
  m.load_window_state();
  const Half h = m.current_half();
  ctx.pending_operation = records::kPendingStartedHere;
  if (h == Half::kRight) ctx.pending_operation |= records::kPendingRightWindow;
  if (h == Half::kLeft) m.listing_changed = true;
  ctx.console.clear_message_line();
  if (!ctx.link.take_control()) return;
  // A batch run gets neither this question nor the key press after an abort, so it does not stop
  // for the user.
  if (ask && !batch_running) {
    ctx.console.print_text("Ok to erase tagged items? (Y/N) N\b", ui::Colour::kHiLight);
    ctx.console.show_cursor();
    if (!ask_yes(ctx)) {
      cancel_steps(ctx);
      return;
    }
  }
  bool aborted = false;
  // The index moves on only past records that stay. With A and B tagged and C not, A goes, B moves
  // to 0 and goes, then C is found at 0 and passed, and the marker ends the loop.
  for (size_t i = 0; !m.listing.is_marker(h, i);) {
    if (m.listing.record(h, i)[windows::dir_entry_offset::kTag] != windows::kTagTagged) {
      ++i;
      continue;
    }
    if (const auto waiting = ctx.keyboard.peek()) {
      // Any waiting key is consumed, but only Esc stops the run. The check comes before a tagged
      // item is touched, so no item is left half done.
      ctx.keyboard.read();
      if (waiting->ch == kEsc) {
        aborted = true;
        break;
      }
    }
    m.name_buffer = std::string(windows::record_name(m.listing.record(h, i)));
    if (erase_entry(ctx, i, true, false)) {
      remove_entry(m, i);  // the next record moves into this position
    } else {
      // A refused or failed item keeps its record and tag, and must be stepped over or the loop
      // would try it forever.
      ++i;
    }
  }
  if (aborted) {
    if (!batch_running) {
      ctx.console.clear_message_line();
      ctx.console.print_text("Tag-Erase aborted... Press any key to continue",
                             ui::Colour::kHiLight);
      ctx.input.read_key();
    }
    // Items not reached are still tagged in the listing, so no index has to be saved to resume.
    ctx.pending_operation |= records::kPendingTagErase;
  } else {
    ctx.pending_operation = 0;
  }
  ctx.link.release_control();
  finish(ctx);
}

bool erase_command(WindowContext& ctx) {
  windows::WindowModel& m = ctx.model;
  m.load_window_state();
  const Half h = m.current_half();
  if (m.listing.empty(h)) return false;
  bool any_tagged = false;
  for (size_t i = 0; !m.listing.is_marker(h, i) && !any_tagged; ++i)
    any_tagged = m.listing.record(h, i)[windows::dir_entry_offset::kTag] == windows::kTagTagged;
  const bool on_dot = windows::record_is_dot(m.cursor_record());
  // With nothing tagged there is nothing to choose, so the menu is skipped; a dot entry is not
  // erased.
  if (!any_tagged) {
    if (!on_dot) erase_single(ctx);
    return false;
  }
  if (!ctx.link.take_control()) return false;
  std::string name = on_dot ? std::string() : std::string(windows::record_name(m.cursor_record()));
  // "README.TXT" gets two trailing blanks; on a dot entry the field is 12 blanks.
  name.resize(kChoiceNameWidth, ' ');
  windows::show_menu_row_text(ctx, "Press [Tab] to select.  Press [Enter] or [T] to execute.   ");
  switch (run_erase_choice(ctx, name)) {
    case EraseChoice::kCursorItem:
      if (!on_dot) erase_single(ctx);
      break;
    case EraseChoice::kTaggedItems:
      tag_erase(ctx, false);
      break;
    case EraseChoice::kCancel:
      ctx.link.release_control();
      break;
  }
  ctx.shell.draw_status_line();
  windows::redraw_menu_bar(ctx);
  return false;
}

}  // namespace crv::commands
