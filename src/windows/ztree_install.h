#pragma once
// Sets up one computer's Ztree screen and binds the main menu's Ztree entry
// and the Ztree menu to it.

#include <memory>

#include "windows/ztree_screen.h"

namespace crv::shell {
struct Computer;
}

namespace crv::windows {

// The screen lives as long as the returned pointer; the caller keeps it.
std::shared_ptr<ZtreeScreen> install_ztree(shell::Computer& c);

}  // namespace crv::windows
