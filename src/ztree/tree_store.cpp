/*
 * Keeps a directory tree as the very bytes of its cache file: a root entry, then per node a level
 * byte, a name and a NUL, then an end marker and zeros. Beside the bytes stand an index of node
 * offsets and the position of the marker, both rebuilt by reindex after every change to the nodes.
 * reindex checks nothing, so bytes from outside must come in through parse_tree_bytes or
 * parse_node_area, and the editing methods test their arguments before they move a byte.
 */
#include "ztree/tree_store.h"

#include <algorithm>

#include "platform/dos_path.h"

namespace crv::ztree {
namespace {

namespace off = dir_tree_offset;

constexpr size_t kBaseMax = 8;
constexpr size_t kExtMax = 3;

bool valid_part(std::string_view part, size_t most) {
  if (part.empty() || part.size() > most) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return platform::is_dos_name_char(static_cast<uint8_t>(c)); });
}

bool valid_drive(uint8_t letter) { return letter >= 'A' && letter <= 'Z'; }

// The bytes one node takes: level, name, NUL.
size_t node_size(size_t name_length) { return name_length + 2; }

}  // namespace

// Base and extension are tested apart and neither may be empty: "DOS" and "READ.ME" pass, "READ."
// and ".ME" do not.
bool is_tree_name(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return valid_part(name, kBaseMax);
  return valid_part(name.substr(0, dot), kBaseMax) && valid_part(name.substr(dot + 1), kExtMax);
}

DirTree::DirTree() : DirTree('C') {}

DirTree::DirTree(char drive) {
  bytes_[off::kRootLevel] = 0;
  bytes_[off::kRootColon] = ':';
  bytes_[off::kRootSlash] = '\\';
  bytes_[off::kRootNameEnd] = 0;
  set_drive(drive);
  clear();
}

// Only lower case is converted; another character is stored as it is.
void DirTree::set_drive(char drive) {
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  bytes_[off::kDriveLetter] = static_cast<uint8_t>(drive);
}

// The view points into the tree's own bytes, so it holds only until the tree is changed or
// destroyed. A caller that needs the name longer must copy it.
std::string_view DirTree::name(uint16_t node) const {
  const size_t at = node == 0 ? off::kDriveLetter : offsets_[node] + 1;
  const auto* start = reinterpret_cast<const char*>(bytes_.data() + at);
  size_t length = 0;
  while (bytes_[at + length] != 0) ++length;
  return {start, length};
}

uint8_t DirTree::depth() const {
  uint8_t deepest = 0;
  for (size_t n = 1; n < offsets_.size(); ++n) deepest = std::max(deepest, bytes_[offsets_[n]]);
  return deepest;
}

void DirTree::clear() {
  std::fill(bytes_.begin() + off::kNodes, bytes_.end(), uint8_t{0});
  // The marker must be in place before reindex, whose loop stops at nothing else. The root entry
  // and its drive letter are kept.
  bytes_[off::kNodes] = kTreeEndMarker;
  reindex();
}

// The extra 1 is the end marker: with end_ at 100, "DOS" takes 5 bytes and the file would be 106
// long.
bool DirTree::has_room_for(size_t name_length) const {
  return end_ + node_size(name_length) + 1 <= kTreeFileMaxSize;
}

bool DirTree::append(uint8_t level, std::string_view name) {
  return insert_after(node_count(), level, name);
}

// The new node takes number node + 1 and later nodes move up by one, so node numbers held
// elsewhere go stale. It may be at most one level deeper than the node before it. When false is
// returned, nothing has changed.
bool DirTree::insert_after(uint16_t node, uint8_t level, std::string_view name) {
  if (node > node_count() || level == 0 || level > kTreeMaxLevel) return false;
  if (level > this->level(node) + 1 || !is_tree_name(name) || !has_room_for(name.size()))
    return false;
  const size_t at = node == node_count() ? end_ : offsets_[node + 1];
  // With at 10, end_ 20 and size 5, bytes 10 to 20 go to 15 to 25. The ranges overlap, so the copy
  // has to run from the back.
  const size_t size = node_size(name.size());
  // What follows (up to and including the end marker) moves up.
  std::copy_backward(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(end_ + 1),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(end_ + 1 + size));
  bytes_[at] = level;
  std::copy(name.begin(), name.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 1));
  bytes_[at + 1 + name.size()] = 0;
  reindex();
  return true;
}

