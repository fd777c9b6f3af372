/*
 * Checks the 312-byte batch file first in memory (byte offsets, round trip, refusal of bad input,
 * checksum), then on disk through write, read, load and list. sample_record() supplies a record
 * that several tests encode or store. The codec tests need no computer; the later ones share
 * BatchFileTest, which starts one before the test body. Loading fills the computer's batch record
 * and its working settings and leaves the live settings alone.
 */
#include "batch/batch_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

#include "batch/batch_file.h"
#include "batch/batch_load.h"
#include "batch_fixture.h"

namespace crv::batch {
namespace {

using testing::BatchFixture;
using testing::Job;

// The two windows get different functions and specifications, so a swap of left and right shows up
// in the comparisons.
BatchRecord sample_record() {
  BatchRecord r = testing::record_of({"C:\\SRC", kFunctionDircopy, "*.DOC REP?", "*.BAK"},
                                          {"", kFunctionErase, "*.TMP", ""}, kRunNextBatch,
                                          "SECOND", "Nightly copy of the documents");
  r.start_window = kStartRight;
  return r;
}

TEST(BatchRecordCodec, FieldsSitAtTheirFileOffsets) {
  records::SettingsRecord s = records::factory_settings();
  s.hilight_color = 0x0C;
  const BatchFileBytes b = encode_batch_file({sample_record(), s, {'0', '3'}});
  // Reads up to the first NUL, so a match also proves that the text is terminated right after its
  // last character.
  auto text_at = [&](size_t at) { return std::string(reinterpret_cast<const char*>(&b[at])); };
  EXPECT_EQ(b[0], 0x1A);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(text_at(2), "Nightly copy of the documents");
  EXPECT_EQ(text_at(33), "C:\\SRC");
  EXPECT_EQ(b[98], kFunctionDircopy);
  EXPECT_EQ(text_at(99), "*.DOC REP?");
  EXPECT_EQ(text_at(125), "*.BAK");
  EXPECT_EQ(b[151], 0xFF);
  EXPECT_EQ(b[152], kRunNextBatch);
  EXPECT_EQ(text_at(153), "SECOND");
  EXPECT_EQ(b[162], 0);  // [don't change]
  // The right window repeats the left one's layout 129 bytes further on: path 33 to 162, function
  // 98 to 227, include 99 to 228, exclude 125 to 254.
  EXPECT_EQ(b[227], kFunctionErase);
  EXPECT_EQ(text_at(228), "*.TMP");
  EXPECT_EQ(b[254], 0);
  // The settings record fills the 30 bytes from 280 up to the two trailer bytes, so its own
  // offsets are added to 280.
  EXPECT_EQ(b[280 + records::settings_offset::kHilightColor], 0x0C);
  EXPECT_EQ(b[310], '0');
  EXPECT_EQ(b[311], '3');
}

TEST(BatchRecordCodec, ReadsBackByteForByteIncludingBytesAfterTheTexts) {
  BatchFileBytes bytes{};
  // Byte i holds 7 + i modulo 256. The next-batch field at 153 to 161 therefore holds 160 to 168
  // and has no terminator, which the last check relies on.
  std::iota(bytes.begin(), bytes.end(), uint8_t{7});  // no NUL where a text ends
  bytes[0] = 0x1A;
  bytes[1] = 0xFF;
  const auto file = decode_batch_file(bytes);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(encode_batch_file(*file), bytes);
  // A text without its NUL stops at the end of its field.
  EXPECT_EQ(field_text(file->record.next_batch).size(), kNextBatchSize);
}

TEST(BatchRecordCodec, ShortFilesAndWrongMagicAreNotBatchFiles) {
  BatchFileBytes bytes = encode_batch_file({});
  EXPECT_TRUE(decode_batch_file(bytes).has_value());
  // One byte short of 312 with the magic intact, so the length alone causes the refusal.
  EXPECT_FALSE(decode_batch_file(std::span<const uint8_t>(bytes).first(311)).has_value());
  bytes[1] = 0x00;
  EXPECT_FALSE(decode_batch_file(bytes).has_value());
}

TEST(BatchRecordCodec, TheSumCountsRecordSettingsAndTrailer) {
  const BatchRecord r = sample_record();
  const records::SettingsRecord s = records::factory_settings();
  const uint8_t base = batch_sum(r, s, {0, 0});
  // The sum is kept in eight bits. The cast makes the expected value wrap the same way, for
  // instance 255 + 1 to 0.
  EXPECT_EQ(batch_sum(r, s, {1, 0}), static_cast<uint8_t>(base + 1));
  BatchRecord changed = r;
  changed.comment[0] = static_cast<char>(changed.comment[0] + 2);
  EXPECT_EQ(batch_sum(changed, s, {0, 0}), static_cast<uint8_t>(base + 2));
  records::SettingsRecord t = s;
  t.turbo_copy = records::kYes;  // 0x00 -> 0xFF: the sum moves by 255
  // Modulo 256, adding 255 equals subtracting 1: a base of 10 gives 9.
  EXPECT_EQ(batch_sum(r, t, {0, 0}), static_cast<uint8_t>(base + 0xFF));
}

class BatchFileTest : public BatchFixture {
 protected:
  void SetUp() override { ASSERT_EQ(start("-l"), std::nullopt); }
};

TEST_F(BatchFileTest, WrittenFilesAre312BytesAndReadBackFieldForField) {
  records::SettingsRecord s = testing::local_settings();
  s.copy_date = {'1', '2', '-', '2', '4', '-', '9', '9', '\0'};
  const BatchFile f{sample_record(), s, {'0', '3'}};
  ASSERT_EQ(write_batch_file(fs, "C:\\BIN\\NIGHTLY.CVB", f), BatchWriteResult::kWritten);
  EXPECT_EQ(tree.read("bin/nightly.cvb").size(), kBatchFileSize);
  const BatchRead back = read_batch_file(fs, "C:\\BIN\\NIGHTLY.CVB");
  ASSERT_EQ(back.result, BatchReadResult::kRead);
  EXPECT_EQ(back.file.record, f.record);
  EXPECT_EQ(back.file.settings, f.settings);
  EXPECT_EQ(back.file.trailer, f.trailer);
}

TEST_F(BatchFileTest, LoadingFillsTheRecordAndTheWorkingCopy) {
  records::SettingsRecord s = records::factory_settings();
  s.sort_by = records::kSortSize;
  write_batch("NIGHTLY.CVB", sample_record(), s);
  ASSERT_TRUE(load_batch_file(computer, "NIGHTLY.CVB", "NIGHTLY.CVB"));
  EXPECT_EQ(computer.batch.record, sample_record());
  EXPECT_EQ(computer.settings.working.sort_by, records::kSortSize);
  EXPECT_NE(computer.settings.live.sort_by, records::kSortSize);  // the live record waits
}

TEST_F(BatchFileTest, MissingDamagedAndShortFilesAreReportedAndChangeNothing) {
  const BatchRecord before = computer.batch.record;
  const records::SettingsRecord working = computer.settings.working;
  // The explicit length 2 keeps the NUL in the string. With 310 filler bytes the file has the
  // right size, so just the magic is wrong.
  tree.write("bin/BADMAGIC.CVB", std::string("\x1A\x00", 2) + std::string(310, 'x'));
  const BatchFileBytes whole = encode_batch_file({sample_record(), {}, {}});
  tree.write("bin/SHORT.CVB", std::string(whole.begin(), whole.end() - 1));
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{"NOWHERE.CVB", "Cannot find NOWHERE.CVB"},
                        Case{"BADMAGIC.CVB", "Error in Batchfile: BADMAGIC.CVB"},
                        Case{"SHORT.CVB", "Error in Batchfile: SHORT.CVB"}}) {
    display.messages.clear();
    EXPECT_FALSE(load_batch_file(computer, c.name, c.name)) << c.name;
    EXPECT_TRUE(display.shown(c.message)) << c.name;
  }
  // Compared after all three failures, so a load that stored part of a damaged file before
  // refusing it would fail here.
  EXPECT_EQ(computer.batch.record, before);
  EXPECT_EQ(computer.settings.working, working);
}

TEST_F(BatchFileTest, ThePickListTakesTheFirst93BatchFilesFound) {
  for (int i = 0; i < 100; ++i) {
    char name[16];
    // B000.CVB to B099.CVB are eight characters and a NUL each: 100 valid names, more than the
    // list holds.
    std::snprintf(name, sizeof name, "B%03d.CVB", i);
    write_batch(name, {}, {});
  }
  tree.write("bin/TOOLONGNAME.CVB", std::string(312, '\0'));  // not an 8.3 base name
  const auto list = list_batch_files(fs, "C:\\BIN\\");
  EXPECT_EQ(list.size(), kMaxBatchListEntries);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
}

}  // namespace
}  // namespace crv::batch
