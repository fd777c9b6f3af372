/*
 * Turns Ztree's requests and replies into command blocks and back, and runs the exchanges over a
 * TreeChannel. The encode and decode functions touch only the block they are given. The
 * ChannelTreeLink methods fill the channel's single block, send it and find the reply in that same
 * block, so what a reply says must be read before the next command is encoded.
 */
#include "ztree/tree_link.h"

#include "platform/le_bytes.h"

namespace crv::ztree {

using namespace tree_wire;

namespace {
constexpr uint8_t flag(bool on) { return on ? 0xFF : 0x00; }
}  // namespace

void encode_tree_request(link::CommandBlock& block, bool rebuild) {
  block.set_command(CMD_TREE);
  block.arguments()[tree_args::kRebuild] = flag(rebuild);
}

bool tree_request_rebuilds(const link::CommandBlock& block) {
  return block.arguments()[tree_args::kRebuild] != 0;
}

void encode_tree_reply(link::CommandBlock& block, bool not_saved) {
  block.set_command(CMD_TREE);
  block.arguments()[tree_reply_args::kNotSaved] = flag(not_saved);
}

bool tree_reply_not_saved(const link::CommandBlock& block) {
  return block.arguments()[tree_reply_args::kNotSaved] == 0xFF;
}

void encode_directory_request(link::CommandBlock& block, bool remove, std::string_view path) {
  block.set_command(CMD_DIRECTORY);
  const auto args = block.arguments();
  args[directory_args::kRemove] = flag(remove);
  put_text(args, directory_args::kPath, directory_args::kPathSize, path);
}

DirectoryRequest decode_directory_request(const link::CommandBlock& block) {
  const auto args = block.arguments();
  DirectoryRequest r;
  r.remove = args[directory_args::kRemove] != 0;
  // A path that fills the whole field has no NUL after it, so the field size ends the loop as
  // well.
  for (size_t i = 0; i < directory_args::kPathSize; ++i) {
    const uint8_t c = args[directory_args::kPath + i];
    if (c == 0) break;
    r.path.push_back(static_cast<char>(c));
  }
  return r;
}

void encode_directory_reply(link::CommandBlock& block, bool ok) {
  // The result travels as the command code itself; no argument is written.
  block.set_command(ok ? kResultOk : kResultFailed);
}

void encode_store_tree(link::CommandBlock& block) { block.set_command(CMD_STORE_TREE); }

void encode_hold(link::CommandBlock& block) { block.set_command(CMD_HOLD); }

std::optional<RemoteTree> ChannelTreeLink::fetch_tree(bool rebuild) {
  encode_tree_request(ch_.block(), rebuild);
  if (!ch_.send_until_acknowledged() || !ch_.await_reply(std::nullopt)) {
    ch_.link_lost();
    return std::nullopt;
  }
  RemoteTree tree;
  tree.not_saved = tree_reply_not_saved(ch_.block());
  if (!ch_.receive_node_area(tree.nodes)) {
    ch_.link_lost();
    return std::nullopt;
  }
  return tree;
}

void ChannelTreeLink::store_tree(const TreeNodeArea& nodes) {
  encode_store_tree(ch_.block());
  // Without an acknowledgement the tree is dropped quietly; only a node area that fails after it
  // counts as a lost link.
  if (!ch_.send_command()) return;
  if (!ch_.send_node_area(nodes)) ch_.link_lost();
}

// False covers both a missing answer and a refusal, and neither is reported through link_lost.
bool ChannelTreeLink::directory(bool remove, std::string_view path) {
  encode_directory_request(ch_.block(), remove, path);
  if (!ch_.send_command()) return false;
  if (!ch_.await_reply(kDirectoryReplyAttempts)) return false;
  return ch_.block().command() == kResultOk;
}

bool ChannelTreeLink::hold() {
  for (int i = 0; i < kHoldAttempts; ++i) {
    // The block is also the one received into, so it is filled again for each attempt.
    encode_hold(ch_.block());
    if (ch_.send_command()) return true;
  }
  return false;
}

}  // namespace crv::ztree
