/*
 * Runs the Ztree screen from entry to Quit. ztree_command takes control of the link, then loops:
 * get the tree, from the other computer or from the cache file or a disk walk, find the window's
 * directory in it, draw, and hand keys to the menu. The handlers talk to these loops through flags
 * in z_: reload asks for the tree again and ztree_quit ends both. on_quit also serves the failure
 * paths, gives control back and has the listings read again if a directory changed.
 */
#include "ztree/ztree_screen.h"

#include "windows/read_listing.h"
#include "windows/screen_text.h"
#include "windows/tagging.h"
#include "ztree/tree_cache.h"
#include "ztree/tree_draw.h"
#include "ztree/tree_path.h"
#include "windows/window_ops.h"

namespace crv::ztree {

using windows::Half;
using windows::WindowContext;
using windows::clear_pending_operation;
using windows::discard_typed_keys;
using windows::path_drive_number;
using windows::print_literal;
using windows::read_both_listings;
using windows::reset_cursor;
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint16_t kPageNodes = 19;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

template <bool (ZtreeScreen::*Method)()>
ui::HandlerBinding bind(ZtreeScreen& z) {
  return ui::bind_member<Method>(z);
}

}  // namespace

ZtreeScreen::ZtreeScreen(WindowContext& ctx) : ctx_(ctx) {}

void ZtreeScreen::bind_handlers(ui::HandlerTable& h) {
  using H = ui::HandlerId;
  h.bind(H::kZtreeHelp, bind<&ZtreeScreen::on_help>(*this));
  h.bind(H::kZtreeLog, bind<&ZtreeScreen::on_log>(*this));
  h.bind(H::kZtreeChangeDrive, bind<&ZtreeScreen::on_change_drive>(*this));
  h.bind(H::kZtreeReread, bind<&ZtreeScreen::on_reread>(*this));
  h.bind(H::kZtreeMakeDir, bind<&ZtreeScreen::on_make_dir>(*this));
  h.bind(H::kZtreeEraseDir, bind<&ZtreeScreen::on_erase_dir>(*this));
  h.bind(H::kZtreeQuit, bind<&ZtreeScreen::on_quit>(*this));
  h.bind(H::kZtreeNextNode, bind<&ZtreeScreen::on_next_node>(*this));
  h.bind(H::kZtreePreviousNode, bind<&ZtreeScreen::on_previous_node>(*this));
  h.bind(H::kZtreePageUp, bind<&ZtreeScreen::on_page_up>(*this));
  h.bind(H::kZtreePageDown, bind<&ZtreeScreen::on_page_down>(*this));
  h.bind(H::kZtreeRoot, bind<&ZtreeScreen::on_root>(*this));
  h.bind(H::kZtreeLastNode, bind<&ZtreeScreen::on_last_node>(*this));
}

bool ZtreeScreen::remote() const { return z_.window == Half::kRight && ctx_.remote_mode(); }

std::string_view ZtreeScreen::window_path() const { return ctx_.model.header(z_.window).path(); }

// ---- Entering and the key loop ---------------------------------------------------

bool ZtreeScreen::ztree_command() {
  if (!ctx_.link.take_control()) return false;
  clear_pending_operation(ctx_);
  z_.ztree_quit = false;
  z_.reload = false;
  ctx_.model.load_window_state();
  z_.window = ctx_.model.current_half();
  while (!z_.ztree_quit) {
    ctx_.console.clear_message_line();
    show_building();
    const std::string_view path = window_path();
    // tree_drive must be set before the tree is read, since load_tree and build_tree work on it. A
    // window without a path counts as drive C.
    z_.tree_drive = upper(path.empty() ? 'C' : path[0]);
    const bool have_tree = remote() ? fetch_remote_tree(z_.rebuild_remote) : load_tree(false);
    if (!have_tree) {
      on_quit();
      break;
    }
    z_.tree_top = 0;
    locate_logged_directory();
    draw_screen();
    run_key_loop();
  }
  return true;
}

void ZtreeScreen::run_key_loop() {
  z_.reload = false;
  while (!z_.ztree_quit && !z_.reload) {
    show_tree_path(z_, ctx_.console);
    const platform::BiosKey key = ctx_.input.read_key();
    ctx_.menus.menu_dispatch(ui::MenuId::kZtreeMenu, {ui::upper_case(key.ch), key.scan});
  }
}

