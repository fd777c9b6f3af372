// The handlers that work on this computer's files for the other computer:
// Log, Erase, Rename, MakeDir/EraseDir, and the commands whose work other
// parts do (tree, file transfer, copy, view, path files).

#include <string>

#include "commands/erase.h"
#include "commands/log.h"
#include "commands/log_target.h"
#include "commands/rename.h"
#include "link/cable_link.h"
#include "link/command_args.h"
#include "platform/le_bytes.h"
#include "shell/computer.h"
#include "shell/main_screen.h"
#include "windows/cursor_keys.h"
#include "windows/read_listing.h"
#include "windows/window_draw.h"
#include "windows/window_headers.h"

namespace crv::link {
namespace {

// Ignores letter case, as DOS does with paths: "C:\WORK\A.TXT" matches "c:\work\a.txt". The sizes
// must agree first, because the loop indexes b with a's length.
bool same_path(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ui::upper_case(static_cast<uint8_t>(a[i])) != ui::upper_case(static_cast<uint8_t>(b[i])))
      return false;
  return true;
}

}  // namespace

// --- Small steps.

void CableLink::make_left_current() {
  // The order matters: the working state is stored while right_current still names the window it
  // belongs to, and the left window's state is loaded after the flag changes. Changing the flag
  // first would file the right window's cursor under the left one.
  windows::WindowModel& m = c_.window_model;
  m.store_window_state();
  m.right_current = false;
  m.load_window_state();
}

// Leaves the left window current. A caller that needs the former window back saves right_current
// beforehand and reloads the state afterwards, as on_settings() does.
void CableLink::read_left_listing() {
  make_left_current();
  windows::read_listing(c_.windows);
}

// Does not switch windows itself, so the left one must already be current. It reloads the stored
// state first; a change made in m.state has to be stored before the call or it is lost.
void CableLink::redraw_left_window() {
  windows::WindowContext& ctx = c_.windows;
  c_.window_model.load_window_state();
  windows::clear_window_area(ctx, windows::Half::kLeft);
  windows::draw_left_window(ctx);
  windows::draw_scroll_bar(ctx);
  windows::toggle_bar(ctx);
}

// The reply repeats the request's command code and carries the result in its first argument byte.
// Erase, Rename and MakeDir/EraseDir differ: there the result is itself the command code.
void CableLink::reply_result(uint8_t code, bool ok) {
  prepare(code);
  protocol_.block.arguments()[0] = ok ? kResultOk : kResultFailed;
  send_command();
}

// --- Log.

void CableLink::on_log() {
  const auto path = field_text(protocol_.block.arguments(), log_args::kPath, kPathFieldSize);
  bool ok = false;
  if (path && is_peer_path(*path)) {
    // The path is a view into the protocol block, so the log works on a copy that does not depend
    // on the block staying unchanged.
    const std::string target(*path);
    make_left_current();
    ok = commands::log_to_path(c_.windows, target, commands::LogCaller::kPeer);
  }
  // A refused path is answered too, with ok still false. The answer goes out before the screen is
  // redrawn.
  reply_result(CMD_LOG, ok);
  c_.shell.remote_in_control = false;
  shell::redraw_main_screen(c_);
}

// --- Erase: one file per CMD_ERASE, until another command ends the sequence.

