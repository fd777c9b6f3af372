#pragma once
// How a file of a listed size is cut into pieces: 65,535 bytes while the
// remaining count's high word is not 0, then one last piece of the rest
// (possibly 0 bytes). Both sides of a copy derive the same sequence.

#include <cstdint>
#include <vector>

#include "link/data_block_limit.h"

namespace crv::commands {

struct PieceCursor {
  uint32_t remaining = 0;
  bool done = false;

  explicit PieceCursor(uint32_t size) : remaining(size) {}
  // The length of the next piece; after the last one `done` is set.
  uint32_t next() {
    if (remaining > 0xFFFF) {
      remaining -= link::kMaxDataBlock;
      return link::kMaxDataBlock;
    }
    const uint32_t last = remaining;
    remaining = 0;
    done = true;
    return last;
  }
};

inline std::vector<uint32_t> piece_lengths(uint32_t size) {
  std::vector<uint32_t> out;
  for (PieceCursor p(size); !p.done;) out.push_back(p.next());
  return out;
}

}  // namespace crv::commands
