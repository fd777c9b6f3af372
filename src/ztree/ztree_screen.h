#pragma once
// Ztree: the full-screen directory tree of the current window's drive. The
// user moves a cursor over the directories and logs the window onto one,
// changes drive, rebuilds the tree, makes and removes directories. The tree
// comes from the drive's cache file, from a walk over the disk, or (right
// window in Remote mode) from the other computer.
//
// One ZtreeScreen per computer. It also answers the other computer's tree
// commands for its own left window.

#include <functional>

#include "link/command_block.h"
#include "ui/menu_handlers.h"
#include "ztree/tree_link.h"
#include "windows/window_context.h"
#include "ztree/ztree_state.h"

namespace crv::ztree {

class ZtreeScreen {
 public:
  explicit ZtreeScreen(windows::WindowContext& ctx);
  ZtreeScreen(const ZtreeScreen&) = delete;
  ZtreeScreen& operator=(const ZtreeScreen&) = delete;

  // Binds the Ztree menu's handlers.
  void bind_handlers(ui::HandlerTable& handlers);
  // The link to the other computer; the Local one until this is called.
  void set_tree_link(TreeLink& link) { tree_link_ = &link; }
  // The Ztree help screens.
  std::function<void()> show_help;

  // Main menu Ztree; returns the redraw request (always, once entered).
  bool ztree_command();

  // The other computer's commands, for this computer's left window.
  void answer_tree_command(const link::CommandBlock& received, TreeChannel& channel);
  void answer_directory_command(const link::CommandBlock& received, TreeChannel& channel);
  void answer_store_tree_command(const link::CommandBlock& received, TreeChannel& channel);
  // Their work without the link: the left window's tree into `nodes` (read
  // or built anew; true when a quiet build could not write the cache file),
  // and a node area kept in the cache file (false when refused or not written).
  bool tree_for_peer(bool rebuild, TreeNodeArea& nodes);
  bool store_tree_for_peer(const TreeNodeArea& nodes);

  ZtreeState& state() { return z_; }
  const ZtreeState& state() const { return z_; }

  // --- The steps of the screen, also used by the commands.
  // The cache file of tree_drive, or a build when there is none; false when
  // there is no tree (a build abandoned without a cache file).
  bool load_tree(bool quiet);
  // Walks the disk of tree_drive; false when abandoned without a cache file.
  bool build_tree(bool quiet);
  // Writes the cache file (or has the other computer write it); false when
  // it could not be written.
  bool save_tree(bool quiet);
  // The window's directory in the tree, with one rebuild when it is missing.
  void locate_logged_directory(bool keep_cursor = false);
  void draw_screen();

  // --- Menu entries and keys.
  bool on_help();
  bool on_log();
  bool on_change_drive();
  bool on_reread();
  bool on_make_dir();
  bool on_erase_dir();
  bool on_quit();
  bool on_next_node();
  bool on_previous_node();
  bool on_page_up();
  bool on_page_down();
  bool on_root();
  bool on_last_node();

 private:
  // The tree's window shows the other computer.
  bool remote() const;
  std::string_view window_path() const;
  // The other computer's tree into the tree; false when it gave none.
  bool fetch_remote_tree(bool rebuild);
  // After a walk: the window's directory current again, and the left
  // window's drive and directory the current ones.
  void restore_directories();
  void restore_left_directory();
  void show_building();
  void show_message(std::string_view hilight, std::string_view normal, bool beep);
  void show_not_saved();
  // A key handed to the menu; false once the tree must be read again.
  void run_key_loop();
  // MakeDir and EraseDir: hold, save, redraw.
  void after_directory_change();
  // Reads the left listing again (the other computer's window changed).
  void reread_left_listing();

  windows::WindowContext& ctx_;
  ZtreeState z_;
  LocalTreeLink local_link_;
  TreeLink* tree_link_ = &local_link_;
  bool for_peer_ = false;  // answering the other computer: no Esc, quiet saves
  bool last_save_failed_ = false;
};

}  // namespace crv::ztree
