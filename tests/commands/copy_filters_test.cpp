/*
 * Tests the filters that choose files by name and by date, and the checks on entry names and
 * relative paths. Name specs are split into words and matched against DOS names, with the exclude
 * words overriding the include words. Dates are compared in packed form, either with the date in
 * the settings or with a passed-in text for today. The functions are called directly on text and
 * numbers, so no drive is needed.
 */
#include "commands/copy_filters.h"

#include <gtest/gtest.h>

#include "commands/copy_paths.h"

namespace crv::commands {
namespace {

struct NameCase {
  const char* include;
  const char* exclude;
  const char* name;
  bool passes;
};

class WildcopyNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(WildcopyNames, FollowTheSpecWords) {
  const NameCase& c = GetParam();
  NameFilter f;
  f.set_from_specs(c.include, c.exclude);
  EXPECT_EQ(f.passes(c.name), c.passes) << c.include << " / " << c.exclude << " : " << c.name;
}

// A lone "*" matches names without an extension, while "*.*" takes both kinds. Words may be parted
// by commas or blanks, and case does not matter. Overlong words are not cut to the 8.3 form, so
// LONGFILENAME.TXT does not match LONGFILE.TXT. An empty or blank include spec passes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcopyNames,
    ::testing::Values(
        NameCase{"*.*", "", "README.TXT", true}, NameCase{"*.*", "", "MAKEFILE", true},
        NameCase{"*", "", "MAKEFILE", true}, NameCase{"*", "", "README.TXT", false},
        NameCase{"*.*", "*.BAK", "OLD.BAK", false}, NameCase{"*.*", "*.BAK", "OLD.BAX", true},
        NameCase{"*.c,*.h", "", "MAIN.H", true}, NameCase{"*.c *.h", "", "MAIN.O", false},
        NameCase{"A?C.TXT", "", "ABC.TXT", true},
        NameCase{"C:*.TXT", "", "X.TXT", true},  // the drive is ignored
        NameCase{"LONGFILENAME.TXT", "", "LONGFILE.TXT", false},
        NameCase{"README.TEXT", "", "README.TEX", false}, NameCase{"", "", "README.TXT", false},
        NameCase{"   ", "", "README.TXT", false}));

TEST(WildcopyNames, OnlyNineWordsAreUsed) {
  NameFilter f;
  f.set_from_specs("A B C D E F G H I J", "");
  EXPECT_TRUE(f.passes("I"));
  EXPECT_FALSE(f.passes("J"));
}

TEST(CopyNames, CopyMatchesEverythingAndExcludesNothing) {
  NameFilter f;
  // Differs from an empty include spec, which lets no name through.
  f.set_copy_all();
  EXPECT_TRUE(f.passes("ANY.EXT"));
  EXPECT_TRUE(f.passes("X"));
}

// The sum is day + 32 * month + 512 * (year - 1980), so 12-22-05 gives 22 + 384 + 12800 = 13206.
// Two-digit years from 80 on belong to the 1900s and lower ones to the 2000s, which makes 79 the
// last year, 2079.
TEST(CopyDate, PackedDateFromMonthDayYearText) {
  EXPECT_EQ(packed_date_of("01-31-80"), 31 + 32 * 1);
  EXPECT_EQ(packed_date_of("12-22-05"), 22 + 32 * 12 + 512 * 25);  // 2005
  EXPECT_EQ(packed_date_of("06-01-99"), 1 + 32 * 6 + 512 * 19);    // 1999
  EXPECT_EQ(packed_date_of("06/01/79"), 1 + 32 * 6 + 512 * 99);    // 2079, any separator
}

// Builds the same packing with shifts: 15 March 2005 is 12800 + 96 + 15 = 12911. The year must lie
// in 1980 to 2107 to fit the seven bits left for it.
constexpr uint16_t date(int y, int m, int d) {
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}

struct DateCase {
  uint8_t op;
  uint16_t file;
  bool passes;
};

class CopyDateOperators : public ::testing::TestWithParam<DateCase> {};

TEST_P(CopyDateOperators, CompareTheFileDateWithTheCopyDate) {
  records::SettingsRecord s;
  s.date_mode = records::kDateGiven;
  s.date_operator = GetParam().op;
  s.copy_date = {'0', '3', '-', '1', '5', '-', '0', '5', '\0'};
  // The text for today is a different day from copy_date, so using it by mistake in this mode
  // would fail several cases.
  EXPECT_EQ(date_filter_passes(s, "01-01-80", GetParam().file), GetParam().passes);
}

// Each operator has a case that passes and one that fails. The equal date separates the strict
// operators from the inclusive ones: kDateLater refuses 15 March, kDateNotEarlier accepts it.
INSTANTIATE_TEST_SUITE_P(Cases, CopyDateOperators,
                         ::testing::Values(DateCase{kDateEqual, date(2005, 3, 15), true},
                                           DateCase{kDateEqual, date(2005, 3, 16), false},
                                           DateCase{kDateLater, date(2005, 3, 16), true},
                                           DateCase{kDateLater, date(2005, 3, 15), false},
                                           DateCase{kDateEarlier, date(1999, 12, 31), true},
                                           DateCase{kDateEarlier, date(2005, 3, 15), false},
                                           DateCase{kDateNotEarlier, date(2005, 3, 15), true},
                                           DateCase{kDateNotEarlier, date(2005, 3, 14), false},
                                           DateCase{kDateNotLater, date(2005, 3, 15), true},
                                           DateCase{kDateNotLater, date(2005, 4, 1), false},
                                           DateCase{kDateDifferent, date(2005, 3, 15), false},
                                           DateCase{kDateDifferent, date(1980, 3, 15), true}));

TEST(CopyDate, TodayComparesTheDayOnlyAndYear80Is1980) {
  records::SettingsRecord s;
  s.date_mode = records::kDateToday;
  s.date_operator = kDateEqual;
  EXPECT_TRUE(date_filter_passes(s, "07-04-80", date(1980, 7, 4)));
  EXPECT_FALSE(date_filter_passes(s, "07-04-80", date(2080 - 100, 7, 5)));
  s.date_operator = kDateDifferent;
  EXPECT_FALSE(date_filter_passes(s, "07-04-80", date(1980, 7, 4)));
  EXPECT_TRUE(date_filter_passes(s, "07-04-80", date(2024, 7, 4)));
  s.date_mode = records::kDateNone;
  // With no date mode even a file date of 0 passes, although the operator is still set.
  EXPECT_TRUE(date_filter_passes(s, "07-04-80", 0));
}

TEST(ReceivedNames, OnlyPlainNamesAndRelativePathsBelowTheTarget) {
  for (const char* ok : {"A", "README.TXT", "ABCDEFGH.IJK", "x.c"})
    EXPECT_TRUE(is_plain_entry_name(ok)) << ok;
  // Refused are empty and dot names, separators, drives, wildcards, a second dot, and parts longer
  // than eight and three characters.
  for (const char* bad : {"", ".", "..", "A\\B", "C:X", "\\X", "A*.C", "LONGFILENAME", "A.B.C",
                          "ABCDEFGHI.TXT", "X.TEXT", "A/B"})
    EXPECT_FALSE(is_plain_entry_name(bad)) << bad;
  for (const char* ok : {"", "SUB", "SUB\\DEEP\\X.Y"}) EXPECT_TRUE(is_safe_rel_path(ok)) << ok;
  // The empty path is accepted above, but an empty part inside a path is not, and neither is a
  // leading or trailing backslash. A single ".." part is enough to refuse the whole path.
  for (const char* bad : {"\\SUB", "SUB\\", "C:\\SUB", "C:SUB", "SUB\\..\\..", "..", "A\\\\B", "."})
    EXPECT_FALSE(is_safe_rel_path(bad)) << bad;
}

}  // namespace
}  // namespace crv::commands
