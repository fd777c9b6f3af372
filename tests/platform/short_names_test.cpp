/*
 * Checks the translation between host file names in UTF-8 and DOS 8.3 names. Names that already
 * fit are upper-cased by plain_short_name; assign_short_names takes a whole directory and gives
 * the rest numbered aliases; host_name_for_new goes the other way for files that DOS creates.
 * Aliases are handed out in byte order of the host names, after plain names have claimed theirs,
 * so the order of the input does not matter.
 */
#include "platform/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace crv::platform {
namespace {

std::map<std::string, std::string> mapping(std::vector<std::string> names) {
  std::map<std::string, std::string> out;
  // Keyed by host name, so a test can look names up with []. A name left out of the result reads
  // as an empty string and fails the comparison.
  for (auto& n : assign_short_names(std::move(names))) out[n.host] = n.dos;
  return out;
}

TEST(ShortNames, ValidEightThreeNamesShowUpperCased) {
  EXPECT_EQ(plain_short_name("readme.txt"), "README.TXT");
  EXPECT_EQ(plain_short_name("MAKEFILE"), "MAKEFILE");
  EXPECT_EQ(plain_short_name("a~1.c"), "A~1.C");
  EXPECT_EQ(plain_short_name("caf\xC3\xA9.txt"), "CAF\x82.TXT");  // UTF-8 in, code page 437 out
  // In order: base over 8, extension over 3, nothing before the dot, a space, two dots, a
  // character DOS forbids, a trailing dot, a character without a code page 437 code, and broken
  // UTF-8.
  for (const char* not_plain : {"longfilename.txt", "a.html", ".profile", "a b.txt", "a.b.c", "x+y",
                                "abc.", "euro\xE2\x82\xAC", "\xC3"})
    EXPECT_FALSE(plain_short_name(not_plain).has_value()) << not_plain;
}

TEST(ShortNames, OtherNamesGetNumberedAliases) {
  // Spaces and extra dots are dropped, while characters without a DOS form become '_'. The last
  // dot starts the extension, cut to three characters, and the base is cut to leave room for the
  // number: "My Long Document" becomes MYLONG plus ~1.
  auto m = mapping({"My Long Document.txt", "My Long Document 2.txt", "index.html", ".profile",
                    "a.b.c", "x+y=z",
                    "\xC3\x9C"
                    "berraschung f\xC3\xBCr dich.txt",
                    "...", "euro\xE2\x82\xAC.txt"});
  EXPECT_EQ(m["My Long Document 2.txt"], "MYLONG~1.TXT");  // byte order: " 2" sorts before ".txt"
  EXPECT_EQ(m["My Long Document.txt"], "MYLONG~2.TXT");
  EXPECT_EQ(m["index.html"], "INDEX~1.HTM");
  EXPECT_EQ(m[".profile"], "PROFIL~1");
  EXPECT_EQ(m["a.b.c"], "AB~1.C");
  EXPECT_EQ(m["x+y=z"], "X_Y_Z~1");
  EXPECT_EQ(m["\xC3\x9C"
              "berraschung f\xC3\xBCr dich.txt"],
            "\x9A"
            "BERRA~1.TXT");
  EXPECT_EQ(m["..."], "_~1");
  EXPECT_EQ(m["euro\xE2\x82\xAC.txt"], "EURO_~1.TXT");
}

TEST(ShortNames, CaseTwinsAndTakenAliasesAreKeptApart) {
  // "README.TXT" sorts first and keeps the plain name; an existing plain
  // "LONGNA~1.TXT" pushes the alias of the long name to ~2.
  auto m = mapping({"readme.txt", "README.TXT", "longname file.txt", "LONGNA~1.TXT"});
  EXPECT_EQ(m["README.TXT"], "README.TXT");
  EXPECT_EQ(m["readme.txt"], "README~1.TXT");
  EXPECT_EQ(m["LONGNA~1.TXT"], "LONGNA~1.TXT");
  EXPECT_EQ(m["longname file.txt"], "LONGNA~2.TXT");
}

TEST(ShortNames, MappingDependsOnlyOnTheDirectorysNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) names.push_back("Quarterly report " + std::to_string(i) + ".xlsx");
  names.push_back("short.txt");
  auto first = assign_short_names(names);
  std::reverse(names.begin(), names.end());
  names.push_back("short.txt");  // a duplicate does not count twice
  auto again = assign_short_names(names);
  ASSERT_EQ(first.size(), 121u);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].host, again[i].host);
    EXPECT_EQ(first[i].dos, again[i].dos);
  }
  // Numbers grow into the base: the hundredth alias is QUART~100.
  auto m = mapping(names);
  std::vector<std::string> dos;
  for (auto& [host, d] : m) dos.push_back(d);
  // The base gives up a letter for each added digit, so the whole stays at eight characters:
  // QUARTE~9, QUART~10, QUAR~100.
  EXPECT_NE(std::find(dos.begin(), dos.end(), "QUART~10.XLS"), dos.end());
  EXPECT_NE(std::find(dos.begin(), dos.end(), "QUAR~100.XLS"), dos.end());
  std::sort(dos.begin(), dos.end());
  EXPECT_EQ(std::adjacent_find(dos.begin(), dos.end()), dos.end());  // all distinct
}

TEST(ShortNames, NewNamesAreLowerCaseUtf8) {
  EXPECT_EQ(host_name_for_new("README.TXT"), "readme.txt");
  EXPECT_EQ(host_name_for_new("CAF\x82.TXT"), "caf\xC3\xA9.txt");
  EXPECT_EQ(host_name_for_new("A~1"), "a~1");
}

}  // namespace
}  // namespace crv::platform

namespace crv::platform {
namespace {

TEST(ShortNames, NamesBeyondTheLastAliasNumberStayOutInsteadOfFailing) {
  // The last argument caps the alias number at 3. The fourth long name is left out, while ok.txt
  // needs no number and still appears, last in byte order.
  auto named = assign_short_names(
      {"long name a.txt", "long name b.txt", "long name c.txt", "long name d.txt", "ok.txt"}, 3);
  ASSERT_EQ(named.size(), 4u);
  EXPECT_EQ(named[2].dos, "LONGNA~3.TXT");
  EXPECT_EQ(named[3].host, "ok.txt");
}

}  // namespace
}  // namespace crv::platform
