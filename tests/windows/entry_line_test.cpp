#include "windows/entry_line.h"

#include <gtest/gtest.h>

#include <string>

#include "windows/dir_entry.h"

namespace crv::windows {
namespace {

std::string line_of(const DirEntry& e, platform::CountryInfo c = {}) {
  std::array<uint8_t, kDirEntrySize> rec{};
  encode_dir_entry(e, rec);
  const EntryLine l = format_entry_line(rec, c);
  return std::string(l.begin(), l.end());
}

DirEntry tagged(DirEntry e, uint8_t tag) {
  e.tag = tag;
  return e;
}

TEST(EntryLine, Layout) {
  const uint16_t d = dos_date(1994, 7, 9);
  const uint16_t t = dos_time(14, 3);
  struct Case {
    DirEntry e;
    const char* want;
  };
  // The size has eight columns and keeps the low eight digits, so 123456789 shows as 23456789 and
  // 100000000 as eight zeros. Column 0 holds the tag mark and column 1 the "*" of a hidden entry;
  // the copied system entry in the last row has no star.
  const Case cases[] = {
      {make_dir_entry("COMMAND.COM", 0x20, d, t, 54619), "  COMMAND .COM   54619 07-09-94  2:03p"},
      {make_dir_entry("BIG", 0, d, t, 123456789), "  BIG         23456789 07-09-94  2:03p"},
      {make_dir_entry("HUNDRED.M", 0, d, t, 100000000), "  HUNDRED .M  00000000 07-09-94  2:03p"},
      {make_dir_entry("EMPTY.", 0, d, t, 0), "  EMPTY   .          0 07-09-94  2:03p"},
      {make_dir_entry("DOS", 0x10, d, t), "  DOS            <DIR> 07-09-94  2:03p"},
      {make_dir_entry("..", 0x10, d, t), "  ..      <PARENT DIR> 07-09-94  2:03p"},
      {make_dir_entry(".", 0x10, d, t), "          <ROOT   DIR> 07-09-94  2:03p"},
      {tagged(make_dir_entry("A.B", 0, d, t, 1), kTagTagged),
       "\x1A A       .B         1 07-09-94  2:03p"},
      {tagged(make_dir_entry("A.B", 0, d, t, 1), kTagCopied),
       "# A       .B         1 07-09-94  2:03p"},
      {make_dir_entry("IO.SYS", 0x07, d, t, 1), " *IO      .SYS       1 07-09-94  2:03p"},
      {tagged(make_dir_entry("IO.SYS", 0x02, d, t, 1), kTagTagged),
       "\x1A*IO      .SYS       1 07-09-94  2:03p"},
      {tagged(make_dir_entry("IO.SYS", 0x04, d, t, 1), kTagCopied),
       "# IO      .SYS       1 07-09-94  2:03p"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(c.e), c.want);
}

TEST(EntryLine, DateFieldsAndYearRules) {
  struct Case {
    uint16_t date;
    platform::DateOrder order;
    char sep;
    const char* want;
  };
  using O = platform::DateOrder;
  // The year is padded with a space, so 2003 ends in " 3" and 2000 in " 0". 2098 still shows 98,
  // but 2099, the next one, shows 80. The last row sets all four month bits, giving month 15,
  // which is shown as 12.
  const Case cases[] = {
      {dos_date(2003, 12, 31), O::kMonthDayYear, '-', "12-31- 3"},
      {dos_date(2003, 12, 31), O::kDayMonthYear, '.', "31.12. 3"},
      {dos_date(2003, 12, 31), O::kYearMonthDay, '/', " 3/12/31"},
      {dos_date(1980, 1, 1), O::kMonthDayYear, '-', "01-01-80"},
      {dos_date(1999, 5, 6), O::kMonthDayYear, '-', "05-06-99"},
      {dos_date(2000, 5, 6), O::kMonthDayYear, '-', "05-06- 0"},
      {dos_date(2098, 5, 6), O::kMonthDayYear, '-', "05-06-98"},
      {dos_date(2099, 5, 6), O::kMonthDayYear, '-', "05-06-80"},
      {static_cast<uint16_t>(dos_date(2010, 1, 2) | (15 << 5)), O::kMonthDayYear, '-', "12-02-10"},
  };
  for (const Case& c : cases) {
    const auto got = format_entry_date(c.date, {c.order, c.sep, ':'});
    EXPECT_EQ(std::string(got.begin(), got.end()), c.want);
  }
}

TEST(EntryLine, TwelveHourTimes) {
  struct Case {
    int h, m;
    const char* want;
  };
  // Hour 0 and hour 12 both print as 12, told apart by a and p, and 13 becomes 1. Hours are padded
  // with a space, minutes with a zero.
  const Case cases[] = {{0, 5, "12:05a"}, {12, 0, "12:00p"},  {23, 59, "11:59p"},
                        {9, 7, " 9:07a"}, {11, 59, "11:59a"}, {13, 0, " 1:00p"}};
  for (const Case& c : cases) {
    const auto got = format_entry_time(dos_time(c.h, c.m));
    EXPECT_EQ(std::string(got.begin(), got.end()), c.want);
  }
}

TEST(EntryLine, HiddenAndSystemEntriesUseTheHighlightColour) {
  records::SettingsRecord s;
  s.background_color = 0x10;
  s.lolight_color = 0x07;
  s.hilight_color = 0x0E;
  std::array<uint8_t, kDirEntrySize> rec{};
  for (const auto& [attr, want] :
       {std::pair{0x20, 0x17}, {0x02, 0x1E}, {0x04, 0x1E}, {0x11, 0x17}}) {
    encode_dir_entry(make_dir_entry("X", static_cast<uint8_t>(attr)), rec);
    EXPECT_EQ(entry_line_attr(rec, s), want) << attr;
  }
}

}  // namespace
}  // namespace crv::windows
