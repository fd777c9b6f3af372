/*
 * Checks how DOS attributes and timestamps are derived from what the host keeps: attribute bits as
 * a short hex text, defaults taken from the file name when no text is stored, and times as packed
 * date and time words. Stamps are built from local clock times through `local`, so both sides of a
 * comparison use the machine's own time zone.
 */
#include "platform/dos_attributes.h"

#include <gtest/gtest.h>

#include <ctime>

namespace crv::platform {
namespace {

TEST(DosAttrib, StoredTextRoundTripsAndForeignValuesAreRejected) {
  EXPECT_EQ(encode_dos_attrib(0x22), "0x22");
  EXPECT_EQ(encode_dos_attrib(0x37), "0x26");  // read-only, directory: not stored here
  for (uint8_t bits : {0x00, 0x02, 0x04, 0x20, 0x26})
    EXPECT_EQ(decode_dos_attrib(encode_dos_attrib(bits)), bits);
  EXPECT_EQ(decode_dos_attrib(std::string_view("0x2\0", 4)), 0x02);  // one digit, NUL ended
  EXPECT_EQ(decode_dos_attrib("0X24"), 0x24);
  EXPECT_FALSE(decode_dos_attrib("").has_value());
  EXPECT_FALSE(decode_dos_attrib("0x").has_value());
  EXPECT_FALSE(decode_dos_attrib("22").has_value());
  // The explicit length keeps the embedded NULs; a plain literal would end at the first one.
  EXPECT_FALSE(decode_dos_attrib(std::string_view("\x03\x00\x04\x00", 4)).has_value());  // binary
}

TEST(DosAttrib, DefaultsWithoutAStoredValue) {
  EXPECT_EQ(default_stored_attributes(false, "notes.txt"), kAttrArchive);
  EXPECT_EQ(default_stored_attributes(false, ".bashrc"), kAttrHidden | kAttrArchive);
  EXPECT_EQ(default_stored_attributes(true, ".git"), kAttrHidden);
  EXPECT_EQ(default_stored_attributes(true, "src"), 0);
}

// Hidden (0x02), system (0x04) and directory (0x10) must each be present in the mask: 0x12 under
// mask 0x10 fails because the hidden bit is not granted. Read-only and archive never matter, and
// 0x08 is refused even when the mask includes it.
TEST(DosAttrib, MaskAdmitsNormalFilesAlwaysAndTheRestOnRequest) {
  struct Case {
    uint8_t attr;
    uint8_t mask;
    bool admitted;
  } cases[] = {
      {0x00, 0x00, true},  {0x21, 0x00, true},  {0x20, 0x11, true}, {0x10, 0x00, false},
      {0x10, 0x11, true},  {0x02, 0x11, false}, {0x02, 0x17, true}, {0x04, 0x02, false},
      {0x04, 0x04, true},  {0x12, 0x10, false}, {0x12, 0x12, true}, {0x16, 0x16, true},
      {0x08, 0x08, false}, {0x08, 0x3F, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(admitted_by_mask(c.attr, c.mask), c.admitted)
        << std::hex << int(c.attr) << " mask " << int(c.mask);
}

int64_t local(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // Lets mktime decide whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(DosStamps, PackedLocalTimeInTwoSecondSteps) {
  DosStamp s = dos_stamp_from_unix(local(2003, 7, 14, 23, 59, 31));
  EXPECT_EQ(s.date, (23 << 9) | (7 << 5) | 14);
  EXPECT_EQ(s.time, (23 << 11) | (59 << 5) | 15);  // 31 s shows as 30
  EXPECT_EQ(unix_from_dos_stamp(s), local(2003, 7, 14, 23, 59, 30));

  // Even seconds only, since an odd one would come back a second earlier. 1980 and 2107 are the
  // ends of the seven-bit year field.
  for (int64_t t : {local(1980, 1, 1, 0, 0, 0), local(1999, 12, 31, 12, 0, 58),
                    local(2024, 2, 29, 6, 30, 10), local(2107, 12, 31, 23, 59, 58)})
    EXPECT_EQ(unix_from_dos_stamp(dos_stamp_from_unix(t)), t);
}

TEST(DosStamps, TimesOutsideWhatDosCanShowAreClamped) {
  EXPECT_EQ(dos_stamp_from_unix(0), kEarliestStamp);  // 1970
  EXPECT_EQ(dos_stamp_from_unix(local(1979, 12, 31, 23, 59, 59)), kEarliestStamp);
  EXPECT_EQ(dos_stamp_from_unix(local(2200, 1, 1, 0, 0, 0)), kLatestStamp);
  // Month 0, day 0 and second 62 are read as month 1, day 1 and second 58.
  EXPECT_EQ(unix_from_dos_stamp(DosStamp{static_cast<uint16_t>(10 << 9), 31}),
            local(1990, 1, 1, 0, 0, 58));
}

}  // namespace
}  // namespace crv::platform
