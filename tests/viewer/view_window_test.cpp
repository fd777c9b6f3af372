// The viewer's window on the file: one read of 65,535 bytes, slides of
// 32,768 bytes forward and back, the end of the file, and the position
// indicator's thumb.

#include "viewer/view_window.h"

#include <gtest/gtest.h>

#include "viewer/view_fixture.h"
#include "viewer/view_indicator.h"

namespace crv::viewer {
namespace {

using testing::MemoryViewSource;

std::string pattern(size_t n) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
  return s;
}

struct WindowFixture : ::testing::Test {
  void open(size_t size) {
    source.text = pattern(size);
    window.reset(&source);
    ASSERT_TRUE(window.load(0));
  }
  MemoryViewSource source;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kViewReadBytes);
  ViewWindow window{buffer};
};

TEST_F(WindowFixture, SlidesForwardByHalfAWindowAtItsLastByte) {
  open(200000);
  EXPECT_EQ(window.byte_at(65534), source.text[65534]);
  EXPECT_EQ(source.reads, (std::vector<uint64_t>{0}));
  EXPECT_FALSE(window.holds_file_end());
  EXPECT_EQ(window.byte_at(65535), source.text[65535]);
  EXPECT_EQ(source.reads, (std::vector<uint64_t>{0, 32768}));
  EXPECT_EQ(window.start(), 32768u);
  // Back across the boundary: one read again.
  EXPECT_EQ(window.byte_at(32767), source.text[32767]);
  EXPECT_EQ(source.reads, (std::vector<uint64_t>{0, 32768, 0}));
  EXPECT_TRUE(window.at_file_start());
}

TEST_F(WindowFixture, AFarOffsetIsReachedWithOneRead) {
  open(1000000);
  EXPECT_EQ(window.byte_at(700000), source.text[700000]);
  EXPECT_EQ(source.reads.size(), 2u);
  EXPECT_EQ(window.start() % kViewSlideBytes, 0u);
  EXPECT_LE(window.start(), 700000u);
  EXPECT_EQ(window.byte_at(100), source.text[100]);
  EXPECT_EQ(source.reads.size(), 3u);
}

TEST_F(WindowFixture, AShortReadHoldsTheEndOfTheFile) {
  open(100000);
  EXPECT_EQ(window.byte_at(99999), source.text[99999]);
  EXPECT_TRUE(window.holds_file_end());
  EXPECT_EQ(window.start() + window.length(), 100000u);
  const size_t reads = source.reads.size();
  EXPECT_TRUE(window.at_end(100000));
  EXPECT_TRUE(window.at_end(500000));
  EXPECT_EQ(source.reads.size(), reads);  // nothing more to read past the end
}

TEST_F(WindowFixture, AFileOfExactlyOneReadEndsAfterOneSlide) {
  open(kViewReadBytes);
  EXPECT_FALSE(window.holds_file_end());
  EXPECT_TRUE(window.at_end(kViewReadBytes));
  EXPECT_TRUE(window.holds_file_end());
  EXPECT_EQ(window.start(), 32768u);
}

TEST_F(WindowFixture, EndWindowLeavesFewerThanSixtyFourKilobytes) {
  open(10);
  struct Case {
    uint64_t size, start;
  };
  for (const Case c : {Case{10, 0}, Case{65535, 0}, Case{65536, 32768}, Case{98303, 32768},
                       Case{98304, 65536}, Case{5'000'000'000, 4'999'938'048}}) {
    const uint64_t start = window.end_window_start(c.size);
    EXPECT_EQ(start, c.start) << c.size;
    EXPECT_LT(c.size - start, 65536u);
    EXPECT_EQ(start % kViewSlideBytes, 0u);
  }
}

TEST_F(WindowFixture, AFileThatCannotBeOpenedHoldsNothing) {
  source.cannot_open = true;
  window.reset(&source);
  EXPECT_FALSE(window.load(0));
  EXPECT_TRUE(window.at_end(0));
}

TEST(ViewIndicator, ThumbFollowsThePosition) {
  struct Case {
    uint64_t total, position;
    int thumb;
  };
  for (const Case c :
       {Case{21, 0, 1}, Case{21, 21, 19}, Case{1900, 0, 1}, Case{1900, 99, 1}, Case{1900, 100, 2},
        Case{1900, 950, 10}, Case{1900, 1900, 19},
        // Past 400 MB ten times the position no longer fits 32 bits.
        Case{5'000'000'000, 2'500'000'000, 10}, Case{5'000'000'000, 5'000'000'000, 19}}) {
    EXPECT_EQ(indicator_thumb(c.total, c.position, 19), c.thumb) << c.total << " " << c.position;
  }
}

}  // namespace
}  // namespace crv::viewer
