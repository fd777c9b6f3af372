#pragma once
// One headless DOSBox run in its own temporary directory: drive folders, a
// configuration, the process bounded by a time limit, and the exit status
// written by the autoexec.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crv::install::testing {

struct DosboxJob {
  // serial1..serial4 values; an empty one is "disabled".
  std::vector<std::string> serial;
  // Commands after the configuration's own mounts.
  std::vector<std::string> autoexec;
  // RLIMIT_FSIZE for the DOSBox process: host writes past it fail.
  std::optional<uint64_t> file_size_limit;
};

class DosboxSession {
 public:
  DosboxSession();
  ~DosboxSession();
  DosboxSession(const DosboxSession&) = delete;
  DosboxSession& operator=(const DosboxSession&) = delete;

  // Empty when DOSBox can run here; otherwise why it cannot.
  static std::string unavailable_reason();

  const std::filesystem::path& dir() const { return dir_; }
  // A host folder for a drive, created on first use.
  std::filesystem::path folder(const std::string& name);

  bool start(const DosboxJob& job);
  // Waits for DOSBox to end; kills it after `timeout_ms`. True when it ended
  // by itself.
  bool wait_exit(int timeout_ms);
  bool running() const { return pid_ > 0; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
};

// The whole content of a host file.
std::vector<uint8_t> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// A host file under `dir` whose name matches `dos_name` without regard to case.
std::optional<std::filesystem::path> find_dos_file(const std::filesystem::path& dir,
                                                   const std::string& dos_name);

}  // namespace crv::install::testing
