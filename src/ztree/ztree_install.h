#pragma once
// Sets up one computer's Ztree screen: binds the main menu's Ztree entry and
// the Ztree menu to it, and joins it to the cable link in both directions
// (Ztree's requests to the other computer, and the other computer's tree
// commands answered here).

#include <memory>

#include "ztree/ztree_screen.h"

namespace crv::shell {
struct Computer;
}

namespace crv::ztree {

// Everything lives as long as the returned pointer; the caller keeps it.
std::shared_ptr<ZtreeScreen> install_ztree(shell::Computer& c);

}  // namespace crv::ztree
