#pragma once
// The Ztree screen's state for one computer. The tree and the fields stay
// between uses, but every entry reads the tree again.

#include <cstdint>
#include <string>

#include "windows/listing_buffer.h"
#include "ztree/tree_build.h"
#include "ztree/tree_store.h"

namespace crv::ztree {

struct ZtreeState {
  DirTree tree;
  TreeBuilder builder;
  char tree_drive = 'C';           // letter of the drive whose tree is wanted
  uint16_t tree_cursor = 0;        // node under the cursor (0 = root)
  uint16_t tree_logged = 0;        // node of the window's directory
  uint16_t tree_top = 0;           // node on the first tree row
  uint16_t tree_last = 0;          // number of the last node
  uint8_t tree_depth = 0;          // largest level in the tree
  uint8_t level_width = 13;        // columns per level
  bool directory_changed = false;  // the listings are read again on Quit
  bool ztree_quit = false;
  bool from_ztree = false;  // a Log or ChangeDrive runs on the other computer
  // The window the tree belongs to: the current one, or the left one when
  // the other computer asks for its tree.
  windows::Half window = windows::Half::kLeft;
  // The next tree asked of the other computer is built anew.
  bool rebuild_remote = false;
  // A handler failed: the key loop reads the tree again and redraws.
  bool reload = false;
  // The cache file named last, read again when a build is abandoned.
  std::string cache_name = "C:\\CORVANE.TRE";
};

}  // namespace crv::ztree
