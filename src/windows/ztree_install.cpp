/*
 * Creates the Ztree screen on one computer's window context and connects its menu handlers, help
 * and main menu entry.
 */
#include "windows/ztree_install.h"

#include "shell/computer.h"

namespace crv::windows {

std::shared_ptr<ZtreeScreen> install_ztree(shell::Computer& c) {
  auto screen = std::make_shared<ZtreeScreen>(c.windows);
  screen->bind_handlers(c.menus.handlers);
  // Holds the computer by reference, so it must outlive the screen. The hook is tested at each
  // call and may be empty.
  screen->show_help = [&c] {
    if (c.hooks.show_help) c.hooks.show_help(ui::HelpSequence::kZtree);
  };
  c.menus.handlers.bind(ui::HandlerId::kMainZtree,
                        ui::bind_member<&ZtreeScreen::ztree_command>(*screen));
  return screen;
}

}  // namespace crv::windows
