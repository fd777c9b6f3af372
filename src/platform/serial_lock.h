#pragma once
// The lock a serial line is held under while it is open, as other serial
// programs on this host expect: a UUCP lock file "LCK..ttyS0" in the HDB
// format (the owner's PID as ten ASCII digits and a newline) in the lock
// directory. A lock whose process is gone is stale and taken over; a live one
// refuses the line. The file is removed when the lock is dropped.

#include <memory>
#include <optional>
#include <string>

namespace crv::platform {

// /run/lock when it is a writable directory, else /var/lock; empty when
// neither is (the line is then opened without a lock file).
std::string default_lock_directory();

// The lock file name of a device: its path below /dev with '/' as '_', after
// following symbolic links ("/dev/ttyUSB0" -> "LCK..ttyUSB0").
std::string lock_file_name(const std::string& device_path);

class SerialLock {
 public:
  // Takes the lock of `device_path` in `directory`. Fails, saying why ("in
  // use by process 1234"), when a live process holds it or the file cannot
  // be made.
  static std::unique_ptr<SerialLock> take(const std::string& directory,
                                          const std::string& device_path, std::string& error);
  ~SerialLock();
  SerialLock(const SerialLock&) = delete;
  SerialLock& operator=(const SerialLock&) = delete;

  const std::string& path() const { return path_; }

 private:
  explicit SerialLock(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// The PID in an HDB lock file, or nothing when it holds none.
std::optional<long> read_lock_pid(const std::string& lock_path);

}  // namespace crv::platform
