#pragma once
// Path files: plain text naming full file paths, one after another, read
// byte by byte. A path file comes from outside, so every entry is checked
// before anything acts on it: a drive that exists, a root backslash, and
// plain 8.3 names between single backslashes (no "." or "..", no wildcard,
// no further ":").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"

namespace crv::commands {

// Bytes up to this value separate entries.
inline constexpr uint8_t kPathFileSeparatorMax = 0x20;
// An entry that grows to this length ends the reading of the file.
inline constexpr size_t kPathFileEntryLimit = 64;

// The next byte of a path file, or nothing at its end.
using PathFileBytes = std::function<std::optional<uint8_t>()>;

// The next entry, upper-cased; nothing at the end of the file or when an
// entry reaches kPathFileEntryLimit characters (the reading then ends for
// good: `bytes` is not read again by the caller).
std::optional<std::string> next_raw_entry(const PathFileBytes& bytes);

// A checked entry: its directory part (up to and including the last "\")
// and its name part.
struct PathEntry {
  std::string directory;
  std::string name;
  std::string full() const { return directory + name; }
  friend bool operator==(const PathEntry&, const PathEntry&) = default;
};

// Checks an upper-cased entry; `drive_exists` is asked about its drive
// (0 = A:).
std::optional<PathEntry> parse_path_entry(std::string_view entry,
                                          const std::function<bool(uint8_t)>& drive_exists);

// A path file name as typed or received: one plain 8.3 name in the current
// directory.
bool is_path_file_name(std::string_view name);

// An open path file, read in pieces; closed with the object.
class PathFile {
 public:
  explicit PathFile(platform::DosFs& fs) : fs_(fs) {}
  ~PathFile() { close(); }
  PathFile(const PathFile&) = delete;
  PathFile& operator=(const PathFile&) = delete;

  // Opens the path file `name` in directory `dir`; false when the name is
  // not a plain file name or the file cannot be opened.
  bool open(std::string_view dir, std::string_view name);
  void close();
  bool is_open() const { return handle_.has_value(); }
  // The next entry that passes the checks; nothing when none is left.
  std::optional<PathEntry> next_valid_entry();

 private:
  std::optional<uint8_t> next_byte();
  platform::DosFs& fs_;
  std::optional<platform::FileHandle> handle_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace crv::commands
