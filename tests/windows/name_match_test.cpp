/*
 * Checks wildcard matching by DOS rules, the splitting of typed text into a list of wildcards, and
 * the position of the scroll bar's thumb. These are plain calls with known results and need no
 * window or file system.
 */
#include "windows/name_match.h"

#include <gtest/gtest.h>

#include "windows/scroll_bar.h"

namespace crv::windows {
namespace {

TEST(NameMatch, DosParseRules) {
  struct Case {
    const char* spec;
    const char* name;
    bool match;
  };
  // Name and extension are matched separately and without regard to case. "A*" has an empty
  // extension, so it takes AUTOEXEC but not AUTOEXEC.BAT.
  const Case cases[] = {
      {"*.*", "AUTOEXEC.BAT", true},
      {"*.*", "COMMAND", true},
      {"A*", "AUTOEXEC.BAT", false},
      {"A*", "AUTOEXEC", true},
      {"A*", "BAT", false},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"*.BAT", "AUTOEXEC.BAT", true},
      {"*.bat", "X.BAT", true},
      {"*.BAT", "X.BA", false},
      {"A?C.*", "ABC.TXT", true},
      {"A?C.*", "AC.TXT", false},
      {"A*Z.TXT", "ABC.TXT", true},  // characters after "*" are ignored
      {"CONFIG.SYS", "CONFIG.SYS", true},
      {"CONFIG.SYS", "CONFIG.SY", false},
      {"?", "A", true},
      {"?", "AB", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(name_matches(c.spec, c.name), c.match) << c.spec << " " << c.name;
  EXPECT_TRUE(name_matches("a*.t", "ABC.T"));
}

TEST(NameMatch, SpecificationListDropsOverLongParts) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"*.*", {"*.*"}},
      {"*.BAT,*.COM  A*", {"*.BAT", "*.COM", "A*"}},
      {"LONGFILENAME.TXT", {}},
      {"NAME.TEXT x.c", {"x.c"}},
      {"ABCDEFGH.IJK", {"ABCDEFGH.IJK"}},
  };
  for (const Case& c : cases) {
    const std::string list = build_spec_list(c.text);
    // The list is the text's length plus one 0xFF end byte even when parts are dropped:
    // LONGFILENAME.TXT gives 17 bytes and no items.
    EXPECT_EQ(list.size(), std::string_view(c.text).size() + 1);
    EXPECT_EQ(static_cast<uint8_t>(list.back()), 0xFF);
    EXPECT_EQ(spec_list_items(list), c.items) << c.text;
  }
  EXPECT_TRUE(fits_8_3("ABCDEFGH"));
  EXPECT_FALSE(fits_8_3("ABCDEFGHI"));
  EXPECT_FALSE(fits_8_3("A.BCDE"));
}

TEST(ScrollBar, ThumbPositions) {
  // The thumb stays within cells 1 to 18 for any listing length: the first entry gives 1 and the
  // last gives 18.
  EXPECT_EQ(scroll_thumb(99, 0), 1);
  EXPECT_EQ(scroll_thumb(99, 50), 10);
  EXPECT_EQ(scroll_thumb(99, 99), 18);
  EXPECT_EQ(scroll_thumb(20, 0), 1);
  EXPECT_EQ(scroll_thumb(20, 20), 18);
  EXPECT_EQ(scroll_thumb(1423, 1423), 18);
  EXPECT_EQ(scroll_thumb(1423, 0), 1);
}

}  // namespace
}  // namespace crv::windows
