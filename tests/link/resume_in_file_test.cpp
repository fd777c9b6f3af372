// Between two Corvanes an interrupted file goes on where it stopped: Esc at
// about 60% of a 20 MB Remote copy, then [P], and the cable carries only
// the rest again (counted byte by byte on the cable); a source that changed
// since is sent whole.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "commands/copy_runs.h"
#include "file_transfer_fixture.h"
#include "platform/host_directory.h"

namespace crv::link {
namespace {

using commands::testing::pattern_bytes;
using testing::LinkedPair;
using testing::run_both;
using testing::serve_one_copy;
using windows::Half;

constexpr size_t kFileSize = 20 * 1000 * 1000;

class ResumeInFile : public ::testing::Test, public LinkedPair {
 protected:
  void SetUp() override {
    for (auto* c : {&a, &b}) {
      c->protocol.ext.peer_version = kExtensionVersion;
      c->protocol.ext.peer_features = kFeaturesSpoken;
      c->driver.disable_seven_wire();  // every byte over the UART, where it is counted
    }
    data_ = pattern_bytes(kFileSize, 3);
    a.c_tree.write("src/Holiday Video.mkv", data_);
    exchange_listings();
    a.tag(Half::kLeft, "HOLIDA~1.MKV");
    fault_a = [this](uint8_t byte) -> std::optional<uint8_t> {
      ++sent_;
      return byte;
    };
  }
  // Esc on the sender once `fraction` of the file has crossed.
  void interrupt_at(double fraction) {
    a.keyboard.push_when({0x1B, 0x01}, [this, fraction] {
      return static_cast<double>(sent_.load()) > fraction * kFileSize;
    });
    bool served = false;
    run_both([&] { commands::copy_tagged(a.ctx); }, [&] { served = serve_one_copy(b, 120000); });
    ASSERT_TRUE(served);
    ASSERT_NE(a.pending_operation & 0x0F, 0) << "the copy was not interrupted";
    ASSERT_FALSE(b.c_tree.exists("dst/Holiday Video.mkv"));
  }
  size_t kept_files() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(b.c_tree.path("dst")))
      if (platform::is_temp_file_name(e.path().filename().string())) ++n;
    return n;
  }
  // [P]; the bytes a sent on the cable for it.
  long proceed() {
    sent_ = 0;
    bool served = false;
    run_both([&] { EXPECT_TRUE(commands::resume_copy(a.ctx)); },
             [&] { served = serve_one_copy(b, 120000); });
    EXPECT_TRUE(served);
    EXPECT_EQ(a.pending_operation, 0) << a.screen_text() << b.screen_text();
    return sent_.load();
  }
  void expect_arrived_whole() {
    const std::string got = b.c_tree.read("dst/Holiday Video.mkv");
    EXPECT_TRUE(got == data_) << got.size() << " bytes";
    EXPECT_EQ(kept_files(), 0u);
  }

  std::string data_;
  std::atomic<long> sent_{0};
};

TEST_F(ResumeInFile, ProceedSendsOnlyWhatTheTargetDidNotKeep) {
  interrupt_at(0.6);
  const long first = sent_.load();
  EXPECT_EQ(kept_files(), 1u);
  const long again = proceed();
  expect_arrived_whole();
  RecordProperty("first_copy_bytes", std::to_string(first));
  RecordProperty("proceed_bytes", std::to_string(again));
  EXPECT_LE(again, static_cast<long>(0.45 * kFileSize)) << "first copy " << first;
  EXPECT_GE(first + again, static_cast<long>(kFileSize));
}

// ... and partial files that match nothing pending are swept.
TEST_F(ResumeInFile, ASourceThatChangedSinceIsSentWhole) {
  interrupt_at(0.6);
  EXPECT_EQ(kept_files(), 1u);
  b.c_tree.write("dst/" + platform::kept_temp_name("00000005.deadbeef"), "stale");
  // Same size, new time: what the target kept is not of this file.
  std::filesystem::last_write_time(
      a.c_tree.path("src/Holiday Video.mkv"),
      std::filesystem::last_write_time(a.c_tree.path("src/Holiday Video.mkv")) +
          std::chrono::seconds(3));
  exchange_listings();
  const long again = proceed();
  expect_arrived_whole();
  EXPECT_GE(again, static_cast<long>(kFileSize));
}

}  // namespace
}  // namespace crv::link
