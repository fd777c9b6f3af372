/*
 * Builds and splits DOS paths purely as text, and checks names and relative paths without looking
 * at a disk. is_safe_rel_path holds each part between backslashes to is_plain_entry_name, which
 * accepts a name only if it comes back unchanged, letter case aside, from a round trip through its
 * FCB form.
 */
#include "commands/copy_paths.h"

#include "platform/dos_path.h"

namespace crv::commands {

std::string join_dos_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (name.empty()) return out;
  // An empty dir gets the backslash too: "" and "X" give "\X", a path from the root.
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  out += name;
  return out;
}

std::string parent_rel_path(std::string_view rel_path) {
  const size_t cut = rel_path.rfind('\\');
  return cut == std::string_view::npos ? std::string() : std::string(rel_path.substr(0, cut));
}

bool is_plain_entry_name(std::string_view name) {
  if (name.empty() || name.size() > 12 || name == "." || name == "..") return false;
  const auto fcb = platform::component_to_fcb(name, false);
  if (!fcb) return false;
  const std::string canonical = platform::fcb_to_name(*fcb);
  if (canonical.size() != name.size()) return false;  // cut to 8.3
  for (size_t i = 0; i < name.size(); ++i)
    if (platform::dos_upper(name[i]) != canonical[i]) return false;
  return true;
}

std::string with_backslash(std::string_view dir) {
  std::string d(dir);
  if (d.empty() || d.back() != '\\') d.push_back('\\');
  return d;
}

bool is_safe_rel_path(std::string_view rel_path) {
  if (rel_path.empty()) return true;
  size_t at = 0;
  for (;;) {
    const size_t end = rel_path.find('\\', at);
    const std::string_view part =
        rel_path.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!is_plain_entry_name(part)) return false;
    if (end == std::string_view::npos) return true;
    // After a closing backslash this equals the path's length; substr then yields an empty part,
    // which is refused.
    at = end + 1;
  }
}

}  // namespace crv::commands
