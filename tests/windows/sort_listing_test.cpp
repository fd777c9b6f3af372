#include "windows/sort_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "listing_fixture.h"
#include "records/settings_record.h"

namespace crv::windows {
namespace {

using testing::fill_half;
using testing::half_names;
using testing::kDir;
using Names = std::vector<std::string>;

struct E {
  const char* name;
  uint8_t attr = 0;
  uint32_t size = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint8_t tag = 0;
};

// Input must not be empty: the last index is size() - 1, which would wrap to 65535 in the
// uint16_t.
Names sorted(const std::vector<E>& in, uint8_t key, bool down) {
  ListingBuffer buf;
  std::vector<DirEntry> entries;
  for (const E& e : in) {
    // make_dir_entry takes date and time before size, while E lists size first so that the short
    // rows can stop there.
    DirEntry d = make_dir_entry(e.name, e.attr, e.date, e.time, e.size);
    d.tag = e.tag;
    entries.push_back(d);
  }
  fill_half(buf, Half::kLeft, entries);
  sort_records(buf.half(Half::kLeft), static_cast<uint16_t>(entries.size() - 1), key, down);
  return half_names(buf, Half::kLeft);
}

TEST(SortListing, EachKeyUpAndDown) {
  const uint16_t d1 = dos_date(1995, 3, 4), d2 = dos_date(2003, 1, 1);
  const std::vector<E> mixed = {
      {"ZED.TXT", 0, 5}, {"ALPHA", 0, 300}, {"SUB", kDir}, {"MID.C", 0, 5}, {"ASUB.X", kDir}};
  const std::vector<E> exts = {{"B.TXT"}, {"A"},         {"C.BAT"},  {"D.TXT"},
                               {"E"},     {"X.Y", kDir}, {"W", kDir}};
  const std::vector<E> dated = {
      {"NEW", 0, 0, d2, 10},     {"OLD", 0, 0, d1, 10},  {"SAMEB", 0x20, 0, d1, 5},
      {"SAMEA", 0x20, 0, d1, 5}, {"RO", 0x21, 0, d1, 5}, {"TAGGED", 0x20, 0, d1, 5, kTagTagged},
      {"PLAIN", 0x00, 0, d1, 5},
  };
  struct Case {
    const char* what;
    const std::vector<E>* in;
    uint8_t key;
    bool down;
    Names want;
  };
  const Case cases[] = {
      {"name up",
       &mixed,
       records::kSortName,
       false,
       {"ASUB.X", "SUB", "ALPHA", "MID.C", "ZED.TXT"}},
      {"name down",
       &mixed,
       records::kSortName,
       true,
       {"SUB", "ASUB.X", "ZED.TXT", "MID.C", "ALPHA"}},
      {"size up, equal sizes by name",
       &mixed,
       records::kSortSize,
       false,
       {"ASUB.X", "SUB", "MID.C", "ZED.TXT", "ALPHA"}},
      {"size down reverses sizes and names",
       &mixed,
       records::kSortSize,
       true,
       {"SUB", "ASUB.X", "ALPHA", "ZED.TXT", "MID.C"}},
      {"ext up, no extension first",
       &exts,
       records::kSortExt,
       false,
       {"W", "X.Y", "A", "E", "C.BAT", "B.TXT", "D.TXT"}},
      {"ext down",
       &exts,
       records::kSortExt,
       true,
       {"X.Y", "W", "D.TXT", "B.TXT", "C.BAT", "E", "A"}},
      {"date up: date, time, attr, tag, name",
       &dated,
       records::kSortDate,
       false,
       {"PLAIN", "SAMEA", "SAMEB", "TAGGED", "RO", "OLD", "NEW"}},
      {"date down",
       &dated,
       records::kSortDate,
       true,
       {"NEW", "OLD", "RO", "TAGGED", "SAMEB", "SAMEA", "PLAIN"}},
      {"none keeps the disk order",
       &mixed,
       records::kSortNone,
       false,
       {"ZED.TXT", "ALPHA", "SUB", "MID.C", "ASUB.X"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(*c.in, c.key, c.down), c.want) << c.what;
}

TEST(SortListing, DotEntriesStayOnTopWithParentFirstInEveryMode) {
  const std::vector<E> sub = {{".", kDir},     {"..", kDir}, {"ZZ", kDir},
                              {"A.TXT", 0, 9}, {"B", kDir},  {"-X", 0, 1}};
  for (uint8_t key = 0; key <= records::kSortNone; ++key) {
    for (bool down : {false, true}) {
      const Names got = sorted(sub, key, down);
      ASSERT_EQ(got.size(), 6u);
      EXPECT_EQ(got[0], "..") << int(key) << down;
      EXPECT_EQ(got[1], ".") << int(key) << down;
      if (key != records::kSortNone) {
        // Directories follow the dot entries, then the files.
        EXPECT_TRUE((got[2] == "B" && got[3] == "ZZ") || (got[2] == "ZZ" && got[3] == "B"));
      }
    }
  }
}

TEST(SortListing, TwoFilesAndSingleEntries) {
  EXPECT_EQ(sorted({{"B"}, {"A"}}, records::kSortName, false), (Names{"A", "B"}));
  EXPECT_EQ(sorted({{"ONLY"}}, records::kSortName, false), Names{"ONLY"});
  ListingBuffer buf;
  fill_half(buf, Half::kLeft, {});
  sort_records(buf.half(Half::kLeft), 0, records::kSortName, false);
  EXPECT_TRUE(buf.unreadable(Half::kLeft));
}

// The Shell sort gives the one order that the comparison defines, for any
// input and both directions, up to the full capacity of a half.
TEST(SortListing, AgreesWithTheComparisonOnLargeRandomListings) {
  std::mt19937 rng(7);
  for (uint8_t key = 0; key <= records::kSortDate; ++key) {
    for (bool down : {false, true}) {
      ListingBuffer buf;
      const size_t n = key == 0 ? kMaxListingEntries : 300;
      std::vector<DirEntry> entries;
      for (size_t i = 0; i < n; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "F%04zu.%c%c", (i * 7919) % 10000,
                      static_cast<char>('A' + rng() % 3), static_cast<char>('A' + rng() % 2));
        entries.push_back(make_dir_entry(name, rng() % 4 == 0 ? kDir : 0,
                                         static_cast<uint16_t>(rng() % 4),
                                         static_cast<uint16_t>(rng() % 3), rng() % 5));
      }
      fill_half(buf, Half::kLeft, entries);
      sort_records(buf.half(Half::kLeft), static_cast<uint16_t>(n - 1), key, down);
      std::vector<std::array<uint8_t, kDirEntrySize>> want(n);
      for (size_t i = 0; i < n; ++i) encode_dir_entry(entries[i], want[i]);
      std::sort(want.begin(), want.end(), [&](const auto& a, const auto& b) {
        return record_belongs_after(b, a, key, down);
      });
      for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(record_name(buf.record(Half::kLeft, i)), record_name(want[i]))
            << "key " << int(key) << " down " << down << " at " << i;
    }
  }
}

}  // namespace
}  // namespace crv::windows
