#pragma once
// A host directory tree made for one test and removed after it, and a drive
// map that makes it drive C: (and optionally more trees other drives).

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/drive_map.h"

namespace crv::test {

class TempTree {
 public:
  TempTree() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "crv-tree-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = std::filesystem::canonical(tmpl).string();
  }
  ~TempTree() {
    // Read-only directories made by a test must not keep their contents.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(std::string_view rel) const { return root_ + "/" + std::string(rel); }

  void write(std::string_view rel, std::string_view content) const {
    std::ofstream out(path(rel), std::ios::binary);
    out << content;
  }
  std::string read(std::string_view rel) const {
    std::ifstream in(path(rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void make_dir(std::string_view rel) const { std::filesystem::create_directories(path(rel)); }
  bool exists(std::string_view rel) const {
    return std::filesystem::exists(std::filesystem::symlink_status(path(rel)));
  }

  // A drive map with this tree as C:, starting in its root.
  platform::DriveMap drives() const {
    platform::DriveMap map;
    map.set('C', root_);
    return map;
  }

 private:
  std::string root_;
};

}  // namespace crv::test
