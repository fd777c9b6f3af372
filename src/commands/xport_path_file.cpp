/*
 * Turns the bytes of a path file into checked pairs of directory and name.
 * PathFile::next_valid_entry draws bytes through next_byte, next_raw_entry cuts them into
 * upper-case words, and parse_path_entry accepts or refuses each word. A refused entry is skipped,
 * but an overlong one ends the reading like the end of the file, and ended_ keeps it ended until
 * the next open.
 */
#include "commands/xport_path_file.h"

#include <array>

#include "commands/copy_paths.h"

namespace crv::commands {
namespace {

constexpr size_t kReadPiece = 512;

char upper(uint8_t b) {
  return static_cast<char>(b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b);
}

}  // namespace

std::optional<std::string> next_raw_entry(const PathFileBytes& bytes) {
  std::optional<uint8_t> b = bytes();
  while (b && *b <= kPathFileSeparatorMax) b = bytes();
  if (!b) return std::nullopt;
  std::string entry;
  while (b && *b > kPathFileSeparatorMax) {
    entry.push_back(upper(*b));
    // With a limit of 64, the longest entry returned has 63 characters.
    if (entry.size() >= kPathFileEntryLimit) return std::nullopt;
    b = bytes();
  }
  return entry;
}

std::optional<PathEntry> parse_path_entry(std::string_view entry,
                                          const std::function<bool(uint8_t)>& drive_exists) {
  // The shortest form that passes is four characters, such as "C:\X".
  if (entry.size() < 4 || entry[1] != ':' || entry[2] != '\\') return std::nullopt;
  if (entry[0] < 'A' || entry[0] > 'Z') return std::nullopt;
  // Every component, the last one being the file name, is a plain name:
  // this refuses "..", ".", empty components, wildcards and a further ":".
  size_t start = 3;
  // For "C:\DOS\A.TXT" the parts are "DOS" from index 3 and "A.TXT" from index 7; the result is
  // "C:\DOS\" and "A.TXT".
  for (;;) {
    const size_t end = entry.find('\\', start);
    const std::string_view part =
        entry.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!is_plain_entry_name(part)) return std::nullopt;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!drive_exists(static_cast<uint8_t>(entry[0] - 'A'))) return std::nullopt;
  const size_t last = entry.rfind('\\');
  return PathEntry{std::string(entry.substr(0, last + 1)), std::string(entry.substr(last + 1))};
}

bool is_path_file_name(std::string_view name) { return is_plain_entry_name(name); }

bool PathFile::open(std::string_view dir, std::string_view name) {
  // Lets one object be reused without leaking the previous handle; after a refused name it stays
  // closed and ended.
  close();
  if (!is_path_file_name(name)) return false;
  handle_ = fs_.open(join_dos_path(dir, name), platform::OpenMode::kRead);
  buffer_.clear();
  pos_ = 0;
  ended_ = false;
  return handle_.has_value();
}

void PathFile::close() {
  if (handle_) fs_.close(*handle_);
  handle_.reset();
  ended_ = true;
}

std::optional<uint8_t> PathFile::next_byte() {
  if (pos_ == buffer_.size()) {
    if (!handle_) return std::nullopt;
    std::array<uint8_t, kReadPiece> piece{};
    const auto got = fs_.read(*handle_, piece);
    // A failed read counts as the end of the file.
    if (!got || *got == 0) return std::nullopt;
    buffer_.assign(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*got));
    pos_ = 0;
  }
  return static_cast<uint8_t>(buffer_[pos_++]);
}

std::optional<PathEntry> PathFile::next_valid_entry() {
  const auto exists = [this](uint8_t drive) { return fs_.drive_exists(drive); };
  while (!ended_) {
    const auto raw = next_raw_entry([this] { return next_byte(); });
    if (!raw) {
      ended_ = true;
      break;
    }
    if (auto e = parse_path_entry(*raw, exists)) return e;
  }
  return std::nullopt;
}

}  // namespace crv::commands
