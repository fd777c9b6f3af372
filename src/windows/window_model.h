#pragma once
// The state of the two file windows that lives for the whole run: the listing
// buffer, the stored and working window states, the headers and the flags.
// One per computer, owned by its context.

#include <cstdint>
#include <string>

#include "windows/listing_buffer.h"
#include "windows/window_state.h"

namespace crv::windows {

inline constexpr size_t kNameBufferSize = 130;

// group_tag_mode values, shared by GroupTag and UngroupTag.
enum GroupTagMode : uint8_t { kGroupFiles = 0, kGroupDirectories = 1, kGroupBoth = 2 };

struct WindowModel {
  ListingBuffer listing;
  WindowState left_state = kInitialLeftState;
  WindowState right_state = kInitialRightState;
  WindowState state = kInitialLeftState;  // the working state of the current window
  WindowHeader left_header{"C:\\"};
  WindowHeader right_header{" : "};

  bool right_current = false;    // current_window: the right window is current
  bool listing_changed = false;  // the left listing must go to the other computer
  bool cursor_moved = false;     // the cursor state must go to the other computer
  bool tag_column_only = false;  // drawing touches only the two tag columns
  bool sort_right_half = false;  // the next sort works on the right half

  std::string name_buffer;        // a name or full path, at most 129 characters
  std::string saved_name_buffer;  // a second one to keep a name in
  uint8_t group_tag_mode = kGroupFiles;

  Half current_half() const { return right_current ? Half::kRight : Half::kLeft; }
  WindowState& stored_state(Half h) { return h == Half::kLeft ? left_state : right_state; }
  const WindowState& stored_state(Half h) const {
    return h == Half::kLeft ? left_state : right_state;
  }
  WindowHeader& header(Half h) { return h == Half::kLeft ? left_header : right_header; }
  const WindowHeader& header(Half h) const { return h == Half::kLeft ? left_header : right_header; }

  void load_window_state() { state = stored_state(current_half()); }
  void store_window_state() { stored_state(current_half()) = state; }

  // The record under the working state's cursor.
  std::span<uint8_t> cursor_record() { return listing.record(current_half(), state.cursor_index); }
};

}  // namespace crv::windows
