// The other computer's tree commands, answered for this computer's left
// window while it is held.

#include "windows/read_listing.h"
#include "windows/window_draw.h"
#include "ztree/ztree_screen.h"

namespace crv::ztree {

using windows::Half;
using windows::WindowModel;
using windows::clear_window_area;
using windows::path_drive_number;
using windows::read_listing;
namespace {

// Drive numbers start at 1 for A, so 4 gives 'D'. When the path yields no drive, C is used.
char left_drive(const WindowModel& m) {
  const uint8_t number = path_drive_number(m.left_header.path());
  return number == 0 ? 'C' : static_cast<char>('A' + number - 1);
}

// A full path on a drive ("C:\..."), as the other computer must send it.
bool is_full_path(std::string_view path) {
  // The shortest path accepted is a root such as "C:\"; the size test comes first so that the
  // characters at 1 and 2 exist.
  return path.size() >= 3 && path.size() <= platform::kMaxDosPath && path_drive_number(path) != 0 &&
         path[1] == ':' && path[2] == '\\';
}

}  // namespace

// Works on the same z_ as the screen itself: window, drive and tree stay changed afterwards, and
// only for_peer_ is put back. It must span the load or build and no more.
bool ZtreeScreen::tree_for_peer(bool rebuild, TreeNodeArea& nodes) {
  for_peer_ = true;
  z_.window = Half::kLeft;
  z_.tree_drive = left_drive(ctx_.model);
  bool have_tree = false;
  bool not_saved = false;
  if (rebuild) {
    have_tree = build_tree(false);
  } else {
    have_tree = load_tree(true);
    not_saved = last_save_failed_;
  }
  for_peer_ = false;
  // Without a tree the root alone goes out.
  if (!have_tree) z_.tree = DirTree(z_.tree_drive);
  // The node area has no root entry, so the drive letter does not travel with it.
  nodes = z_.tree.node_area();
  return not_saved;
}

void ZtreeScreen::answer_tree_command(const link::CommandBlock& received, TreeChannel& channel) {
  TreeNodeArea nodes{};
  // The request is decoded before the reply is encoded, which matters if both are the same block.
  // The node area then follows the reply, the order in which fetch_tree takes them.
  const bool not_saved = tree_for_peer(tree_request_rebuilds(received), nodes);
  encode_tree_reply(channel.block(), not_saved);
  if (!channel.send_command() || !channel.send_node_area(nodes)) {
    channel.link_lost();
    return;
  }
  ctx_.model.listing_changed = true;
  channel.redraw_held_screen();
}

void ZtreeScreen::answer_directory_command(const link::CommandBlock& received,
                                           TreeChannel& channel) {
  const DirectoryRequest request = decode_directory_request(received);
  bool ok = false;
  if (is_full_path(request.path))
    ok = request.remove ? ctx_.fs.remove_dir(request.path) : ctx_.fs.make_dir(request.path);
  encode_directory_reply(channel.block(), ok);
  // Sent before the listing is reread, so that the other computer, which makes a limited number of
  // receive attempts, need not wait for that too. The directory has already been changed by then,
  // whether or not the reply arrives.
  channel.send_command();
  if (!ok) return;
  reread_left_listing();
  clear_window_area(ctx_, Half::kLeft);
  channel.redraw_held_screen();
}

void ZtreeScreen::answer_store_tree_command(const link::CommandBlock&, TreeChannel& channel) {
  TreeNodeArea nodes{};
  if (!channel.receive_node_area(nodes)) {
    channel.link_lost();
    return;
  }
  // No reply goes back, and ChannelTreeLink::store_tree waits for none.
  store_tree_for_peer(nodes);
}

bool ZtreeScreen::store_tree_for_peer(const TreeNodeArea& nodes) {
  // A damaged tree is never written into the cache file.
  auto tree = parse_node_area(left_drive(ctx_.model), nodes);
  // Returning here leaves z_.tree as it was.
  if (!tree) return false;
  z_.tree = *tree;
  z_.window = Half::kLeft;
  for_peer_ = true;
  const bool saved = save_tree(true);
  for_peer_ = false;
  return saved;
}

// read_listing is given no window, so the left one is made current for the call and right_current
// is put back after it.
void ZtreeScreen::reread_left_listing() {
  WindowModel& m = ctx_.model;
  const bool was_right = m.right_current;
  m.store_window_state();
  m.right_current = false;
  m.load_window_state();
  read_listing(ctx_);
  m.right_current = was_right;
  m.load_window_state();
}

}  // namespace crv::ztree
