#pragma once
// The hidden keys every choice field has: Right steps to the next value and
// applies it, Left to the previous one.

#include "platform/bios_key.h"
#include "ui/menu_types.h"

namespace crv::ui::tables {

inline constexpr EntryDef kRightNextValue{.key = platform::keys::kRight,
                                          .handler = HandlerId::kFieldNextValue};
inline constexpr EntryDef kLeftPreviousValue{.key = platform::keys::kLeft,
                                             .handler = HandlerId::kFieldPreviousValue};

}  // namespace crv::ui::tables