bool ZtreeScreen::fetch_remote_tree(bool rebuild) {
  // The flag asks for one rebuild only. It is cleared here even if the fetch then fails; the
  // request itself has already been copied into rebuild.
  z_.rebuild_remote = false;
  const auto received = tree_link_->fetch_tree(rebuild);
  if (!received) return false;
  if (received->not_saved) show_not_saved();
  // The tree is the other computer's, under the right window's drive.
  const std::string_view path = ctx_.model.right_header.path();
  // z_.tree is replaced only after the received bytes parse as a well-formed tree, so a refused
  // one leaves the old tree in place.
  auto tree = parse_node_area(upper(path.empty() ? 'C' : path[0]), received->nodes);
  discard_typed_keys(ctx_);
  if (!tree) return false;
  z_.tree = *tree;
  return true;
}

void ZtreeScreen::draw_screen() { draw_ztree_screen(z_, ctx_.console, ctx_.menus, remote()); }

// ---- The tree: cache file, walk, save --------------------------------------------

bool ZtreeScreen::load_tree(bool quiet) {
  z_.cache_name = tree_cache_name(z_.tree_drive);
  last_save_failed_ = false;
  if (auto cached = read_tree_cache(ctx_.fs, z_.tree_drive)) {
    z_.tree = *cached;
    return true;
  }
  return build_tree(quiet);
}

bool ZtreeScreen::build_tree(bool quiet) {
  if (!quiet) show_building();
  // The walk fills a local tree, so an abandoned walk can't leave a partial one in z_.tree.
  DirTree built(z_.tree_drive);
  const auto escape = [this] {
    const auto key = ctx_.keyboard.peek();
    if (!key) return false;
    ctx_.keyboard.read();
    // The held computer's keys are dropped, never obeyed.
    return !for_peer_ && key->ch == kEsc;
  };
  const TreeWalkResult result = walk_tree(ctx_.fs, z_.tree_drive, z_.builder, built, escape);
  restore_directories();
  if (result == TreeWalkResult::kAbandoned) {
    z_.builder.path.clear();
    // The drive's own cache file, if it has a sound one, stands in.
    z_.cache_name = tree_cache_name(z_.tree_drive);
    auto cached = read_tree_cache(ctx_.fs, z_.tree_drive);
    if (!cached) return false;
    z_.tree = *cached;
    return true;
  }
  // The tree must be in z_.tree before save_tree, which writes from there. A failed save is
  // remembered but the build still succeeds, as the tree in memory can be used.
  z_.tree = built;
  last_save_failed_ = !save_tree(quiet);
  if (!quiet) ctx_.console.clear_message_line();
  return true;
}

bool ZtreeScreen::save_tree(bool quiet) {
  if (remote()) {
    tree_link_->store_tree(z_.tree.node_area());
    return true;
  }
  if (!write_tree_cache(ctx_.fs, z_.tree)) {
    if (!quiet) show_not_saved();
    return false;
  }
  read_both_listings(ctx_);
  ctx_.model.listing_changed = true;
  return true;
}

void ZtreeScreen::restore_directories() {
  // The order matters: the left window's directory comes last, so it is the current one even when
  // both windows are on the same drive.
  ctx_.fs.change_dir(window_path());
  restore_left_directory();
}

void ZtreeScreen::restore_left_directory() {
  const std::string_view left = ctx_.model.left_header.path();
  // path_drive_number counts from 1 and select_drive from 0: C:\SRC gives 3, drive 2 is selected,
  // and substr(2) passes on \SRC. With 0 there is no drive to go back to and nothing changes.
  const uint8_t number = path_drive_number(left);
  if (number == 0) return;
  ctx_.fs.select_drive(static_cast<uint8_t>(number - 1));
  ctx_.fs.change_dir(left.substr(2));
}

void ZtreeScreen::locate_logged_directory(bool keep_cursor) {
  z_.tree_logged = 0;
  if (!keep_cursor) z_.tree_cursor = 0;
  // The first pass searches the tree as it stands; a miss triggers one rebuild, and the second
  // pass searches the new tree. The limit keeps a directory that is gone from causing endless
  // rebuilds.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (const auto node = find_directory_node(z_.tree, window_path())) {
      z_.tree_logged = *node;
      if (!keep_cursor) z_.tree_cursor = *node;
      return;
    }
    if (attempt > 0) break;
    const bool rebuilt = remote() ? fetch_remote_tree(true) : build_tree(false);
    if (!rebuilt) break;
  }
  // Not there even after a rebuild: the window goes to its drive's root.
  const std::string root(window_path().substr(0, 3));
  ctx_.model.header(z_.window).set_path(root);
  z_.directory_changed = true;
  z_.tree_cursor = 0;
  z_.tree_logged = 0;
}

