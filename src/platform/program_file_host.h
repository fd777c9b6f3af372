#pragma once
// The few host file-system operations the installation needs before the DOS
// drives exist: checking option directories, creating the Corvane home and
// keeping the program file there a copy of the running executable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crv::platform {

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual bool is_directory(std::string_view path) const = 0;
  // Absolute path with symbolic links, "." and ".." resolved; the path must exist.
  virtual std::optional<std::string> canonical(std::string_view path) const = 0;
  // Creates the directory and any missing parents; true when it exists afterwards.
  virtual bool make_directories(std::string_view path) = 0;
  virtual std::optional<std::vector<uint8_t>> read_file(std::string_view path) const = 0;
  // Replaces the file in one step (a temporary file in the same directory,
  // then a rename), so that an interrupted write never leaves half a file.
  virtual bool replace_file(std::string_view path, const std::vector<uint8_t>& bytes,
                            bool executable) = 0;
  // A host path through which the running executable can be read.
  virtual std::optional<std::string> self_executable() const = 0;
  virtual std::optional<std::string> get_env(std::string_view name) const = 0;
};

// The real host file system.
class PosixHostFiles final : public HostFiles {
 public:
  bool is_directory(std::string_view path) const override;
  std::optional<std::string> canonical(std::string_view path) const override;
  bool make_directories(std::string_view path) override;
  std::optional<std::vector<uint8_t>> read_file(std::string_view path) const override;
  bool replace_file(std::string_view path, const std::vector<uint8_t>& bytes,
                    bool executable) override;
  std::optional<std::string> self_executable() const override;
  std::optional<std::string> get_env(std::string_view name) const override;
};

}  // namespace crv::platform
