/*
 * Pins the byte layouts of directory records, window state and the window header, and the way a
 * listing half marks its end. The two codecs are checked both ways: a value is encoded, compared
 * with literal bytes and decoded back. The last test fills one half of a listing buffer and checks
 * that the other keeps its own state.
 */
#include <gtest/gtest.h>

#include "listing_fixture.h"
#include "windows/dir_entry.h"
#include "windows/listing_buffer.h"
#include "windows/window_state.h"

namespace crv::windows {
namespace {

TEST(DirEntryCodec, LaysOutTheSearchBytesLittleEndian) {
  DirEntry e = make_dir_entry("README.TXT", 0x21, 0x1234, 0xABCD, 0x01020304);
  e.tag = kTagCopied;
  std::array<uint8_t, kDirEntrySize> b{};
  encode_dir_entry(e, b);
  // Tag, attribute, time, date, size, then the name padded with zeros to 13 bytes: 1 + 1 + 2 + 2 +
  // 4 + 13 = 23.
  const std::array<uint8_t, kDirEntrySize> want{0xFE, 0x21, 0xCD, 0xAB, 0x34, 0x12, 0x04, 0x03,
                                                0x02, 0x01, 'R',  'E',  'A',  'D',  'M',  'E',
                                                '.',  'T',  'X',  'T',  0,    0,    0};
  EXPECT_EQ(b, want);
  EXPECT_EQ(decode_dir_entry(b), e);
  EXPECT_EQ(record_name(b), "README.TXT");
}

TEST(WindowStateCodec, SevenBytesInFieldOrder) {
  const WindowState s{19, 0x0102, 0x0304, 41, 21};
  std::array<uint8_t, kWindowStateSize> b{};
  encode_window_state(s, b);
  EXPECT_EQ(b, (std::array<uint8_t, 7>{19, 0x02, 0x01, 0x04, 0x03, 41, 21}));
  EXPECT_EQ(decode_window_state(b), s);
  // The third field less the first: 772 - 19 = 753.
  EXPECT_EQ(s.top_index(), 0x0304u - 19);
}

TEST(WindowHeaderBlock, PathAndFreeTextAtTheirOffsets) {
  WindowHeader h("C:\\DOS");
  h.set_free_text("123456789");
  const auto bytes = h.bytes();
  EXPECT_EQ(bytes[0], ' ');
  EXPECT_EQ(bytes[1], 'C');
  EXPECT_EQ(bytes[1 + 6], 0);
  EXPECT_EQ(bytes[1 + 73], '1');
  EXPECT_EQ(bytes[1 + 81], '9');
  EXPECT_EQ(bytes[83], 0);  // the zero byte ends a nine-digit text
  EXPECT_EQ(h.free_text(), "123456789");
  EXPECT_EQ(h.drive_letter(), 'C');
  h.set_free_text("42");
  EXPECT_EQ(h.free_text(), "42");
  EXPECT_EQ(WindowHeader(" : ").drive_letter(), ' ');
}

TEST(ListingBufferHalves, MarkersCapacityAndRemoval) {
  ListingBuffer buf;
  EXPECT_FALSE(buf.has_listing(Half::kLeft));
  EXPECT_FALSE(buf.has_listing(Half::kRight));
  // 1424 records of 23 bytes take 32752 bytes and the marker word after the last takes 2; the
  // halves lie 32768 apart, so one more record would not fit.
  EXPECT_EQ(kMaxListingEntries * kDirEntrySize + 2, 32754u);

  testing::fill_half(buf, Half::kRight,
                     {make_dir_entry("A", 0), make_dir_entry("B", 0), make_dir_entry("C", 0)});
  EXPECT_TRUE(buf.has_listing(Half::kRight));
  EXPECT_FALSE(buf.has_listing(Half::kLeft));
  EXPECT_EQ(buf.entry_count(Half::kRight), 3u);
  EXPECT_EQ(ListingBuffer::position(Half::kRight, 2), 0x8000 + 46);

  buf.remove_record(Half::kRight, 1);
  EXPECT_EQ(testing::half_names(buf, Half::kRight), (std::vector<std::string>{"A", "C"}));
  // "C" moved down to slot 1, so the marker word has to follow it to slot 2, or the old third
  // record would still count.
  EXPECT_EQ(buf.word_at(Half::kRight, 2), kNoListing);

  // Filling a half with no entries leaves it unreadable, which still counts as having a listing,
  // unlike a half that was never filled.
  testing::fill_half(buf, Half::kLeft, {});
  EXPECT_TRUE(buf.unreadable(Half::kLeft));
  EXPECT_TRUE(buf.has_listing(Half::kLeft));
  EXPECT_EQ(buf.entry_count(Half::kLeft), 0u);
}

}  // namespace
}  // namespace crv::windows
