#pragma once
// The target side's verdict on one offered file (decide_entry).

#include <cstdint>
#include <string_view>

#include "commands/copy_records.h"
#include "platform/dos_fs.h"
#include "records/settings_record.h"

namespace crv::commands {

// The search mask of the target lookup: hidden and system files count as
// existing, and a directory in the way is seen.
inline constexpr uint8_t kTargetLookupMask = 0x17;

// Decides an entry against the target directory `target_dir` (the target
// window's directory with the batch's rel_path). A read-only target that may
// be overwritten loses all its attributes here, whatever happens later.
// With `source` (the host name, mode and time a batch between two Corvanes
// carries) the target is the file of that host name, and "newer" and "same
// age" compare the two host times where both are known.
Decision decide_entry(platform::DosFs& fs, const records::SettingsRecord& s,
                      std::string_view target_dir, const WorkEntry& entry,
                      const platform::HostMeta* source = nullptr);

}  // namespace crv::commands
