#include "ztree/tree_path.h"

#include <vector>

namespace crv::ztree {

std::string node_path(const DirTree& tree, uint16_t node) {
  if (node == 0) return std::string(tree.name(0));
  // From the node back to level 1: each parent is the nearest earlier node
  // one level up.
  std::vector<uint16_t> chain;
  uint8_t wanted = tree.level(node);
  for (uint16_t n = node; n > 0 && wanted > 0; --n) {
    if (tree.level(n) == wanted) {
      chain.push_back(n);
      --wanted;
    }
  }
  std::string path(1, tree.drive());
  path.push_back(':');
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path.push_back('\\');
    path.append(tree.name(*it));
  }
  return path;
}

std::optional<uint16_t> find_directory_node(const DirTree& tree, std::string_view path) {
  // Drive, colon and backslash are not compared.
  std::string_view rest = path.size() > 3 ? path.substr(3) : std::string_view{};
  if (rest.empty()) return uint16_t{0};
  uint8_t wanted = 1;
  uint16_t node = 1;
  while (true) {
    const size_t slash = rest.find('\\');
    const std::string_view component = rest.substr(0, slash);
    bool matched = false;
    for (; node <= tree.node_count(); ++node) {
      // A shallower node ends the parent's subtree: the component is not there.
      if (tree.level(node) < wanted) break;
      if (tree.level(node) == wanted && tree.name(node) == component) {
        matched = true;
        break;
      }
    }
    if (!matched) return std::nullopt;
    if (slash == std::string_view::npos || slash + 1 >= rest.size()) return node;
    rest = rest.substr(slash + 1);
    ++wanted;
    ++node;
  }
}

}  // namespace crv::ztree
