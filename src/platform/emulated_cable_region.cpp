/*
 * Opens the shared block of a cable, on the heap for threads of one process or in a mapped file
 * for several processes. For a file, open takes the set-up lock, then either looks at the file or
 * sets it up and claims an end, and gives that lock back whether this worked or not. The block is
 * recognised by its size and by the magic value in it. A claim is a lock on one byte of the file,
 * so it lasts until release or until the region's descriptor is closed.
 */
#include "platform/emulated_cable_region.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace crv::platform::cable {
namespace {

// Byte ranges of the file used as locks: the set-up lock and one per end.
constexpr off_t kSetupLockByte = 0;
// End 0 locks byte 1 and end 1 locks byte 2, so neither meets the set-up lock on byte 0.
constexpr off_t end_lock_byte(int end) { return 1 + end; }

// These locks belong to the open file description, not to the process, so two regions opened in
// one process exclude each other too. A wait broken off by a signal is taken up again; without
// `wait` a conflicting lock gives false at once.
bool ofd_lock(int fd, short type, off_t byte, bool wait) {
  // Zeroed as a whole because the F_OFD commands demand that l_pid is 0.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether another open file description holds a lock on `byte`.
bool ofd_locked_elsewhere(int fd, off_t byte) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

class FileRegion final : public CableRegion {
 public:
  ~FileRegion() override {
    if (map_ != nullptr) munmap(map_, sizeof(CableShared));
    if (fd_ >= 0) close(fd_);  // drops every lock this region held
  }

  bool open(const std::string& path, int end, std::string& error) {
    const int create = end == kNoClaim ? 0 : O_CREAT;
    fd_ = ::open(path.c_str(), O_RDWR | create | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return fail(error, "cannot open " + path);
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
      error = path + " is not a cable file of this user";
      return false;
    }
    if (!ofd_lock(fd_, F_WRLCK, kSetupLockByte, true)) return fail(error, "cannot lock " + path);
    // Looked at again under the lock: the other end may have set the file
    // up since it was opened here.
    if (fstat(fd_, &st) != 0) {
      ofd_lock(fd_, F_UNLCK, kSetupLockByte, false);
      return fail(error, "cannot look at " + path);
    }
    // The claim is made while the set-up lock is still held. Otherwise another opener could find
    // both ends free and truncate the file between set_up and claim.
    bool ok = end == kNoClaim ? look_at(path, st, error)
                              : set_up(path, st, error) && claim(path, end, error);
    ofd_lock(fd_, F_UNLCK, kSetupLockByte, false);
    return ok;
  }

  void release(int end) override {
    ofd_lock(fd_, F_UNLCK, end_lock_byte(end), false);
    claimed_[end] = false;
  }
  // The lock query does not report locks of the asking description, so this region's own claim has
  // to come from claimed_.
  bool held(int end) override {
    return claimed_[end] || ofd_locked_elsewhere(fd_, end_lock_byte(end));
  }
  bool crosses_processes() const override { return true; }

 private:
  static bool fail(std::string& error, const std::string& what) {
    error = what + ": " + std::strerror(errno);
    return false;
  }

  bool claim(const std::string& path, int end, std::string& error) {
    if (!ofd_lock(fd_, F_WRLCK, end_lock_byte(end), false)) {
      error = std::string("end ") + (end == 0 ? 'A' : 'B') + " of " + path + " is in use";
      return false;
    }
    claimed_[end] = true;
    return true;
  }

  bool look_at(const std::string& path, const struct stat& st, std::string& error) {
    // The size is compared before the block is read, since touching mapped pages beyond the end of
    // a shorter file raises SIGBUS.
    if (st.st_size != static_cast<off_t>(sizeof(CableShared)) || !map(path, error) ||
        shared_->magic.load() != kLayoutMagic) {
      if (error.empty()) error = path + " is not a cable of this build";
      return false;
    }
    return true;
  }

  bool set_up(const std::string& path, const struct stat& st, std::string& error) {
    const off_t size = static_cast<off_t>(sizeof(CableShared));
    bool fits = st.st_size == size;
    if (fits) {
      if (!map(path, error)) return false;
      fits = shared_->magic.load() == kLayoutMagic;
    }
    if (fits) return true;
    // Missing, truncated or from another build: start afresh unless an end
    // is still attached to it.
    if (ofd_locked_elsewhere(fd_, end_lock_byte(0)) ||
        ofd_locked_elsewhere(fd_, end_lock_byte(1))) {
      error = path + " is in use by an incompatible cable";
      return false;
    }
    // A file of the right size but with another magic value is mapped by now; map() below would
    // overwrite map_ and lose that mapping.
    if (map_ != nullptr) {
      munmap(map_, sizeof(CableShared));
      map_ = nullptr;
    }
    // Cutting the file to 0 first drops the old bytes, so that it grows again filled with zeros.
    if (ftruncate(fd_, 0) != 0 || ftruncate(fd_, size) != 0)
      return fail(error, "cannot size " + path);
    if (!map(path, error)) return false;
    shared_ = new (map_) CableShared{};
    shared_->magic.store(kLayoutMagic);
    return true;
  }

  bool map(const std::string& path, std::string& error) {
    map_ = mmap(nullptr, sizeof(CableShared), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map_ == MAP_FAILED) {
      map_ = nullptr;
      return fail(error, "cannot map " + path);
    }
    // The block was constructed by whichever process created the file.
    shared_ = static_cast<CableShared*>(map_);
    return true;
  }

  int fd_ = -1;
  void* map_ = nullptr;
  bool claimed_[2] = {false, false};
};

}  // namespace

MemoryRegion::MemoryRegion() : block_(std::make_unique<CableShared>()) {
  shared_ = block_.get();
  shared_->magic.store(kLayoutMagic);
}

std::unique_ptr<CableRegion> open_file_region(const std::string& path, int end,
                                              std::string& error) {
  auto region = std::make_unique<FileRegion>();
  // On failure the region is destroyed here, which unmaps the block and closes the descriptor
  // together with its locks.
  if (!region->open(path, end, error)) return nullptr;
  return region;
}

}  // namespace crv::platform::cable
