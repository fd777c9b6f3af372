#pragma once
// A drive of directories only, in memory, that returns every directory's
// entries in the order they were made (like a disk that is not sorted), with
// "." and ".." first below the root. It serves what the tree walk uses:
// drive selection, change directory and find first / next. Searches count.

#include <map>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "support/dos_fs_stub.h"

namespace crv::ztree::testing {

class DirectoryOnlyFs final : public test::DosFsStub {
 public:
  struct Entry {
    std::string name;
    uint8_t attr = platform::kAttrDirectory;
  };

  // Makes "\A\B" (and its parents) on drive C:; files get attr 0x20.
  void add(std::string_view path, uint8_t attr = platform::kAttrDirectory) {
    std::string parent;
    size_t start = 1;
    while (start <= path.size()) {
      size_t end = path.find('\\', start);
      if (end == std::string_view::npos) end = path.size();
      const std::string name(path.substr(start, end - start));
      auto& list = dirs_[parent];
      bool known = false;
      for (const Entry& e : list) known = known || e.name == name;
      const bool last = end == path.size();
      if (!known) list.push_back({name, last ? attr : platform::kAttrDirectory});
      parent += "\\" + name;
      dirs_[parent];
      start = end + 1;
    }
  }

  int searches = 0;

  bool find_first(std::string_view, uint8_t, platform::FindBlock& dta) override {
    ++searches;
    listing_.clear();
    if (!cwd_.empty()) listing_ = {{"."}, {".."}};
    for (const Entry& e : dirs_[cwd_]) listing_.push_back(e);
    at_ = 0;
    return find_next(dta);
  }
  bool find_next(platform::FindBlock& dta) override {
    if (at_ >= listing_.size()) return false;
    const Entry& e = listing_[at_++];
    dta = {};
    dta.bytes[platform::FindBlock::kAttrOffset] = e.attr;
    for (size_t i = 0; i < e.name.size(); ++i)
      dta.bytes[platform::FindBlock::kNameOffset + i] = static_cast<uint8_t>(e.name[i]);
    return true;
  }
  bool change_dir(std::string_view path) override {
    if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
    std::string p(path);
    if (p == "\\") p.clear();
    if (!dirs_.count(p)) return false;
    cwd_ = p;
    return true;
  }
  uint8_t select_drive(uint8_t) override { return 5; }
  bool drive_exists(uint8_t drive) const override { return drive == 2; }
  std::optional<std::string> current_dir(uint8_t) override {
    return cwd_.empty() ? "" : cwd_.substr(1);
  }

 private:
  std::map<std::string, std::vector<Entry>> dirs_{{"", {}}};
  std::string cwd_;
  std::vector<Entry> listing_;
  size_t at_ = 0;
};

}  // namespace crv::ztree::testing
