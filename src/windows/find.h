#pragma once
// Find: typing a name moves the cursor to the entry it names.

#include <cstdint>
#include <string_view>

#include "windows/window_context.h"

namespace crv::windows {

inline constexpr size_t kFindTextMax = 12;

// The entry Find goes to for a text in the current listing, or nothing when
// the cursor stays. In ascending name order the first name at or after the
// text (else the last entry); otherwise the first name equal to it. In name
// order directories are skipped.
std::optional<uint16_t> find_target(const WindowModel& m, const records::SettingsRecord& s,
                                    std::string_view text);

// The menu command.
bool find_command(WindowContext& ctx);

}  // namespace crv::windows
