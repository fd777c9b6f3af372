/*
 * Settles what happens to one offered file by looking up its name in the target directory. The
 * tests run in a fixed order and the first that applies decides, so a target kept because of its
 * date does not have its attributes cleared.
 */
#include "commands/copy_decide.h"

#include "commands/copy_paths.h"

namespace crv::commands {

Decision decide_entry(platform::DosFs& fs, const shell::SettingsRecord& s,
                      std::string_view target_dir, const WorkEntry& entry) {
  const std::string path = join_dos_path(target_dir, entry.name);
  if (path.size() > platform::kMaxDosPath) return kPathTooLong;
  platform::FindBlock found;
  if (!fs.find_first(path, kTargetLookupMask, found))
    return s.only_on_target != 0 ? kNotOnTarget : kCopy;
  const uint8_t attr = found.attr();
  if (attr & platform::kAttrDirectory) return kSkipSilent;
  if (s.copy_newer_only != 0) {
    const uint16_t date = found.date();
    const uint16_t time = found.time();
    // Time counts only when the dates are equal: a target of the same day at 10:00 is newer than
    // an entry of 09:58.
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