void CableLink::erase_one() {
  windows::WindowModel& m = c_.window_model;
  const auto args = protocol_.block.arguments();
  const uint16_t position = get_u16le(args, erase_args::kPosition);
  // This view points into the block that the reply reuses, so everything that needs the path has
  // to happen before prepare() below.
  const auto path = field_text(args, erase_args::kPath, kPathFieldSize);
  make_left_current();
  m.listing_changed = true;
  bool ok = false;
  const auto ref = locate_record(m.listing, position);
  // Position and path must both name the same entry. A position in the right half, one that falls
  // inside a record, or one past the last entry is refused before any record is read.
  if (path && is_peer_path(*path) && ref && ref->half == windows::Half::kLeft) {
    const auto rec = m.listing.record(windows::Half::kLeft, ref->index);
    const std::string name(windows::record_name(rec));
    // Only the entry the other computer sees at that place can be erased.
    if (!windows::record_is_dot(rec) &&
        same_path(*path, commands::join_path(m.left_header.path(), name))) {
      uint8_t& attr = rec[windows::dir_entry_offset::kAttr];
      // The read-only bit is taken off before the erase and the other attributes are kept: 0x21
      // (archive and read-only) is written back as 0x20. The record in the listing is changed
      // along with the file.
      if ((attr & platform::kAttrReadOnly) != 0) {
        if (const auto now = c_.host.fs.get_attributes(*path))
          c_.host.fs.set_attributes(*path, *now & ~platform::kAttrReadOnly);
        attr &= static_cast<uint8_t>(~platform::kAttrReadOnly);
      }
      m.name_buffer = name;
      ok = commands::erase_entry(c_.windows, ref->index, false, true);
      // The entry leaves the listing after a successful erase, so a file that could not be erased
      // stays visible. The cursor may now lie past the end; finish_erase_sequence() corrects that
      // once for the whole run.
      if (ok) commands::remove_entry(m, ref->index);
    }
  }
  prepare(ok ? kResultOk : kResultFailed);
  send_command();
}

void CableLink::finish_erase_sequence() {
  windows::WindowModel& m = c_.window_model;
  windows::WindowContext& ctx = c_.windows;
  make_left_current();
  m.left_header.set_free_text(
      windows::get_free_space(c_.host.fs, windows::path_drive_number(m.left_header.path())));
  windows::WindowState& s = m.state;
  // Erased entries shorten the listing: with last_index now 7, a cursor at 9 moves to 7.
  if (s.cursor_index > s.last_index) s.cursor_index = s.last_index;
  windows::place_cursor_at(s, s.cursor_index);
  // redraw_left_window() loads the stored state again, so the corrected cursor must be stored
  // before it runs.
  m.store_window_state();
  windows::draw_window_headers(ctx);
  redraw_left_window();
  if (c_.shell.remote_in_control) show_remote_in_control();
}

void CableLink::on_erase() {
  // The first CMD_ERASE is already in the block when the handler starts, so it is carried out
  // before the loop waits for another.
  erase_one();
  bool lost = false;
  for (;;) {
    if (!await_next_block()) {
      lost = true;
      break;
    }
    const uint8_t code = protocol_.block.command();
    if (code == CMD_ERASE) {
      erase_one();
    } else if (code == CMD_REPORT_ERASED) {
      // A report may arrive between erases and does not end the sequence.
      on_report_erased();
    } else {
      break;  // ends the sequence; that block is not acted on
    }
  }
  // Runs for a lost link as well, since files may already be gone and the window must show it. The
  // link is reset after that.
  finish_erase_sequence();
  if (lost) reset_link();
}

// --- Rename: the entry under this computer's cursor, which the other
// computer's cursor mirrors.

void CableLink::on_rename() {
  windows::WindowModel& m = c_.window_model;
  const auto name = field_text(protocol_.block.arguments(), rename_args::kName, kNameFieldSize);
  make_left_current();
  bool ok = false;
  // The cursor index is checked before cursor_record() is used below, so an empty listing or a
  // cursor past the last entry gives a failed reply and no record is read.
  if (name && is_plain_name(*name) && !m.listing.empty(windows::Half::kLeft) &&
      m.state.cursor_index < m.listing.entry_count(windows::Half::kLeft)) {
    // Both names are copied, because one lies in the protocol block and the other in the listing.
    const std::string new_name(*name);
    const std::string old_name(windows::record_name(m.cursor_record()));
    if (!windows::record_is_dot(m.cursor_record()))
      ok = commands::rename_entry(c_.windows, old_name, new_name, true);
  }
  if (ok) {
    // The directory is read again instead of patching the record, so the listing shows what the
    // disk now holds.
    read_left_listing();
    redraw_left_window();
  }
  prepare(ok ? kResultOk : kResultFailed);
  send_command();
}

// --- MakeDir and EraseDir of the Ztree screen.

