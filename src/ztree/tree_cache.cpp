/*
 * Reads and writes a DirTree as the exact bytes of its cache file. Reading gathers raw bytes and
 * leaves the checks on their content to parse_tree_bytes; writing takes the tree's own file_bytes,
 * so both directions share one layout.
 */
#include "ztree/tree_cache.h"

#include <array>

namespace crv::ztree {

std::string tree_cache_name(char drive) {
  std::string name = "C:\\CORVANE.TRE";
  name[0] = drive;
  return name;
}

std::optional<DirTree> read_tree_file(platform::DosFs& fs, std::string_view name) {
  const auto handle = fs.open(name, platform::OpenMode::kRead);
  if (!handle) return std::nullopt;
  std::array<uint8_t, kTreeFileMaxSize> bytes{};
  size_t filled = 0;
  // A read may return fewer bytes than asked before the end of the file.
  while (filled < bytes.size()) {
    const auto got = fs.read(*handle, std::span<uint8_t>(bytes).subspan(filled));
    // A failed read ends the loop just as the end of the file does; if that cuts the tree off
    // before its end marker, parse_tree_bytes refuses it.
    if (!got || *got == 0) break;
    filled += *got;
  }
  if (!fs.close(*handle)) return std::nullopt;
  return parse_tree_bytes(std::span<const uint8_t>(bytes).first(filled));
}

std::optional<DirTree> read_tree_cache(platform::DosFs& fs, char drive) {
  auto tree = read_tree_file(fs, tree_cache_name(drive));
  if (!tree || tree->drive() != drive) return std::nullopt;
  return tree;
}

bool write_tree_cache(platform::DosFs& fs, const DirTree& tree) {
  const std::string name = tree_cache_name(tree.drive());
  const auto handle = fs.create(name, 0);
  if (!handle) return false;
  const std::span<const uint8_t> bytes = tree.file_bytes();
  const auto written = fs.write(*handle, bytes);
  // Closed before the results are judged, so the handle is given back after a failed write too.
  const bool closed = fs.close(*handle);
  if (!written || *written != bytes.size() || !closed) {
    fs.remove(name);
    return false;
  }
  return true;
}

}  // namespace crv::ztree
