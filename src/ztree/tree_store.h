#pragma once
// The directory tree of one drive, DirTree: the root entry ("C:\") followed
// by the nodes in depth-first order (each directory at once followed by its
// subdirectories, siblings in the order the disk returns them) and the end
// marker. The same bytes are the tree cache file and, from the first node on,
// what crosses the link.
//
// A DirTree always holds a well-formed tree that fits the cache file: no node
// is more than one level deeper than the node before it, names are 8.3 names, and the whole tree
// with its end marker is at most kTreeFileMaxSize bytes. Bytes from outside (a cache file, a node
// area from the other computer) become a DirTree only through the parsers below, which refuse
// anything else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crv::ztree {

namespace dir_tree_offset {
inline constexpr size_t kRootLevel = 0;    // 0x00
inline constexpr size_t kDriveLetter = 1;  // upper case
inline constexpr size_t kRootColon = 2;    // ':'
inline constexpr size_t kRootSlash = 3;    // '\'
inline constexpr size_t kRootNameEnd = 4;  // 0x00
inline constexpr size_t kNodes = 5;        // the first node's level byte
}  // namespace dir_tree_offset

inline constexpr size_t kTreeRootEntrySize = dir_tree_offset::kNodes;
// The node area after the root entry, as it is held and as the link carries it.
inline constexpr size_t kTreeNodeAreaSize = 4096;
// The cache file, counted from offset 0 up to and including the end marker.
inline constexpr size_t kTreeFileMaxSize = 4096;
inline constexpr uint8_t kTreeEndMarker = 0xFF;
inline constexpr size_t kTreeNameMax = 12;
// Levels the builder has room for.
inline constexpr uint8_t kTreeMaxLevel = 35;

using TreeNodeArea = std::array<uint8_t, kTreeNodeAreaSize>;

// A DOS 8.3 directory name: 1-8 characters, optionally "." and 1-3 more, none
// that DOS refuses in a name.
bool is_tree_name(std::string_view name);

class DirTree {
 public:
  // The root of drive C: alone.
  DirTree();
  explicit DirTree(char drive);

  char drive() const { return static_cast<char>(bytes_[dir_tree_offset::kDriveLetter]); }
  void set_drive(char drive);

  // Nodes after the root; node numbers run from 0 (the root) to node_count().
  uint16_t node_count() const { return static_cast<uint16_t>(offsets_.size() - 1); }
  uint8_t level(uint16_t node) const { return bytes_[offsets_[node]]; }
  // The node's name; the root's is its path ("C:\").
  std::string_view name(uint16_t node) const;
  // The largest level in the tree (0 for the root alone).
  uint8_t depth() const;

  // Removes every node.
  void clear();
  // Adds a node after the last one; false (and no change) when the level does
  // not follow on, the name is not an 8.3 name, or the tree would no longer
  // fit the cache file.
  bool append(uint8_t level, std::string_view name);
  // Puts a node right after `node` (its first child when level is one more);
  // the same refusals as append.
  bool insert_after(uint16_t node, uint8_t level, std::string_view name);
  // Takes a node out, with any nodes below it.
  bool remove(uint16_t node);
  // Whether one more node of this name length still fits.
  bool has_room_for(size_t name_length) const;

  // The cache file's contents: offset 0 up to and including the end marker.
  std::span<const uint8_t> file_bytes() const;
  // The node area as the link carries it: the nodes, the end marker, zeros.
  TreeNodeArea node_area() const;

  friend bool operator==(const DirTree& a, const DirTree& b) { return a.bytes_ == b.bytes_; }

 private:
  friend std::optional<DirTree> parse_tree_bytes(std::span<const uint8_t> bytes);
  size_t end_offset() const { return end_; }
  void reindex();

  std::array<uint8_t, kTreeRootEntrySize + kTreeNodeAreaSize> bytes_{};
  std::vector<uint16_t> offsets_;  // offset of every node's level byte, the root first
  size_t end_ = 0;                 // offset of the end marker
};

// Reads a cache file's bytes (from offset 0; whatever follows the end marker
// is ignored). Nothing when the root entry is damaged, a node is cut off,
// the end marker is missing, a node lies more than one level deeper than the
// one before it, a name is
// not an 8.3 name, or the tree is larger than a cache file may be.
std::optional<DirTree> parse_tree_bytes(std::span<const uint8_t> bytes);
// A node area from the other computer under the root of `drive`, with the
// same checks.
std::optional<DirTree> parse_node_area(char drive, std::span<const uint8_t> nodes);

}  // namespace crv::ztree
