#pragma once
// The window headers of the main screen: drive and free space on the top
// frame line, the path in the bottom one.

#include "windows/window_context.h"

namespace crv::windows {

inline constexpr int kPathFieldWidth = 29;

// Both headers (the right one only while the right half holds a listing),
// then the status line.
void draw_window_headers(WindowContext& ctx);

}  // namespace crv::windows
