/*
 * Runs path file texts through the two stages of the reader. next_raw_entry takes bytes from a
 * callback and cuts them into entries, and parse_path_entry accepts an entry or rejects it. A
 * rejected entry is skipped and reading goes on, whereas an overlong one ends the file.
 */
#include "commands/xport_path_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crv::commands {
namespace {

// Every entry of a path file text, checked, with drives C and D present.
std::vector<std::string> entries_of(std::string_view text) {
  size_t at = 0;
  // The reader pulls one byte at a time; nullopt marks the end of the text. The position is
  // captured by reference, so it carries on from one entry to the next.
  const PathFileBytes bytes = [&]() -> std::optional<uint8_t> {
    if (at == text.size()) return std::nullopt;
    return static_cast<uint8_t>(text[at++]);
  };
  // Drives count from A as 0, so C is 2 and D is 3.
  const auto drives = [](uint8_t d) { return d == 2 || d == 3; };
  std::vector<std::string> out;
  while (const auto raw = next_raw_entry(bytes))
    if (const auto e = parse_path_entry(*raw, drives)) out.push_back(e->full());
  return out;
}

TEST(PathFileReader, EntriesAndSeparators) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };

  // An empty list means that each entry was passed over. Names must be full paths on a present
  // drive and fit 8.3: TOOLONGNAME has 11 characters, the extension TEXT has four.
  const std::vector<Case> cases = {
      {"C:\\A\\ONE.TXT\r\nD:\\TWO.DOC\r\n", {"C:\\A\\ONE.TXT", "D:\\TWO.DOC"}},
      {"C:\\A\\ONE.TXT D:\\TWO.DOC", {"C:\\A\\ONE.TXT", "D:\\TWO.DOC"}},
      {"\t\t C:\\A\\ONE.TXT\tD:\\TWO.DOC\x1a", {"C:\\A\\ONE.TXT", "D:\\TWO.DOC"}},
      {"c:\\autoexec.bat", {"C:\\AUTOEXEC.BAT"}},
      {"AUTOEXEC.BAT A:*.TXT A:\\X:Y C:\\X:Y C:\\*.TXT C:\\A?.TXT", {}},
      {"E:\\ON\\MISSING.DRV C:\\OK.TXT", {"C:\\OK.TXT"}},
      {"C:\\ C: C:X.TXT \\X.TXT", {}},
      {"C:\\TOOLONGNAME.TXT C:\\A.TEXT C:\\LONGDIRNAME\\A.TXT", {}},
      {"", {}},
      {" \r\n\t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(entries_of(c.text), c.want) << c.text;
}

TEST(PathFileReader, HostileEntriesAreSkipped) {
  EXPECT_EQ(entries_of("C:\\..\\ETC\\PASSWD C:\\A\\..\\..\\X.TXT C:\\.\\X.TXT "
                       "C:\\A\\\\X.TXT C:\\A\\ C:\\A\\.. C:\\A/B.TXT C:\\..  D:\\FINE.TXT"),
            (std::vector<std::string>{"D:\\FINE.TXT"}));
}

TEST(PathFileReader, AnEntryOf64CharactersEndsTheFile) {
  std::string dir = "C:\\";
  while (dir.size() < 54) dir += "ABCDEFGH\\";  // 3 + 6 * 9 = 57
  const std::string e63 = dir + "ABC.TX";       // 63 characters
  const std::string e64 = dir + "ABC.TXT";
  ASSERT_EQ(e63.size(), 63u);
  ASSERT_EQ(e64.size(), 64u);
  // At 63 characters the entry is kept and the next one is read. One character more and the valid
  // NEXT.TXT behind it is lost too, while FIRST.TXT before it stays.
  EXPECT_EQ(entries_of(e63 + " C:\\NEXT.TXT"), (std::vector<std::string>{e63, "C:\\NEXT.TXT"}));
  EXPECT_EQ(entries_of("C:\\FIRST.TXT " + e64 + " C:\\NEXT.TXT"),
            (std::vector<std::string>{"C:\\FIRST.TXT"}));
}

TEST(PathFileReader, DirectoryAndNameParts) {
  const auto any = [](uint8_t) { return true; };
  // The directory part keeps its final backslash, in the root as well as below it.
  EXPECT_EQ(parse_path_entry("C:\\DOS\\EDIT.COM", any), (PathEntry{"C:\\DOS\\", "EDIT.COM"}));
  EXPECT_EQ(parse_path_entry("C:\\EDIT.COM", any), (PathEntry{"C:\\", "EDIT.COM"}));
}

}  // namespace
}  // namespace crv::commands
