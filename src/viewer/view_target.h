#pragma once
// What View needs to know about the entry under the cursor of the current
// window, taken from the file windows' state.

#include "viewer/viewer.h"
#include "windows/window_model.h"

namespace crv::viewer {

// Loads the current window's working state (as every command does first) and
// describes its cursor entry. An empty listing, an unreadable directory and a
// missing listing all count as unreadable: there is nothing to view.
ViewTarget view_target(windows::WindowModel& model, bool right_window_local);

}  // namespace crv::viewer
