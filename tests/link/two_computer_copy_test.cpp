// Two whole computers on the emulated cable: a Copy to the other computer
// ends on both, and each window shows what arrived.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "two_computer_fixture.h"

namespace crv::link {
namespace {

using shell::Computer;
using testing::listing_names;
using testing::Node;
using testing::TwoComputers;
using windows::Half;

bool lists(Node& n, Half h, const std::string& name) {
  return n.wait_until([&](Computer& c) {
    const auto names = listing_names(c, h);
    return std::find(names.begin(), names.end(), name) != names.end();
  });
}

TEST(TwoComputerCopy, BothComputersEndTheCopyAndListTheNewFile) {
  TwoComputers t;
  t.a.tree.write("ALPHA.TXT", "alpha\r\n");
  t.b.tree.write("BETA.TXT", "beta\r\n");
  t.start();
  ASSERT_TRUE(lists(t.a, Half::kRight, "BETA.TXT"));
  ASSERT_TRUE(lists(t.b, Half::kRight, "ALPHA.TXT"));
  t.a.keys.push({'c', 0x2E});
  t.a.keys.answer(" ");  // the summary's key
  ASSERT_TRUE(lists(t.b, Half::kLeft, "ALPHA.TXT"));
  EXPECT_EQ(t.b.tree.read("ALPHA.TXT"), "alpha\r\n");  // the source's host name
  ASSERT_TRUE(lists(t.a, Half::kRight, "ALPHA.TXT"));
  // Neither is left in the copy: the other computer takes commands again.
  EXPECT_TRUE(t.b.wait_until([](Computer& c) { return !c.shell.remote_in_control; }));
  EXPECT_EQ(t.b.row_text(24).substr(0, 4), "Help");
  EXPECT_EQ(t.b.run([](Computer& c) { return c.shell.pending_operation; }), 0);
  EXPECT_TRUE(lists(t.b, Half::kRight, "ALPHA.TXT"));  // the link still stands
}

// A drive the other computer may only read (the home on a drive of its
// own): a Copy into it writes nothing there, and the link stands.
TEST(TwoComputerCopy, ACopyIntoADriveReadOnlyToThePeerWritesNothing) {
  TwoComputers t;
  t.a.tree.write("NIGHTLY.CVB", "planted\r\n");
  t.b.tree.write("CRV.EXE", "program");
  t.b.adjust_drives = [](platform::DriveMap& d) { d.read_only_to_peer[platform::kDriveC] = true; };
  t.start();
  ASSERT_TRUE(lists(t.a, Half::kRight, "CRV.EXE"));
  ASSERT_TRUE(lists(t.b, Half::kRight, "NIGHTLY.CVB"));
  t.a.keys.push({'c', 0x2E});
  t.a.keys.answer(" ");  // the summary's key
  EXPECT_TRUE(t.b.wait_until([](Computer& c) { return !c.shell.remote_in_control; }));
  EXPECT_TRUE(lists(t.a, Half::kRight, "CRV.EXE"));  // the link still stands
  EXPECT_FALSE(t.b.tree.exists("nightly.cvb"));
  EXPECT_FALSE(t.b.tree.exists("NIGHTLY.CVB"));
  EXPECT_EQ(t.b.tree.read("CRV.EXE"), "program");
}

}  // namespace
}  // namespace crv::link
