#pragma once
// Which host directory each DOS drive letter names, and where a computer
// starts. Filled by the program's options (--drive X=DIR) and handed to the
// host file services; nothing here is global.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crv::platform {

inline constexpr uint8_t kDriveLetters = 26;
inline constexpr uint8_t kDriveC = 2;

struct DriveMap {
  // Host root of each drive (0 = A), an absolute path with symbolic links
  // resolved; empty when the letter is not mapped.
  std::array<std::string, kDriveLetters> roots;
  // The host directory to start in: when it lies under a drive, that drive
  // and directory are current at start-up, otherwise C:\ (or the first
  // mapped drive when C: is not mapped). Empty: start at the root.
  std::string start_dir;
  // Whether host files and directories whose names begin with a dot are
  // seen through the drives (--dotfiles); by default neither computer sees
  // them, so the other computer cannot reach ~/.ssh and the like.
  bool show_dotfiles = false;
  // Drives the other computer may read but not change (the Corvane home on
  // a drive of its own: CRV.EXE, the batch files a scheduled run starts).
  std::array<bool, kDriveLetters> read_only_to_peer{};

  // C: is the user's home directory ($HOME, else the password database's
  // entry); the start-up directory is the host working directory.
  static DriveMap from_host();

  // Maps a letter to a host directory; an error text when the letter is not
  // A-Z or the directory does not exist.
  std::optional<std::string> set(char letter, std::string_view host_dir);
  // Parses and applies "X=DIR" (the --drive option).
  std::optional<std::string> set_from_option(std::string_view spec);

  bool mapped(uint8_t drive) const { return drive < kDriveLetters && !roots[drive].empty(); }
  // The drive whose root holds a host path (the deepest root wins), if any.
  std::optional<uint8_t> drive_of(std::string_view host_path) const;
};

// Whether `path` is `root` or lies below it (both absolute, no trailing "/").
bool host_path_under(std::string_view path, std::string_view root);

}  // namespace crv::platform
