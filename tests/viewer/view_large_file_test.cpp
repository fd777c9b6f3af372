// A file of more than 4 GiB, made sparse: text at its start, a hole of
// zeros, and text across the 4 GiB mark up to its end, read through the
// host's DOS file services. The viewer goes from the first line to the last
// and back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drive_map.h"
#include "platform/host_dos_fs.h"
#include "viewer/view_fixture.h"

namespace crv::viewer {
namespace {

using namespace testing;
namespace keys = platform::keys;

constexpr uint64_t kFourGiB = uint64_t{1} << 32;
constexpr int kHeadLines = 100;
constexpr int kTailLines = 2727;    // 22 bytes each
constexpr int kTailFirst = 100001;  // number of the first tail line
constexpr uint64_t kTailStart = kFourGiB - 20000;
constexpr uint64_t kFileSize = kTailStart + uint64_t{kTailLines} * 22;
constexpr int kLineAcrossFourGiB = kTailFirst + 20000 / 22;  // holds offset 2^32

std::string tail_lines() {
  std::string s;
  for (int i = kTailFirst; i < kTailFirst + kTailLines; ++i) {
    std::string line = std::to_string(i);
    line.resize(20, '.');
    s += line + "\r\n";
  }
  return s;
}

class LargeFileTest : public ::testing::Test, protected ViewerRig {
 protected:
  void SetUp() override {
    const auto path = dir.path() / "HUGE.DAT";
    {
      std::ofstream out(path, std::ios::binary);
      out << numbered_lines(kHeadLines);
    }
    std::error_code ec;
    std::filesystem::resize_file(path, kFileSize, ec);
    if (ec) GTEST_SKIP() << "no sparse file of 4 GiB here: " << ec.message();
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(kTailStart));
    out << tail_lines();
    ASSERT_TRUE(out.good());
    platform::DriveMap drives;
    ASSERT_FALSE(drives.set('C', dir.str()));
    host_fs = std::make_unique<platform::HostDosFs>(drives);
    host_viewer = std::make_unique<Viewer>(services(nullptr, host_fs.get()));
  }
  std::unique_ptr<platform::HostDosFs> host_fs;
  std::unique_ptr<Viewer> host_viewer;
  int top() const { return std::stoi(row(kViewTextTop, 1, 6)); }
  int bottom() const { return std::stoi(row(kViewTextBottom, 1, 6)); }
};

TEST_F(LargeFileTest, ScrollsFromTheFirstLineToTheLastAndBack) {
  keys.check([this] {
    EXPECT_EQ(host_viewer->state().view_file_size, kFileSize);
    EXPECT_EQ(top(), 1);
  });
  keys.key(keys::kEnd);
  keys.check([this] {
    EXPECT_EQ(bottom(), kTailFirst + kTailLines - 1);
    EXPECT_EQ(top(), kTailFirst + kTailLines - 21);
    EXPECT_GE(host_viewer->window().start(), kFourGiB);
    EXPECT_EQ(screen.cell(20, 79).ch, kIndicatorThumb);
  });
  // Up through the tail, across the 4 GiB mark, one page at a time.
  const int pages = (kTailLines - 21) / 20;
  for (int page = 1; page <= pages; ++page) {
    keys.key(keys::kPgUp);
    keys.check([=, this] { ASSERT_EQ(top(), kTailFirst + kTailLines - 21 - 20 * page); });
  }
  keys.check([this] {
    EXPECT_LT(top(), kLineAcrossFourGiB);
    EXPECT_LT(host_viewer->window().start(), kFourGiB);
  });
  // Into the zeros: the lines there show nothing.
  keys.key(keys::kPgUp, 3);
  keys.check([this] {
    EXPECT_EQ(text_row(1), "");
    EXPECT_EQ(text_row(21), "");
  });
  // And down again to the last line.
  keys.key(keys::kPgDn, 3);
  for (int page = pages - 1; page >= 0; --page) {
    keys.key(keys::kPgDn);
    keys.check([=, this] { ASSERT_EQ(top(), kTailFirst + kTailLines - 21 - 20 * page); });
  }
  keys.key(keys::kDown);  // already at the end
  keys.check([this] { EXPECT_EQ(bottom(), kTailFirst + kTailLines - 1); });
  keys.key(keys::kHome);
  keys.check([this] {
    EXPECT_EQ(top(), 1);
    EXPECT_TRUE(host_viewer->window().at_file_start());
    EXPECT_EQ(screen.cell(2, 79).ch, kIndicatorThumb);
  });
  keys.key(keys::kEsc);
  EXPECT_TRUE(host_viewer->view_command(local("HUGE.DAT")));
}

}  // namespace
}  // namespace crv::viewer
