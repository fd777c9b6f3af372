/*
 * Maps drive letters to host directories and finds the drive that holds a host path. from_host
 * builds the default map by sending the home directory through set, the same checked entry that
 * set_from_option uses after splitting its text. Roots are stored as realpath results, and
 * drive_of compares them as plain text, so a host path given to it must be resolved in the same
 * way.
 */
#include "platform/drive_map.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace crv::platform {
namespace {

std::optional<std::string> real_path(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  free(resolved);
  return out;
}

std::string home_directory() {
  if (const char* home = getenv("HOME"); home && *home) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

}  // namespace

bool host_path_under(std::string_view path, std::string_view root) {
  // The general test below would look for a slash at path[1], which "/home" does not have, so the
  // root directory needs its own rule.
  if (root == "/") return !path.empty() && path.front() == '/';
  if (path.size() < root.size() || path.substr(0, root.size()) != root) return false;
  // The prefix must end at a component boundary: "/home/ab" is not under "/home/a".
  return path.size() == root.size() || path[root.size()] == '/';
}

DriveMap DriveMap::from_host() {
  DriveMap map;
  map.set('C', home_directory());
  std::vector<char> cwd(PATH_MAX);
  if (getcwd(cwd.data(), cwd.size())) map.start_dir = cwd.data();
  return map;
}

std::optional<std::string> DriveMap::set(char letter, std::string_view host_dir) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return "drive letter must be A-Z: " + std::string(1, letter);
  std::string dir(host_dir);
  auto resolved = real_path(dir);
  struct stat st {};
  if (!resolved || stat(resolved->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "not a directory: " + dir;
  // Written only after every check has passed, so a failed call leaves the earlier mapping in
  // place.
  roots[static_cast<size_t>(letter - 'A')] = *resolved;
  return std::nullopt;
}

std::optional<std::string> DriveMap::set_from_option(std::string_view spec) {
  if (spec.size() < 3 || spec[1] != '=') return "expected X=DIR, got: " + std::string(spec);
  return set(spec[0], spec.substr(2));
}

std::optional<uint8_t> DriveMap::drive_of(std::string_view host_path) const {
  std::optional<uint8_t> best;
  for (uint8_t d = 0; d < kDriveLetters; ++d) {
    if (roots[d].empty() || !host_path_under(host_path, roots[d])) continue;
    // The strict comparison keeps the lowest letter when two drives share the same root.
    if (!best || roots[d].size() > roots[*best].size()) best = d;
  }
  return best;
}

}  // namespace crv::platform
