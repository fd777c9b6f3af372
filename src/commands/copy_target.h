#pragma once
// The target side's file work, shared by Local and Remote copies: making the
// target directories, and writing one file under a temporary name that
// becomes the real entry only once it is whole, with the source's date,
// time and attributes.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "commands/copy_records.h"
#include "platform/dos_fs.h"

namespace crv::commands {

// Local copy: every prefix of `dir` that ends at a backslash after the drive
// and root backslash, then the whole path; failures ignored.
void make_target_directories(platform::DosFs& fs, std::string_view dir);
// Remote copy: nothing when the directory exists, else the same.
void create_target_directories(platform::DosFs& fs, std::string_view dir);

// One target file being written.
class TargetFile {
 public:
  explicit TargetFile(platform::DosFs& fs) : fs_(fs) {}
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;
  ~TargetFile() { discard(); }

  // Starts the file for the entry at `path`; false when it cannot be made.
  // With `host` it is committed under that host name, mode and time.
  bool create(std::string_view path, const platform::HostMeta* host = nullptr);
  // False on a short or failed write.
  bool write(std::span<const uint8_t> data);
  // Copies `count` bytes from an open source; how it ended.
  enum class CopyResult { kDone, kSourceShort, kTargetFailed };
  CopyResult copy_from(platform::FileHandle source, size_t count);
  // Reads back what was written, `buffer` at a time, into `take`; false when
  // it cannot be read.
  template <class Take>
  bool read_back(std::span<uint8_t> buffer, Take take) {
    if (!handle_ || !fs_.seek(*handle_, 0, platform::SeekOrigin::kStart)) return false;
    for (;;) {
      const auto n = fs_.read(*handle_, buffer);
      if (!n) return false;
      if (*n == 0) return true;
      take(std::span<const uint8_t>(buffer.first(*n)));
    }
  }
  // Reads back its first `count` bytes the same way; false when they cannot
  // all be read.
  template <class Take>
  bool read_back_first(uint64_t count, std::span<uint8_t> buffer, Take take) {
    if (!handle_ || !fs_.seek(*handle_, 0, platform::SeekOrigin::kStart)) return false;
    while (count > 0) {
      const auto n = fs_.read(*handle_, buffer.first(std::min<uint64_t>(count, buffer.size())));
      if (!n || *n == 0) return false;
      take(std::span<const uint8_t>(buffer.first(*n)));
      count -= *n;
    }
    return true;
  }
  // The file kept under `key` for the entry at `path` (keep), open again;
  // false when there is none.
  bool reopen(std::string_view path, std::string_view key, const platform::HostMeta* host);
  // Its length; nothing when it cannot be told.
  std::optional<uint64_t> length();
  // Cuts it to `length` bytes, the next write going after them.
  bool cut(uint64_t length);
  // Keeps what was written under `key` for a later copy to go on with.
  void keep(std::string_view key);
  // Gives it the entry's date, time and attributes and puts it in place.
  bool commit(const WorkEntry& e);
  // Drops what was written; an existing target stays as it was.
  void discard();
  bool open() const { return handle_.has_value(); }

 private:
  platform::DosFs& fs_;
  std::optional<platform::FileHandle> handle_;
};

}  // namespace crv::commands