// In a tree with levels 1, 2, 3, 2, removing node 2 takes node 3 along and stops at node 4, which
// then becomes node 2. The root cannot be removed.
bool DirTree::remove(uint16_t node) {
  if (node == 0 || node > node_count()) return false;
  // Its subdirectories go with it.
  uint16_t after = static_cast<uint16_t>(node + 1);
  while (after <= node_count() && level(after) > level(node)) ++after;
  const size_t at = offsets_[node];
  const size_t next = after > node_count() ? end_ : offsets_[after];
  std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(next),
            bytes_.begin() + static_cast<std::ptrdiff_t>(end_ + 1),
            bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  // end_ is still the old marker position until reindex runs. With at 10, next 18 and end_ 30, the
  // marker is now at 22 and bytes 23 to 30 are zeroed, so that no remains of old names go out with
  // node_area.
  const size_t new_end = end_ - (next - at);
  std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(new_end + 1),
            bytes_.begin() + static_cast<std::ptrdiff_t>(end_ + 1), uint8_t{0});
  reindex();
  return true;
}

std::span<const uint8_t> DirTree::file_bytes() const {
  return std::span<const uint8_t>(bytes_).first(end_ + 1);
}

// Always the full fixed size, with the zeros behind the end marker; the root entry is left out.
TreeNodeArea DirTree::node_area() const {
  TreeNodeArea area{};
  std::copy(bytes_.begin() + off::kNodes, bytes_.end(), area.begin());
  return area;
}

// The index of node offsets; the bytes are known to be well formed.
void DirTree::reindex() {
  // Entry 0 stands for the root, so a node number indexes offsets_ directly and node_count leaves
  // the root out.
  offsets_.assign(1, 0);
  size_t at = off::kNodes;
  while (bytes_[at] != kTreeEndMarker) {
    offsets_.push_back(static_cast<uint16_t>(at));
    at += 1;
    while (bytes_[at] != 0) ++at;
    at += 1;
  }
  end_ = at;
}

// Accepts the bytes only if every entry up to the end marker is well formed; what follows the
// marker is ignored.
std::optional<DirTree> parse_tree_bytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < kTreeRootEntrySize + 1) return std::nullopt;
  if (bytes[off::kRootLevel] != 0 || !valid_drive(bytes[off::kDriveLetter]) ||
      bytes[off::kRootColon] != ':' || bytes[off::kRootSlash] != '\\' ||
      bytes[off::kRootNameEnd] != 0)
    return std::nullopt;
  const size_t limit = std::min(bytes.size(), kTreeFileMaxSize);
  uint8_t previous_level = 0;
  size_t at = off::kNodes;
  while (true) {
    if (at >= limit) return std::nullopt;  // cut off before the end marker
    const uint8_t level = bytes[at];
    if (level == kTreeEndMarker) break;
    // Starting from 0, the first node must be level 1. After level 1 a 2 is accepted and a 3 is
    // not, since its parent would be missing; going back up may skip levels.
    if (level == 0 || level > kTreeMaxLevel || level > previous_level + 1) return std::nullopt;
    const size_t name_at = at + 1;
    size_t length = 0;
    // The limit is tested before the byte is read. The length may reach one past kTreeNameMax,
    // enough for the tests below to refuse an overlong name without scanning on.
    while (name_at + length < limit && bytes[name_at + length] != 0 && length <= kTreeNameMax)
      ++length;
    if (name_at + length >= limit) return std::nullopt;
    const std::string_view name(reinterpret_cast<const char*>(bytes.data() + name_at), length);
    if (bytes[name_at + length] != 0 || !is_tree_name(name)) return std::nullopt;
    previous_level = level;
    at = name_at + length + 1;
  }
  // Built only once all entries have passed, because reindex relies on the NULs and the marker
  // being there.
  DirTree tree(static_cast<char>(bytes[off::kDriveLetter]));
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
            tree.bytes_.begin());
  tree.reindex();
  return tree;
}

// Puts a root entry for the given drive in front of the nodes, so that they pass the same checks
// as a file. A drive that is not a letter, or an area without an end marker, gives nothing.
std::optional<DirTree> parse_node_area(char drive, std::span<const uint8_t> nodes) {
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  std::array<uint8_t, kTreeRootEntrySize + kTreeNodeAreaSize> bytes{};
  bytes[off::kRootLevel] = 0;
  bytes[off::kDriveLetter] = static_cast<uint8_t>(drive);
  bytes[off::kRootColon] = ':';
  bytes[off::kRootSlash] = '\\';
  bytes[off::kRootNameEnd] = 0;
  const size_t count = std::min(nodes.size(), kTreeNodeAreaSize);
  std::copy_n(nodes.begin(), count, bytes.begin() + off::kNodes);
  return parse_tree_bytes(std::span<const uint8_t>(bytes).first(kTreeRootEntrySize + count));
}

}  // namespace crv::ztree
