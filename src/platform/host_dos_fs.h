#pragma once
// The DOS file services over host directories: each mapped drive letter is a
// host directory tree, seen through 8.3 names. Nothing outside the mapped
// drives can be reached by any DOS path. One instance per computer; it keeps
// that computer's current drive and directories, open handles and searches.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/dos_path.h"
#include "platform/drive_map.h"
#include "platform/host_directory.h"

namespace crv::platform {

// Free space in the form of the DOS call: 512-byte sectors, 1 to 64 sectors
// per cluster (the fewest that count the whole drive in 16 bits), free and
// total clusters held to 65535. Past 65535 clusters of 32 KiB
// (2,147,450,880 bytes) free space shows that most.
DiskFree dos_disk_free(uint64_t total_bytes, uint64_t free_bytes);

class HostDosFs final : public DosFs {
 public:
  // DOS handles 0-4 are the standard devices; files get 5-19.
  static constexpr FileHandle kFirstHandle = 5;
  static constexpr size_t kMaxOpenFiles = 15;
  // Searches in progress at once; the oldest is reused beyond it (its next
  // find_next then reports no more files).
  static constexpr size_t kMaxSearches = 32;

  explicit HostDosFs(DriveMap drives);
  ~HostDosFs() override;
  HostDosFs(const HostDosFs&) = delete;
  HostDosFs& operator=(const HostDosFs&) = delete;

  DosError last_error() const override { return last_error_; }
  void set_critical_handler(CriticalHandler handler) override { critical_ = std::move(handler); }
  void set_serving_peer(bool on) override { serving_peer_ = on; }
  bool serving_peer() const override { return serving_peer_; }

  bool find_first(std::string_view pattern, uint8_t attr_mask, FindBlock& dta) override;
  bool find_next(FindBlock& dta) override;

  std::optional<FileHandle> open(std::string_view path, OpenMode mode) override;
  std::optional<FileHandle> create(std::string_view path, uint8_t attr) override;
  std::optional<size_t> read(FileHandle h, std::span<uint8_t> buffer) override;
  std::optional<size_t> write(FileHandle h, std::span<const uint8_t> data) override;
  std::optional<uint64_t> seek(FileHandle h, int64_t offset, SeekOrigin origin) override;
  bool close(FileHandle h) override;
  std::optional<DosStamp> get_stamp(FileHandle h) override;
  bool set_stamp(FileHandle h, DosStamp stamp) override;

  bool remove(std::string_view path) override;
  bool rename(std::string_view from, std::string_view to) override;
  std::optional<uint8_t> get_attributes(std::string_view path) override;
  bool set_attributes(std::string_view path, uint8_t attr) override;

  bool make_dir(std::string_view path) override;
  bool remove_dir(std::string_view path) override;
  bool change_dir(std::string_view path) override;

  uint8_t current_drive() const override { return current_drive_; }
  uint8_t select_drive(uint8_t drive) override;
  bool drive_exists(uint8_t drive) const override { return drives_.mapped(drive); }
  std::optional<std::string> current_dir(uint8_t drive) override;
  std::optional<DiskFree> free_space(uint8_t drive) override;

  std::optional<size_t> copy_to(FileHandle from, FileHandle to, size_t count) override;
  std::optional<FileHandle> create_temp(std::string_view path) override;
  bool commit_temp(FileHandle h, uint8_t attr) override;
  bool discard_temp(FileHandle h) override { return close(h); }
  void remove_stale_temps(std::string_view dir, std::span<const std::string> keep = {}) override;
  bool keep_temp(FileHandle h, std::string_view key) override;
  std::optional<FileHandle> reopen_kept(std::string_view path, std::string_view key) override;

  std::optional<HostMeta> host_meta(std::string_view path) override;
  HostNamed find_host_name(std::string_view dir, std::string_view host_name) override;
  std::optional<std::string> make_dir_named(std::string_view dir, std::string_view host_name,
                                            uint16_t mode) override;
  bool set_host_meta(std::string_view path, const HostMeta& meta) override;
  bool name_temp(FileHandle h, const HostMeta& meta) override;

