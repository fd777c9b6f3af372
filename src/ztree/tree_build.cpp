#include "ztree/tree_build.h"

namespace crv::ztree {
namespace {

bool is_subdirectory(const platform::FindBlock& dta) {
  return (dta.attr() & platform::kAttrDirectory) != 0 &&
         dta.bytes[platform::FindBlock::kNameOffset] != '.';
}

// The path one level up: "\DOS\BIN" -> "\DOS", "\DOS" -> "\".
void cut_path(std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos || slash == 0)
    path.assign(1, '\\');
  else
    path.resize(slash);
}

void append_name(std::string& path, std::string_view name) {
  if (path.empty() || path.back() != '\\') path.push_back('\\');
  path.append(name);
}

}  // namespace

TreeWalkResult walk_tree(platform::DosFs& fs, char drive, TreeBuilder& b, DirTree& tree,
                         const std::function<bool()>& escape_pressed) {
  b.positions.fill(0);
  b.depth = 0;
  b.path.clear();
  tree.clear();
  tree.set_drive(drive);
  const auto number = static_cast<uint8_t>(drive - 'A');
  fs.select_drive(number);
  if (fs.current_drive() != number || !fs.change_dir("\\")) return TreeWalkResult::kAbandoned;

  platform::FindBlock dta;
  while (true) {
    // Scan the current directory from its first result.
    bool entered = false;
    uint32_t position = 0;
    bool found = fs.find_first("*.*", kTreeSearchMask, dta);
    while (found) {
      ++position;
      if (is_subdirectory(dta) && position > b.positions[b.depth]) {
        const std::string name = dta.name();
        const uint32_t before = b.positions[b.depth];
        b.positions[b.depth] = position;
        ++b.depth;
        if (b.path.size() + name.size() > kTreePathMax || b.depth > kTreeMaxLevel) {
          // It and everything below it stay out of the tree.
          --b.depth;
          b.positions[b.depth] = before;
        } else {
          if (!tree.append(b.depth, name)) return TreeWalkResult::kFull;
          append_name(b.path, name);
          if (fs.change_dir(b.path)) {
            entered = true;
            break;
          }
          // A directory that cannot be entered keeps its node, without children.
          cut_path(b.path);
          --b.depth;
        }
      }
      if (escape_pressed()) return TreeWalkResult::kAbandoned;
      found = fs.find_next(dta);
    }
    if (entered) continue;
    if (b.depth == 0) return TreeWalkResult::kComplete;
    // Back to the parent, which is scanned again from its start.
    b.positions[b.depth] = 0;
    --b.depth;
    cut_path(b.path);
    fs.change_dir(b.path);
  }
}

}  // namespace crv::ztree
