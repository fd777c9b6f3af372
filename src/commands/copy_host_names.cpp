#include "commands/copy_host_names.h"

#include "commands/copy_paths.h"
#include "commands/copy_records.h"
#include "platform/short_names.h"

namespace crv::commands {
namespace {

CarriedName carried_of(std::optional<platform::HostMeta> meta) {
  if (!meta || !platform::is_safe_host_name(meta->name)) return {};
  return {CarriedState::kNamed, std::move(*meta)};
}

std::vector<std::string> rel_parts(std::string_view rel_path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < rel_path.size()) {
    size_t end = rel_path.find('\\', at);
    if (end == std::string_view::npos) end = rel_path.size();
    parts.emplace_back(rel_path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

}  // namespace

BatchHostNames gather_host_names(platform::DosFs& fs, std::string_view window_path,
                                 const WorkList& list) {
  BatchHostNames names;
  names.carried = true;
  const std::string_view rel = list.rel_path();
  if (!is_path_file_directory(rel)) {
    std::string dir(window_path);
    for (const std::string& part : rel_parts(rel)) {
      dir = join_dos_path(dir, part);
      names.dirs.push_back(carried_of(fs.host_meta(dir)));
    }
  }
  const std::string source_dir = list_source_directory(window_path, rel);
  for (size_t i = 0; i < list.entry_count(); ++i)
    names.entries.push_back(
        carried_of(fs.host_meta(join_dos_path(source_dir, list.entry(i).name))));
  return names;
}

std::optional<std::string> named_target_directory(platform::DosFs& fs, std::string_view window_path,
                                                  std::string_view rel_path, BatchHostNames& names,
                                                  bool simulate) {
  const std::vector<std::string> parts = rel_parts(rel_path);
  if (parts.size() != names.dirs.size()) return std::nullopt;
  names.dir_paths.clear();
  std::string dir(window_path);
  for (size_t i = 0; i < parts.size(); ++i) {
    const CarriedName& c = names.dirs[i];
    if (c.state == CarriedState::kRefused) return std::nullopt;
    std::string part = parts[i];
    if (c.named()) {
      const platform::HostNamed found = fs.find_host_name(dir, c.meta.name);
      if (found.found == platform::HostLookup::kRefused && !simulate) return std::nullopt;
      if (found.found == platform::HostLookup::kFound) part = found.dos_name;
      if (!simulate) {
        const auto made = fs.make_dir_named(dir, c.meta.name, c.meta.mode);
        if (!made) return std::nullopt;
        part = *made;
      }
    } else if (!simulate) {
      fs.make_dir(join_dos_path(dir, part));  // as any batch's directory: failures show later
    }
    dir = join_dos_path(dir, part);
    names.dir_paths.push_back(c.named() ? dir : std::string());
  }
  return dir;
}

void apply_directory_meta(platform::DosFs& fs, const BatchHostNames& names) {
  for (size_t i = names.dir_paths.size(); i-- > 0;) {
    if (names.dir_paths[i].empty() || i >= names.dirs.size()) continue;
    fs.set_host_meta(names.dir_paths[i], names.dirs[i].meta);
  }
}

namespace {

std::string cut_shown(std::string text) {
  if (text.size() <= kShownWidth) return text;
  return "..." + text.substr(text.size() - (kShownWidth - 3));
}

}  // namespace

std::string shown_name(const BatchHostNames& names, size_t index, std::string_view dos_name) {
  const CarriedName& c = names.entry(index);
  return cut_shown(c.named() ? platform::host_name_display(c.meta.name) : std::string(dos_name));
}

std::string shown_path(const BatchHostNames& names, size_t index, std::string_view dir,
                       std::string_view dos_name) {
  const CarriedName& c = names.entry(index);
  if (!c.named()) return join_dos_path(dir, dos_name);
  return cut_shown(join_dos_path(dir, platform::host_name_display(c.meta.name)));
}

}  // namespace crv::commands
