#pragma once
// Where the parts that own the work of some link commands plug into the
// dispatch: the file transfer, the directory tree, the viewer and the path
// files. The link decodes and checks the arguments and calls the hook; an
// unset hook leaves the command without effect (or, where the sender waits
// for an answer, answers "failed").

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "link/command_args.h"
#include "link/command_block.h"

namespace crv::link {

inline constexpr size_t kTreeBufferSize = 4096;
using TreeBuffer = std::array<uint8_t, kTreeBufferSize>;

struct PeerCommandHandlers {
  // CMD_TREE: the tree of the drive of the left path into `tree` (from the
  // drive's tree cache file unless `rebuild`). False: nothing is sent.
  std::function<bool(bool rebuild, TreeBuffer& tree)> read_tree;
  // CMD_TREE_DATA: a tree buffer received into the tree state.
  std::function<void(const TreeBuffer& tree)> tree_received;
  // CMD_STORE_TREE: a tree buffer received, to be kept in the tree cache file.
  std::function<void(const TreeBuffer& tree)> store_tree;
  // CMD_FILES: the receiving side of a file transfer; the block is the one
  // received, and the hook talks to the sender through the link's channel.
  std::function<void(CommandBlock& block)> files;
  // CMD_COPY and CMD_COPY_ALT: run that copy with the left window as source.
  std::function<void(const CopyRequest& request)> copy;
  // CMD_VIEW: read the window of the file and answer; unset, the file counts
  // as one that cannot be opened.
  std::function<void(CommandBlock& block)> view;
  // CMD_PATH_FILE: run Import or Xport on this computer's own files.
  std::function<void(const PathFileRequest& request)> path_file;
  // CMD_PATH_ENTRY: whether the file of a full path exists (read-only,
  // hidden and system files included), and the one-file copy that sends it
  // (false: the copy failed, the requests end). Once the requests end (any
  // other command, or the link lost), path_entries_done.
  std::function<bool(std::string_view path)> find_path_entry;
  std::function<bool(std::string_view path)> send_path_entry;
  std::function<void(bool link_lost)> path_entries_done;
  // Esc in a transfer's time-out report sets copy_aborted.
  std::function<void(uint8_t value)> set_copy_aborted;
  // Every command block received, before its handler runs (the serving
  // computer's log); `name` is the command's name in the table.
  std::function<void(std::string_view name, const CommandBlock& block)> received;
};

}  // namespace crv::link
