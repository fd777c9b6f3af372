#include "platform/serial_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace crv::platform {
namespace {

constexpr int kTakeAttempts = 3;  // a stale lock removed, then raced again

bool writable_directory(const char* dir) {
  struct stat st {};
  return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && access(dir, W_OK) == 0;
}

bool process_alive(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  // EPERM: the process exists under another user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Writes our PID to a file of its own, then links it to the lock name: the
// lock appears whole or not at all.
bool link_new_lock(const std::string& lock_path, int& link_errno) {
  const std::string temp = lock_path + "." + std::to_string(getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    link_errno = errno;
    return false;
  }
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  const bool written = n > 0 && ::write(fd, text, static_cast<size_t>(n)) == n;
  close(fd);
  const bool linked = written && ::link(temp.c_str(), lock_path.c_str()) == 0;
  link_errno = written ? errno : EIO;
  unlink(temp.c_str());
  return linked;
}

}  // namespace

std::string default_lock_directory() {
  for (const char* dir : {"/run/lock", "/var/lock"})
    if (writable_directory(dir)) return dir;
  return {};
}

std::string lock_file_name(const std::string& device_path) {
  std::string path = device_path;
  if (char* real = realpath(device_path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  if (path.starts_with("/dev/")) path.erase(0, 5);
  for (char& c : path)
    if (c == '/') c = '_';
  return "LCK.." + path;
}

std::optional<long> read_lock_pid(const std::string& lock_path) {
  const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[32];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  // HDB: ASCII digits, blank-padded. Old binary locks hold a 4-byte PID.
  std::string_view s(text, static_cast<size_t>(n));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  long pid = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), pid);
  if (ec != std::errc{} || end == s.data()) {
    if (n != 4) return std::nullopt;
    int32_t binary = 0;
    std::memcpy(&binary, text, sizeof binary);
    return binary;
  }
  return pid;
}

std::unique_ptr<SerialLock> SerialLock::take(const std::string& directory,
                                             const std::string& device_path, std::string& error) {
  const std::string lock_path = directory + "/" + lock_file_name(device_path);
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    int link_errno = 0;
    if (link_new_lock(lock_path, link_errno))
      return std::unique_ptr<SerialLock>(new SerialLock(lock_path));
    if (link_errno != EEXIST) {
      error = "cannot make the lock file " + lock_path + ": " + std::strerror(link_errno);
      return nullptr;
    }
    const std::optional<long> pid = read_lock_pid(lock_path);
    if (pid && process_alive(*pid)) {
      error = "in use by process " + std::to_string(*pid);
      return nullptr;
    }
    // The process that made it is gone (or the file holds no PID): stale.
    if (unlink(lock_path.c_str()) != 0 && errno != ENOENT) {
      error = "cannot remove the stale lock file " + lock_path + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  error = "cannot take the lock file " + lock_path;
  return nullptr;
}

SerialLock::~SerialLock() {
  // Only our own lock is removed: another process may have taken it over
  // after ours was judged stale.
  if (read_lock_pid(path_) == static_cast<long>(getpid())) unlink(path_.c_str());
}

}  // namespace crv::platform
