#pragma once
// The names of host directories as the DOS world sees them: each directory's
// host names with their 8.3 names, read once and kept while the directory is
// unchanged. Host access only; no DOS rules beyond the naming.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos_path.h"

namespace crv::platform {

// Host calls that a test can make fail (see HostDosFs::set_fault_hook).
enum class HostOp : uint8_t {
  kOpen,
  kRead,
  kWrite,
  kSeek,
  kClose,
  kStat,
  kReadDir,
  kMakeDir,
  kRemoveDir,
  kUnlink,
  kRename,
  kChmod,
  kSetTimes,
  kGetXattr,
  kSetXattr,
  kStatFs,
};
// Returns 0 to let the call run, or an errno value that the call then fails
// with instead.
using HostFaultHook = std::function<int(HostOp op, const std::string& host_path)>;

// Host names of the temporary files that complete files are written under.
// The DOS world never sees them: directory listings leave them out.
inline constexpr std::string_view kTempFilePrefix = ".~crv-partial.";
inline bool is_temp_file_name(std::string_view host_name) {
  return host_name.substr(0, kTempFilePrefix.size()) == kTempFilePrefix;
}

struct HostEntry {
  std::string host;  // host name
  std::string dos;   // 8.3 name, upper case
  FcbName fcb;       // the 8.3 name in FCB form
};

struct HostListing {
  std::vector<HostEntry> entries;  // in host-name byte order
  std::unordered_map<std::string, size_t> by_dos;
  std::unordered_map<std::string, size_t> by_host;

  const HostEntry* find_dos(const std::string& dos_name) const;
  const HostEntry* find_host(const std::string& host_name) const;
};

class DirectoryCache {
 public:
  // The listing of a host directory, read again when it may have changed;
  // nullptr with `error` (an errno value) when it cannot be read.
  const HostListing* get(const std::string& host_dir, const HostFaultHook& fault, int& error);
  // Drops what is known about a directory (after this computer changed it).
  void forget(const std::string& host_dir);

 private:
  struct Cached {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
    int64_t read_at_ns = 0;
    std::vector<std::string> raw_names;  // as the host listed them
    HostListing listing;
  };
  // Directories kept at most; beyond it the cache starts afresh.
  static constexpr size_t kMaxDirectories = 64;
  std::unordered_map<std::string, Cached> dirs_;
};

}  // namespace crv::platform
