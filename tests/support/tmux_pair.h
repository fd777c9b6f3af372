#pragma once
// Two build/crv processes, each in its own tmux pane with its own home and
// drive C:, joined by the emulated parallel cable on LPT1: two computers as
// a user at each keyboard sees them.

#include <cctype>
#include <string>

#include <unistd.h>

#include "platform/temp_tree.h"
#include "support/tmux_pane.h"

namespace crv::test {

class TmuxPair {
 public:
  // Lays out a/home, a/drive, b/home and b/drive; fill the drives, then
  // start() the two programs.
  TmuxPair() : cable_(cable_name(tree.path(""))) {
    for (const char* side : {"a", "b"}) {
      tree.make_dir(std::string(side) + "/home");
      tree.make_dir(std::string(side) + "/drive");
    }
  }

  // The shell line of one computer: crv with `args` in the drive's
  // directory `dir`, then its exit code printed in the pane.
  std::string command(char side, const std::string& args = "", const std::string& dir = "") const {
    const std::string s(1, side);
    const std::string end(1, side == 'a' ? 'A' : 'B');
    return "cd " + quote(tree.path(s + "/drive/" + dir)) + " && " + quote(CRV_BINARY) +
           " --home " + quote(tree.path(s + "/home")) + " --drive C=" +
           quote(tree.path(s + "/drive")) + " --lpt 1=cable:" + cable_ + ":" + end + " " + args +
           "; echo \"EXIT=$?\"; sleep 60";
  }

  TempTree tree;
  const std::string& cable() const { return cable_; }

  // Where a file copied into `dir` (a directory below the tree that was
  // there before) arrived, by its source path `rel` below it: under the
  // source's host names between two Corvanes that had offered each other
  // the extension when the copy began, else under the lower-case 8.3 names.
  // For a copy started so soon after the link came up that either may hold.
  std::string arrived(const std::string& dir, const std::string& rel) const {
    if (tree.exists(dir + rel)) return dir + rel;
    std::string lower = rel;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return dir + lower;
  }

 private:
  // The tree's unique directory name ("crv-tree-XXXXXX") names the cable.
  static std::string cable_name(const std::string& root) {
    std::string name = "tp";
    const size_t dash = root.rfind('-');
    for (char c : root.substr(dash + 1)) {
      if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
    }
    return name;
  }
  std::string cable_;
};

}  // namespace crv::test
