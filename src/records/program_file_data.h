#pragma once
// The marker and settings block compiled into this executable; read only
// through program_file.h.

#include <cstddef>

namespace crv::records {

inline constexpr size_t kSettingsAreaSize = 16 + 34;
extern const unsigned char crv_settings_area[kSettingsAreaSize];

}  // namespace crv::records
