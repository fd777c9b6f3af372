/*
 * Connects the main screen's handler ids to the functions that carry out the window commands and
 * cursor keys. bind_to turns a function taking a WindowContext into the pointer pair the handler
 * table stores, so dispatching an id calls it with the context given here.
 */
#include "commands/window_commands.h"

#include "commands/erase.h"
#include "commands/log.h"
#include "commands/rename.h"
#include "windows/cursor_keys.h"
#include "windows/find.h"
#include "windows/tagging.h"

namespace crv::commands {
namespace {

using windows::WindowContext;
using Command = bool (*)(WindowContext&);

// The function is a template argument because the stored pointer is needed for the context. That
// leaves the lambda without captures, and only such a lambda converts to a plain function pointer.
template <Command F>
ui::HandlerBinding bind_to(WindowContext& ctx) {
  return {[](void* p) { return F(*static_cast<WindowContext*>(p)); }, &ctx};
}

}  // namespace

// The table keeps the address of ctx, so the context must outlive the bindings. The Erase menu's
// three ids are not set here; run_erase_choice binds them while its menu is open.
void bind_window_commands(ui::HandlerTable& handlers, WindowContext& ctx) {
  using H = ui::HandlerId;
  // The Log, Erase and Rename commands load the window state themselves, unlike the cursor
  // handlers further down.
  handlers.bind(H::kMainLog, bind_to<log_command>(ctx));
  handlers.bind(H::kMainLogCursorDirectory, bind_to<log_cursor_directory>(ctx));
  handlers.bind(H::kMainFind, bind_to<windows::find_command>(ctx));
  handlers.bind(H::kMainErase, bind_to<erase_command>(ctx));
  handlers.bind(H::kMainRename, bind_to<rename_command>(ctx));
  handlers.bind(H::kMainTag, bind_to<windows::tag_command>(ctx));
  handlers.bind(H::kMainGroupTag, bind_to<windows::group_tag_command>(ctx));
  handlers.bind(H::kMainUngroupTag, bind_to<windows::ungroup_tag_command>(ctx));
  handlers.bind(H::kMainAgainTag, bind_to<windows::again_tag_command>(ctx));
  // The main loop loads the state before these and draws the bar after them.
  handlers.bind(H::kMainCursorDown, bind_to<windows::cursor_down>(ctx));
  handlers.bind(H::kMainCursorUp, bind_to<windows::cursor_up>(ctx));
  handlers.bind(H::kMainCursorLeft, bind_to<windows::cursor_left>(ctx));
  handlers.bind(H::kMainCursorRight, bind_to<windows::cursor_right>(ctx));
  handlers.bind(H::kMainCursorHome, bind_to<windows::cursor_home>(ctx));
  handlers.bind(H::kMainCursorEnd, bind_to<windows::cursor_end>(ctx));
  handlers.bind(H::kMainCursorPageUp, bind_to<windows::cursor_page_up>(ctx));
  handlers.bind(H::kMainCursorPageDown, bind_to<windows::cursor_page_down>(ctx));
  handlers.bind(H::kMainCursorCtrlHome, bind_to<windows::cursor_ctrl_home>(ctx));
  handlers.bind(H::kMainCursorCtrlEnd, bind_to<windows::cursor_ctrl_end>(ctx));
}

}  // namespace crv::commands