void CableLink::on_directory() {
  const auto args = protocol_.block.arguments();
  const bool remove = args[directory_args::kRemove] != 0;
  const std::string path(get_text(args, directory_args::kPath, directory_args::kPathSize));
  bool ok = false;
  // is_peer_path() demands a drive, so "C:\WORK" is accepted while "\WORK" or an empty field fails
  // without touching the disk.
  if (is_peer_path(path)) ok = remove ? c_.host.fs.remove_dir(path) : c_.host.fs.make_dir(path);
  if (ok) {
    read_left_listing();
    redraw_left_window();
  }
  prepare(ok ? kResultOk : kResultFailed);
  send_command();
}

// --- The directory tree.

void CableLink::on_tree() {
  const bool rebuild = protocol_.block.arguments()[tree_args::kRebuild] != 0;
  TreeBuffer tree{};
  if (!handlers.read_tree || !handlers.read_tree(rebuild, tree)) return;
  // The positive result goes out first and the tree follows as a data block, so the receiver
  // learns of the data before it comes.
  reply_result(CMD_TREE, true);
  if (!send_data_retried(tree, c_.port.chunk_size)) {
    reset_link();
    return;
  }
  shell::redraw_main_screen(c_);
  c_.window_model.listing_changed = true;
  show_remote_in_control();
}

void CableLink::on_tree_data() {
  TreeBuffer tree{};
  // The data is taken off the link even when no hook is set, which lets the sender finish. The
  // hook sees a complete tree or is not called.
  if (!receive_data_retried(tree, c_.port.chunk_size)) {
    reset_link();
    return;
  }
  if (handlers.tree_received) handlers.tree_received(tree);
}

// Receives in the same way as on_tree_data() but hands the tree to the store_tree hook.
void CableLink::on_store_tree() {
  TreeBuffer tree{};
  if (!receive_data_retried(tree, c_.port.chunk_size)) {
    reset_link();
    return;
  }
  if (handlers.store_tree) handlers.store_tree(tree);
}

// --- File transfer, copy, view and path files.

void CableLink::on_files() {
  if (handlers.files) handlers.files(protocol_.block);
}

void CableLink::on_copy() {
  const auto request = decode_copy_request(protocol_.block.arguments());
  // A kind outside 1 to 3 does not decode, and then no copy starts.
  if (request && handlers.copy) handlers.copy(*request);
}

void CableLink::on_view() {
  if (handlers.view) {
    handlers.view(protocol_.block);
    return;
  }
  // Without a hook, the request block itself becomes the answer: the status is written into it and
  // the rest goes back as received. With a hook, answering is the hook's task.
  protocol_.block.arguments()[view_args::kStatus] = kResultFailed;  // cannot be opened
  send_command();
}

void CableLink::on_path_file() {
  const auto request = decode_path_file_request(protocol_.block.arguments());
  if (request && handlers.path_file) handlers.path_file(*request);
}

CableLink::PathEntryStep CableLink::path_entry_one() {
  const auto path = field_text(protocol_.block.arguments(), path_entry_args::kPath, kPathFieldSize);
  // Copied because the reply below reuses the block, while send_path_entry still needs the path
  // afterwards.
  const std::string target = path ? std::string(*path) : std::string();
  const bool found =
      path && is_peer_path(target) && handlers.find_path_entry && handlers.find_path_entry(target);
  prepare(found ? kResultOk : kResultFailed);
  // The file may follow once the other computer has acknowledged that it was found.
  if (!send_until_acknowledged()) return PathEntryStep::kLost;
  // A hook that returns false stops the run as kEnded, which on_path_entry() does not treat as a
  // lost link. A file that was not found still gives kNext, so the next request is awaited.
  if (found && handlers.send_path_entry && !handlers.send_path_entry(target))
    return PathEntryStep::kEnded;
  return PathEntryStep::kNext;
}

void CableLink::on_path_entry() {
  PathEntryStep step = path_entry_one();
  while (step == PathEntryStep::kNext) {
    if (!await_next_block()) {
      step = PathEntryStep::kLost;
      break;
    }
    if (protocol_.block.command() != CMD_PATH_ENTRY) break;  // ends the Import
    step = path_entry_one();
  }
  const bool lost = step == PathEntryStep::kLost;
  // The hook is told how the run ended on every way out of the loop, and before the link is reset.
  if (handlers.path_entries_done) handlers.path_entries_done(lost);
  if (lost) reset_link();
}

}  // namespace crv::link
