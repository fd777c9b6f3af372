#include "platform/host_directory.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <time.h>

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

int64_t racy_window_of(const struct stat& st) {
  return st.st_mtim.tv_nsec != 0 ? kFineRacyWindowNs : kCoarseRacyWindowNs;
}

int64_t ns_of(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ns_of(ts);
}

int read_names(const std::string& dir, std::vector<std::string>& names) {
  struct CloseDir {
    void operator()(DIR* d) const { closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> d(opendir(dir.c_str()));
  if (!d) return errno;
  for (;;) {
    errno = 0;
    dirent* e = readdir(d.get());
    if (!e) return errno;
    std::string_view name(e->d_name);
    if (name == "." || name == ".." || is_temp_file_name(name)) continue;
    names.emplace_back(name);
  }
}

}  // namespace

const HostEntry* HostListing::find_dos(const std::string& dos_name) const {
  auto it = by_dos.find(dos_name);
  return it == by_dos.end() ? nullptr : &entries[it->second];
}

const HostEntry* HostListing::find_host(const std::string& host_name) const {
  auto it = by_host.find(host_name);
  return it == by_host.end() ? nullptr : &entries[it->second];
}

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
  if (same && it->second.read_at_ns - it->second.mtime_ns >= racy_window_of(st))
    return &it->second.listing;

  int64_t read_at = now_ns();
  std::vector<std::string> names;
  error = read_names(host_dir, names);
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
  c.raw_names = names;
  for (ShortName& n : assign_short_names(std::move(names))) {
    auto fcb = component_to_fcb(n.dos, false);
    if (!fcb) continue;  // every assigned name is a valid 8.3 name
    size_t index = c.listing.entries.size();
    c.listing.by_dos.emplace(n.dos, index);
    c.listing.by_host.emplace(n.host, index);
    c.listing.entries.push_back({std::move(n.host), std::move(n.dos), *fcb});
  }
  return &c.listing;
}

void DirectoryCache::forget(const std::string& host_dir) { dirs_.erase(host_dir); }

}  // namespace crv::platform
