/*
 * Pins down the byte layout of the work list and of the copy counters, and what the list does when
 * it is filled, trimmed or received. Lists are built with reset and append and read back at fixed
 * offsets, or their bytes are copied into the buffer of another list, which then needs
 * adopt_received with the length. Expected lengths follow from a 70-byte header, 12 bytes plus
 * name and NUL for an entry, and a 2-byte end word.
 */
#include "commands/copy_records.h"

#include <gtest/gtest.h>

#include "platform/le_bytes.h"

namespace crv::commands {
namespace {

WorkEntry entry(std::string name, uint32_t size = 1, uint8_t decision = 0xFF) {
  WorkEntry e;
  e.decision = decision;
  // Two different bytes, so that a swapped order shows.
  e.entry_ref = 0x1234;
  e.attr = 0x21;
  e.time = 0x5A3C;
  e.date = 0x4D21;
  e.size = size;
  e.name = std::move(name);
  return e;
}

TEST(WorkList, EncodesHeaderEntriesAndEndWordAtTheirOffsets) {
  WorkList list;
  list.reset("SUB\\DEEP", 0x12);
  ASSERT_TRUE(list.append(entry("A.TXT", 70000)));
  const auto b = list.bytes();
  EXPECT_EQ(get_text(b, 0, 65), "SUB\\DEEP");
  EXPECT_EQ(b[65], 0x12);
  EXPECT_EQ(b[70], 0xFF);  // decision (the tag before the verdict)
  EXPECT_EQ(b[71], 0x12);  // entry_ref high byte first
  EXPECT_EQ(b[72], 0x34);
  EXPECT_EQ(b[73], 0x21);               // attr
  EXPECT_EQ(get_u16le(b, 74), 0x5A3C);  // time
  EXPECT_EQ(get_u16le(b, 76), 0x4D21);  // date
  EXPECT_EQ(get_u32le(b, 78), 70000u);  // size
  EXPECT_EQ(get_text(b, 82, 13), "A.TXT");
  EXPECT_EQ(b[87], 0);
  // The entry takes 12 + 5 + 1 = 18 bytes, so the end word sits at 70 + 18 = 88 and the list ends
  // at 90.
  EXPECT_EQ(get_u16le(b, 88), 0xFFFF);
  EXPECT_EQ(list.length(), 90u);
}

TEST(WorkList, EmptyListIsHeaderAndEndWord) {
  WorkList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.length(), 72u);
  EXPECT_EQ(get_u16le(list.bytes(), 70), 0xFFFF);
}

TEST(WorkList, KeepFromMovesTheUnfinishedEntriesToTheFront) {
  WorkList list;
  list.reset("D", 0x10);
  for (const char* n : {"ONE", "TWO.C", "THREE.TXT"}) ASSERT_TRUE(list.append(entry(n)));
  list.keep_from(1);
  ASSERT_EQ(list.entry_count(), 2u);
  EXPECT_EQ(list.entry(0).name, "TWO.C");
  EXPECT_EQ(list.entry(1).name, "THREE.TXT");
  EXPECT_EQ(list.rel_path(), "D");
  // TWO.C and THREE.TXT take 6 and 10 bytes with their NULs, which makes 112 in all. The header
  // stays while the entries move up.
  EXPECT_EQ(list.length(), 70u + 2 * 12 + 6 + 10 + 2);
  list.keep_from(2);
  EXPECT_TRUE(list.empty());
}

TEST(WorkList, ReceivedListRoundTripsAndRefusesImpossibleLengths) {
  WorkList sent;
  sent.reset("X", 0x10);
  sent.append(entry("A"));
  sent.append(entry("BB.C", 5, 0x00));
  WorkList got;
  std::copy(sent.bytes().begin(), sent.bytes().end(), got.buffer().begin());
  ASSERT_TRUE(got.adopt_received(sent.length()));
  ASSERT_EQ(got.entry_count(), 2u);
  EXPECT_EQ(got.entry(1), entry("BB.C", 5, 0x00));
  // 10 is less than the 72 bytes of an empty list.
  EXPECT_FALSE(got.adopt_received(10));
  EXPECT_FALSE(got.adopt_received(kWorkListBufferSize + 1));
}

TEST(WorkList, ReceivedEntryRunningIntoTheEndWordStopsTheReading) {
  WorkList sent;
  sent.append(entry("GOOD"));
  sent.append(entry("CUT"));
  WorkList got;
  std::copy(sent.bytes().begin(), sent.bytes().end(), got.buffer().begin());
  // Remove the second name's NUL: the name would run into the end word.
  got.buffer()[sent.entry_offsets()[1] + 12 + 3] = 'X';
  // The result is false, but the entry before the damaged one stays readable.
  EXPECT_FALSE(got.adopt_received(sent.length()));
  EXPECT_EQ(got.entry_count(), 1u);
}

TEST(WorkList, RefusesEntriesBeyondTheBuffer) {
  WorkList list;
  size_t added = 0;
  while (list.append(entry("ABCDEFGH.TXT"))) ++added;
  EXPECT_LE(list.length(), kWorkListBufferSize);
  // Another entry of 12 + 13 = 25 bytes would not fit, so append refused no earlier than it had
  // to.
  EXPECT_GT(list.length() + entry("ABCDEFGH.TXT").encoded_size(), kWorkListBufferSize);
  EXPECT_EQ(added, list.entry_count());
  EXPECT_FALSE(list.append(entry("NAMEISTOOLONG.X")));
}

TEST(CopyCounters, TwentyBytesWithTheByteTotalHighWordFirst) {
  // The values 1 to 8 differ, so that exchanged fields show. The total splits into 0x0001 and
  // 0x2345, each word with its low byte first.
  CopyCounters c{1, 2, 3, 4, 5, 6, 7, 8, 0x00012345};
  CopyCounterBytes b{};
  encode_copy_counters(c, b);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(get_u16le(b, 2 * i), i + 1) << i;
  EXPECT_EQ(get_u16le(b, 16), 0x0001);
  EXPECT_EQ(get_u16le(b, 18), 0x2345);
  EXPECT_EQ(decode_copy_counters(b), c);
}

}  // namespace
}  // namespace crv::commands
