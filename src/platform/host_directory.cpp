/*
 * Lists host directories under DOS 8.3 names and caches each listing, with a separate memo of
 * stored bits per file. A lookup stats the directory first and serves the cached listing while
 * device, inode and both timestamps match and the listing was read late enough after the last
 * change. Otherwise it reads the names, assigns short names and indexes them both ways. A program
 * changing a directory itself brackets the change with begin_own_change and end_own_change,
 * passing the first result to the second, so the listing can be patched instead of reread.
 */
#include "platform/host_directory.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <memory>

#include "platform/short_names.h"

namespace crv::platform {
namespace {

// A listing read less than the file system's timestamp granularity after
// the directory's last change is not trusted later: a second change in the
// same tick would leave the modification time as it was. File systems with
// sub-second times stamp by the kernel tick (at most 10 ms); the others by
// the second, or two (FAT).
constexpr int64_t kFineRacyWindowNs = 50'000'000;
constexpr int64_t kCoarseRacyWindowNs = 2'000'000'000;

// Zero nanoseconds are taken as whole-second stamps: a change at 100.0 s read at 101.5 s is still
// too fresh, at 102.0 s it is not.
int64_t racy_window_of(const struct stat& st) {
  return st.st_mtim.tv_nsec != 0 ? kFineRacyWindowNs : kCoarseRacyWindowNs;
}

int64_t ns_of(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}


int read_names(const std::string& dir, bool dot_names, std::vector<std::string>& names) {
  struct CloseDir {
    void operator()(DIR* d) const { closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> d(opendir(dir.c_str()));
  if (!d) return errno;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno, cleared before each call,
    // tells them apart, so the end returns 0.
    errno = 0;
    dirent* e = readdir(d.get());
    if (!e) return errno;
    std::string_view name(e->d_name);
    if (name == "." || name == ".." || is_temp_file_name(name)) continue;
    if (!dot_names && name.starts_with('.')) continue;
    names.emplace_back(name);
  }
}

}  // namespace

// Wall-clock time, because it is subtracted from file timestamps; a monotonic clock would not be
// comparable.
int64_t realtime_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ns_of(ts);
}

// The pointer refers into `entries`, so inserting an entry can invalidate it.
const HostEntry* HostListing::find_dos(const std::string& dos_name) const {
  auto it = by_dos.find(dos_name);
  return it == by_dos.end() ? nullptr : &entries[it->second];
}

const HostEntry* HostListing::find_host(const std::string& host_name) const {
  auto it = by_host.find(host_name);
  return it == by_host.end() ? nullptr : &entries[it->second];
}

// The result points into the cache and lasts only until its entry is erased or the cache cleared.
// The stat comes before the read, so a change in between leaves older stamps stored and the next
// call reads again.
const HostListing* DirectoryCache::get(const std::string& host_dir, const HostFaultHook& fault,
                                       int& error) {
  error = fault ? fault(HostOp::kReadDir, host_dir) : 0;
  if (error) return nullptr;
  struct stat st {};
  if (stat(host_dir.c_str(), &st) != 0) {
    error = errno;
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = ENOTDIR;
    return nullptr;
  }
  auto it = dirs_.find(host_dir);
  const bool same = it != dirs_.end() && it->second.device == st.st_dev &&
                    it->second.inode == st.st_ino && it->second.mtime_ns == ns_of(st.st_mtim) &&
                    it->second.ctime_ns == ns_of(st.st_ctim);
  if (same &&
      (it->second.own_change || it->second.read_at_ns - it->second.mtime_ns >= racy_window_of(st)))
    return &it->second.listing;

  int64_t read_at = realtime_ns();
  std::vector<std::string> names;
  error = read_names(host_dir, show_dot_names_, names);
  if (error) return nullptr;
  if (same && names == it->second.raw_names) {
    // Read again only because the last change was recent: the same names in
    // the same order need no new naming.
    it->second.read_at_ns = read_at;
    return &it->second.listing;
  }
  if (it != dirs_.end()) dirs_.erase(it);

  if (dirs_.size() >= kMaxDirectories) dirs_.clear();
  Cached& c = dirs_[host_dir];
  c.device = st.st_dev;
  c.inode = st.st_ino;
  c.mtime_ns = ns_of(st.st_mtim);
  c.ctime_ns = ns_of(st.st_ctim);
  c.read_at_ns = read_at;
  c.own_change = false;
  c.raw_names = names;
  for (ShortName& n : assign_short_names(std::move(names))) {
    auto fcb = component_to_fcb(n.dos, false);
    if (!fcb) continue;  // every assigned name is a valid 8.3 name
    size_t index = c.listing.entries.size();
    // Both indexes copy the names before the push_back below moves them out.
    c.listing.by_dos.emplace(n.dos, index);
    c.listing.by_host.emplace(n.host, index);
    c.listing.entries.push_back({std::move(n.host), std::move(n.dos), *fcb});
  }
  return &c.listing;
}

void DirectoryCache::forget(const std::string& host_dir) { dirs_.erase(host_dir); }

// True only if the cached listing is still current just before the change; whole-second stamps
// always give false.
bool DirectoryCache::begin_own_change(const std::string& host_dir) {
  auto it = dirs_.find(host_dir);
  if (it == dirs_.end()) return false;
  struct stat st {};
  if (stat(host_dir.c_str(), &st) != 0 || st.st_mtim.tv_nsec == 0) return false;
  const Cached& c = it->second;
  return c.device == st.st_dev && c.inode == st.st_ino && c.mtime_ns == ns_of(st.st_mtim) &&
         c.ctime_ns == ns_of(st.st_ctim) &&
         (c.own_change || c.read_at_ns - c.mtime_ns >= racy_window_of(st));
}

// With `was_current` true, the new stamps are adopted without a read, and an empty `added` leaves
// the entries alone. `own_change` then exempts the listing from the age test, though a stamp
// mismatch still forces a read.
void DirectoryCache::end_own_change(const std::string& host_dir, bool was_current,
                                    const std::string& added) {
  auto it = dirs_.find(host_dir);
  struct stat st {};
  if (stat(host_dir.c_str(), &st) != 0 || st.st_mtim.tv_nsec == 0) {
    if (it != dirs_.end()) dirs_.erase(it);
    return;
  }
  if (!was_current || it == dirs_.end()) {
    // Read once more now, after the change; from here on this computer's
    // own changes keep the listing current.
    if (it != dirs_.end()) dirs_.erase(it);
    int error = 0;
    if (!get(host_dir, HostFaultHook{}, error)) return;
    dirs_[host_dir].own_change = true;
    return;
  }
  Cached& c = it->second;
  HostListing& l = c.listing;
  if (!added.empty() && !l.find_host(added)) {
    // Only a plain 8.3 name that no entry holds, and no alias form, is
    // named here exactly as a fresh read would name it.
    std::string dos;
    for (char ch : added) dos.push_back(dos_upper(ch));
    auto fcb = component_to_fcb(dos, false);
    // Adding "readme.txt" while README.TXT is taken drops the listing, and the next lookup names
    // everything afresh.
    if (!fcb || fcb_to_name(*fcb) != dos || dos.find('~') != std::string::npos || l.find_dos(dos)) {
      dirs_.erase(it);
      return;
    }
    auto at = std::lower_bound(l.entries.begin(), l.entries.end(), added,
                               [](const HostEntry& e, const std::string& n) { return e.host < n; });
    const size_t index = static_cast<size_t>(at - l.entries.begin());
    // Indexes at or after the insertion point move up before the new name is added, or it would be
    // shifted too: adding b to a, c, d makes c 2 and d 3, and b gets 1.
    if (index < l.entries.size()) {
      for (auto& [name, i] : l.by_dos)
        if (i >= index) ++i;
      for (auto& [name, i] : l.by_host)
        if (i >= index) ++i;
    }
    l.entries.insert(at, HostEntry{added, dos, *fcb});
    l.by_dos.emplace(dos, index);
    l.by_host.emplace(added, index);
    c.raw_names.push_back(added);
  }
  c.device = st.st_dev;
  c.inode = st.st_ino;
  c.mtime_ns = ns_of(st.st_mtim);
  c.ctime_ns = ns_of(st.st_ctim);
  c.own_change = true;
}

// A hit may carry empty `bits`, which is a remembered answer; on a miss `bits` is left untouched.
bool StoredBitsMemo::find(const Key& key, std::optional<uint8_t>& bits) const {
  auto it = by_inode_.find(key.inode);
  if (it == by_inode_.end() || it->second.device != key.device ||
      it->second.ctime_ns != key.ctime_ns)
    return false;
  bits = it->second.bits;
  return true;
}

void StoredBitsMemo::keep(const Key& key, int64_t read_at_ns, std::optional<uint8_t> bits) {
  const int64_t window = key.ctime_ns % 1'000'000'000 != 0 ? kFineRacyWindowNs : kCoarseRacyWindowNs;
  // Too fresh a read also removes the older answer for that inode, since a further change in the
  // same tick could leave ctime unchanged.
  if (read_at_ns - key.ctime_ns < window) {
    by_inode_.erase(key.inode);
    return;
  }
  if (by_inode_.size() >= kMaxFiles) by_inode_.clear();
  by_inode_[key.inode] = Known{key.device, key.ctime_ns, bits};
}

bool StoredBitsMemo::unsupported(uint64_t device) const {
  return std::find(unsupported_devices_.begin(), unsupported_devices_.end(), device) !=
         unsupported_devices_.end();
}

void StoredBitsMemo::mark_unsupported(uint64_t device) {
  if (!unsupported(device)) unsupported_devices_.push_back(device);
}

}  // namespace crv::platform
