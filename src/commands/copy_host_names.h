#pragma once
// Between two Corvanes a batch may carry, beside its WorkList, the host name,
// permission bits and modification time of each directory of its rel_path
// and of each entry: the target then makes that host name (its 8.3 name
// follows as for any host file) and decides against the file of that name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"

namespace crv::commands {

// What one record of the batch's host names gives.
enum class CarriedState : uint8_t {
  kNone,     // nothing carried: the 8.3 name and DOS stamp as ever
  kNamed,    // a host name, mode and time to use
  kRefused,  // a name no entry may have: the entry is refused
};

struct CarriedName {
  CarriedState state = CarriedState::kNone;
  platform::HostMeta meta;
  bool named() const { return state == CarriedState::kNamed; }
};

struct BatchHostNames {
  bool carried = false;              // this batch came with host names
  std::vector<CarriedName> dirs;     // one per part of rel_path (none for an Import's list)
  std::vector<CarriedName> entries;  // one per WorkList entry
  // Target side: the DOS path each named directory was made at.
  std::vector<std::string> dir_paths;

  // The entry's record, or nothing carried.
  const CarriedName& entry(size_t i) const {
    static const CarriedName kNothing;
    return carried && i < entries.size() ? entries[i] : kNothing;
  }
};

class WorkList;

// Sender: the host names of a batch's directories and entries as the source
// drive holds them; nothing carried for what cannot be looked up.
BatchHostNames gather_host_names(platform::DosFs& fs, std::string_view window_path,
                                 const WorkList& list);

// Target side: the directory of a batch whose directories carry host names,
// from the window's directory down: each part found by its host name, or made
// under it unless `simulate`. Nothing when a part is refused.
std::optional<std::string> named_target_directory(platform::DosFs& fs, std::string_view window_path,
                                                  std::string_view rel_path, BatchHostNames& names,
                                                  bool simulate);
// Target side, after a batch: its named directories get their modes and
// times, deepest first (filling them changed their times).
void apply_directory_meta(platform::DosFs& fs, const BatchHostNames& names);

// The name an entry shows under on the copy screen and in the report: the
// host name where the batch carries one (in code page 437), else `dos_name`.
// Cut as a path field is: "..." and its end, kShownWidth characters in all.
std::string shown_name(const BatchHostNames& names, size_t index, std::string_view dos_name);
// `dir` with the entry's shown name, cut the same way.
std::string shown_path(const BatchHostNames& names, size_t index, std::string_view dir,
                       std::string_view dos_name);
inline constexpr size_t kShownWidth = platform::kMaxDosPath;

}  // namespace crv::commands
