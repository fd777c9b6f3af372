#pragma once
// Ztree and the other computer: the argument layouts of CMD_TREE,
// CMD_DIRECTORY and CMD_STORE_TREE, the channel the cable link supplies for
// them, and what Ztree asks of the other computer (TreeLink).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/command_args.h"
#include "link/command_block.h"
#include "link/command_codes.h"
#include "ztree/tree_store.h"

namespace crv::ztree {

namespace tree_wire {
using link::CMD_DIRECTORY;
using link::CMD_HOLD;
using link::CMD_STORE_TREE;
using link::CMD_TREE;
using link::kResultFailed;
using link::kResultOk;

// Offsets from the first argument byte (CommandBlock offset 10).
namespace tree_args = link::tree_args;  // kRebuild: 0x00 the cache file may serve, 0xFF build anew
namespace tree_reply_args {
inline constexpr size_t kNotSaved = 0;  // 0xFF: built, but the cache file was not written
}
namespace directory_args = link::directory_args;  // kRemove, kPath (64 bytes, NUL-padded)

// How many receive attempts MakeDir and EraseDir make for the reply.
inline constexpr int kDirectoryReplyAttempts = 49;
// How many times MakeDir and EraseDir send CMD_HOLD before they give up.
inline constexpr int kHoldAttempts = 4;
}  // namespace tree_wire

void encode_tree_request(link::CommandBlock& block, bool rebuild);
bool tree_request_rebuilds(const link::CommandBlock& block);
void encode_tree_reply(link::CommandBlock& block, bool not_saved);
bool tree_reply_not_saved(const link::CommandBlock& block);
void encode_directory_request(link::CommandBlock& block, bool remove, std::string_view path);
struct DirectoryRequest {
  bool remove = false;
  std::string path;  // up to the first NUL of its field
};
DirectoryRequest decode_directory_request(const link::CommandBlock& block);
void encode_directory_reply(link::CommandBlock& block, bool ok);
void encode_store_tree(link::CommandBlock& block);
void encode_hold(link::CommandBlock& block);

// The link operations these commands are made of; the cable link implements
// it. Every wait is bounded by the link; a false result means the other
// computer did not answer in time.
class TreeChannel {
 public:
  virtual ~TreeChannel() = default;
  // The one command block, sent from and received into.
  virtual link::CommandBlock& block() = 0;
  // send_command once.
  virtual bool send_command() = 0;
  // send_command repeated until acknowledged.
  virtual bool send_until_acknowledged() = 0;
  // The next command block, whatever its code, into block(): within the
  // link's reply bound, or within `attempts` receive attempts when given.
  virtual bool await_reply(std::optional<int> attempts) = 0;
  // The node area as one data transfer, retried until it crosses.
  virtual bool send_node_area(std::span<const uint8_t> nodes) = 0;
  virtual bool receive_node_area(std::span<uint8_t> nodes) = 0;
  // The other computer stopped answering: the link counts as lost.
  virtual void link_lost() = 0;
  // The held computer's own screen again, with "Remote system in control...".
  virtual void redraw_held_screen() = 0;
};

// The other computer's tree as it arrived.
struct RemoteTree {
  TreeNodeArea nodes{};
  bool not_saved = false;  // it built the tree and could not write its cache file
};

// What Ztree asks of the other computer when the right window shows it.
class TreeLink {
 public:
  virtual ~TreeLink() = default;
  // CMD_TREE: its left window's tree. Nothing when it did not answer.
  virtual std::optional<RemoteTree> fetch_tree(bool rebuild) = 0;
  // CMD_STORE_TREE and the node area: it writes its cache file.
  virtual void store_tree(const TreeNodeArea& nodes) = 0;
  // CMD_DIRECTORY: make or remove a directory there; true when it did.
  virtual bool directory(bool remove, std::string_view path) = 0;
  // CMD_HOLD, up to four attempts; true once one is acknowledged.
  virtual bool hold() = 0;
};

// The right window Local: there is no other computer; nothing is sent.
class LocalTreeLink final : public TreeLink {
 public:
  std::optional<RemoteTree> fetch_tree(bool) override { return std::nullopt; }
  void store_tree(const TreeNodeArea&) override {}
  bool directory(bool, std::string_view) override { return false; }
  bool hold() override { return true; }
};

// TreeLink over a channel of the cable link.
class ChannelTreeLink final : public TreeLink {
 public:
  explicit ChannelTreeLink(TreeChannel& channel) : ch_(channel) {}
  std::optional<RemoteTree> fetch_tree(bool rebuild) override;
  void store_tree(const TreeNodeArea& nodes) override;
  bool directory(bool remove, std::string_view path) override;
  bool hold() override;

 private:
  TreeChannel& ch_;
};

}  // namespace crv::ztree
