/*
 * String-only helpers that build Log's full path from the window's path and a typed or listed
 * name; nothing here checks whether the directory exists.
 */
#include "commands/log_target.h"

namespace crv::commands {

std::string parent_path(std::string_view path) {
  const size_t last = path.rfind('\\');
  if (last == std::string_view::npos) return std::string(path);
  // In "C:\DOS" the last backslash is at index 2, so three characters, "C:\", are kept; in
  // "C:\DOS\BIN" it is at 6 and "C:\DOS" remains.
  if (last <= 2) return std::string(path.substr(0, 3));  // only the drive remains
  return std::string(path.substr(0, last));
}

std::string root_path(std::string_view path) {
  std::string root(path.substr(0, 2));
  root.push_back('\\');
  return root;
}

std::string join_path(std::string_view path, std::string_view name) {
  std::string out(path);
  // Keeps a root from getting two backslashes: "C:\" and "DOS" give "C:\DOS".
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  out.append(name);
  return out;
}

std::optional<std::string> complete_log_target(std::string_view window_path,
                                               std::string_view text) {
  std::string target;
  // Tested before the single dot, which would match ".." too and give the root.
  if (text.starts_with("..")) {
    target = parent_path(window_path);
  } else if (text.starts_with(".")) {
    target = root_path(window_path);
  } else if (text.size() >= 2 && text[1] == ':') {
    target = text;
  } else if (text.starts_with("\\")) {
    target = std::string(window_path.substr(0, 2)).append(text);
  } else {
    target = join_path(window_path, text);
  }
  if (target.size() > kMaxLogTarget) return std::nullopt;
  return target;
}

}  // namespace crv::commands
