#include "commands/copy_decide.h"

#include <optional>
#include <string>
#include <utility>

#include "commands/copy_paths.h"

namespace crv::commands {

namespace {

// -1, 0 or 1 as the target's host time is before, the same as or after the
// source's; nothing when the target's is not known.
std::optional<int> compare_host_times(platform::DosFs& fs, const std::string& path,
                                      const platform::HostMeta& source) {
  const auto target = fs.host_meta(path);
  if (!target) return std::nullopt;
  const auto t = std::pair(target->mtime_s, target->mtime_ns);
  const auto src = std::pair(source.mtime_s, source.mtime_ns);
  return t < src ? -1 : t == src ? 0 : 1;
}

}  // namespace

Decision decide_entry(platform::DosFs& fs, const records::SettingsRecord& s,
                      std::string_view target_dir, const WorkEntry& entry,
                      const platform::HostMeta* source) {
  std::string path = join_dos_path(target_dir, entry.name);
  if (path.size() > platform::kMaxDosPath) return kPathTooLong;
  if (source) {
    const platform::HostNamed named = fs.find_host_name(target_dir, source->name);
    if (named.found == platform::HostLookup::kRefused) return kSkipSilent;
    if (named.found == platform::HostLookup::kAbsent)
      return s.only_on_target != 0 ? kNotOnTarget : kCopy;
    path = join_dos_path(target_dir, named.dos_name);
  }
  platform::FindBlock found;
  if (!fs.find_first(path, kTargetLookupMask, found))
    return s.only_on_target != 0 ? kNotOnTarget : kCopy;
  const uint8_t attr = found.attr();
  if (attr & platform::kAttrDirectory) return kSkipSilent;
  const auto by_host = source ? compare_host_times(fs, path, *source) : std::nullopt;
  if (s.copy_newer_only != 0 && by_host) {
    if (*by_host > 0) return kTargetNewer;
    if (*by_host == 0) return kSameAge;
  } else if (s.copy_newer_only != 0) {
    const uint16_t date = found.date();
    const uint16_t time = found.time();
    if (date > entry.date || (date == entry.date && time > entry.time)) return kTargetNewer;
    if (date == entry.date && time == entry.time) return kSameAge;
  }
  if (attr & platform::kAttrReadOnly) {
    if (s.overwrite_read_only == 0) return kReadOnly;
    fs.set_attributes(path, 0);
  }
  return s.confirm_overwrite != 0 ? kAskOverwrite : kCopy;
}

}  // namespace crv::commands
