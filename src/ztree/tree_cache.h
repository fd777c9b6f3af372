#pragma once
// The tree cache file X:\CORVANE.TRE in the root of each drive: a DirTree
// from offset 0 up to and including its end marker.

#include <optional>
#include <string>

#include "platform/dos_fs.h"
#include "ztree/tree_store.h"

namespace crv::ztree {

// "C:\CORVANE.TRE" with the drive letter put in.
std::string tree_cache_name(char drive);

// Reads up to kTreeFileMaxSize bytes of a cache file. Nothing when the file
// does not open or close, or what it holds is not a sound tree.
std::optional<DirTree> read_tree_file(platform::DosFs& fs, std::string_view name);
// The cache file of `drive`, accepted only when it names that drive.
std::optional<DirTree> read_tree_cache(platform::DosFs& fs, char drive);

// Creates the cache file of the tree's drive (normal attributes) and writes
// the tree into it. A file that could not be written whole is deleted again.
bool write_tree_cache(platform::DosFs& fs, const DirTree& tree);

}  // namespace crv::ztree
