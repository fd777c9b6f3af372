/*
 * Checks DOS name handling from single names up to full paths. parse_fcb_name turns text into
 * eleven blank-padded characters, eight for the name and three for the extension, and fcb_matches
 * compares two such blocks. component_to_fcb yields the same form but refuses invalid names.
 * resolve_dos_path combines a path with the current directory of its drive, and the fixture
 * supplies those directories and collects the error code.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <map>

namespace crv::platform {
namespace {

// The array has no terminator, so the whole range is copied and trailing blanks take part in the
// comparison.
std::string fcb_text(const std::array<char, 11>& f) { return std::string(f.begin(), f.end()); }

// This parser is lenient: an empty string simply gives eleven blanks. A star fills only the rest
// of its own part, so "A*" gets seven question marks and a blank extension. A drive prefix and
// leading blanks are skipped.
TEST(FcbParse, PadsTruncatesAndExpandsStars) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"*.*", "???????????"},
      {"A*", "A???????   "},
      {"*.", "????????   "},
      {"*", "????????   "},
      {"LONGFILENAME.TXT", "LONGFILETXT"},
      {"readme.txt", "README  TXT"},
      {"C:x.c", "X       C  "},
      {"  AB?.T*", "AB?     T??"},
      {"A*B.TXT", "A???????TXT"},  // what follows the star in its part is skipped
      {"NAME.LONGER", "NAME    LON"},
      {"", "           "},
      {"X.TXT more", "X       TXT"},  // a blank ends the name
  };
  for (const auto& c : cases) EXPECT_EQ(fcb_text(parse_fcb_name(c.in)), c.out) << c.in;
}

// Comparison goes position by position. A question mark also matches a blank, which is why "*.*"
// finds NOEXT, but a blank in the pattern matches nothing else, so "*." rejects MAKE.BAT.
TEST(FcbMatch, PatternsMatchAsDosDoes) {
  auto name = [](const char* n) { return parse_fcb_name(n); };
  EXPECT_TRUE(fcb_matches(name("*.*"), name("ANY.TXT")));
  EXPECT_TRUE(fcb_matches(name("*.*"), name("NOEXT")));
  EXPECT_TRUE(fcb_matches(name("A*"), name("ABC")));
  EXPECT_FALSE(fcb_matches(name("A*"), name("ABC.TXT")));  // A* has no extension
  EXPECT_TRUE(fcb_matches(name("*."), name("MAKEFILE")));
  EXPECT_FALSE(fcb_matches(name("*."), name("MAKE.BAT")));
  EXPECT_TRUE(fcb_matches(name("?B.C"), name("AB.C")));
  EXPECT_FALSE(fcb_matches(name("?B.C"), name("ABB.C")));
  EXPECT_TRUE(fcb_matches(name("*.*"), dot_entry_fcb(true)));
  EXPECT_FALSE(fcb_matches(name("A*.*"), dot_entry_fcb(false)));
}

// Overlong parts are still cut to eight and three characters rather than refused; wildcards pass
// only when the caller allows them.
TEST(DosComponent, ValidNamesNormaliseAndOthersAreRefused) {
  struct Case {
    const char* in;
    bool wildcards;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"readme.txt", false, "README.TXT"},
      {"LONGFILENAME.TEXT", false, "LONGFILE.TEX"},
      {"ABC.", false, "ABC"},
      {"A~1", false, "A~1"},
      {"caf\x82.txt", false, "CAF\x82.TXT"},
      {"A.B.C", false, nullptr},
      {".TXT", false, nullptr},
      {"A B", false, nullptr},
      {"A+B", false, nullptr},
      {"A?B", false, nullptr},
      {"A*", false, nullptr},
      {"A*", true, "A???????"},
      {"*.T?T", true, "????????.T?T"},
  };
  for (const auto& c : cases) {
    auto fcb = component_to_fcb(c.in, c.wildcards);
    if (!c.out) {
      EXPECT_FALSE(fcb.has_value()) << c.in;
    } else {
      ASSERT_TRUE(fcb.has_value()) << c.in;
      EXPECT_EQ(fcb_to_name(*fcb), c.out) << c.in;
    }
  }
}

class DosPathResolve : public ::testing::Test {
 protected:
  // C: is current, in C:\UTIL\NEW; D: is in its root; other drives unmapped.
  std::map<uint8_t, std::vector<std::string>> dirs{{2, {"UTIL", "NEW"}}, {3, {}}};
  // Drives count from zero, so 2 is C:. A null result means the drive does not exist, while an
  // empty list means its root; the two must stay distinct, as only the first leads to
  // kInvalidDrive.
  CurrentDirLookup lookup = [this](uint8_t d) -> const std::vector<std::string>* {
    auto it = dirs.find(d);
    return it == dirs.end() ? nullptr : &it->second;
  };
  DosError error = DosError::kNone;

  // Resolves with C: as the current drive. On "refused", `error` holds the reason.
  std::string resolved(std::string_view path, PathUse use = PathUse::kFile) {
    auto p = resolve_dos_path(path, use, 2, lookup, error);
    return p ? format_dos_path(*p) : "refused";
  }
};

// A path without a leading backslash starts from its own drive's current directory: "..\x.txt"
// drops NEW and lands in UTIL, while "d:readme" starts at the root of D:.
TEST_F(DosPathResolve, RelativeAbsoluteAndDotParts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"X.TXT", "C:\\UTIL\\NEW\\X.TXT"},
      {"..\\x.txt", "C:\\UTIL\\X.TXT"},
      {"..\\..", "C:\\"},
      {".\\A\\.\\B", "C:\\UTIL\\NEW\\A\\B"},
      {"\\DOS\\EDIT.COM", "C:\\DOS\\EDIT.COM"},
      {"/dos/edit.com", "C:\\DOS\\EDIT.COM"},
      {"d:readme", "D:\\README"},
      {"D:\\A\\..\\B", "D:\\B"},
      {"C:", "C:\\UTIL\\NEW"},
      {"C:\\", "C:\\"},
      {"longdirectory\\longfilename.text", "C:\\UTIL\\NEW\\LONGDIRE\\LONGFILE.TEX"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolved(c.in), c.out) << c.in;
}

// C: is two levels deep, so the third ".." fails, whereas "D:.." fails at once. Climbing too far
// is an error, not a stop at the root.
TEST_F(DosPathResolve, NothingClimbsAboveTheRootOrBreaksTheRules) {
  for (const char* bad : {"..\\..\\..", "\\..", "D:..", "..\\..\\..\\etc\\passwd", "A\\\\B",
                          "A*\\B", "A\"B", "X.TXT\\", "A.B.C\\D"}) {
    EXPECT_EQ(resolved(bad), "refused") << bad;
    EXPECT_EQ(error, DosError::kPathNotFound) << bad;
  }
  EXPECT_EQ(resolved("E:\\X"), "refused");
  EXPECT_EQ(error, DosError::kInvalidDrive);
  EXPECT_EQ(resolved("1:\\X"), "refused");
  EXPECT_EQ(error, DosError::kInvalidDrive);
}

TEST_F(DosPathResolve, ResultIsHeldToSixtyFourCharacters) {
  // "C:" + 5 x "\ABCDEFGH" + "\NAME1234.TXT" = 60, then "\ABC": 64.
  std::string base = "\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\NAME1234.TXT\\";
  // `base` already ends in a backslash: 60 + 1 + 3 makes 64, and one more letter goes over.
  EXPECT_EQ(resolved(base + "ABC").size(), 64u);
  EXPECT_EQ(resolved(base + "ABCD"), "refused");
  EXPECT_EQ(error, DosError::kPathNotFound);
  // A search in a directory of 64 characters still looks there.
  EXPECT_EQ(resolved(base + "ABC\\*.*", PathUse::kPattern), "C:" + base + "ABC\\????????.???");
  // The pattern does not count towards the limit, but the directory before it does, and here that
  // is 65 characters.
  EXPECT_EQ(resolved(base + "ABCD\\*.*", PathUse::kPattern), "refused");
}

TEST_F(DosPathResolve, DirectoriesMayEndInABackslashAndPatternsKeepTheirWildcards) {
  EXPECT_EQ(resolved("\\DOS\\", PathUse::kDirectory), "C:\\DOS");
  auto p = resolve_dos_path("..\\*.T?T", PathUse::kPattern, 2, lookup, error);
  ASSERT_TRUE(p);
  EXPECT_EQ(format_dos_path(*p), "C:\\UTIL\\????????.T?T");
  auto root = resolve_dos_path("D:\\*.*", PathUse::kPattern, 2, lookup, error);
  ASSERT_TRUE(root);
  // The pattern is kept apart from `parts`, which hold directories only, so a search in the root
  // leaves them empty.
  EXPECT_TRUE(root->parts.empty());
  auto dot = resolve_dos_path("..", PathUse::kPattern, 2, lookup, error);
  ASSERT_TRUE(dot);
  EXPECT_EQ(*dot->pattern, dot_entry_fcb(true));  // the ".." entry itself is searched for
}

}  // namespace
}  // namespace crv::platform
