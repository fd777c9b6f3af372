#pragma once
// Paths a copy builds: a directory with a name appended, the directory of a
// batch (window path and rel_path), and the checks a received WorkList must
// pass before anything is written for it.

#include <string>
#include <string_view>

namespace crv::commands {

// `dir`, a backslash unless it ends in one, then `name` (nothing added for
// an empty name).
std::string join_dos_path(std::string_view dir, std::string_view name);
// The directory of a batch: the window path, then rel_path when not empty.
inline std::string batch_directory(std::string_view window_path, std::string_view rel_path) {
  return join_dos_path(window_path, rel_path);
}
// The directory text of a list that a path file drove (Import): a full
// directory with its drive ("C:\\DOS\\"), not a path below the window's.
inline bool is_path_file_directory(std::string_view rel_path) {
  return rel_path.size() >= 2 && rel_path[1] == ':' &&
         ((rel_path[0] >= 'A' && rel_path[0] <= 'Z') || (rel_path[0] >= 'a' && rel_path[0] <= 'z'));
}
// The sender's directory of a list: an Import's list names the target's
// directory in full, its files come from the window's own directory.
inline std::string list_source_directory(std::string_view window_path, std::string_view rel_path) {
  return is_path_file_directory(rel_path) ? std::string(window_path)
                                          : batch_directory(window_path, rel_path);
}
// `dir` with a closing backslash.
std::string with_backslash(std::string_view dir);

// The last component taken off ("A\\B" -> "A", "A" -> "").
std::string parent_rel_path(std::string_view rel_path);

// One 8.3 name as a directory listing shows it: no drive, no separator, not
// "." or "..", no wildcard, nothing DOS would cut or change.
bool is_plain_entry_name(std::string_view name);
// A relative path below the target directory: empty, or plain names joined
// by single backslashes (no drive, no leading or trailing backslash, no "..").
bool is_safe_rel_path(std::string_view rel_path);

}  // namespace crv::commands
