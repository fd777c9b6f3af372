// The install's gzip stream, taken back by the real gzip a Linux box has.

#include "platform/gzip_compress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "platform/temp_tree.h"

namespace crv::platform {
namespace {

// Runs the real gzip through a shell with the file on standard input and gathers its output until
// fread returns nothing. append takes the length n, so zero bytes in the data survive.
std::string gunzipped(const std::string& path) {
  std::string out;
  FILE* p = popen(("gzip -dc < '" + path + "'").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(GzipCompress, GzipTakesTheStreamBackWhole) {
  test::TempTree tree;
  std::mt19937 rng(11);
  std::string random(100000, '\0');
  for (char& ch : random) ch = static_cast<char>(rng());
  // The last case is 300000 equal bytes and 100000 random ones. To stay under half of 400000, the
  // equal run has to shrink to almost nothing, since random bytes barely pack.
  const std::string cases[] = {"", "crv", std::string(300000, 'x') + random};
  for (const std::string& input : cases) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data()),
                                         input.size());
    const std::vector<uint8_t> packed = gzip_compress(bytes);
    ASSERT_GE(packed.size(), 18u) << input.size();  // a gzip header and trailer at least
    const std::string path = tree.root() + "/packed.gz";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // gzip opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    EXPECT_EQ(gunzipped(path), input) << input.size();
    if (input.size() > 1000) {
      EXPECT_LT(packed.size(), input.size() / 2);
    }
  }
}

}  // namespace
}  // namespace crv::platform
