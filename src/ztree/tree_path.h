#pragma once
// Paths of tree nodes, and finding a window's directory in a tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ztree/tree_store.h"

namespace crv::ztree {

// The full path of a node: "C:\" for the root, "C:\DOS\BIN" for BIN below DOS.
std::string node_path(const DirTree& tree, uint16_t node);

// The node whose full path is `path` ("C:\DOS\BIN"; "C:\" is the root). Its
// components are matched from the root down, each against the nodes of its
// level in tree order, within the subtree of the component before it.
// Nothing when the tree does not hold it.
std::optional<uint16_t> find_directory_node(const DirTree& tree, std::string_view path);

}  // namespace crv::ztree