  // The DOS path ("Z:\\CRV.EXE") under which a host file or directory is
  // seen, when it lies under a drive and every part of it has an 8.3 name.
  std::optional<std::string> dos_path_of(std::string_view host_path);
  // The host path a DOS path names, when it exists.
  std::optional<std::string> host_path_of(std::string_view dos_path);

  // Test seam: consulted before every host call, it can make the call fail
  // with a chosen errno (a read-only file system, a vanished device).
  void set_fault_hook(HostFaultHook hook) { fault_ = std::move(hook); }

 private:
  struct OpenFile;
  struct Search;
  struct Located;
  struct EntryInfo;

  int fault(HostOp op, const std::string& host_path) const;
  // Runs a host call (returning 0 or an errno value); disk errors go to the
  // critical handler, and Retry runs the call again.
  template <class Call>
  int attempt(uint8_t drive, bool writing, Call&& call);
  bool fail(int err, DosError not_found);
  bool fail_dos(DosError error);

  std::optional<DosPath> resolve(std::string_view path, PathUse use);
  // resolve() for a call that changes the file system: refused with
  // kAccessDenied while serving the other computer on a drive it may only read.
  std::optional<DosPath> resolve_for_change(std::string_view path, PathUse use);
  // The host directory of the first `count` parts of a path.
  std::optional<std::string> walk(uint8_t drive, const std::vector<std::string>& parts,
                                  size_t count);
  // One 8.3 name in a host directory; nothing (with last_error set to
  // `not_found` when absent) when it does not exist or leads off the drive.
  std::optional<Located> locate_in(uint8_t drive, const std::string& dir,
                                   const std::string& dos_name, DosError not_found);
  // The entry of a host name in a host directory, checked as above;
  // `dir_fd`, when open, is that directory.
  std::optional<Located> examine(uint8_t drive, const std::string& dir,
                                 const std::string& host_name, DosError not_found,
                                 int dir_fd = -1);
  std::optional<Located> locate(const DosPath& path, DosError not_found);
  // The host directory a DOS directory path names.
  std::optional<std::string> host_dir(const DosPath& path);
  HostNamed find_host_in(uint8_t drive, const std::string& dir, const std::string& host_name);
  const HostListing* listing(uint8_t drive, const std::string& dir);

  uint8_t attributes_of(const std::string& host_path, bool directory, bool writable,
                        std::string_view host_name);
  std::optional<uint8_t> stored_bits(const std::string& host_path);
  // The stored bits of an entry a search lists, asked of the host only when
  // the file changed since they were last read.
  std::optional<uint8_t> listed_stored_bits(const Search& search, const Located& loc);
  bool write_stored_bits(uint8_t drive, const std::string& host_path, uint8_t bits);
  std::optional<EntryInfo> describe(const Search& search, size_t index);
  bool next_match(FindBlock& dta, Search& search, uint8_t mask, uint32_t index);

  OpenFile* file(FileHandle h);
  bool is_current_dir_or_above(uint8_t drive, const std::vector<std::string>& parts) const;
  void start_in(const std::string& host_dir);

  DriveMap drives_;
  DosError last_error_ = DosError::kNone;
  CriticalHandler critical_;
  HostFaultHook fault_;
  uint8_t current_drive_ = kDriveC;
  bool serving_peer_ = false;
  std::array<std::vector<std::string>, kDriveLetters> current_dirs_;
  DirectoryCache cache_;
  StoredBitsMemo stored_memo_;
  std::array<std::unique_ptr<OpenFile>, kMaxOpenFiles> files_;
  std::array<std::unique_ptr<Search>, kMaxSearches> searches_;
  uint16_t search_serial_ = 0;
  uint64_t search_clock_ = 0;
  uint32_t temp_serial_ = 0;
};

}  // namespace crv::platform
