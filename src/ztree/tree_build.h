#pragma once
// The walk over every directory of a drive that fills a DirTree. It keeps no
// stack of searches: per level it remembers how many search results came
// before the subdirectory it entered, and after coming back it searches the
// parent again from its start and skips that many.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos_fs.h"
#include "ztree/tree_store.h"

namespace crv::ztree {

// The longest path (from the root's "\", without drive) a directory may have
// to be in the tree; with "C:" it stays within the 64 characters of a path.
inline constexpr size_t kTreePathMax = 61;
// Directories, hidden, system and read-only entries.
inline constexpr uint8_t kTreeSearchMask = 0x17;

enum class TreeWalkResult : uint8_t {
  kComplete,
  kFull,       // complete as far as the tree had room; later directories left out
  kAbandoned,  // Esc, or the drive could not be selected
};

// The builder's own state, kept by its owner between walks.
struct TreeBuilder {
  std::array<uint32_t, kTreeMaxLevel + 1> positions{};  // per level, 1-based
  uint8_t depth = 0;
  std::string path;  // "\DOS\BIN"; empty before the first directory
};

// Walks drive `drive` (upper-case letter) from its root into `tree`, which it
// clears first. `escape_pressed` is asked before every find-next: it takes a
// waiting key and says whether it was Esc. The walk leaves the drive
// selected and its current directory wherever the walk ended; the caller
// puts them back.
TreeWalkResult walk_tree(platform::DosFs& fs, char drive, TreeBuilder& builder, DirTree& tree,
                         const std::function<bool()>& escape_pressed);

}  // namespace crv::ztree
