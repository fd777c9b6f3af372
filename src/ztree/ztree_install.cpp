/*
 * Builds one computer's Ztree screen and wires it to the menus and the cable link. install_ztree
 * creates the screen, the channel and the tree link in one shared block, then binds handlers that
 * refer to the screen directly. Requests from the screen go through the tree link and channel to
 * c.cable_link; commands from the other computer arrive through the link's handlers and call the
 * screen. The Computer must outlive the block, which holds references to it.
 */
#include "ztree/ztree_install.h"

#include "shell/computer.h"
#include "shell/main_screen.h"

namespace crv::ztree {
namespace {

// The tree commands' link operations on the computer's cable link.
class CableTreeChannel final : public TreeChannel {
 public:
  explicit CableTreeChannel(shell::Computer& c) : c_(c) {}
  link::CommandBlock& block() override { return c_.cable_link.block(); }
  bool send_command() override { return c_.cable_link.send_command(); }
  bool send_until_acknowledged() override { return c_.cable_link.send_until_acknowledged(); }
  bool await_reply(std::optional<int> attempts) override {
    return c_.cable_link.await_reply(attempts);
  }
  bool send_node_area(std::span<const uint8_t> nodes) override {
    return c_.cable_link.send_data_retried(nodes, c_.port.chunk_size);
  }
  bool receive_node_area(std::span<uint8_t> nodes) override {
    return c_.cable_link.receive_data_retried(nodes, c_.port.chunk_size);
  }
  void link_lost() override { c_.cable_link.reset_link(); }
  void redraw_held_screen() override {
    shell::redraw_main_screen(c_);
    c_.cable_link.show_remote_in_control();
  }

 private:
  shell::Computer& c_;
};

// The screen with what joins it to the link, kept together.
struct ZtreeParts {
  // Members are built in declaration order, so channel must stay declared before tree_link, which
  // is built from it.
  explicit ZtreeParts(shell::Computer& c) : screen(c.windows), channel(c), tree_link(channel) {}
  ZtreeScreen screen;
  CableTreeChannel channel;
  ChannelTreeLink tree_link;
};

}  // namespace

std::shared_ptr<ZtreeScreen> install_ztree(shell::Computer& c) {
  auto parts = std::make_shared<ZtreeParts>(c);
  ZtreeScreen& screen = parts->screen;
  screen.set_tree_link(parts->tree_link);
  screen.bind_handlers(c.menus.handlers);
  screen.show_help = [&c] {
    if (c.hooks.show_help) c.hooks.show_help(ui::HelpSequence::kZtree);
  };
  c.menus.handlers.bind(ui::HandlerId::kMainZtree,
                        ui::bind_member<&ZtreeScreen::ztree_command>(screen));

  // The other computer's CMD_TREE and CMD_STORE_TREE; the link frames them.
  link::PeerCommandHandlers& h = c.cable_link.handlers;
  h.read_tree = [&screen](bool rebuild, link::TreeBuffer& tree) {
    screen.tree_for_peer(rebuild, tree);
    return true;
  };
  h.store_tree = [&screen](const link::TreeBuffer& tree) { screen.store_tree_for_peer(tree); };
  // The returned pointer aims at the screen but shares ownership of the whole block, so the
  // channel and tree link the screen uses stay alive with it. The bound handlers don't add to that
  // ownership.
  return std::shared_ptr<ZtreeScreen>(parts, &parts->screen);
}

}  // namespace crv::ztree