// ---- Messages ---------------------------------------------------------------------

void ZtreeScreen::show_building() {
  ctx_.console.clear_message_line();
  ctx_.console.print_text("Building directory tree...", ui::Colour::kHiLight);
  ctx_.console.present();
}

void ZtreeScreen::show_message(std::string_view hilight, std::string_view normal, bool beep) {
  ui::Console& con = ctx_.console;
  con.clear_message_line();
  if (beep) con.beep();
  print_literal(ctx_, hilight, ui::Colour::kHiLight);
  print_literal(ctx_, normal, ui::Colour::kLoLight);
  ctx_.input.timed_pause();
}

void ZtreeScreen::show_not_saved() {
  ui::Console& con = ctx_.console;
  con.clear_message_line();
  con.print_text("CORVANE.TRE", ui::Colour::kHiLight);
  con.print_text(" not saved... Disk read-only or not enough room...", ui::Colour::kLoLight);
  ctx_.input.flush_then_pause();
}

// ---- Cursor keys ------------------------------------------------------------------

bool ZtreeScreen::on_previous_node() {
  if (z_.tree_cursor == 0) return true;
  --z_.tree_cursor;
  draw_tree(z_, ctx_.console);
  return true;
}

bool ZtreeScreen::on_next_node() {
  if (z_.tree_cursor >= z_.tree_last) return true;
  ++z_.tree_cursor;
  draw_tree(z_, ctx_.console);
  return true;
}

bool ZtreeScreen::on_page_up() {
  if (z_.tree_cursor == 0) return true;
  // From node 20 the cursor goes to 1; from 19 or less it goes to the root. The rows are left
  // uncleared only when the root was already on the first row, as the same nodes are then drawn
  // over them.
  const bool to_top = z_.tree_cursor <= kPageNodes;
  z_.tree_cursor = to_top ? 0 : static_cast<uint16_t>(z_.tree_cursor - kPageNodes);
  if (!(to_top && z_.tree_top == 0)) clear_tree_rows(ctx_.console);
  draw_tree(z_, ctx_.console);
  return true;
}

bool ZtreeScreen::on_page_down() {
  if (z_.tree_cursor >= z_.tree_last) return true;
  // Stops at the last node: with the cursor on 10 and tree_last 25, min(29, 25) gives 25.
  z_.tree_cursor = static_cast<uint16_t>(std::min<int>(z_.tree_cursor + kPageNodes, z_.tree_last));
  clear_tree_rows(ctx_.console);
  draw_tree(z_, ctx_.console);
  return true;
}

bool ZtreeScreen::on_root() {
  if (z_.tree_cursor == 0) return true;
  z_.tree_cursor = 0;
  if (z_.tree_top != 0) clear_tree_rows(ctx_.console);
  draw_tree(z_, ctx_.console);
  return true;
}

bool ZtreeScreen::on_last_node() {
  if (z_.tree_cursor >= z_.tree_last) return true;
  z_.tree_cursor = z_.tree_last;
  clear_tree_rows(ctx_.console);
  draw_tree(z_, ctx_.console);
  return true;
}

// ---- Help and Quit ----------------------------------------------------------------

bool ZtreeScreen::on_help() {
  // The help screens cover the tree, so everything is drawn again; locating without keep_cursor
  // also puts the cursor back on the window's directory.
  if (show_help) show_help();
  locate_logged_directory();
  draw_screen();
  return true;
}

bool ZtreeScreen::on_quit() {
  // The loops see this flag only after the handler returns. directory_changed is cleared once the
  // listings are read, so the next visit doesn't read them again for nothing.
  z_.ztree_quit = true;
  ctx_.link.release_control();
  if (z_.directory_changed) {
    read_both_listings(ctx_);
    ctx_.model.listing_changed = true;
    reset_cursor(ctx_.model);
    z_.directory_changed = false;
  }
  ctx_.console.clear_screen();
  return true;
}

}  // namespace crv::ztree
