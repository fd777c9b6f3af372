#pragma once
// The hidden keys every choice field has: Right steps to the next value and
// applies it, Left to the previous one.

#include "ui/menu_types.h"
#include "ui/tables/keys.h"

namespace crv::ui::tables {

inline constexpr EntryDef kRightNextValue{.key = keys::kRight,
                                          .handler = HandlerId::kFieldNextValue};
inline constexpr EntryDef kLeftPreviousValue{.key = keys::kLeft,
                                             .handler = HandlerId::kFieldPreviousValue};

}  // namespace crv::ui::tables
