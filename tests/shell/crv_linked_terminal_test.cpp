// Two build/crv processes in two terminals, joined by the emulated cable:
// each right window shows the other computer's left window.

#include <gtest/gtest.h>

#include "support/tmux_pair.h"

namespace crv::shell {
namespace {

using test::TmuxPane;
using test::TmuxPair;

TEST(CrvLinkedTerminals, EachRightWindowShowsTheOtherComputer) {
  if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TmuxPair pair;
  pair.tree.write("a/drive/ALPHA.TXT", "a");
  pair.tree.write("b/drive/BRAVO.TXT", "b");
  TmuxPane a(80, 25, pair.command('a'), "a");
  TmuxPane b(80, 25, pair.command('b'), "b");
  std::string screen;
  // Own file in the left half, the other computer's in the right half.
  auto sides = [](const std::string& own, const std::string& other) {
    return [own, other](const std::string& s) {
      const size_t col_own = test::column_of(s, own), col_other = test::column_of(s, other);
      return col_own < 40 && col_other >= 40 && col_other != std::string::npos;
    };
  };
  ASSERT_TRUE(a.wait_for(sides("ALPHA   .TXT", "BRAVO   .TXT"), screen)) << screen;
  ASSERT_TRUE(b.wait_for(sides("BRAVO   .TXT", "ALPHA   .TXT"), screen)) << screen;
  a.send_keys("q");
  a.send_keys("y");
  ASSERT_TRUE(a.wait_for_text("EXIT=0", screen)) << screen;
}

}  // namespace
}  // namespace crv::shell
