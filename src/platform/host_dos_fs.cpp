/*
 * Carries out DOS file calls on directories of the host. A DOS path is resolved against the
 * current drive and directories, then walked down from the drive's root through cached 8.3
 * listings, and the entry reached is examined with its link resolved before a host call acts on
 * it. Host calls that may meet a device error run inside a retry loop that can ask a
 * critical-error handler, and failures are left as a DOS code in last_error_. Open files live in a
 * table of slots whose index gives the handle, and searches live in a second table that the
 * caller's find block refers to by slot and serial. Complete files can be written under a hidden
 * temporary name and put in place by one rename. Methods that add, remove or rename entries in a
 * listing tell the directory cache.
 */
#include "platform/host_dos_fs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dos_attributes.h"
#include "platform/le_bytes.h"
#include "platform/short_names.h"

namespace crv::platform {

// One open handle, owned by its slot in files_. There is no destructor that closes fd, so code
// that empties a slot must close the descriptor itself first, as close, commit_temp, keep_temp and
// the destructor of HostDosFs do.
struct HostDosFs::OpenFile {
  int fd = -1;
  uint8_t drive = 0;
  std::string path;  // the host file, links resolved
  OpenMode mode = OpenMode::kRead;
  // Set by write and copy_to, also for a write of no bytes. At close it makes an ordinary file
  // marked for backup again; a temporary file gets its attributes from commit_temp instead.
  bool written = false;
  // Held back because later writes would move the file's time again. get_stamp reports it while it
  // waits, and commit_temp applies it too unless `host` is set.
  std::optional<DosStamp> stamp;  // applied when the handle is closed
  // The write permission is taken away last: storing DOS attributes in an extended attribute needs
  // it, and close may still have to add the archive bit.
  bool read_only_at_close = false;
  // A temporary file: the directory that holds it and its entry, its own
  // host name and the 8.3 name of the entry it is committed to.
  bool temp = false;
  std::string temp_dir;
  std::string temp_name;
  std::string entry_dos;
  // Between two hosts: the host name, mode and time it is committed with.
  std::optional<HostMeta> host;
};

// What a lookup found. Removing and renaming act on `entry`, so a link itself goes; opening and
// attributes act on `target`. For a link, the mode, times, size and key below are those of what it
// names. For a drive's root just the entry, target, directory and writable fields are filled, so
// callers that need `parent` or `host_name` turn the root away first.
struct HostDosFs::Located {
  std::string parent;     // the host directory that holds the entry
  std::string host_name;  // empty for a drive's root
  std::string entry;      // the entry itself (a symbolic link stays a link)
  std::string target;     // what it names, links resolved
  bool directory = false;
  bool writable = false;  // the owner may write
  bool link = false;
  int64_t mtime = 0;  // seconds
  uint32_t mtime_ns = 0;
  uint16_t mode = 0;  // the permission bits kept across hosts
  uint64_t size = 0;
  StoredBitsMemo::Key file;  // of the target
};

// A search in progress. The names are fixed by find_first, while attributes, time and size are
// read when an entry is about to be shown. The find block holds an index into `candidates`, so
// that list must not change once the search has started.
struct HostDosFs::Search {
  struct Candidate {
    std::string host;
    std::string dos;
    uint8_t dot = 0;  // 1 for ".", 2 for ".."
  };
  Search() = default;
  // A copy would close dir_fd a second time.
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  ~Search() {
    if (dir_fd >= 0) ::close(dir_fd);
  }
  // Compared with the serial in the find block, which tells a search from an earlier one that had
  // the same slot.
  uint16_t serial = 0;
  // Value of search_clock_ at the last find call; when the table is full, the search with the
  // lowest one gives way.
  uint64_t last_use = 0;
  uint8_t drive = 0;
  // Taken before the directory is listed, and so before any stored attribute is read for this
  // search. listed_stored_bits passes it on as the read time.
  int64_t started_ns = 0;
  int dir_fd = -1;  // `dir`, held so that each entry is looked up in it alone
  std::string dir;
  std::string parent_dir;  // for the ".." entry
  std::vector<Candidate> candidates;
};

// What describe hands to next_match for the find block. A directory has size 0, and a file's size
// is capped to 32 bits.
struct HostDosFs::EntryInfo {
  uint8_t attr = 0;
  DosStamp stamp;
  uint32_t size = 0;
  std::string name;
};

namespace {

// The search state in bytes 0-20 of the find block.
namespace find_state {
constexpr size_t kDrive = 0;    // 1 = A
constexpr size_t kPattern = 1;  // 11 bytes, FCB form
constexpr size_t kMask = 12;
// The candidate to start from at the next call. It is moved past an entry once that entry has been
// returned, so an entry that was skipped is not examined again.
constexpr size_t kNextIndex = 13;  // u32
constexpr size_t kSlot = 17;       // u16
constexpr size_t kSerial = 19;     // u16
// The serial takes bytes 19 and 20, so the state ends exactly where the fields a DOS program reads
// begin, at byte 21.
static_assert(kSerial + 2 == FindBlock::kAttrOffset);
}  // namespace find_state

constexpr uint16_t kBytesPerSector = 512;
// 64 sectors of 512 bytes: the largest cluster whose byte count still fits
// the 16-bit product DOS programs form from the two values.
constexpr uint16_t kMaxSectorsPerCluster = 64;
constexpr uint64_t kMaxClusters = 0xFFFF;
// Read-only clears all three write bits, so 0664 becomes 0444. Whether an entry counts as writable
// is decided by the owner's bit alone.
constexpr mode_t kAllWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr uint8_t kLastDriveMinimum = 5;  // DOS's default LASTDRIVE=E
// Candidates of a search beyond which opening its directory costs less than
// the full-path lookups it saves.
constexpr size_t kHeldDirectoryAbove = 4;

// Picks the host errors that are put to the critical-error handler. For anything else, success
// included, it gives nullopt and attempt returns at once. dos_error_of names the same errors for
// when the answer was not to retry.
std::optional<CriticalKind> critical_kind(int err) {
  switch (err) {
    case EROFS:
      return CriticalKind::kWriteProtected;
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO:
      return CriticalKind::kNotReady;
    case EIO:
      return CriticalKind::kGeneralFailure;
    default:
      return std::nullopt;
  }
}

// ENOENT means different things to different calls, so the caller says what it stands for: a
// missing file, a missing directory or the end of a search. A full disk would come out as access
// denied here, which is why write and copy_to test disk_full before they call fail.
DosError dos_error_of(int err, DosError not_found) {
  switch (err) {
    case 0:
      return DosError::kNone;
    case EROFS:
      return DosError::kWriteProtected;
    case ENOMEDIUM:
    case ENODEV:
    case ENXIO:
      return DosError::kNotReady;
    case EIO:
      return DosError::kGeneralFailure;
    case ENOENT:
      return not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case EXDEV:
      return DosError::kNotSameDevice;
    case EINVAL:
      return DosError::kInvalidFunction;
    default:  // EACCES, EPERM, EEXIST, ENOTEMPTY, ENOSPC, EBUSY ...
      return DosError::kAccessDenied;
  }
}

// The root needs its own case: "/" and "a" give "/a", where plain joining would give "//a".
std::string join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Gives the absolute path with links resolved, or nullopt when part of it does not exist or cannot
// be reached. realpath allocates the result, so it is freed here after the copy.
std::optional<std::string> real_path(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  free(resolved);
  return out;
}

int64_t mtime_of(const struct stat& st) { return static_cast<int64_t>(st.st_mtim.tv_sec); }

// Opens a path that must hold no symbolic link (every path opened here has
// its links resolved and checked already): a link swapped in since then makes
// the open fail instead of leading off the drive.
int open_without_links(const std::string& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  // openat2 refuses a mode that is not zero when no file is to be created.
  how.mode = (flags & O_CREAT) ? mode : 0;
  // Covers each component of the path, whereas O_NOFOLLOW looks at the last one only.
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  // Only a kernel that lacks the call goes on to plain open. Other errors, a link in the path
  // among them, are returned with errno untouched for the caller.
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return ::open(path.c_str(), flags, mode);  // a kernel before 5.6
}

// A descriptor closed when it goes out of scope.
class HostFd {
 public:
  // Takes over the descriptor. A negative value is allowed and stands for an open that failed;
  // callers test get() and then read errno.
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Two owners would close the same descriptor twice. open_dir can still return a HostFd, because
  // the result is built directly in the caller.
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Names are changed relative to their directory, held open without links,
// so that a link swapped in after the check cannot redirect the change.
HostFd open_dir(const std::string& dir) {
  // O_PATH gives a handle that serves as the base of the calls ending in "at" without needing read
  // permission on the directory. It cannot be read from, so remove_stale_temps opens "." through
  // it to list names.
  return HostFd(open_without_links(dir, O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
}

// Needs a path with a slash in it. "/srv/a.txt" gives "/srv" and "a.txt"; "/a" gives "/" and "a",
// where cutting at the slash would leave an empty directory name.
std::pair<std::string, std::string> split_parent(const std::string& path) {
  size_t slash = path.rfind('/');
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// Returns 0 or an errno value, as the helpers below do. With flags 0 it removes a file or a link,
// with AT_REMOVEDIR an empty directory.
int unlink_in(const std::string& dir, const std::string& name, int flags) {
  HostFd d = open_dir(dir);
  if (d.get() < 0) return errno;
  // The result is worked out before the destructor of `d` closes the directory, so that close
  // cannot change the errno reported.
  return unlinkat(d.get(), name.c_str(), flags) == 0 ? 0 : errno;
}

int make_dir_in(const std::string& dir, const std::string& name) {
  HostFd d = open_dir(dir);
  if (d.get() < 0) return errno;
  return mkdirat(d.get(), name.c_str(), 0777) == 0 ? 0 : errno;
}

// Renames without replacing an existing target, which is reported as EEXIST and so reaches DOS as
// access denied. commit_temp calls renameat itself, because there replacing the old entry is what
// is wanted.
int rename_between(const std::string& from_dir, const std::string& from_name,
                   const std::string& to_dir, const std::string& to_name) {
  HostFd from = open_dir(from_dir);
  if (from.get() < 0) return errno;
  HostFd to = open_dir(to_dir);
  if (to.get() < 0) return errno;
  // The kernel checks for the target and renames in one step, so a name that appears after the
  // listing was read is not overwritten.
  if (renameat2(from.get(), from_name.c_str(), to.get(), to_name.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse an existing target by itself.
  struct stat st {};
  // Links are not followed, so one that leads nowhere still counts as an existing target.
  if (fstatat(to.get(), to_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(from.get(), from_name.c_str(), to.get(), to_name.c_str()) == 0 ? 0 : errno;
}

// Changes the mode of the named entry itself. A link is refused, so that the mode of whatever it
// leads to stays as it is; pass a path whose links are already resolved.
int chmod_path(const std::string& path, mode_t mode) {
  auto [dir, name] = split_parent(path);
  HostFd d = open_dir(dir);
  if (d.get() < 0) return errno;
  if (fchmodat(d.get(), name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0) return 0;
  if (errno != EOPNOTSUPP) return errno;
  // Without /proc the C library cannot refuse links itself.
  struct stat st {};
  if (fstatat(d.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  return fchmodat(d.get(), name.c_str(), mode, 0) == 0 ? 0 : errno;
}

// Opened for reading because a directory can carry DOS attributes too and cannot be opened for
// writing. O_NONBLOCK keeps the open from waiting should the name turn out to be a pipe.
int set_xattr_path(const std::string& path, const std::string& value) {
  HostFd f(open_without_links(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0));
  if (f.get() < 0) return errno;
  return fsetxattr(f.get(), kDosAttribXattr, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

// Errors after which write and copy_to return the count stored so far instead of failing.
bool disk_full(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

}  // namespace

// `drives` has been moved from when cache_ is built, so the dot-file setting is read from the
// member. This relies on drives_ being declared before cache_ in the class.
HostDosFs::HostDosFs(DriveMap drives)
    : drives_(std::move(drives)), cache_(drives_.show_dotfiles) {
  for (uint8_t d = 0; d < kDriveLetters; ++d) {
    if (drives_.mapped(d)) {
      current_drive_ = d;  // the first mapped drive, unless C: or the start-up directory says else
      break;
    }
  }
  if (drives_.mapped(kDriveC)) current_drive_ = kDriveC;
  // Comes last so that a usable start-up directory overrides both choices above. When it cannot be
  // used, the drive chosen so far stays.
  if (!drives_.start_dir.empty()) start_in(drives_.start_dir);
}

// Handles still open are only released here: a waiting stamp, archive mark or read-only mark is
// applied by close alone. Temporary files that were not committed are removed; those given to
// keep_temp have left the table and stay on the disk.
HostDosFs::~HostDosFs() {
  for (auto& f : files_) {
    if (!f) continue;
    ::close(f->fd);
    if (f->temp) unlink_in(f->temp_dir, f->temp_name, 0);
  }
}

// Nothing changes unless the directory lies on a mapped drive, has a DOS path and can be walked to
// its end. Only then are the drive and its current directory set, both together.
void HostDosFs::start_in(const std::string& host_dir) {
  auto dos = dos_path_of(host_dir);
  if (!dos) return;
  auto path = resolve(*dos, PathUse::kDirectory);
  if (!path || !walk(path->drive, path->parts, path->parts.size())) return;
  current_drive_ = path->drive;
  current_dirs_[path->drive] = path->parts;
}

// Without a hook the answer is 0, which lets the real call go ahead.
int HostDosFs::fault(HostOp op, const std::string& host_path) const {
  return fault_ ? fault_(op, host_path) : 0;
}

// Runs a host call, which returns 0 or an errno value, and repeats it while the critical-error
// handler answers retry. The call may thus run many times and must set its results afresh at each
// run. ENOENT comes back after one run; EIO with the answers retry and then fail comes back after
// two. With no handler set, the answer is fail.
template <class Call>
int HostDosFs::attempt(uint8_t drive, bool writing, Call&& call) {
  for (;;) {
    int err = call();
    auto kind = critical_kind(err);
    if (!kind) return err;
    CriticalAnswer answer =
        critical_ ? critical_(CriticalError{drive, writing, *kind}) : CriticalAnswer::kFail;
    // Ignore would have the call report success over a disk error: taken as Fail.
    if (answer != CriticalAnswer::kRetry) return err;
  }
}

// Returns false so that bool methods can report and leave in one statement. Methods with an
// optional result call it and then return nullopt.
bool HostDosFs::fail(int err, DosError not_found) {
  last_error_ = dos_error_of(err, not_found);
  return false;
}

bool HostDosFs::fail_dos(DosError error) {
  last_error_ = error;
  return false;
}

// Turns the text into a drive and 8.3 parts, using the current directory of a mapped drive; an
// unmapped drive yields a null pointer. Whether the parts exist on the host is found out later by
// walk and locate.
std::optional<DosPath> HostDosFs::resolve(std::string_view path, PathUse use) {
  DosError error = DosError::kNone;
  auto resolved = resolve_dos_path(
      path, use, current_drive_,
      [this](uint8_t d) -> const std::vector<std::string>* {
        return drives_.mapped(d) ? &current_dirs_[d] : nullptr;
      },
      error);
  if (!resolved) fail_dos(error);
  return resolved;
}

// Methods that change something by path come through here in place of resolve. commit_temp and
// keep_temp work on a handle and make no such check; their handle came from create_temp or
// reopen_kept, which did.
std::optional<DosPath> HostDosFs::resolve_for_change(std::string_view path, PathUse use) {
  auto resolved = resolve(path, use);
  // The other computer may read these drives, never change them.
  if (resolved && serving_peer_ && drives_.read_only_to_peer[resolved->drive]) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  return resolved;
}

// The pointer belongs to cache_ and may end with the next call that reads or forgets a listing, so
// copy what is needed later. examine does not touch the cache, and its callers may hold an entry
// across it.
const HostListing* HostDosFs::listing(uint8_t drive, const std::string& dir) {
  const HostListing* found = nullptr;
  int err = attempt(drive, false, [&] {
    int e = 0;
    found = cache_.get(dir, fault_, e);
    return found ? 0 : e;
  });
  if (!found) fail(err, DosError::kPathNotFound);
  return found;
}

// One step down: the 8.3 name is looked up in the listing and the host name found there is
// examined. `not_found` is reported both when the name is not listed and when the host entry has
// gone since.
std::optional<HostDosFs::Located> HostDosFs::locate_in(uint8_t drive, const std::string& dir,
                                                       const std::string& dos_name,
                                                       DosError not_found) {
  const HostListing* names = listing(drive, dir);
  if (!names) return std::nullopt;
  const HostEntry* e = names->find_dos(dos_name);
  if (!e) {
    fail_dos(not_found);
    return std::nullopt;
  }
  return examine(drive, dir, e->host, not_found);
}

// Looks at one host entry by its host name. With a `dir_fd` of 0 or more the name is looked up in
// that open directory, otherwise by its full path. Failure leaves the reason in last_error_, so
// callers for whom a missing entry is no error save and restore that value.
std::optional<HostDosFs::Located> HostDosFs::examine(uint8_t drive, const std::string& dir,
                                                     const std::string& host_name,
                                                     DosError not_found, int dir_fd) {
  Located loc;
  loc.parent = dir;
  loc.host_name = host_name;
  loc.entry = join(dir, host_name);
  loc.target = loc.entry;
  struct stat st {};
  int err = attempt(drive, false, [&] {
    if (int f = fault(HostOp::kStat, loc.entry)) return f;
    // The entry is first seen as itself, so that a link can be told from what it names.
    int r = dir_fd >= 0 ? fstatat(dir_fd, host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                        : lstat(loc.entry.c_str(), &st);
    return r == 0 ? 0 : errno;
  });
  if (err) {
    fail(err, not_found);
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode)) {
    // A link is followed only while it stays on the drive.
    loc.link = true;
    auto real = real_path(loc.entry);
    // The last test fills `st` again from the target, so the type check and all fields below
    // describe what the link leads to. A link that is broken or leads outside the drive's root is
    // reported as if the name did not exist.
    if (!real || !host_path_under(*real, drives_.roots[drive]) || stat(real->c_str(), &st) != 0) {
      fail_dos(not_found);
      return std::nullopt;
    }
    loc.target = *real;
  }
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
    fail_dos(not_found);  // devices, pipes and sockets are not files of the DOS world
    return std::nullopt;
  }
  loc.directory = S_ISDIR(st.st_mode);
  loc.writable = (st.st_mode & S_IWUSR) != 0;
  loc.mtime = mtime_of(st);
  loc.mtime_ns = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  loc.mode = static_cast<uint16_t>(st.st_mode & kHostModeBits);
  loc.size = static_cast<uint64_t>(st.st_size);
  // Device and inode name the file, and the ctime in nanoseconds tells its state: 5 s and 20 ns
  // give 5'000'000'020.
  loc.file = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
              static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
  return loc;
}

// Follows the first `count` parts from the drive's root and returns the host directory reached.
// Callers pass one less than the number of parts to get the parent of an entry. With a count of 0
// the root comes back without being looked at.
std::optional<std::string> HostDosFs::walk(uint8_t drive, const std::vector<std::string>& parts,
                                           size_t count) {
  std::string dir = drives_.roots[drive];
  for (size_t i = 0; i < count; ++i) {
    auto loc = locate_in(drive, dir, parts[i], DosError::kPathNotFound);
    if (!loc) {
      if (last_error_ == DosError::kFileNotFound) last_error_ = DosError::kPathNotFound;
      return std::nullopt;
    }
    if (!loc->directory) {
      fail_dos(DosError::kPathNotFound);
      return std::nullopt;
    }
    // The resolved target and not the entry: later opens refuse a path that has a link anywhere in
    // it.
    dir = loc->target;
  }
  return dir;
}

// The root has no entry in any listing, so its result is put together by hand. For other paths the
// parent is walked first, where a missing part is always a missing path, and `not_found` applies
// to the last part.
std::optional<HostDosFs::Located> HostDosFs::locate(const DosPath& path, DosError not_found) {
  if (path.parts.empty()) {
    Located root;
    root.entry = root.target = drives_.roots[path.drive];
    root.directory = true;
    struct stat st {};
    root.writable = stat(root.target.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
    return root;
  }
  auto dir = walk(path.drive, path.parts, path.parts.size() - 1);
  if (!dir) return std::nullopt;
  return locate_in(path.drive, *dir, path.parts.back(), not_found);
}

// Gives nullopt when nothing is stored or it cannot be read; callers then use
// default_stored_attributes. A value longer than the buffer makes getxattr fail and so counts as
// nothing stored.
std::optional<uint8_t> HostDosFs::stored_bits(const std::string& host_path) {
  if (fault(HostOp::kGetXattr, host_path)) return std::nullopt;
  char value[32];
  ssize_t n = getxattr(host_path.c_str(), kDosAttribXattr, value, sizeof value);
  if (n <= 0) return std::nullopt;
  return decode_dos_attrib(std::string_view(value, static_cast<size_t>(n)));
}

// The same answer as stored_bits, but remembered for searches, which would otherwise ask the host
// about each file every time. The fault hook comes before the memo, so a test can make the read
// fail even for a file already known.
std::optional<uint8_t> HostDosFs::listed_stored_bits(const Search& search, const Located& loc) {
  if (fault(HostOp::kGetXattr, loc.target)) return std::nullopt;
  if (stored_memo_.unsupported(loc.file.device)) return std::nullopt;
  std::optional<uint8_t> bits;
  if (stored_memo_.find(loc.file, bits)) return bits;
  char value[32];
  ssize_t n = getxattr(loc.target.c_str(), kDosAttribXattr, value, sizeof value);
  if (n > 0) bits = decode_dos_attrib(std::string_view(value, static_cast<size_t>(n)));
  // A file system without extended attributes is noted once for its device. An answer of "nothing
  // stored" (ENODATA or an empty value) is kept like a value; other errors are not kept, and the
  // next search asks again.
  if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
    stored_memo_.mark_unsupported(loc.file.device);
  } else if (n >= 0 || errno == ENODATA) {
    // The search's start is earlier than this read: a safe lower bound.
    stored_memo_.keep(loc.file, search.started_ns, bits);
  }
  return bits;
}

// The path must have its links resolved, and the file must have its write permission at this
// moment. set_attributes grants it for a while; commit_temp calls this before it takes the
// permission away.
bool HostDosFs::write_stored_bits(uint8_t drive, const std::string& host_path, uint8_t bits) {
  std::string value = encode_dos_attrib(bits);
  int err = attempt(drive, true, [&] {
    if (int f = fault(HostOp::kSetXattr, host_path)) return f;
    return set_xattr_path(host_path, value);
  });
  // A file system without extended attributes keeps only what the default
  // rule gives.
  if (err == ENOTSUP || err == EOPNOTSUPP) return true;
  return err == 0 || fail(err, DosError::kFileNotFound);
}

// The directory and read-only bits come from the host's file type and mode; the rest is stored, or
// follows the default rule. describe puts the same value together for searches by way of the memo.
uint8_t HostDosFs::attributes_of(const std::string& host_path, bool directory, bool writable,
                                 std::string_view host_name) {
  uint8_t attr = directory ? kAttrDirectory : 0;
  if (!writable) attr |= kAttrReadOnly;
  auto stored = stored_bits(host_path);
  return attr | (stored ? *stored : default_stored_attributes(directory, host_name));
}

// ---------------------------------------------------------------- find

std::optional<HostDosFs::EntryInfo> HostDosFs::describe(const Search& search, size_t index) {
  // nullopt tells next_match to pass over the entry. The index must be below the number of
  // candidates, which the loop there ensures.
  const Search::Candidate& c = search.candidates[index];
  EntryInfo info;
  struct stat st {};
  if (c.dot) {
    const std::string& dir = c.dot == 1 ? search.dir : search.parent_dir;
    // The dot entries are not in the listing; their time is read from the directories they stand
    // for.
    if (stat(dir.c_str(), &st) != 0) return std::nullopt;
    info.attr = kAttrDirectory;
    info.stamp = dos_stamp_from_unix(mtime_of(st));
    info.name = c.dot == 1 ? "." : "..";
    return info;
  }
  // An entry that went away since find first is passed over without a trace.
  const DosError kept = last_error_;
  auto loc = examine(search.drive, search.dir, c.host, DosError::kNoMoreFiles, search.dir_fd);
  last_error_ = kept;
  if (!loc) return std::nullopt;
  auto stored = listed_stored_bits(search, *loc);
  info.attr = (loc->directory ? kAttrDirectory : 0) | (loc->writable ? 0 : kAttrReadOnly) |
              (stored ? *stored : default_stored_attributes(loc->directory, loc->host_name));
  info.stamp = dos_stamp_from_unix(loc->mtime);
  // The find block has 32 bits for the size. A file of 5 GiB shows 0xFFFFFFFF, where cutting off
  // the upper bits would show 1 GiB.
  if (!loc->directory)
    info.size = static_cast<uint32_t>(std::min<uint64_t>(loc->size, 0xFFFFFFFFu));
  info.name = c.dos;
  return info;
}

// Goes on from `index` to the first entry that still exists and is admitted by the mask, writes it
// into the find block and notes where to continue. When none is left the search is destroyed, and
// `search` must not be used after that.
bool HostDosFs::next_match(FindBlock& dta, Search& search, uint8_t mask, uint32_t index) {
  std::span<uint8_t> b(dta.bytes);
  for (; index < search.candidates.size(); ++index) {
    auto info = describe(search, index);
    if (!info || !admitted_by_mask(info->attr, mask)) continue;
    put_u8(b, FindBlock::kAttrOffset, info->attr);
    put_u16le(b, FindBlock::kTimeOffset, info->stamp.time);
    put_u16le(b, FindBlock::kDateOffset, info->stamp.date);
    put_u32le(b, FindBlock::kSizeOffset, info->size);
    put_text(b, FindBlock::kNameOffset, FindBlock::kNameSize, info->name);
    put_u32le(b, find_state::kNextIndex, index + 1);
    return true;
  }
  // The search is over: its slot is free again.
  for (auto& s : searches_)
    if (s.get() == &search) s.reset();
  // A further find_next with the same block ends the same way, since its slot is now empty or
  // holds another serial.
  return fail_dos(DosError::kNoMoreFiles);
}

bool HostDosFs::find_first(std::string_view pattern, uint8_t attr_mask, FindBlock& dta) {
  auto path = resolve(pattern, PathUse::kPattern);
  if (!path) return false;
  auto search = std::make_unique<Search>();
  search->drive = path->drive;
  // For a pattern, the parts name the directory and the last component is kept apart:
  // C:\DOCS\*.TXT has the one part DOCS. No parts means the root, which shows no dot entries.
  if (path->parts.empty()) {
    search->dir = drives_.roots[path->drive];
  } else {
    auto parent = walk(path->drive, path->parts, path->parts.size() - 1);
    if (!parent) return false;
    auto here = locate_in(path->drive, *parent, path->parts.back(), DosError::kPathNotFound);
    if (!here) return false;
    if (!here->directory) return fail_dos(DosError::kPathNotFound);
    search->parent_dir = *parent;
    search->dir = here->target;
    // A subdirectory shows "." and ".." first, as DOS keeps them in it.
    if (fcb_matches(*path->pattern, dot_entry_fcb(false)))
      search->candidates.push_back({"", ".", 1});
    if (fcb_matches(*path->pattern, dot_entry_fcb(true)))
      search->candidates.push_back({"", "..", 2});
  }
  // Must come before the listing and the attribute reads. A later time could make the memo trust a
  // value read before the file's last change.
  search->started_ns = realtime_ns();
  const HostListing* names = listing(path->drive, search->dir);
  if (!names) return false;

  // The names are copied, so the search does not depend on the cached listing staying alive.
  for (const HostEntry& e : names->entries)
    if (fcb_matches(*path->pattern, e.fcb)) search->candidates.push_back({e.host, e.dos, 0});
  // A search of many entries holds its directory, each entry then looked up
  // in it alone; without it (or for a few) by the entry's full path.
  if (search->candidates.size() > kHeldDirectoryAbove)
    search->dir_fd = open_without_links(search->dir, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);

  // Takes the first free slot, or else the search unused for longest. With last uses 7, 3 and 9
  // and no free slot, the second one is replaced; its owner then gets "no more files" from
  // find_next.
  size_t slot = 0;
  for (size_t i = 0; i < searches_.size(); ++i) {
    if (!searches_[i]) {
      slot = i;
      break;
    }
    if (searches_[i]->last_use < searches_[slot]->last_use) slot = i;
  }
  // Serial 0 is skipped when the counter wraps, so a find block filled with zeros does not match a
  // search.
  if (++search_serial_ == 0) search_serial_ = 1;
  search->serial = search_serial_;
  search->last_use = ++search_clock_;
  searches_[slot] = std::move(search);

  dta.bytes.fill(0);
  std::span<uint8_t> b(dta.bytes);
  put_u8(b, find_state::kDrive, static_cast<uint8_t>(path->drive + 1));
  for (size_t i = 0; i < path->pattern->size(); ++i)
    b[find_state::kPattern + i] = static_cast<uint8_t>((*path->pattern)[i]);
  put_u8(b, find_state::kMask, attr_mask);
  put_u16le(b, find_state::kSlot, static_cast<uint16_t>(slot));
  put_u16le(b, find_state::kSerial, searches_[slot]->serial);
  if (next_match(dta, *searches_[slot], attr_mask, 0)) return true;
  // next_match reports the end of a search; a search that shows nothing at all is a missing file
  // to the caller. The slot has already been freed.
  return fail_dos(DosError::kFileNotFound);
}

bool HostDosFs::find_next(FindBlock& dta) {
  std::span<const uint8_t> b(dta.bytes);
  // The block lies in the caller's hands and may hold anything, so the slot is checked against the
  // table and the serial against the search in it. A next index that is too large merely ends the
  // search.
  uint16_t slot = get_u16le(b, find_state::kSlot);
  if (slot >= searches_.size() || !searches_[slot] ||
      searches_[slot]->serial != get_u16le(b, find_state::kSerial))
    return fail_dos(DosError::kNoMoreFiles);
  Search& search = *searches_[slot];
  search.last_use = ++search_clock_;
  return next_match(dta, search, get_u8(b, find_state::kMask),
                    get_u32le(b, find_state::kNextIndex));
}

// ---------------------------------------------------------------- handles

HostDosFs::OpenFile* HostDosFs::file(FileHandle h) {
  // The range is checked before the table is indexed. The pointer stays valid until the slot is
  // emptied, so it must not be used after close(h).
  if (h >= kFirstHandle && h < kFirstHandle + kMaxOpenFiles && files_[h - kFirstHandle])
    return files_[h - kFirstHandle].get();
  fail_dos(DosError::kInvalidHandle);
  return nullptr;
}

std::optional<FileHandle> HostDosFs::open(std::string_view dos_path, OpenMode mode) {
  // Opening for reading is allowed even on a drive that the other computer may not change.
  auto path = mode == OpenMode::kRead ? resolve(dos_path, PathUse::kFile)
                                      : resolve_for_change(dos_path, PathUse::kFile);
  if (!path) return std::nullopt;
  if (path->parts.empty()) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  auto loc = locate(*path, DosError::kFileNotFound);
  if (!loc) return std::nullopt;
  // Decided from the mode bits and not left to the host, which would let a privileged user write
  // to a read-only file.
  if (loc->directory || (mode != OpenMode::kRead && !loc->writable)) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  // A free slot is found before the host file is opened, so running out of handles leaves no
  // descriptor behind.
  auto slot = std::find(files_.begin(), files_.end(), nullptr);
  if (slot == files_.end()) {
    fail_dos(DosError::kTooManyOpenFiles);
    return std::nullopt;
  }
  int access = mode == OpenMode::kRead ? O_RDONLY : mode == OpenMode::kWrite ? O_WRONLY : O_RDWR;
  int fd = -1;
  int err = attempt(path->drive, mode != OpenMode::kRead, [&] {
    if (int f = fault(HostOp::kOpen, loc->target)) return f;
    fd =
        open_without_links(loc->target, access | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0);
    return fd < 0 ? errno : 0;
  });
  if (err) {
    fail(err, DosError::kFileNotFound);
    return std::nullopt;
  }
  struct stat st {};
  // O_NONBLOCK above lets the open return even for a pipe; anything but a regular file is then
  // turned away here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped under us
    ::close(fd);
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->drive = path->drive;
  f->path = loc->target;
  f->mode = mode;
  *slot = std::move(f);
  return static_cast<FileHandle>(kFirstHandle + (slot - files_.begin()));
}

// Empties an existing file or makes a new one, and opens it for reading and writing in both cases.
// Volume labels and directories cannot be made this way.
std::optional<FileHandle> HostDosFs::create(std::string_view dos_path, uint8_t attr) {
  auto path = resolve_for_change(dos_path, PathUse::kFile);
  if (!path) return std::nullopt;
  if (path->parts.empty() || (attr & (kAttrVolume | kAttrDirectory))) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  auto parent = walk(path->drive, path->parts, path->parts.size() - 1);
  if (!parent) return std::nullopt;
  const HostListing* names = listing(path->drive, *parent);
  if (!names) return std::nullopt;
  // Kept as a bool because locate_in below asks the cache for the listing again, after which
  // `names` may no longer be valid.
  bool exists = names->find_dos(path->parts.back()) != nullptr;

  auto slot = std::find(files_.begin(), files_.end(), nullptr);
  if (slot == files_.end()) {
    fail_dos(DosError::kTooManyOpenFiles);
    return std::nullopt;
  }
  std::string target;
  std::string host_name;
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  if (exists) {
    // An existing name is reused, whatever its case on the host.
    auto loc = locate_in(path->drive, *parent, path->parts.back(), DosError::kAccessDenied);
    if (!loc) return std::nullopt;
    if (loc->directory || !loc->writable) {
      fail_dos(DosError::kAccessDenied);
      return std::nullopt;
    }
    target = loc->target;
    host_name = loc->host_name;
    flags |= O_TRUNC;
  } else {
    host_name = host_name_for_new(path->parts.back());
    target = join(*parent, host_name);
    // A host name that exists but is in no listing, or has appeared since, makes the call fail
    // instead of being emptied.
    flags |= O_CREAT | O_EXCL;
  }
  int fd = -1;
  int err = attempt(path->drive, true, [&] {
    if (int f = fault(HostOp::kOpen, target)) return f;
    fd = open_without_links(target, flags, 0666);
    return fd < 0 ? errno : 0;
  });
  // Done even when the open failed, so that the next listing is read from the host. Emptying an
  // existing file adds no name and needs none of this.
  if (!exists) cache_.forget(*parent);
  if (err) {
    fail(err, DosError::kPathNotFound);
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  // DOS marks a created file for backup.
  uint8_t wanted = (attr | kAttrArchive) & kStoredAttrBits;
  // The extended attribute is written only when the stored or default bits differ from those
  // wanted.
  auto stored = stored_bits(target);
  if ((stored ? *stored : default_stored_attributes(false, host_name)) != wanted &&
      !write_stored_bits(path->drive, target, wanted)) {
    ::close(fd);
    return std::nullopt;
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->drive = path->drive;
  f->path = target;
  f->mode = OpenMode::kReadWrite;
  f->read_only_at_close = (attr & kAttrReadOnly) != 0;
  *slot = std::move(f);
  return static_cast<FileHandle>(kFirstHandle + (slot - files_.begin()));
}

// Repeats the host read until the buffer is full or the file ends, since one read may return less
// than was asked. A short count therefore means the end of the file; an error part-way gives
// nullopt and not the count so far.
std::optional<size_t> HostDosFs::read(FileHandle h, std::span<uint8_t> buffer) {
  OpenFile* f = file(h);
  if (!f) return std::nullopt;
  if (f->mode == OpenMode::kWrite) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  size_t total = 0;
  while (total < buffer.size()) {
    ssize_t n = 0;
    int err = attempt(f->drive, false, [&] {
      if (int e = fault(HostOp::kRead, f->path)) return e;
      do {
        n = ::read(f->fd, buffer.data() + total, buffer.size() - total);
      } while (n < 0 && errno == EINTR);
      return n < 0 ? errno : 0;
    });
    if (err) {
      fail(err, DosError::kAccessDenied);
      return std::nullopt;
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

// Returns how much was stored. If 1000 bytes are given and the disk fills after 600, the result is
// 600 with last_error_ set to disk full; other errors give nullopt.
std::optional<size_t> HostDosFs::write(FileHandle h, std::span<const uint8_t> data) {
  OpenFile* f = file(h);
  if (!f) return std::nullopt;
  if (f->mode == OpenMode::kRead) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  f->written = true;
  if (data.empty()) {
    // As in DOS, writing nothing sets the file's end at the current position.
    int err = attempt(f->drive, true, [&] {
      if (int e = fault(HostOp::kWrite, f->path)) return e;
      // A file of 100 bytes is cut to 40 when the position is 40, and grows to 150 when the
      // position is 150.
      off_t at = lseek(f->fd, 0, SEEK_CUR);
      return at < 0 || ftruncate(f->fd, at) != 0 ? errno : 0;
    });
    if (err && !disk_full(err)) {
      fail(err, DosError::kAccessDenied);
      return std::nullopt;
    }
    // Growing the file can fill the disk; that is reported like a short write, by a count of 0 and
    // the error.
    if (err) last_error_ = DosError::kDiskFull;
    return 0;
  }
  size_t total = 0;
  while (total < data.size()) {
    ssize_t n = 0;
    int err = attempt(f->drive, true, [&] {
      if (int e = fault(HostOp::kWrite, f->path)) return e;
      do {
        n = ::write(f->fd, data.data() + total, data.size() - total);
      } while (n < 0 && errno == EINTR);
      return n < 0 ? errno : 0;
    });
    if (disk_full(err)) {
      last_error_ = DosError::kDiskFull;  // the count tells how much was stored
      return total;
    }
    if (err) {
      fail(err, DosError::kAccessDenied);
      return std::nullopt;
    }
    // The host may store part of a request; the next round goes on after it.
    total += static_cast<size_t>(n);
  }
  return total;
}

// Returns the new position counted from the start of the file. The position may lie beyond the
// end; one before the start is refused by the host with EINVAL, which becomes "invalid function".
std::optional<uint64_t> HostDosFs::seek(FileHandle h, int64_t offset, SeekOrigin origin) {
  OpenFile* f = file(h);
  if (!f) return std::nullopt;
  int whence = origin == SeekOrigin::kStart     ? SEEK_SET
               : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                : SEEK_END;
  off_t at = -1;
  int err = attempt(f->drive, false, [&] {
    if (int e = fault(HostOp::kSeek, f->path)) return e;
    at = lseek(f->fd, static_cast<off_t>(offset), whence);
    return at < 0 ? errno : 0;
  });
  if (err) {
    fail(err, DosError::kAccessDenied);
    return std::nullopt;
  }
  return static_cast<uint64_t>(at);
}

// Applies what was put off while the file was open and then releases the handle. A failed step
// makes the result false but does not stop the later ones, so a valid handle is gone afterwards
// either way.
bool HostDosFs::close(FileHandle h) {
  OpenFile* f = file(h);
  if (!f) return false;
  if (f->temp) {
    // A temporary file that is not committed never becomes an entry.
    ::close(f->fd);
    // Asked before the unlink, because the cache has to compare the directory with its listing as
    // it was before this change.
    const bool listed = cache_.begin_own_change(f->temp_dir);
    int err = fault(HostOp::kUnlink, f->path);
    if (!err) err = unlink_in(f->temp_dir, f->temp_name, 0);
    cache_.end_own_change(f->temp_dir, listed, "");
    files_[h - kFirstHandle].reset();
    return err == 0 || fail(err, DosError::kAccessDenied);
  }
  bool ok = true;
  if (f->stamp) {
    // The first element is the access time, which is left as it is; the second is the modification
    // time.
    timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(unix_from_dos_stamp(*f->stamp)), 0}};
    int err = attempt(f->drive, true, [&] {
      if (int e = fault(HostOp::kSetTimes, f->path)) return e;
      return futimens(f->fd, times) == 0 ? 0 : errno;
    });
    if (err) ok = fail(err, DosError::kAccessDenied);
  }
  if (f->written) {
    // A changed file is marked for backup again.
    auto stored = stored_bits(f->path);
    // With nothing stored, the default rule goes on applying and no attribute is written.
    if (stored && !(*stored & kAttrArchive) &&
        !write_stored_bits(f->drive, f->path, static_cast<uint8_t>(*stored | kAttrArchive)))
      ok = false;
  }
  if (f->read_only_at_close) {
    struct stat st {};
    int err = attempt(f->drive, true, [&] {
      if (int e = fault(HostOp::kChmod, f->path)) return e;
      return fstat(f->fd, &st) == 0 && fchmod(f->fd, st.st_mode & 07777 & ~kAllWrite) == 0 ? 0
                                                                                           : errno;
    });
    if (err) ok = fail(err, DosError::kAccessDenied);
  }
  // The handle is released whatever happens: the host gives no second try.
  int close_err = fault(HostOp::kClose, f->path);
  // An error from the fault hook does not skip the real close, which would leak the descriptor.
  if (::close(f->fd) != 0 && !close_err) close_err = errno;
  // An earlier failure is kept as the one reported.
  if (close_err && ok) ok = fail(close_err, DosError::kAccessDenied);
  files_[h - kFirstHandle].reset();
  return ok;
}

std::optional<DosStamp> HostDosFs::get_stamp(FileHandle h) {
  OpenFile* f = file(h);
  if (!f) return std::nullopt;
  // A stamp that was set but not yet applied is what the program expects to read back.
  if (f->stamp) return f->stamp;
  struct stat st {};
  if (fstat(f->fd, &st) != 0) {
    fail(errno, DosError::kAccessDenied);
    return std::nullopt;
  }
  return dos_stamp_from_unix(mtime_of(st));
}

bool HostDosFs::set_stamp(FileHandle h, DosStamp stamp) {
  OpenFile* f = file(h);
  if (!f) return false;
  // Only noted here. close or commit_temp applies it after the last write, which would otherwise
  // replace it with the current time.
  f->stamp = stamp;
  return true;
}

// ---------------------------------------------------------------- names

bool HostDosFs::remove(std::string_view dos_path) {
  auto path = resolve_for_change(dos_path, PathUse::kFile);
  if (!path) return false;
  if (path->parts.empty()) return fail_dos(DosError::kFileNotFound);
  auto loc = locate(*path, DosError::kFileNotFound);
  if (!loc) return false;
  // The host would allow this, since removing a name depends on the permissions of its directory;
  // DOS refuses to delete a read-only file.
  if (loc->directory || !loc->writable) return fail_dos(DosError::kAccessDenied);
  int err = attempt(path->drive, true, [&] {
    if (int e = fault(HostOp::kUnlink, loc->entry)) return e;
    // Works on the entry, so for a link the link goes and its target stays.
    return unlink_in(loc->parent, loc->host_name, 0);
  });
  cache_.forget(loc->parent);
  return err == 0 || fail(err, DosError::kFileNotFound);
}

bool HostDosFs::is_current_dir_or_above(uint8_t drive,
                                        const std::vector<std::string>& parts) const {
  const auto& cur = current_dirs_[drive];
  // True when `parts` is a leading part of the current directory. With A\B current, A and A\B give
  // true, while B and A\B\C give false; an empty list, the root, gives true.
  return parts.size() <= cur.size() && std::equal(parts.begin(), parts.end(), cur.begin());
}

// Both names must be on one drive, and the new one must be free. A file may move to another
// directory.
bool HostDosFs::rename(std::string_view from, std::string_view to) {
  auto src = resolve_for_change(from, PathUse::kFile);
  if (!src) return false;
  auto dst = resolve_for_change(to, PathUse::kFile);
  if (!dst) return false;
  if (src->drive != dst->drive) return fail_dos(DosError::kNotSameDevice);
  if (src->parts.empty() || dst->parts.empty()) return fail_dos(DosError::kAccessDenied);
  auto loc = locate(*src, DosError::kFileNotFound);
  if (!loc) return false;
  if (loc->directory) {
    // Directories are renamed in place, never moved, and not while in use.
    bool same_parent = src->parts.size() == dst->parts.size() &&
                       std::equal(src->parts.begin(), src->parts.end() - 1, dst->parts.begin());
    // The parts are compared up to the last one: \A\X may become \A\Y but not \B\X. Renaming the
    // current directory or one above it would leave current_dirs_ with a name that no longer
    // exists.
    if (!same_parent || is_current_dir_or_above(src->drive, src->parts))
      return fail_dos(DosError::kAccessDenied);
  }
  auto parent = walk(dst->drive, dst->parts, dst->parts.size() - 1);
  if (!parent) return false;
  const HostListing* names = listing(dst->drive, *parent);
  if (!names) return false;
  if (names->find_dos(dst->parts.back())) return fail_dos(DosError::kAccessDenied);
  const std::string name = host_name_for_new(dst->parts.back());
  int err = attempt(src->drive, true, [&] {
    if (int e = fault(HostOp::kRename, loc->entry)) return e;
    return rename_between(loc->parent, loc->host_name, *parent, name);
  });
  cache_.forget(loc->parent);
  // The source and target directories may differ, so both listings are dropped, and below also
  // that of a renamed directory, which is cached under its old path.
  cache_.forget(*parent);
  if (loc->directory) cache_.forget(loc->target);
  return err == 0 || fail(err, DosError::kFileNotFound);
}

std::optional<uint8_t> HostDosFs::get_attributes(std::string_view dos_path) {
  auto path = resolve(dos_path, PathUse::kFile);
  if (!path) return std::nullopt;
  if (path->parts.empty()) {
    fail_dos(DosError::kPathNotFound);
    return std::nullopt;
  }
  auto loc = locate(*path, DosError::kFileNotFound);
  if (!loc) return std::nullopt;
  return attributes_of(loc->target, loc->directory, loc->writable, loc->host_name);
}

// Splits the attribute byte between two places: the read-only bit goes to the host's mode, the
// others to the extended attribute. The extended attribute comes first, since writing it needs the
// write permission that the mode change may take away.
bool HostDosFs::set_attributes(std::string_view dos_path, uint8_t attr) {
  auto path = resolve_for_change(dos_path, PathUse::kFile);
  if (!path) return false;
  if (path->parts.empty()) return fail_dos(DosError::kPathNotFound);
  if (attr & kAttrVolume) return fail_dos(DosError::kAccessDenied);
  auto loc = locate(*path, DosError::kFileNotFound);
  if (!loc) return false;
  // The directory bit is accepted for a directory, where it changes nothing, and refused for a
  // file.
  if ((attr & kAttrDirectory) && !loc->directory) return fail_dos(DosError::kAccessDenied);
  struct stat st {};
  // Read again because Located keeps just the mode bits that travel between hosts, and the chmod
  // below needs the full set.
  if (stat(loc->target.c_str(), &st) != 0) return fail(errno, DosError::kFileNotFound);
  const mode_t mode = st.st_mode & 07777;
  auto chmod_to = [&](mode_t m) {
    return attempt(path->drive, true, [&] {
      if (int e = fault(HostOp::kChmod, loc->target)) return e;
      return chmod_path(loc->target, m);
    });
  };

  const uint8_t wanted = attr & kStoredAttrBits;
  auto stored = stored_bits(loc->target);
  if ((stored ? *stored : default_stored_attributes(loc->directory, loc->host_name)) != wanted) {
    // Extended attributes of a file need its write permission.
    if (!loc->writable) {
      if (int err = chmod_to(mode | S_IWUSR)) return fail(err, DosError::kAccessDenied);
    }
    bool ok = write_stored_bits(path->drive, loc->target, wanted);
    if (!ok) {
      // Puts the old mode back, so a failed call does not leave a read-only file writable.
      if (!loc->writable) chmod_to(mode);
      return false;
    }
  }
  // With the read-only bit 0644 becomes 0444; without it 0444 becomes 0644, as write permission is
  // given back to the owner only.
  const mode_t final_mode = (attr & kAttrReadOnly) ? mode & ~kAllWrite : mode | S_IWUSR;
  // The second test covers a file that stays read-only: at 0444 with new stored bits it may have
  // been raised to 0644 above, and must go back although the final mode equals the first one.
  if (final_mode != mode || !loc->writable) {
    if (int err = chmod_to(final_mode)) return fail(err, DosError::kAccessDenied);
  }
  return true;
}

// ---------------------------------------------------------------- directories

bool HostDosFs::make_dir(std::string_view dos_path) {
  auto path = resolve_for_change(dos_path, PathUse::kDirectory);
  if (!path) return false;
  if (path->parts.empty()) return fail_dos(DosError::kAccessDenied);
  auto parent = walk(path->drive, path->parts, path->parts.size() - 1);
  if (!parent) return false;
  const HostListing* names = listing(path->drive, *parent);
  if (!names) return false;
  // A file or directory with this 8.3 name is in the way, whatever its host name looks like.
  if (names->find_dos(path->parts.back())) return fail_dos(DosError::kAccessDenied);
  const std::string name = host_name_for_new(path->parts.back());
  const std::string target = join(*parent, name);
  int err = attempt(path->drive, true, [&] {
    if (int e = fault(HostOp::kMakeDir, target)) return e;
    return make_dir_in(*parent, name);
  });
  cache_.forget(*parent);
  return err == 0 || fail(err, DosError::kPathNotFound);
}

bool HostDosFs::remove_dir(std::string_view dos_path) {
  auto path = resolve_for_change(dos_path, PathUse::kDirectory);
  if (!path) return false;
  if (path->parts.empty()) return fail_dos(DosError::kAccessDenied);
  // Only the exact current directory is caught here. One above it is not empty on the host, and so
  // its removal fails with access denied.
  if (current_dirs_[path->drive] == path->parts) return fail_dos(DosError::kCurrentDirectory);
  auto loc = locate(*path, DosError::kPathNotFound);
  if (!loc) {
    if (last_error_ == DosError::kFileNotFound) last_error_ = DosError::kPathNotFound;
    return false;
  }
  if (!loc->directory) return fail_dos(DosError::kPathNotFound);
  if (loc->link) return fail_dos(DosError::kAccessDenied);
  int err = attempt(path->drive, true, [&] {
    if (int e = fault(HostOp::kRemoveDir, loc->entry)) return e;
    // The host removes empty directories only. Names that no listing shows, such as dot files,
    // count too, so a directory that looks empty to DOS can still be refused.
    return unlink_in(loc->parent, loc->host_name, AT_REMOVEDIR);
  });
  cache_.forget(loc->parent);
  cache_.forget(loc->target);
  return err == 0 || fail(err, DosError::kPathNotFound);
}

bool HostDosFs::change_dir(std::string_view dos_path) {
  auto path = resolve(dos_path, PathUse::kDirectory);
  if (!path) return false;
  // The path must lead to an existing directory before it is taken over. Only the directory of the
  // drive named in the path changes; the current drive is set by select_drive.
  if (!walk(path->drive, path->parts, path->parts.size())) return false;
  current_dirs_[path->drive] = path->parts;
  return true;
}

// ---------------------------------------------------------------- drives

uint8_t HostDosFs::select_drive(uint8_t drive) {
  // A drive that is not mapped is ignored without an error. The result is the number of drive
  // letters: 5 when C: is the highest one mapped, 7 when it is G:.
  if (drives_.mapped(drive)) current_drive_ = drive;
  uint8_t last = kLastDriveMinimum;
  for (uint8_t d = 0; d < kDriveLetters; ++d)
    if (drives_.mapped(d)) last = std::max<uint8_t>(last, static_cast<uint8_t>(d + 1));
  return last;
}

std::optional<std::string> HostDosFs::current_dir(uint8_t drive) {
  // 0 means the current drive and 1 means A:, unlike the indexes used inside this class, where A:
  // is 0.
  uint8_t d = drive == 0 ? current_drive_ : static_cast<uint8_t>(drive - 1);
  if (!drives_.mapped(d)) {
    fail_dos(DosError::kInvalidDrive);
    return std::nullopt;
  }
  // Built without a drive or a leading backslash: the parts A and B give A\B, and the root gives
  // an empty string.
  std::string out;
  for (const auto& part : current_dirs_[d]) {
    if (!out.empty()) out.push_back('\\');
    out += part;
  }
  return out;
}

std::optional<DiskFree> HostDosFs::free_space(uint8_t drive) {
  uint8_t d = drive == 0 ? current_drive_ : static_cast<uint8_t>(drive - 1);
  if (!drives_.mapped(d)) {
    fail_dos(DosError::kInvalidDrive);
    return std::nullopt;
  }
  struct statvfs vfs {};
  int err = attempt(d, false, [&] {
    if (int e = fault(HostOp::kStatFs, drives_.roots[d])) return e;
    return statvfs(drives_.roots[d].c_str(), &vfs) == 0 ? 0 : errno;
  });
  if (err) {
    fail(err, DosError::kInvalidDrive);
    return std::nullopt;
  }
  // The block counts are in units of f_frsize; f_bsize stands in where a file system leaves that
  // at 0.
  uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // Counts the blocks open to ordinary users, not those held back for the superuser.
  return dos_disk_free(static_cast<uint64_t>(vfs.f_blocks) * unit,
                       static_cast<uint64_t>(vfs.f_bavail) * unit);
}

DiskFree dos_disk_free(uint64_t total_bytes, uint64_t free_bytes) {
  // The smallest cluster that counts the whole drive in 16 bits; a drive too
  // large even for the biggest cluster shows 65535 clusters.
  uint16_t spc = 1;
  // For 100 MiB, 512-byte clusters would number 204800 and 1024-byte ones 102400; at 2048 bytes
  // there are 51200, which fits, so the result is 4 sectors per cluster. For 4 GiB even 32768-byte
  // clusters number 131072, and the total is shown as 65535.
  while (spc < kMaxSectorsPerCluster &&
         total_bytes / (uint64_t{kBytesPerSector} * spc) > kMaxClusters)
    spc *= 2;
  uint64_t cluster = uint64_t{kBytesPerSector} * spc;
  DiskFree out;
  out.sectors_per_cluster = spc;
  out.bytes_per_sector = kBytesPerSector;
  out.total_clusters = static_cast<uint16_t>(std::min(total_bytes / cluster, kMaxClusters));
  out.available_clusters = static_cast<uint16_t>(std::min(free_bytes / cluster, kMaxClusters));
  return out;
}

// ---------------------------------------------------------------- copying

std::optional<size_t> HostDosFs::copy_to(FileHandle from, FileHandle to, size_t count) {
  OpenFile* src = file(from);
  // The second handle is looked up only when the first is valid, and a failed lookup has already
  // set the error.
  OpenFile* dst = src ? file(to) : nullptr;
  if (!src || !dst) return std::nullopt;
  if (src->mode == OpenMode::kWrite || dst->mode == OpenMode::kRead) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  if (count == 0) return 0;
  dst->written = true;
  size_t done = 0;
  while (done < count) {
    ssize_t n = 0;
    bool in_kernel = true;
    int err = attempt(dst->drive, true, [&] {
      if (int e = fault(HostOp::kRead, src->path)) return e;
      if (int e = fault(HostOp::kWrite, dst->path)) return e;
      do {
        // With null offsets the call uses and moves the positions of both files, as read and write
        // do, so each round goes on where the last one stopped.
        n = copy_file_range(src->fd, nullptr, dst->fd, nullptr, count - done, 0);
      } while (n < 0 && errno == EINTR);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        in_kernel = false;
        // Returns 0 to leave attempt as if nothing were wrong; in_kernel carries the outcome to
        // the code below.
        return 0;
      }
      return n < 0 ? errno : 0;
    });
    if (!in_kernel) {
      // The host cannot copy between these files itself.
      auto rest = DosFs::copy_to(from, to, count - done);
      if (!rest) return std::nullopt;
      return done + *rest;
    }
    if (disk_full(err)) {
      last_error_ = DosError::kDiskFull;
      return done;
    }
    if (err) {
      fail(err, DosError::kAccessDenied);
      return std::nullopt;
    }
    if (n == 0) break;  // the source ended
    done += static_cast<size_t>(n);
  }
  // A short count without an error thus means that the source ended, while a full disk leaves its
  // own code.
  last_error_ = DosError::kNone;
  return done;
}

// ---------------------------------------------------------------- temporary files

std::optional<FileHandle> HostDosFs::create_temp(std::string_view dos_path) {
  // Makes a hidden file in the directory of the future entry, so that commit_temp can put it in
  // place by a rename within one directory. Until then, closing the handle deletes it.
  auto path = resolve_for_change(dos_path, PathUse::kFile);
  if (!path) return std::nullopt;
  if (path->parts.empty()) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  // Only the directory must exist now; what the entry is, is checked when
  // the file is put in place (a busy directory is not read twice per file).
  auto parent = walk(path->drive, path->parts, path->parts.size() - 1);
  if (!parent) return std::nullopt;
  auto slot = std::find(files_.begin(), files_.end(), nullptr);
  if (slot == files_.end()) {
    fail_dos(DosError::kTooManyOpenFiles);
    return std::nullopt;
  }
  int fd = -1;
  std::string name;
  const bool listed = cache_.begin_own_change(*parent);
  int err = attempt(path->drive, true, [&] {
    // Only a name already taken leads to another try, each time with a new serial; after 16 of
    // them the call fails.
    for (int tries = 0; tries < 16; ++tries) {
      char unique[64];
      // Process number, counter and object address together keep apart several processes, several
      // files and several objects in one process.
      snprintf(unique, sizeof unique, "%d.%u.%lx", static_cast<int>(getpid()), ++temp_serial_,
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this) >> 4));
      name = std::string(kTempFilePrefix) + unique;
      const std::string target = join(*parent, name);
      if (int f = fault(HostOp::kOpen, target)) return f;
      fd = open_without_links(target, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                              0666);
      if (fd >= 0) return 0;
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  });
  // A failed attempt is reported as not current, so that the directory is read again and the
  // cached listing is not relied on.
  cache_.end_own_change(*parent, listed && !err, "");  // no listing shows it
  if (err) {
    fail(err, DosError::kPathNotFound);
    return std::nullopt;
  }
  // Held while the file is open: a sweep for leftovers passes it by.
  flock(fd, LOCK_EX | LOCK_NB);
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->drive = path->drive;
  f->path = join(*parent, name);
  f->mode = OpenMode::kReadWrite;
  f->temp = true;
  f->temp_dir = *parent;
  f->temp_name = name;
  f->entry_dos = path->parts.back();
  *slot = std::move(f);
  return static_cast<FileHandle>(kFirstHandle + (slot - files_.begin()));
}

bool HostDosFs::commit_temp(FileHandle h, uint8_t attr) {
  // Gives the hidden file its time, mode and attributes and only then renames it over the entry,
  // so a reader of that name meets the old file or the complete new one. From the checks below
  // onwards, a failure removes the temporary file and ends the handle.
  OpenFile* f = file(h);
  if (!f) return false;
  if (!f->temp) return fail_dos(DosError::kInvalidFunction);
  auto give_up = [&](int err) {
    // This destroys what `f` points to, so each use of give_up must leave the method at once. fail
    // comes second because close may set last_error_ itself.
    close(h);  // removes the temporary file
    return fail(err, DosError::kAccessDenied);
  };
  if (attr & (kAttrVolume | kAttrDirectory)) return give_up(EACCES);

  // The entry it replaces keeps its host name, whatever its case.
  std::string final_name = host_name_for_new(f->entry_dos);
  if (f->host) {
    // Named by the other host: whatever holds that name now must be a file
    // of this drive (a link that leads off it is not followed, nor replaced).
    final_name = f->host->name;
    // Refused also covers a host entry that DOS does not see under any name; replacing it unseen
    // would lose it.
    if (find_host_in(f->drive, f->temp_dir, final_name).found == HostLookup::kRefused)
      return give_up(EACCES);
    auto loc = examine(f->drive, f->temp_dir, final_name, DosError::kFileNotFound);
    // No result here just means that there is nothing to replace yet. A directory cannot give way
    // to a file.
    if (loc && loc->directory) return give_up(EACCES);
  } else if (const HostListing* names = listing(f->drive, f->temp_dir)) {
    if (const HostEntry* e = names->find_dos(f->entry_dos)) {
      auto loc = examine(f->drive, f->temp_dir, e->host, DosError::kAccessDenied);
      if (!loc || loc->directory) return give_up(EACCES);
      final_name = e->host;
    }
  } else {
    return give_up(ENOENT);
  }

  // Metadata from another host goes before a stamp set with set_stamp, and carries the time to the
  // nanosecond.
  if (f->host) {
    timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(f->host->mtime_s), static_cast<long>(f->host->mtime_ns)}};
    int err = attempt(f->drive, true, [&] {
      if (int e = fault(HostOp::kSetTimes, f->path)) return e;
      if (int e = fault(HostOp::kChmod, f->path)) return e;
      if (fchmod(f->fd, f->host->mode & kHostModeBits) != 0) return errno;
      return futimens(f->fd, times) == 0 ? 0 : errno;
    });
    if (err) return give_up(err);
  } else if (f->stamp) {
    timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(unix_from_dos_stamp(*f->stamp)), 0}};
    int err = attempt(f->drive, true, [&] {
      if (int e = fault(HostOp::kSetTimes, f->path)) return e;
      return futimens(f->fd, times) == 0 ? 0 : errno;
    });
    if (err) return give_up(err);
  }
  const uint8_t wanted = attr & kStoredAttrBits;
  // The default rule depends on the host name, so the final name is used and not the temporary
  // one. The bits are written to the temporary file and go with it through the rename.
  if (wanted != default_stored_attributes(false, final_name)) {
    const DosError kept = last_error_;
    if (!write_stored_bits(f->drive, f->path, wanted)) return give_up(EIO);
    last_error_ = kept;
  }
  // After the extended attribute, which needs the write permission. The open descriptor is not
  // affected, and renaming depends on the directory.
  if (attr & kAttrReadOnly) {
    struct stat st {};
    int err = attempt(f->drive, true, [&] {
      if (int e = fault(HostOp::kChmod, f->path)) return e;
      return fstat(f->fd, &st) == 0 && fchmod(f->fd, st.st_mode & 07777 & ~kAllWrite) == 0 ? 0
                                                                                           : errno;
    });
    if (err) return give_up(err);
  }
  const bool listed = cache_.begin_own_change(f->temp_dir);
  int err = attempt(f->drive, true, [&] {
    if (int e = fault(HostOp::kRename, f->path)) return e;
    HostFd d = open_dir(f->temp_dir);
    if (d.get() < 0) return errno;
    // Plain renameat replaces an existing entry in one step, with no moment at which the name is
    // missing.
    return renameat(d.get(), f->temp_name.c_str(), d.get(), final_name.c_str()) == 0 ? 0 : errno;
  });
  // The name is handed over only when the rename succeeded; the cache can then add it to its
  // listing without reading the directory.
  cache_.end_own_change(f->temp_dir, listed && !err, err ? std::string() : final_name);
  if (err) return give_up(err);
  ::close(f->fd);
  // Not done through close(h), which would treat the file as uncommitted and try to remove it by
  // its temporary name.
  files_[h - kFirstHandle].reset();
  return true;
}

// Clears away temporary files left in a directory, except those kept under one of the keys in
// `keep`. It reports nothing: whatever cannot be opened, locked or removed is left for another
// time.
void HostDosFs::remove_stale_temps(std::string_view dos_dir, std::span<const std::string> keep) {
  auto path = resolve_for_change(dos_dir, PathUse::kDirectory);
  if (!path) return;
  auto host = walk(path->drive, path->parts, path->parts.size());
  if (!host) return;
  HostFd d = open_dir(*host);
  if (d.get() < 0) return;
  // The O_PATH handle cannot be listed; "." opened through it is sure to be the same directory.
  int list_fd = openat(d.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  // On success the stream owns list_fd and closedir closes it; on failure it still has to be
  // closed here.
  DIR* dir = fdopendir(list_fd);
  if (!dir) {
    ::close(list_fd);
    return;
  }
  // Names are gathered first and removed after the stream is closed, so the directory does not
  // change while it is being read.
  std::vector<std::string> stale;
  while (dirent* e = readdir(dir)) {
    if (!is_temp_file_name(e->d_name)) continue;
    const bool kept = std::any_of(keep.begin(), keep.end(), [&](const std::string& key) {
      return kept_temp_name(key) == e->d_name;
    });
    if (!kept) stale.emplace_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : stale) {
    // A file still being written holds its lock; only orphans are taken.
    int fd = openat(d.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    // The lock belongs to the open file and not to the process, so this also passes by files that
    // are open in this very process.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && !fault(HostOp::kUnlink, join(*host, name)))
      unlinkat(d.get(), name.c_str(), 0);
    ::close(fd);
  }
}

// Ends the handle but leaves the file on the disk under a name made from `key`, for reopen_kept to
// find. A stamp or host metadata set on the handle is not saved with it and must be set again
// later. An earlier file kept under the same key in that directory is replaced.
bool HostDosFs::keep_temp(FileHandle h, std::string_view key) {
  OpenFile* f = file(h);
  if (!f) return false;
  // A slash in the key would make the name lead into another directory.
  if (!f->temp || key.empty() || key.find('/') != std::string_view::npos)
    return fail_dos(DosError::kInvalidFunction);
  const std::string kept = kept_temp_name(key);
  int err = attempt(f->drive, true, [&] {
    if (int e = fault(HostOp::kRename, f->path)) return e;
    // A file taken up with reopen_kept under the same key already has this name.
    if (kept == f->temp_name) return 0;
    HostFd d = open_dir(f->temp_dir);
    if (d.get() < 0) return errno;
    return renameat(d.get(), f->temp_name.c_str(), d.get(), kept.c_str()) == 0 ? 0 : errno;
  });
  if (err) {
    close(h);  // removes it
    return fail(err, DosError::kAccessDenied);
  }
  ::close(f->fd);
  // Closing the descriptor gave up the lock, so another copy can now take the file up.
  files_[h - kFirstHandle].reset();
  return true;
}

// Turns a kept file back into a temporary one, to be committed as the entry in `dos_path`, which
// need not be the one it was started for. The position is at the start of the file, so a caller
// that wants to add to it has to seek first.
std::optional<FileHandle> HostDosFs::reopen_kept(std::string_view dos_path, std::string_view key) {
  auto path = resolve_for_change(dos_path, PathUse::kFile);
  if (!path) return std::nullopt;
  if (path->parts.empty() || key.empty() || key.find('/') != std::string_view::npos) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  auto parent = walk(path->drive, path->parts, path->parts.size() - 1);
  if (!parent) return std::nullopt;
  auto slot = std::find(files_.begin(), files_.end(), nullptr);
  if (slot == files_.end()) {
    fail_dos(DosError::kTooManyOpenFiles);
    return std::nullopt;
  }
  const std::string name = kept_temp_name(key);
  const std::string target = join(*parent, name);
  // Nothing is created here: without a kept file for the key, the result is "file not found".
  int fd = open_without_links(target, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) {
    fail(errno, DosError::kFileNotFound);
    return std::nullopt;
  }
  struct stat st {};
  // Another copy that holds it goes on with it; a kept file is a plain file.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->drive = path->drive;
  f->path = target;
  f->mode = OpenMode::kReadWrite;
  // From here on it is like a file from create_temp, and close deletes it; to save it once more,
  // call keep_temp again.
  f->temp = true;
  f->temp_dir = *parent;
  f->temp_name = name;
  f->entry_dos = path->parts.back();
  *slot = std::move(f);
  return static_cast<FileHandle>(kFirstHandle + (slot - files_.begin()));
}

// ---------------------------------------------------------------- host paths

std::optional<std::string> HostDosFs::dos_path_of(std::string_view host_path) {
  // Links are resolved first, so each name below is a real entry and the directories can simply be
  // joined. The names are then turned into 8.3 form one listing at a time.
  auto real = real_path(std::string(host_path));
  if (!real) return std::nullopt;
  auto drive = drives_.drive_of(*real);
  if (!drive) return std::nullopt;
  const std::string& root = drives_.roots[*drive];
  DosPath path;
  path.drive = *drive;
  std::string dir = root;
  // Cuts off the root and its slash: with root /srv/dos, the path /srv/dos/a/b leaves "a/b". The
  // root "/" is its own slash, so one character goes.
  std::string rest = *real == root ? "" : real->substr(root == "/" ? 1 : root.size() + 1);
  size_t at = 0;
  while (at < rest.size()) {
    size_t end = std::min(rest.find('/', at), rest.size());
    std::string name = rest.substr(at, end - at);
    const HostListing* names = listing(*drive, dir);
    const HostEntry* e = names ? names->find_host(name) : nullptr;
    // A name without an entry in the listing, such as a dot file that is not shown, has no DOS
    // path, and neither has anything below it.
    if (!e) return std::nullopt;
    path.parts.push_back(e->dos);
    dir = join(dir, name);
    at = end + 1;
  }
  std::string text = format_dos_path(path);
  if (text.size() > kMaxDosPath) return std::nullopt;
  return text;
}

std::optional<std::string> HostDosFs::host_path_of(std::string_view dos_path) {
  // Despite the kind of path asked for, a file is accepted as well: locate does not test what the
  // entry is. The entry must exist.
  auto path = resolve(dos_path, PathUse::kDirectory);
  if (!path) return std::nullopt;
  auto loc = locate(*path, DosError::kFileNotFound);
  if (!loc) return std::nullopt;
  return loc->target;
}

// ---------------------------------------------------------------- host names

std::optional<std::string> HostDosFs::host_dir(const DosPath& path) {
  return walk(path.drive, path.parts, path.parts.size());
}

HostNamed HostDosFs::find_host_in(uint8_t drive, const std::string& dir,
                                  const std::string& host_name) {
  // Found means listed and passed by examine; absent means that the host itself reports no such
  // name. In all other cases `found` keeps the value it starts with, and the name is to be left
  // alone.
  HostNamed out;
  if (!is_safe_host_name(host_name)) return out;
  const HostListing* names = listing(drive, dir);
  if (!names) return out;
  if (const HostEntry* e = names->find_host(host_name)) {
    // An entry that fails the examination is an answer here and not an error, so the caller's
    // last_error_ is put back.
    const DosError kept = last_error_;
    auto loc = examine(drive, dir, host_name, DosError::kFileNotFound);
    last_error_ = kept;
    if (!loc) return out;  // a link off the drive, a device, gone meanwhile
    out.found = HostLookup::kFound;
    out.dos_name = e->dos;
    return out;
  }
  // Not listed: absent, or an entry the DOS world does not show (a hidden
  // dot file, a name without an alias) that is left alone.
  HostFd d = open_dir(dir);
  if (d.get() < 0) return out;
  struct stat st {};
  // Links are not followed, so a broken link counts as present. Errors other than ENOENT prove
  // nothing about the name and do not make it absent.
  if (fstatat(d.get(), host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    out.found = HostLookup::kAbsent;
  return out;
}

std::optional<HostMeta> HostDosFs::host_meta(std::string_view dos_path) {
  auto path = resolve(dos_path, PathUse::kFile);
  if (!path) return std::nullopt;
  if (path->parts.empty()) {
    fail_dos(DosError::kPathNotFound);
    return std::nullopt;
  }
  auto loc = locate(*path, DosError::kFileNotFound);
  if (!loc) return std::nullopt;
  // For a link the name is the link's own, while mode and time are those of the file it leads to.
  return HostMeta{loc->host_name, loc->mode, loc->mtime, loc->mtime_ns};
}

HostNamed HostDosFs::find_host_name(std::string_view dos_dir, std::string_view host_name) {
  auto path = resolve(dos_dir, PathUse::kDirectory);
  if (!path) return {};
  auto dir = host_dir(*path);
  if (!dir) return {};
  return find_host_in(path->drive, *dir, std::string(host_name));
}

std::optional<std::string> HostDosFs::make_dir_named(std::string_view dos_dir,
                                                     std::string_view host_name, uint16_t mode) {
  // Makes a directory under an exact host name, or takes over one that is already there, and
  // returns its 8.3 name for use in DOS paths.
  auto path = resolve_for_change(dos_dir, PathUse::kDirectory);
  if (!path) return std::nullopt;
  auto dir = host_dir(*path);
  if (!dir) return std::nullopt;
  const std::string name(host_name);
  const HostNamed found = find_host_in(path->drive, *dir, name);
  if (found.found == HostLookup::kRefused) {
    fail_dos(DosError::kAccessDenied);
    return std::nullopt;
  }
  if (found.found == HostLookup::kFound) {
    auto loc = examine(path->drive, *dir, name, DosError::kPathNotFound);
    // A link to a directory is refused too: the mode set below would have to go to what it names.
    if (!loc || !loc->directory || loc->link) {
      fail_dos(DosError::kAccessDenied);
      return std::nullopt;
    }
  }
  // The owner gets full access so that the directory can be filled: 0555 becomes 0755 for now.
  // set_host_meta can set the exact mode once the contents are in place.
  const mode_t fill_mode = static_cast<mode_t>((mode & kHostModeBits) | S_IRWXU);
  int err = attempt(path->drive, true, [&] {
    if (found.found == HostLookup::kAbsent) {
      if (int e = fault(HostOp::kMakeDir, join(*dir, name))) return e;
      if (int e = make_dir_in(*dir, name)) return e;
    }
    if (int e = fault(HostOp::kChmod, join(*dir, name))) return e;
    return chmod_path(join(*dir, name), fill_mode);
  });
  if (found.found == HostLookup::kAbsent) cache_.forget(*dir);
  if (err) {
    fail(err, DosError::kPathNotFound);
    return std::nullopt;
  }
  // The 8.3 name is given out by the listing, so the directory is listed again now that the new
  // one is in it.
  const HostListing* names = listing(path->drive, *dir);
  const HostEntry* e = names ? names->find_host(name) : nullptr;
  if (!e) {
    fail_dos(DosError::kPathNotFound);  // made, but no 8.3 name is left for it
    return std::nullopt;
  }
  return e->dos;
}

bool HostDosFs::set_host_meta(std::string_view dos_path, const HostMeta& meta) {
  // Sets mode and time of an existing file or directory; the name in `meta` is not used and
  // nothing is renamed. For a directory call it after filling, since each new entry changes the
  // directory's time.
  auto path = resolve_for_change(dos_path, PathUse::kFile);
  if (!path) return false;
  if (path->parts.empty()) return fail_dos(DosError::kAccessDenied);
  auto loc = locate(*path, DosError::kFileNotFound);
  if (!loc) return false;
  if (loc->link) return fail_dos(DosError::kAccessDenied);  // what it names is not this entry
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(meta.mtime_s), static_cast<long>(meta.mtime_ns)}};
  int err = attempt(path->drive, true, [&] {
    if (int e = fault(HostOp::kChmod, loc->entry)) return e;
    if (int e = chmod_path(loc->entry, static_cast<mode_t>(meta.mode & kHostModeBits))) return e;
    if (int e = fault(HostOp::kSetTimes, loc->entry)) return e;
    HostFd d = open_dir(loc->parent);
    if (d.get() < 0) return errno;
    return utimensat(d.get(), loc->host_name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  });
  return err == 0 || fail(err, DosError::kAccessDenied);
}

bool HostDosFs::name_temp(FileHandle h, const HostMeta& meta) {
  OpenFile* f = file(h);
  if (!f) return false;
  // Nanoseconds must stay below a full second. Larger values are refused by the host, or are the
  // special ones that mean "now" and "leave as it is".
  if (!f->temp || !is_safe_host_name(meta.name) || meta.mtime_ns >= 1'000'000'000)
    return fail_dos(DosError::kAccessDenied);
  // Kept as a copy until commit_temp, which then uses this name in place of one made from the 8.3
  // name. Nothing on the disk changes yet.
  f->host = meta;
  f->host->mode &= kHostModeBits;
  return true;
}

}  // namespace crv::platform
