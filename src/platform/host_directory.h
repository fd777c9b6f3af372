#pragma once
// The names of host directories as the DOS world sees them: each directory's
// host names with their 8.3 names, read once and kept while the directory is
// unchanged. Host access only; no DOS rules beyond the naming.

#include <cstdint>
#include <functional>
#include <optional>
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
// A temporary file kept with what it holds, for a copy to go on with.
inline std::string kept_temp_name(std::string_view key) {
  return std::string(kTempFilePrefix) + "kept." + std::string(key);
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
  // Host names that begin with a dot (".bashrc", ".ssh") are in no listing,
  // and so cannot be reached by any DOS path, unless `show_dot_names`.
  explicit DirectoryCache(bool show_dot_names = false) : show_dot_names_(show_dot_names) {}
  // The listing of a host directory, read again when it may have changed;
  // nullptr with `error` (an errno value) when it cannot be read.
  const HostListing* get(const std::string& host_dir, const HostFaultHook& fault, int& error);
  // Drops what is known about a directory (after this computer changed it).
  void forget(const std::string& host_dir);

  // A change this computer makes to a directory it has listed, kept in the
  // cached listing instead of reading the directory again (a copy into a
  // busy directory would otherwise read it for every file). Only on file
  // systems with sub-second times; when the listing was not current just
  // before the change, the directory is read once more after it.
  bool begin_own_change(const std::string& host_dir);
  // After the change: `added` is a host name that is now in the directory
  // (empty when the change is invisible to listings, such as a temporary
  // file).
  void end_own_change(const std::string& host_dir, bool was_current, const std::string& added);

 private:
  struct Cached {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
    int64_t read_at_ns = 0;
    bool own_change = false;             // the stamps are those of this computer's last change
    std::vector<std::string> raw_names;  // as the host listed them
    HostListing listing;
  };
  // Directories kept at most; beyond it the cache starts afresh.
  static constexpr size_t kMaxDirectories = 64;
  bool show_dot_names_;
  std::unordered_map<std::string, Cached> dirs_;
};

// The host's real-time clock in nanoseconds, the clock file times are stamped by.
int64_t realtime_ns();

// What the stored-attribute extended attribute held for files that searches
// have read, so that a directory listed again asks only about files changed
// since: setting or removing an extended attribute changes the file's ctime.
// A value is kept only when the read began a timestamp tick after that ctime
// (a change in the same tick would leave the ctime as it was). Devices whose
// file system has no extended attributes are remembered, and not asked again.
class StoredBitsMemo {
 public:
  struct Key {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t ctime_ns = 0;
  };
  // True, with `bits` (nullopt: nothing stored), when known for this ctime.
  bool find(const Key& key, std::optional<uint8_t>& bits) const;
  // What a read begun at `read_at_ns` found.
  void keep(const Key& key, int64_t read_at_ns, std::optional<uint8_t> bits);
  bool unsupported(uint64_t device) const;
  void mark_unsupported(uint64_t device);

 private:
  struct Known {
    uint64_t device = 0;
    int64_t ctime_ns = 0;
    std::optional<uint8_t> bits;
  };
  // Files kept at most; beyond it the memo starts afresh.
  static constexpr size_t kMaxFiles = 32768;
  std::unordered_map<uint64_t, Known> by_inode_;
  std::vector<uint64_t> unsupported_devices_;
};

}  // namespace crv::platform
