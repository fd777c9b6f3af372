// The whole-file check: damage that passes every chunk's CRC-32 (five
// bytes changed by a multiple of its polynomial) reaches the target's disk
// without the check, and is caught and sent again with it, because the
// file is checked with CRC-32C, read back from the target's disk.

#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "commands/copy_runs.h"
#include "file_transfer_fixture.h"

namespace crv::link {
namespace {

using commands::testing::file_facts;
using commands::testing::make_file;
using commands::testing::pattern_bytes;
using testing::LinkedPair;
using testing::run_both;
using testing::serve_one_copy;
using windows::Half;

constexpr size_t kFileSize = 200000;
// XORed into five bytes in a row, it leaves their CRC-32 as it was.
constexpr std::array<uint8_t, 5> kCrc32Blind = {0x41, 0x06, 0x71, 0xDB, 0x01};
constexpr int kFaultAt = 100000;  // a UART byte well inside the file's data

class FileCheck : public ::testing::TestWithParam<uint16_t>, public LinkedPair {
 protected:
  void SetUp() override {
    for (auto* c : {&a, &b}) {
      c->protocol.ext.peer_version = kExtensionVersion;
      c->protocol.ext.peer_features = GetParam();
      c->driver.disable_seven_wire();  // every byte in order over the UART
    }
    ASSERT_TRUE(make_file(a.fs, "C:\\SRC\\BIG.DAT", pattern_bytes(kFileSize)));
    exchange_listings();
    a.tag(Half::kLeft, "BIG.DAT");
    fault_a = [this](uint8_t byte) -> std::optional<uint8_t> {
      const int n = ++sent_ - kFaultAt;
      if (n >= 0 && n < static_cast<int>(kCrc32Blind.size()))
        return static_cast<uint8_t>(byte ^ kCrc32Blind[static_cast<size_t>(n)]);
      return byte;
    };
  }
  std::atomic<int> sent_{0};
};

TEST_P(FileCheck, DamageThatPassesTheChunkChecksIsCaughtByTheWholeFileCheck) {
  bool served = false;
  run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b); });
  ASSERT_TRUE(served);
  const auto got = file_facts(b.fs, "C:\\DST\\BIG.DAT");
  ASSERT_TRUE(got);
  const bool intact = got->content == pattern_bytes(kFileSize);
  const std::string summary = "1 File(s) Containing 200000 Bytes Copied 100% Error Free.";
  EXPECT_NE(a.screen_text().find(summary), std::string::npos) << a.screen_text();
  if (GetParam() & kFeatureFileCheck) {
    EXPECT_TRUE(intact);
    // The file went twice: the damaged copy was never committed.
    EXPECT_GT(sent_.load(), static_cast<int>(2 * kFileSize));
  } else {
    EXPECT_FALSE(intact);  // what the chunk checks alone let through
    EXPECT_LT(sent_.load(), static_cast<int>(2 * kFileSize));
  }
}

INSTANTIATE_TEST_SUITE_P(, FileCheck, ::testing::Values(kFeatureCheckedFraming, kFeaturesSpoken),
                         [](const auto& p) {
                           return std::string(p.param & kFeatureFileCheck ? "WithTheFileCheck"
                                                                          : "ChunkChecksOnly");
                         });

}  // namespace
}  // namespace crv::link
