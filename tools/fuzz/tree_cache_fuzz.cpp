// Feeds arbitrary bytes to the tree cache file reader and to the reader of
// node areas from the other computer. Whatever they accept must be a sound
// tree: it reads back the same, fits the cache file, and its nodes can be
// walked, named, edited and found without leaving the record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ztree/tree_path.h"
#include "ztree/tree_store.h"

namespace {

using crv::ztree::DirTree;

void check(bool ok) {
  if (!ok) std::abort();
}

void exercise(const DirTree& t) {
  check(t.file_bytes().size() <= crv::ztree::kTreeFileMaxSize);
  const auto again = crv::ztree::parse_tree_bytes(t.file_bytes());
  check(again.has_value() && *again == t);
  for (uint16_t n = 0; n <= t.node_count(); ++n) {
    check(n == 0 || (t.level(n) >= 1 && t.level(n) <= crv::ztree::kTreeMaxLevel));
    check(n == 0 || t.level(n) <= t.level(static_cast<uint16_t>(n - 1)) + 1);
    const std::string path = crv::ztree::node_path(t, n);
    // A node found by its path has that path (twins in a damaged but
    // well-formed file may hide one another, which costs only a rebuild).
    const auto found = crv::ztree::find_directory_node(t, path);
    check(!found || crv::ztree::node_path(t, *found) == path);
    check(n != 0 || found == uint16_t{0});
  }
  DirTree edited = t;
  if (edited.insert_after(0, 1, "NEW")) check(edited.node_count() == t.node_count() + 1);
  if (t.node_count() > 0) {
    edited = t;
    check(edited.remove(1));
    check(crv::ztree::parse_tree_bytes(edited.file_bytes()).has_value());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (const auto tree = crv::ztree::parse_tree_bytes(bytes)) exercise(*tree);
  if (const auto tree = crv::ztree::parse_node_area('C', bytes)) exercise(*tree);
  return 0;
}
