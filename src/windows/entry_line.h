#pragma once
// The 38-character line of one listing entry: tag mark, name, extension, size
// or <DIR>, date in the country's order and the 12-hour time.

#include <array>
#include <cstdint>
#include <span>

#include "platform/process.h"
#include "records/settings_record.h"

namespace crv::windows {

using EntryLine = std::array<uint8_t, 38>;

inline constexpr uint8_t kTagArrowGlyph = 0x1A;

EntryLine format_entry_line(std::span<const uint8_t> rec, const platform::CountryInfo& country);
// The two tag characters alone.
std::array<uint8_t, 2> format_tag_mark(std::span<const uint8_t> rec);
// Hidden and system entries are drawn in the highlight colour.
uint8_t entry_line_attr(std::span<const uint8_t> rec, const records::SettingsRecord& s);

// The 8-character date field of a packed DOS date and the 6-character time
// field ("12:05a") of a packed time.
std::array<uint8_t, 8> format_entry_date(uint16_t date, const platform::CountryInfo& country);
std::array<uint8_t, 6> format_entry_time(uint16_t time);

}  // namespace crv::windows
