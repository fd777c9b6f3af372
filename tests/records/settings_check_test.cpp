/*
 * Checks that settings outside their legal ranges are replaced while legal ones come through
 * untouched. The first three tests call checked_settings() directly: on records in range, on one
 * spoilt setting at a time, and on colours that are legal alone but not together. The last one
 * feeds the same spoilt bytes through decode_settings_block() and through a batch file on disk,
 * and expects both readers to give the same corrected record.
 */
#include "records/settings_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "batch/batch_file.h"
#include "batch/batch_record.h"
#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "records/program_file.h"

namespace crv::records {
namespace {

TEST(CheckedSettings, RecordsInRangeStayAsTheyAre) {
  // Several values sit right beside ones refused in the next test: date operator 5 next to 6,
  // background 0x60 next to 0x70. Hilight 0x08 is the bright bit alone.
  SettingsRecord mixed = factory_settings();
  mixed.parallel_mode = kYes;
  mixed.port = 11;
  mixed.baud_index = 0;
  mixed.sort_by = kSortNone;
  mixed.date_mode = kDateGiven;
  mixed.date_operator = 5;
  mixed.copy_date = {'1', '2', '/', '3', '1', '/', '9', '9', '\0'};
  mixed.hilight_color = 0x08;
  mixed.lolight_color = 0x00;
  mixed.background_color = 0x60;
  for (const SettingsRecord& r : {initial_settings(), factory_settings(), mixed})
    EXPECT_EQ(checked_settings(r), r);
}

TEST(CheckedSettings, EachFieldOutOfRangeTakesItsFactoryValue) {
  // spoil breaks one setting in a copy of a legal record; in_force tells whether the checked
  // record then holds the expected fallback.
  struct Case {
    const char* name;
    std::function<void(SettingsRecord&)> spoil;
    std::function<bool(const SettingsRecord&)> in_force;
  };
  const SettingsRecord f = factory_settings();
  const Case cases[] = {
      {"yes/no byte", [](SettingsRecord& r) { r.copy_subdirectories = 0x01; },
       [&](const SettingsRecord& r) { return r.copy_subdirectories == f.copy_subdirectories; }},
      {"right window", [](SettingsRecord& r) { r.right_window_local = 0x80; },
       [&](const SettingsRecord& r) { return r.right_window_local == f.right_window_local; }},
      {"date operator", [](SettingsRecord& r) { r.date_operator = 6; },
       [&](const SettingsRecord& r) { return r.date_operator == 0; }},
      {"copy date month", [](SettingsRecord& r) { r.copy_date[0] = '9'; },
       [&](const SettingsRecord& r) { return r.copy_date == f.copy_date; }},
      {"copy date NUL", [](SettingsRecord& r) { r.copy_date[8] = 'x'; },
       [&](const SettingsRecord& r) { return r.copy_date == f.copy_date; }},
      {"copy date separator", [](SettingsRecord& r) { r.copy_date[2] = '\x1b'; },
       [&](const SettingsRecord& r) { return r.copy_date == f.copy_date; }},
      {"sort by", [](SettingsRecord& r) { r.sort_by = 5; },
       [&](const SettingsRecord& r) { return r.sort_by == kSortName; }},
      {"date mode", [](SettingsRecord& r) { r.date_mode = 3; },
       [&](const SettingsRecord& r) { return r.date_mode == kDateNone; }},
      {"reserved", [](SettingsRecord& r) { r.reserved = 9; },
       [&](const SettingsRecord& r) { return r.reserved == 0; }},
      {"baud index", [](SettingsRecord& r) { r.baud_index = 8; },
       [&](const SettingsRecord& r) { return r.baud_index == 7; }},
      {"port byte 0xFF", [](SettingsRecord& r) { r.port = 0xFF; },
       [&](const SettingsRecord& r) { return r.port == 0 && r.parallel_mode == kNo; }},
      {"serial mode with an LPT", [](SettingsRecord& r) { r.port = 9; },
       [&](const SettingsRecord& r) { return r.port == 0 && r.parallel_mode == kNo; }},
      {"parallel mode with a COM port",
       [](SettingsRecord& r) {
         // The mode is set too because base is serial on port 1. The mode is legal and stays, so
         // the port gives way: it becomes 8 here, where serial mode falls back to 0.
         r.parallel_mode = kYes;
         r.port = 2;
       },
       [&](const SettingsRecord& r) { return r.port == 8 && r.parallel_mode == kYes; }},
      {"transfer mode", [](SettingsRecord& r) { r.parallel_mode = 0x7F; },
       [&](const SettingsRecord& r) { return r.parallel_mode == kNo && r.port == 1; }},
      {"hilight not bright", [](SettingsRecord& r) { r.hilight_color = 0x04; },
       [&](const SettingsRecord& r) { return r.hilight_color == 0x0F; }},
      {"hilight with a background", [](SettingsRecord& r) { r.hilight_color = 0x1E; },
       [&](const SettingsRecord& r) { return r.hilight_color == 0x0F; }},
      {"lolight bright", [](SettingsRecord& r) { r.lolight_color = 0x0A; },
       [&](const SettingsRecord& r) { return r.lolight_color == 0x07; }},
      {"background with blink", [](SettingsRecord& r) { r.background_color = 0x90; },
       [&](const SettingsRecord& r) { return r.background_color == 0x00; }},
      {"background grey: reverse bars vanish", [](SettingsRecord& r) { r.background_color = 0x70; },
       [&](const SettingsRecord& r) { return r.background_color == 0x00; }},
  };
  // In range, and unlike the factory record wherever it can be.
  SettingsRecord base = initial_settings();
  // For example baud index 5 where the fallback is 7: a field reset without need then shows up as
  // a changed byte.
  base.parallel_mode = kNo;
  base.port = 1;
  base.baud_index = 5;
  base.sort_by = kSortSize;
  base.date_mode = kDateToday;
  base.date_operator = 2;
  // Dashes are accepted as well as slashes. The month case turns 07 into 97 by changing the first
  // digit.
  base.copy_date = {'0', '7', '-', '0', '4', '-', '9', '6', '\0'};
  // If base were itself corrected, the byte comparison below would report fields that no case
  // touched.
  ASSERT_EQ(checked_settings(base), base);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsRecord r = base;
    c.spoil(r);
    const SettingsRecord checked = checked_settings(r);
    EXPECT_TRUE(c.in_force(checked));
    // Every other field is as read (the port follows the transfer mode).
    const SettingsBytes before = encode_settings(base);
    const SettingsBytes read = encode_settings(r);
    const SettingsBytes after = encode_settings(checked);
    // One bad character discards the whole date, so all its bytes may change, not just the spoilt
    // one.
    const bool date_spoilt = r.copy_date != base.copy_date;
    for (size_t i = 0; i < before.size(); ++i) {
      const bool in_date =
          i >= settings_offset::kCopyDate && i < settings_offset::kCopyDate + kCopyDateSize;
      if (read[i] != before[i] || i == settings_offset::kPort || (in_date && date_spoilt)) continue;
      EXPECT_EQ(after[i], read[i]) << "offset " << i;
    }
  }
}

TEST(CheckedSettings, ColoursThatHideTheTextTakeTheFactorySet) {
  SettingsRecord r = initial_settings();
  // Each colour passes alone, but 0x20 has 2 in its background nibble, the same as the text colour
  // 0x02. All three colours are then replaced together, and the other settings stay.
  r.lolight_color = 0x02;  // green text on green
  r.background_color = 0x20;
  const SettingsRecord checked = checked_settings(r);
  EXPECT_EQ(checked.hilight_color, 0x0F);
  EXPECT_EQ(checked.lolight_color, 0x07);
  EXPECT_EQ(checked.background_color, 0x00);
  EXPECT_EQ(checked.turbo_copy, r.turbo_copy);
}

TEST(CheckedSettings, RecordsReadFromTheProgramFileAndBatchFilesAreChecked) {
  SettingsBytes bytes = encode_settings(initial_settings());
  bytes[settings_offset::kPort] = 0xFF;
  // Serial mode, so the bad port must fall back to 0 and not to 8.
  bytes[settings_offset::kParallelMode] = kNo;
  bytes[settings_offset::kHilightColor] = 0x00;

  SettingsBlockBytes block{};
  std::copy(bytes.begin(), bytes.end(), block.begin());
  // The array has a terminating NUL, so just four of its five bytes are copied. The text is no hex
  // number, and the factory address replaces it whole, the valid 8 included.
  const char address[] = "zz!8";
  std::copy(address, address + 4, block.begin() + kBlockPortAddressOffset);
  const SettingsBlock read = decode_settings_block(block);
  EXPECT_EQ(read.record.port, 0);
  EXPECT_EQ(read.record.hilight_color, 0x0F);
  EXPECT_EQ(read.port_address, kFactoryPortAddress);

  batch::BatchFile file;
  file.settings = decode_settings(bytes);
  const batch::BatchFileBytes image = batch::encode_batch_file(file);
  test::TempTree tree;
  // Built from a pair of iterators, the string keeps zero bytes in the image; the constructor from
  // a C string would stop at the first.
  tree.write("SPOILT.CVB", std::string(image.begin(), image.end()));
  platform::HostDosFs fs{tree.drives()};
  const batch::BatchRead back = batch::read_batch_file(fs, "C:\\SPOILT.CVB");
  ASSERT_EQ(back.result, batch::BatchReadResult::kRead);
  EXPECT_EQ(back.file.settings, read.record);
}

}  // namespace
}  // namespace crv::records
