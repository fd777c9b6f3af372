#pragma once
// A copy of many small files into a target disk that fills up: the file set
// (F000.DAT to F199.DAT, 0 bytes to two pieces each) and a fault hook that
// lets a number of target-file operations through and fails the rest with
// ENOSPC until the test frees space.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "commands/copy_pieces.h"
#include "commands/copy_test_files.h"
#include "platform/host_directory.h"

namespace crv::link::testing {

inline constexpr int kFillFiles = 200;

inline std::string fill_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.DAT", i);
  return name;
}

// Mostly one piece (F000 is empty, every 25th from F015 is exactly one
// whole piece), every 25th from F005 two pieces; about 3 MB in all.
inline uint32_t fill_size(int i) {
  if (i % 25 == 5) return link::kMaxDataBlock + 1 + static_cast<uint32_t>(i * 7919 % 60000);
  if (i % 25 == 15) return link::kMaxDataBlock;
  return static_cast<uint32_t>(i * 7919 % 20000);
}

inline std::string fill_content(int i) {
  return commands::testing::pattern_bytes(fill_size(i), static_cast<unsigned>(i) + 7);
}

// The bytes of files [from, to).
inline uint32_t fill_bytes(int from, int to) {
  uint32_t total = 0;
  for (int i = from; i < to; ++i) total += fill_size(i);
  return total;
}

// The writes the target makes for files [from, to): one per piece with data.
inline long fill_writes(int from, int to) {
  long n = 0;
  for (int i = from; i < to; ++i)
    for (uint32_t piece : commands::piece_lengths(fill_size(i)))
      if (piece != 0) ++n;
  return n;
}

// The summary line of a copy of files [from, to).
inline std::string fill_summary(int from, int to) {
  return std::to_string(to - from) + " File(s) Containing " + std::to_string(fill_bytes(from, to)) +
         " Bytes Copied 100% Error Free.";
}

// Operations of kind `op` on temporary target files succeed while `room`
// lasts; after that they fail as on a full disk. Called on the target's
// thread, set from the test's.
class FillingDisk {
 public:
  explicit FillingDisk(platform::HostOp op = platform::HostOp::kWrite) : op_(op) {}
  void fill_after(long operations) { room_ = operations; }
  void free_space() { room_ = LONG_MAX; }
  platform::HostFaultHook hook() {
    return [this](platform::HostOp op, const std::string& path) {
      if (op != op_ || path.find("/.~crv") == std::string::npos) return 0;
      return room_.fetch_sub(1) <= 0 ? ENOSPC : 0;
    };
  }

 private:
  platform::HostOp op_;
  std::atomic<long> room_{LONG_MAX};
};

}  // namespace crv::link::testing
