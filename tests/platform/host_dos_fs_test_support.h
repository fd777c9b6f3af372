#pragma once
// A HostDosFs on a fresh temporary tree (drive C:), with small helpers that
// list, write and read through the DOS calls.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"

namespace crv::test {

class HostDosFsTest : public ::testing::Test {
 protected:
  TempTree tree;
  std::unique_ptr<platform::HostDosFs> fs = std::make_unique<platform::HostDosFs>(tree.drives());

  // A new instance over the same tree: nothing cached, nothing open.
  void reopen() { fs = std::make_unique<platform::HostDosFs>(tree.drives()); }

  // The names find first / next return, in order; bounded so that a search
  // that never ends fails instead of hanging.
  std::vector<std::string> names(std::string_view pattern, uint8_t mask) {
    std::vector<std::string> out;
    platform::FindBlock dta;
    for (bool ok = fs->find_first(pattern, mask, dta); ok && out.size() < 10000;
         ok = fs->find_next(dta))
      out.push_back(dta.name());
    return out;
  }
  std::map<std::string, platform::FindBlock> entries(std::string_view pattern, uint8_t mask) {
    std::map<std::string, platform::FindBlock> out;
    platform::FindBlock dta;
    for (bool ok = fs->find_first(pattern, mask, dta); ok && out.size() < 10000;
         ok = fs->find_next(dta))
      out[dta.name()] = dta;
    return out;
  }

  bool write_file(std::string_view path, std::string_view content, uint8_t attr = 0) {
    auto h = fs->create(path, attr);
    if (!h) return false;
    auto n = fs->write(*h, {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
    bool closed = fs->close(*h);
    return n == content.size() && closed;
  }
  std::optional<std::string> read_file(std::string_view path) {
    auto h = fs->open(path, platform::OpenMode::kRead);
    if (!h) return std::nullopt;
    std::string out;
    uint8_t buf[4096];
    for (;;) {
      auto n = fs->read(*h, buf);
      if (!n) {
        fs->close(*h);
        return std::nullopt;
      }
      if (*n == 0) break;
      out.append(reinterpret_cast<char*>(buf), *n);
    }
    fs->close(*h);
    return out;
  }
};

}  // namespace crv::test
