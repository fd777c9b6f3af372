#pragma once
// Every descriptor table of the program, for the definition area to install.

#include <span>

#include "ui/menu_types.h"

namespace crv::ui::tables {

std::span<const DescriptorDef> all_descriptor_defs();

}  // namespace crv::ui::tables
