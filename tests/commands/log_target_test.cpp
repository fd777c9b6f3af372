/*
 * Checks how complete_log_target turns a typed text and the current path into a full target, or
 * into no value when the result would be too long.
 */
#include "commands/log_target.h"

#include <gtest/gtest.h>

namespace crv::commands {
namespace {

TEST(LogTarget, CompletionRules) {
  struct Case {
    const char* path;
    const char* text;
    const char* want;  // nullptr: not a valid target
  };
  // A plain ".." drops the last directory but keeps the root's backslash, while the other texts
  // starting with a dot lead to the root. A leading backslash keeps only the drive of the path.
  const Case cases[] = {
      {"C:\\DOS\\BIN", "..", "C:\\DOS"},
      {"C:\\DOS", "..", "C:\\"},
      {"C:\\", "..", "C:\\"},
      {"C:\\DOS", "..\\IGNORED", "C:\\"},
      {"C:\\DOS\\BIN", ".", "C:\\"},
      {"C:\\DOS\\BIN", ".X", "C:\\"},
      {"C:\\DOS", "A:", "A:"},
      {"C:\\DOS", "D:\\UTIL", "D:\\UTIL"},
      {"D:\\DOS", "\\UTIL", "D:\\UTIL"},
      {"C:\\DOS", "BIN", "C:\\DOS\\BIN"},
      {"C:\\", "BIN", "C:\\BIN"},
      {"C:\\DOS", "BIN\\NEW", "C:\\DOS\\BIN\\NEW"},
  };
  for (const Case& c : cases) {
    const auto got = complete_log_target(c.path, c.text);
    ASSERT_TRUE(got.has_value()) << c.path << " " << c.text;
    EXPECT_EQ(*got, c.want) << c.path << " " << c.text;
  }
  // 64 characters is the longest target; one more is refused.
  const std::string base = "C:\\" + std::string(58, 'A');
  // A backslash and two letters more make 64.
  ASSERT_EQ(base.size(), 61u);
  EXPECT_EQ(complete_log_target(base, "BC")->size(), 64u);
  EXPECT_FALSE(complete_log_target(base, "BCD").has_value());
  // The root already ends in a backslash, so this is 3 + 62 = 65.
  EXPECT_FALSE(complete_log_target("C:\\", std::string(62, 'Z')).has_value());
}

}  // namespace
}  // namespace crv::commands
