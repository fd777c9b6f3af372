#pragma once
// The listing exchange: the CMD_LISTING block that carries this computer's
// left window state and header, the bytes of the left half that follow it,
// and the checks a listing from the other computer must pass before it
// becomes the right window.

#include <cstdint>
#include <optional>
#include <span>

#include "link/command_block.h"
#include "windows/window_model.h"

namespace crv::link {

// The bytes of a listing on the cable: the records and the end marker.
uint16_t listing_length(const windows::WindowState& state);

// Fills the CMD_LISTING block from the left window; returns the length of
// the data block that follows.
uint16_t fill_listing_block(const windows::WindowModel& m, uint16_t chunk_size,
                            CommandBlock& block);

// A listing length the right half can take: a whole number of records and
// the end marker, at most one half.
bool listing_length_fits(uint16_t length);

// Checks a received listing: its records must end in a marker within the
// data, every name must be NUL-terminated in its field and be a plain 8.3
// name (or "." / ".."), and the header's path and free-space text must be
// NUL-terminated text. Returns the window state to take, with last_index as
// the records show it and the cursor kept inside the listing and the window.
std::optional<windows::WindowState> check_received_listing(std::span<const uint8_t> data,
                                                           const windows::WindowState& claimed,
                                                           std::span<const uint8_t> header_block);

// A cursor state from the other computer kept inside a listing whose last
// index is `last_index`: cursor_index at most last_index, page_row at most
// 19 and at most cursor_index.
windows::WindowState clamp_window_state(windows::WindowState s, uint16_t last_index);

}  // namespace crv::link
