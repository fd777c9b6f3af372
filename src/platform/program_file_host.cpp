#include "platform/program_file_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace crv::platform {
namespace fs = std::filesystem;

bool PosixHostFiles::is_directory(std::string_view path) const {
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

std::optional<std::string> PosixHostFiles::canonical(std::string_view path) const {
  std::error_code ec;
  fs::path p = fs::canonical(fs::path(path), ec);
  if (ec) return std::nullopt;
  return p.string();
}

bool PosixHostFiles::make_directories(std::string_view path) {
  std::error_code ec;
  fs::create_directories(fs::path(path), ec);
  return fs::is_directory(fs::path(path), ec);
}

std::optional<std::vector<uint8_t>> PosixHostFiles::read_file(std::string_view path) const {
  int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  // One byte more than the size, so that a file that grew is still read whole.
  std::vector<uint8_t> bytes(expected + 1);
  size_t done = 0;
  bool ok = true;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  bytes.resize(done);
  return bytes;
}

bool PosixHostFiles::replace_file(std::string_view path, const std::vector<uint8_t>& bytes,
                                  bool executable) {
  std::string target(path);
  // A unique temporary name: two Corvanes sharing a home may start together.
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && ::fchmod(fd, executable ? 0755 : 0644) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::string> PosixHostFiles::self_executable() const {
  // Reading through the proc link gets the image that runs, even when the file
  // on disk has been rebuilt or removed since the start.
  constexpr const char* kSelf = "/proc/self/exe";
  if (::access(kSelf, R_OK) != 0) return std::nullopt;
  return std::string(kSelf);
}

std::optional<std::string> PosixHostFiles::get_env(std::string_view name) const {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace crv::platform
