/*
 * Settles which host directory serves as the Corvane home and under which DOS path it appears.
 * prepare_home picks the directory, creates it, resolves it and the mapped drives to canonical
 * paths, and hands both to place_home, which compares them purely as text. The caller builds the
 * drive list with mapped_drives first and must add the extra drive when the placement names one. A
 * failure comes back as an error text with an empty placement.
 */
#include "shell/corvane_home.h"

#include "platform/dos_fs.h"
#include "records/settings_state.h"

namespace crv::shell {
namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool valid_83_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The part of `path` below `root`, or nothing when `path` is not inside it.
std::optional<std::string_view> below(std::string_view path, std::string_view root) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (path == root) return std::string_view{};
  // The root's own slash is the only separator to drop, so `path` has to be absolute here.
  if (root == "/") return path.substr(1);
  // The slash test stops a mere prefix from counting: /home/al does not contain /home/alice,
  // because the character after the prefix is 'i'.
  if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/')
    return path.substr(root.size() + 1);
  return std::nullopt;
}

// "a/b" -> "A\\B\\" when every part is a plain 8.3 name.
std::optional<std::string> dos_subpath(std::string_view rel) {
  std::string out;
  while (!rel.empty()) {
    size_t slash = rel.find('/');
    std::string_view part = rel.substr(0, slash);
    if (!is_plain_83_name(part)) return std::nullopt;
    // The trailing backslash lets a file name be appended directly. An empty `rel` gives an empty
    // string, which stands for the drive's root.
    out += upper(part) + "\\";
    rel = slash == std::string_view::npos ? std::string_view{} : rel.substr(slash + 1);
  }
  return out;
}

}  // namespace

// Splits at the first dot. A second dot stays in the extension and fails the character test, so
// A.B.C is refused. A leading dot leaves the base empty, so a path through .corvane never gets a
// DOS form.
bool is_plain_83_name(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base)
    if (!valid_83_char(c)) return false;
  for (char c : ext)
    if (!valid_83_char(c)) return false;
  return true;
}

std::optional<std::string> choose_home_dir(const std::optional<std::string>& home_option,
                                           const std::optional<std::string>& home_env,
                                           const std::optional<std::string>& user_home) {
  // An empty string counts as not given, so CORVANE_HOME set to nothing falls through to the
  // user's home.
  if (home_option && !home_option->empty()) return *home_option;
  if (home_env && !home_env->empty()) return *home_env;
  if (user_home && !user_home->empty()) {
    std::string dir = *user_home;
    if (dir.back() != '/') dir += '/';
    return dir + std::string(kDefaultHomeName);
  }
  return std::nullopt;
}

std::vector<DriveOption> mapped_drives(const HostOptions& options,
                                       const std::optional<std::string>& user_home) {
  std::vector<DriveOption> drives = options.drives;
  bool has_c = false;
  for (const DriveOption& d : drives) has_c = has_c || d.letter == 'C';
  if (!has_c && user_home && !user_home->empty()) drives.push_back({'C', *user_home});
  return drives;
}

std::optional<HomePlacement> place_home(std::string_view home_host_dir,
                                        std::span<const DriveOption> drives, char letter) {
  HomePlacement p;
  p.host_dir = std::string(home_host_dir);
  // The drive whose root is nearest to the home gives the shortest DOS path.
  std::optional<std::string> best;
  for (const DriveOption& d : drives) {
    auto rel = below(home_host_dir, d.dir);
    if (!rel) continue;
    auto sub = dos_subpath(*rel);
    if (!sub) continue;
    std::string dir = std::string(1, d.letter) + ":\\" + *sub;
    if (dir.size() + records::kProgramFileName.size() > platform::kMaxDosPath) continue;
    // Strictly shorter, so the first drive listed wins a tie.
    if (!best || dir.size() < best->size()) best = dir;
  }
  if (best) {
    p.dos_dir = *best;
  } else {
    // No mapped drive can name the home, so it becomes the root of a drive of its own, which needs
    // a free letter.
    for (const DriveOption& d : drives)
      if (d.letter == letter) return std::nullopt;
    p.own_drive = DriveOption{letter, p.host_dir};
    p.dos_dir = std::string(1, letter) + ":\\";
  }
  p.program_dos_path = p.dos_dir + std::string(records::kProgramFileName);
  return p;
}

HomeResult prepare_home(platform::HostFiles& files, const HostOptions& options,
                        std::span<const DriveOption> drives) {
  HomeResult r;
  auto dir = choose_home_dir(options.home, files.get_env(kHomeEnvVar), files.get_env("HOME"));
  if (!dir) {
    r.error = "crv: no Corvane home: HOME is not set; give --home DIR\n";
    return r;
  }
  if (!files.make_directories(*dir)) {
    r.error = "crv: cannot create the Corvane home '" + *dir + "'\n";
    return r;
  }
  auto home = files.canonical(*dir);
  if (!home) {
    r.error = "crv: cannot resolve the Corvane home '" + *dir + "'\n";
    return r;
  }
  // The home is canonical by now, so the drives must be too for the text comparison to match. A
  // drive that does not resolve is left out.
  std::vector<DriveOption> canonical_drives;
  for (const DriveOption& d : drives)
    if (auto c = files.canonical(d.dir)) canonical_drives.push_back({d.letter, *c});
  char letter = options.home_drive.value_or(kDefaultHomeDrive);
  r.placement = place_home(*home, canonical_drives, letter);
  if (!r.placement)
    r.error = "crv: drive " + std::string(1, letter) +
              ": is already mapped; give the Corvane home another letter with --home-drive\n";
  return r;
}

}  // namespace crv::shell
