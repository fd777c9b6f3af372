#pragma once
// Reading local directories into the listing buffer, sorting the halves, the
// free-space text, and refreshing a listing in place.

#include <cstdint>
#include <string>

#include "windows/window_context.h"

namespace crv::windows {

// The directory search masks: read-only and directories, and with hidden
// entries shown also hidden and system.
inline constexpr uint8_t kListMask = 0x11;
inline constexpr uint8_t kListMaskHidden = 0x17;
inline uint8_t listing_mask(const records::SettingsRecord& s) {
  return s.show_hidden != 0 ? kListMaskHidden : kListMask;
}

// The search pattern of a directory: "C:\\*.*" for a root, "C:\\DOS\\*.*".
std::string search_pattern(std::string_view path);

// Start-up: the left header from the current drive and directory, the left
// listing, and in Local mode the right window as a copy of the left one.
void read_startup_listings(WindowContext& ctx);
// Reads the current window's directory into its half (the right window only
// in Local mode); keeps the cursor, sets last_index, sorts, marks the listing
// changed.
void read_listing(WindowContext& ctx);
// The left drive's free space and the left listing; in Local mode the same
// for the right window. The current window stays as it was.
void read_both_listings(WindowContext& ctx);
// After the Options screen changed settings: with show_hidden changed, or the
// sort becoming "None", both cursors go to the top and both listings are
// read again; with only the sort key or order changed, both halves are
// sorted again in place (the right one too in Remote mode).
void apply_listing_options(WindowContext& ctx, const records::SettingsRecord& before);
// Sorts the left half, or the right one when sort_right_half is set (cleared).
void sort_listing(WindowModel& model, const records::SettingsRecord& s);

// Free bytes of a drive (0 = default, 1 = A:) as digits, with the DOS call's
// 16-bit bytes-per-cluster arithmetic; values past nine digits show as
// 999999999.
std::string get_free_space(platform::DosFs& fs, uint8_t drive);
// Drive number (1 = A:) of a window path.
uint8_t path_drive_number(std::string_view path);
// Fills a header from the default drive: path and free-space text.
void read_current_directory(platform::DosFs& fs, WindowHeader& header);

// Brings a half up to date without re-reading it: entries that went away are
// deleted, changed ones updated, new ones appended; no sorting. The caller has
// made the window's directory current and loaded its state.
void refresh_listing(WindowContext& ctx, Half h);

}  // namespace crv::windows
