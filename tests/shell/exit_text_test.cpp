/*
 * Runs a table of code page 437 exit texts through exit_text_for_terminal and compares each with
 * what the terminal should get.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/program.h"

namespace crv::shell {
namespace {

TEST(ExitTextForTerminal, LineBreaksBecomeNewlinesAndTheTextEndsWithOne) {
  struct Case {
    const char* cp437;
    const char* shown;
  };
  // A closing newline is added only where it is lacking: the second text gains one, the first does
  // not, and an empty text stays empty.
  const Case cases[] = {
      {"Cannot find NIGHTLY.CVB\r\n", "Cannot find NIGHTLY.CVB\n"},
      {"Error in Batchfile: EMPTY.CVB", "Error in Batchfile: EMPTY.CVB\n"},
      {"\r\nPremature end of file encountered.\r\n\n", "\nPremature end of file encountered.\n\n"},
      {"one\r\ntwo\r\n", "one\ntwo\n"},
      // Code page 437 text around the breaks still becomes its glyphs.
      {"\x82t\x82\r\n\x10", "été\n►\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(exit_text_for_terminal(c.cp437), c.shown) << c.cp437;
}

}  // namespace
}  // namespace crv::shell
