#pragma once
// Files on a temporary drive for the copy tests, made and read through the
// DOS services so that names, dates and attributes are what a listing shows.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"
#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"

namespace crv::commands::testing {

struct FileFacts {
  std::string content;
  uint8_t attr = 0;
  platform::DosStamp stamp;
};

inline bool make_file(platform::DosFs& fs, std::string_view path, std::string_view content,
                      uint8_t attr = platform::kAttrArchive,
                      platform::DosStamp stamp = {0x5021, 0x6000}) {
  auto h = fs.create(path, 0);
  if (!h) return false;
  auto n = fs.write(*h, {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
  fs.set_stamp(*h, stamp);
  bool ok = fs.close(*h) && n == content.size();
  return ok && fs.set_attributes(path, attr);
}

inline std::optional<FileFacts> file_facts(platform::DosFs& fs, std::string_view path) {
  platform::FindBlock dta;
  if (!fs.find_first(path, 0x17, dta)) return std::nullopt;
  FileFacts f;
  f.attr = dta.attr();
  f.stamp = {dta.date(), dta.time()};
  auto h = fs.open(path, platform::OpenMode::kRead);
  if (!h) return std::nullopt;
  uint8_t buf[65536];
  for (;;) {
    auto n = fs.read(*h, buf);
    if (!n || *n == 0) break;
    f.content.append(reinterpret_cast<char*>(buf), *n);
  }
  fs.close(*h);
  return f;
}

// Bytes that differ from position to position, so that a misplaced piece shows.
inline std::string pattern_bytes(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

}  // namespace crv::commands::testing
