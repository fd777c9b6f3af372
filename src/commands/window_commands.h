#pragma once
// Binds the menu handlers of the file windows and their commands (Log, Find,
// Erase, Tag, GroupTag, UngroupTag, AgainTag, Rename, Ctrl-Enter and the
// cursor keys) to one computer's context.

#include <cstddef>  // menu_handlers.h uses size_t

#include "ui/menu_handlers.h"
#include "windows/window_context.h"

namespace crv::commands {

void bind_window_commands(ui::HandlerTable& handlers, windows::WindowContext& ctx);

}  // namespace crv::commands
