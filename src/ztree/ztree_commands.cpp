// The Ztree menu commands that change something: Log, ChangeDrive, Reread,
// MakeDir and EraseDir.

#include "commands/log.h"
#include "windows/read_listing.h"
#include "windows/screen_text.h"
#include "ztree/tree_draw.h"
#include "ztree/tree_path.h"
#include "ztree/ztree_screen.h"

namespace crv::ztree {

using windows::Half;
using windows::edit_text;
using windows::print_literal;
namespace {

constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEsc = 0x1B;
constexpr size_t kNameCapacity = 12;
constexpr size_t kNameWidth = 13;
constexpr size_t kBaseMax = 8;
constexpr size_t kExtensionMax = 4;  // the dot included

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// At most 8 characters before the first ".", at most 4 from it on.
bool name_fits_8_3(std::string_view name) {
  // Only lengths are checked here, counted from the first dot: REPORT.TXT has 6 before it and 10 -
  // 6 = 4 from it on, which fits, while A.TEXT has 6 - 1 = 5 and is refused.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kBaseMax;
  return dot <= kBaseMax && name.size() - dot <= kExtensionMax;
}

}  // namespace

// ---- Log --------------------------------------------------------------------------

bool ZtreeScreen::on_log() {
  const std::string path = node_path(z_.tree, z_.tree_cursor);
  const std::string_view name = z_.tree.name(z_.tree_cursor);
  bool ok = false;
  if (!remote()) {
    ok = ctx_.fs.change_dir(path);
    if (ok) {
      ctx_.model.header(z_.window).set_path(path);
      // The system's current directory stays that of the left window.
      if (z_.window == Half::kRight) restore_left_directory();
      if (ctx_.settings.generate_report != 0)
        ctx_.shell.write_report_line(
            std::string(z_.window == Half::kLeft ? "<- Logged: " : "-> Logged: ") + path);
    }
  } else {
    ctx_.model.name_buffer = path;
    z_.from_ztree = true;
    ok = commands::log_to_path(ctx_, path, commands::LogCaller::kZtree);
    ctx_.link.take_control();
    z_.from_ztree = false;
    if (ok) ctx_.model.right_header.set_path(path);
  }
  if (!ok) {
    ctx_.console.clear_message_line();
    ctx_.console.beep();
    print_literal(ctx_, "Cannot find ", ui::Colour::kLoLight);
    print_literal(ctx_, name, ui::Colour::kHiLight);
    print_literal(ctx_, ". Use Reread to update tree display.", ui::Colour::kLoLight);
    ctx_.input.timed_pause();
    // The tree can name a directory that has gone from the disk. Setting reload ends the key loop,
    // and ztree_command then gets the tree again and puts the cursor back on the window's
    // directory.
    z_.reload = true;
    return false;
  }
  z_.tree_logged = z_.tree_cursor;
  draw_tree(z_, ctx_.console);
  ctx_.console.clear_message_line();
  ctx_.console.print_text("Logged to ", ui::Colour::kHiLight);
  print_literal(ctx_, name, ui::Colour::kHiLight);
  ctx_.input.timed_pause();
  z_.directory_changed = true;
  return true;
}

// ---- ChangeDrive ------------------------------------------------------------------

bool ZtreeScreen::on_change_drive() {
  ui::Console& con = ctx_.console;
  char chosen = 0;
  con.show_cursor();
  // Each letter replaces the one before it, so D, E, Enter picks E. Esc leaves at once; Enter ends
  // the loop even with nothing chosen, which the test below treats as a cancel. Other keys just
  // redraw the prompt.
  while (true) {
    con.clear_message_line();
    con.set_cursor(kTreePathRow, 0);
    con.print_text("Change to drive: ", ui::Colour::kHiLight);
    if (chosen != 0) {
      const char drive_text[3] = {chosen, ':', '\0'};
      con.print_text(drive_text, ui::Colour::kHiLight);
    }
    const platform::BiosKey key = ctx_.input.read_key();
    const uint8_t ch = ui::upper_case(key.ch);
    if (ch >= 'A' && ch <= 'Z') {
      chosen = static_cast<char>(ch);
    } else if (ch == kEsc) {
      con.hide_cursor();
      con.clear_message_line();
      return true;
    } else if (ch == kEnter) {
      break;
    }
  }
  con.hide_cursor();
  con.clear_message_line();
  if (chosen == 0 || chosen == z_.tree_drive) return true;
  const std::string root = std::string(1, chosen) + ":\\";

  if (remote()) {
    show_building();
    z_.from_ztree = true;
    const bool ok = commands::log_to_path(ctx_, root, commands::LogCaller::kZtree);
    z_.from_ztree = false;
    if (!ok) {
      ctx_.link.take_control();
      show_message("Cannot find " + root, "", true);
      con.clear_message_line();
      return true;
    }
    // The path must be set before the reload: ztree_command derives tree_drive from it, and
    // fetch_remote_tree puts the received nodes under its drive letter.
    ctx_.model.right_header.set_path(root);
    z_.tree_cursor = 0;
    z_.tree_logged = 0;
    z_.reload = true;  // the other computer's tree of the new drive
    return false;
  }

  const auto number = static_cast<uint8_t>(chosen - 'A');
  // Whether the selection worked is found by asking for the current drive afterwards. Drives count
  // from 0 here, so D gives 3; any other answer means the drive was not taken, and the left
  // window's drive is made current again.
  ctx_.fs.select_drive(number);
  if (ctx_.fs.current_drive() != number) {
    restore_left_directory();
    show_message(std::string("Cannot find ") + chosen + ':', "", true);
    con.clear_message_line();
    return true;
  }
  z_.tree_drive = chosen;
  ctx_.model.header(z_.window).set_path(root);
  // This reads the left header, so it must follow set_path. If the tree belongs to the left
  // window, the new drive becomes current; if to the right one, the system goes back to the left
  // window's drive.
  restore_left_directory();
  z_.tree_cursor = 0;
  z_.tree_logged = 0;
  if (!load_tree(false)) {
    on_quit();
    return true;
  }
  locate_logged_directory();
  z_.directory_changed = true;
  if (ctx_.settings.generate_report != 0)
    ctx_.shell.write_report_line(
        std::string(z_.window == Half::kLeft ? "<- Logged: " : "-> Logged: ") + root);
  draw_screen();
  return true;
}

// ---- Reread -----------------------------------------------------------------------

bool ZtreeScreen::on_reread() {
  ui::Console& con = ctx_.console;
  con.clear_message_line();
  con.show_cursor();
  // The backspace puts the text cursor on the N, the default answer: any key but Y cancels.
  con.print_text("Ok to reread current drive? (Y/N) N\b", ui::Colour::kHiLight);
  const platform::BiosKey key = ctx_.input.read_key();
  con.hide_cursor();
  con.clear_message_line();
  if (ui::upper_case(key.ch) != 'Y') return true;
  show_building();
  if (remote()) {
    // The remote rebuild happens outside this handler: ztree_command passes the flag to
    // fetch_remote_tree, which clears it, so later reads don't rebuild.
    z_.rebuild_remote = true;
    z_.reload = true;
    return false;
  }
  if (!build_tree(false)) {
    on_quit();
    return true;
  }
  locate_logged_directory();
  draw_screen();
  return true;
}

// ---- MakeDir and EraseDir ---------------------------------------------------------

bool ZtreeScreen::on_make_dir() {
  ui::Console& con = ctx_.console;
  con.clear_message_line();
  con.print_text("Make new directory: ", ui::Colour::kHiLight);
  std::string name;
  edit_text(ctx_, ui::EditFilter::kFileName, name, kNameCapacity, kNameWidth);
  con.clear_message_line();
  if (name.empty()) return true;
  const auto refuse = [&] {
    show_message("Could not create subdirectory ", name, true);
    con.clear_message_line();
    return true;
  };
  if (!name_fits_8_3(name)) return refuse();

  std::string path = node_path(z_.tree, z_.tree_cursor);
  if (path.back() != '\\') path.push_back('\\');
  path += name;
  if (path.size() > platform::kMaxDosPath) {
    show_message("Path too large...", "", true);
    con.clear_message_line();
    return true;
  }
  const bool made = remote() ? tree_link_->directory(false, path) : ctx_.fs.make_dir(path);
  if (!made) return refuse();

  // The new directory is shown as the cursor's first subdirectory. A tree
  // without room for it stays as it was; Reread shows what fits.
  if (z_.tree.insert_after(z_.tree_cursor, static_cast<uint8_t>(z_.tree.level(z_.tree_cursor) + 1),
                           upper(name)))
    ++z_.tree_cursor;
  after_directory_change();
  return true;
}

bool ZtreeScreen::on_erase_dir() {
  ui::Console& con = ctx_.console;
  con.clear_message_line();
  if (z_.tree_cursor == z_.tree_logged) {
    show_message("Cannot erase default subdirectory... ", "", true);
    return true;
  }
  const std::string name(z_.tree.name(z_.tree_cursor));
  con.print_text("Erasing subdirectory ", ui::Colour::kHiLight);
  print_literal(ctx_, name, ui::Colour::kHiLight);
  const std::string path = node_path(z_.tree, z_.tree_cursor);
  const bool removed = remote() ? tree_link_->directory(true, path) : ctx_.fs.remove_dir(path);
  if (!removed || z_.tree_cursor == 0) {
    show_message("Cannot erase subdirectory " + name, "", true);
    return true;
  }
  z_.tree.remove(z_.tree_cursor);
  // The cursor is at least 1 here, as the root was turned away above. It moves to the node before
  // the removed one in depth-first order: the parent, or else the previous sibling or the last
  // node below that sibling.
  --z_.tree_cursor;
  after_directory_change();
  return true;
}

// Common end of on_make_dir and on_erase_dir, called once the tree and cursor are updated.
// Inserting or removing shifts the numbers of later nodes, so tree_logged is looked up again while
// the cursor stays: with the cursor on 2 and the logged node 5, a new directory becomes 3, the
// cursor moves to 3 and the logged node becomes 6.
void ZtreeScreen::after_directory_change() {
  tree_link_->hold();
  save_tree(false);
  ctx_.console.clear_screen();
  ctx_.menus.menu_draw(ui::MenuId::kZtreeMenu);
  locate_logged_directory(true);
  z_.directory_changed = true;
  draw_screen();
}

}  // namespace crv::ztree
