#pragma once
// DOS file and disk services over the drives of this host. Paths are DOS paths
// ("C:\\UTIL\\X.TXT", "..\\A", "X.TXT"): case-insensitive, backslashes, at most
// 64 characters, resolved against the current drive and directory, and never
// reaching outside a mapped drive. Every call reports success as its result;
// the DOS error code of the last failure is kept in last_error().

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace crv::platform {

// DOS file attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

inline constexpr size_t kMaxDosPath = 64;

// DOS error codes as the DOS calls return them.
enum class DosError : uint8_t {
  kNone = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,  // removing the current directory
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kNotReady = 21,
  kGeneralFailure = 31,
  kFileExists = 80,
  kDiskFull = 0xF0,  // not a DOS code: a write that stored fewer bytes than asked
};

// The 43-byte disk transfer area of find first / find next. Bytes 0-20 are the
// search state; from offset 21: attribute, time, date, size, 13-byte name.
struct FindBlock {
  static constexpr size_t kSize = 43;
  static constexpr size_t kAttrOffset = 21;
  static constexpr size_t kTimeOffset = 22;
  static constexpr size_t kDateOffset = 24;
  static constexpr size_t kSizeOffset = 26;
  static constexpr size_t kNameOffset = 30;
  static constexpr size_t kNameSize = 13;
  std::array<uint8_t, kSize> bytes{};

  uint8_t attr() const { return bytes[kAttrOffset]; }
  uint16_t time() const {
    return static_cast<uint16_t>(bytes[kTimeOffset] | bytes[kTimeOffset + 1] << 8);
  }
  uint16_t date() const {
    return static_cast<uint16_t>(bytes[kDateOffset] | bytes[kDateOffset + 1] << 8);
  }
  uint32_t size() const {
    return static_cast<uint32_t>(bytes[kSizeOffset]) |
           static_cast<uint32_t>(bytes[kSizeOffset + 1]) << 8 |
           static_cast<uint32_t>(bytes[kSizeOffset + 2]) << 16 |
           static_cast<uint32_t>(bytes[kSizeOffset + 3]) << 24;
  }
  // The NUL-terminated name ("README.TXT").
  std::string name() const {
    std::string s;
    for (size_t i = kNameOffset; i < kNameOffset + kNameSize && bytes[i]; ++i)
      s.push_back(static_cast<char>(bytes[i]));
    return s;
  }
};

enum class OpenMode : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

using FileHandle = uint16_t;

// Free space as the DOS call reports it (16-bit cluster arithmetic).
struct DiskFree {
  uint16_t sectors_per_cluster = 0;
  uint16_t available_clusters = 0;
  uint16_t bytes_per_sector = 0;
  uint16_t total_clusters = 0;
};

// Packed DOS date and time of a file.
struct DosStamp {
  uint16_t date = 0;  // (year-1980)<<9 | month<<5 | day
  uint16_t time = 0;  // hour<<11 | minute<<5 | seconds/2
  friend bool operator==(const DosStamp&, const DosStamp&) = default;
};

// What the host keeps of a file or directory beyond its DOS view: its own
// name and, where the file system has them, its permission bits and its
// modification time to the nanosecond.
struct HostMeta {
  std::string name;       // the host name, its bytes as the host keeps them
  uint16_t mode = 0;      // rwx for user, group and other (kHostModeBits) only
  int64_t mtime_s = 0;    // seconds since 1970-01-01 UTC
  uint32_t mtime_ns = 0;  // below 1,000,000,000
  friend bool operator==(const HostMeta&, const HostMeta&) = default;
};
inline constexpr uint16_t kHostModeBits = 0777;

// A host name looked for in a directory: absent, there with its 8.3 name, or
// there but not to be touched (it is no name to give an entry, it leads off
// the drive, or it is not a file or directory of the DOS world).
enum class HostLookup : uint8_t { kAbsent, kFound, kRefused };
struct HostNamed {
  HostLookup found = HostLookup::kRefused;
  std::string dos_name;  // kFound: the 8.3 name it shows under
};

// A disk error that DOS raises as a critical error.
enum class CriticalKind : uint8_t { kWriteProtected = 0, kNotReady = 2, kGeneralFailure = 0x0C };
enum class CriticalAnswer : uint8_t { kIgnore = 0, kRetry = 1, kFail = 3 };
struct CriticalError {
  uint8_t drive = 0;  // 0 = A
  bool writing = false;
  CriticalKind kind = CriticalKind::kGeneralFailure;
};
using CriticalHandler = std::function<CriticalAnswer(const CriticalError&)>;

class DosFs {
 public:
  virtual ~DosFs() = default;

  virtual DosError last_error() const = 0;
  // Installed at start-up; without one, critical errors fail.
  virtual void set_critical_handler(CriticalHandler handler) = 0;
  // On while the calls serve the other computer's requests: a change to a
  // drive it may only read then fails with kAccessDenied.
  virtual void set_serving_peer(bool on) { (void)on; }
  virtual bool serving_peer() const { return false; }

  // Find first / next. `pattern` is a path whose last part may hold * and ?;
  // `attr_mask` admits hidden, system and directory entries as DOS does.
  virtual bool find_first(std::string_view pattern, uint8_t attr_mask, FindBlock& dta) = 0;
  virtual bool find_next(FindBlock& dta) = 0;

  virtual std::optional<FileHandle> open(std::string_view path, OpenMode mode) = 0;
  // Create or truncate, with the given attributes.
  virtual std::optional<FileHandle> create(std::string_view path, uint8_t attr) = 0;
  // Bytes read (0 at end of file), or nothing on failure.
  virtual std::optional<size_t> read(FileHandle h, std::span<uint8_t> buffer) = 0;
  // Bytes written (fewer than asked on a full disk), or nothing on failure.
  virtual std::optional<size_t> write(FileHandle h, std::span<const uint8_t> data) = 0;
  // New position from the start of the file (64-bit on this host).
  virtual std::optional<uint64_t> seek(FileHandle h, int64_t offset, SeekOrigin origin) = 0;
  virtual bool close(FileHandle h) = 0;
  virtual std::optional<DosStamp> get_stamp(FileHandle h) = 0;
  // Applied to the file when it is closed, as DOS does.
  virtual bool set_stamp(FileHandle h, DosStamp stamp) = 0;

  virtual bool remove(std::string_view path) = 0;
  virtual bool rename(std::string_view from, std::string_view to) = 0;
  virtual std::optional<uint8_t> get_attributes(std::string_view path) = 0;
  virtual bool set_attributes(std::string_view path, uint8_t attr) = 0;

  virtual bool make_dir(std::string_view path) = 0;
  virtual bool remove_dir(std::string_view path) = 0;
  virtual bool change_dir(std::string_view path) = 0;

  // 0 = A.
  virtual uint8_t current_drive() const = 0;
  // Selects a drive when it is mapped; returns the number of drive letters
  // (the DOS "last drive" count).
  virtual uint8_t select_drive(uint8_t drive) = 0;
  virtual bool drive_exists(uint8_t drive) const = 0;
  // The current directory of a drive (0 = default, 1 = A) without drive letter
  // and leading backslash, upper case: "" for the root, "UTIL\\NEW".
  virtual std::optional<std::string> current_dir(uint8_t drive) = 0;
  // 0 = default drive, 1 = A.
  virtual std::optional<DiskFree> free_space(uint8_t drive) = 0;

  // Copies up to `count` bytes from the position of `from` to that of `to`
  // (both advance). Fewer bytes than asked: the source ended, or, with
  // last_error() kDiskFull, the target had no room. Nothing on failure. The
  // host may do it without passing the bytes through the program.
  virtual std::optional<size_t> copy_to(FileHandle from, FileHandle to, size_t count) {
    std::array<uint8_t, 0x4000> buffer{};
    size_t done = 0;
    while (done < count) {
      const size_t want = std::min(buffer.size(), count - done);
      const auto got = read(from, std::span<uint8_t>(buffer.data(), want));
      if (!got) return std::nullopt;
      if (*got == 0) break;
      const auto put = write(to, std::span<const uint8_t>(buffer.data(), *got));
      if (!put) return std::nullopt;
      done += *put;
      if (*put < *got) break;
      if (*got < want) break;
    }
    return done;
  }

  // --- Files that appear only when they are complete. A temporary file is
  // written under a name that no directory search shows and no DOS path
  // reaches; committing it puts it in place of its entry in one step, so a
  // reader sees the old file or the whole new one, never a part. File
  // services without this ability refuse (kInvalidFunction).
  //
  // Creates the temporary file for the file entry `path` (in its directory);
  // the handle reads, writes and takes a stamp like any other.
  virtual std::optional<FileHandle> create_temp(std::string_view path) {
    (void)path;
    return std::nullopt;
  }
  // Applies the handle's stamp, gives the file `attr` and puts it in place
  // of its entry (replacing a file of that name), then releases the handle.
  // On failure the temporary file is removed and the entry is as it was.
  virtual bool commit_temp(FileHandle h, uint8_t attr) {
    (void)h;
    (void)attr;
    return false;
  }
  // Releases the handle and removes the temporary file. Closing a temporary
  // file's handle does the same.
  virtual bool discard_temp(FileHandle h) { return close(h); }
  // Removes the temporary files that programs which ended without
  // committing or discarding them left in a directory, and the kept ones
  // (keep_temp) whose keys are not in `keep`.
  virtual void remove_stale_temps(std::string_view dir, std::span<const std::string> keep = {}) {
    (void)dir;
    (void)keep;
  }
  // Keeps the temporary file of `h` with what it holds, under `key` (still
  // a temporary file that no search shows), and releases the handle; a file
  // kept under that key before is replaced.
  virtual bool keep_temp(FileHandle h, std::string_view key) {
    (void)h;
    (void)key;
    return false;
  }
  // The temporary file kept under `key` in the directory of the entry
  // `path`, open again as that entry's temporary file (at its start).
  virtual std::optional<FileHandle> reopen_kept(std::string_view path, std::string_view key) {
    (void)path;
    (void)key;
    return std::nullopt;
  }

  // --- Host names, for copies between two hosts that keep them. File
  // services without them know no host names (nothing, false, refused).
  //
  // The host name, permission bits and time of the entry at `path`.
  virtual std::optional<HostMeta> host_meta(std::string_view path) {
    (void)path;
    return std::nullopt;
  }
  // The entry of directory `dir` with the host name `host_name`.
  virtual HostNamed find_host_name(std::string_view dir, std::string_view host_name) {
    (void)dir;
    (void)host_name;
    return {};
  }
  // Makes the directory `host_name` in `dir` unless it is there, and gives
  // it `mode` with the owner's rwx added (so that it can be filled); its
  // 8.3 name, or nothing when it cannot be made or is no directory.
  virtual std::optional<std::string> make_dir_named(std::string_view dir,
                                                    std::string_view host_name, uint16_t mode) {
    (void)dir;
    (void)host_name;
    (void)mode;
    return std::nullopt;
  }
  // Gives the entry at `path` the permission bits and time of `meta` (its
  // name is not used).
  virtual bool set_host_meta(std::string_view path, const HostMeta& meta) {
    (void)path;
    (void)meta;
    return false;
  }
  // The temporary file of handle `h` is committed under the host name of
  // `meta`, with its permission bits and time in place of the DOS stamp
  // (a read-only attribute still takes the write bits away).
  virtual bool name_temp(FileHandle h, const HostMeta& meta) {
    (void)h;
    (void)meta;
    return false;
  }
};

// The FCB-style parse of a name into its 11-character blank-padded form
// ("*.*" -> "???????????", "A*" -> "A???????   ", "*." -> "????????   ",
// "LONGFILENAME.TXT" -> "LONGFILETXT"); a drive prefix is skipped. Pure.
std::array<char, 11> parse_fcb_name(std::string_view name);

// Sets whether the file calls serve the other computer for the life of the
// scope: on around the handling of its requests, off around this computer's
// own bookkeeping (the report file) done while serving them.
class ServingPeerScope {
 public:
  ServingPeerScope(DosFs& fs, bool on) : fs_(fs), was_(fs.serving_peer()) {
    fs_.set_serving_peer(on);
  }
  ~ServingPeerScope() { fs_.set_serving_peer(was_); }
  ServingPeerScope(const ServingPeerScope&) = delete;
  ServingPeerScope& operator=(const ServingPeerScope&) = delete;

 private:
  DosFs& fs_;
  bool was_;
};

}  // namespace crv::platform
