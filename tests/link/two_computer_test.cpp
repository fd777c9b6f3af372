// Two computers on two threads joined by the emulated cable: the listing
// exchange, mirrored cursors and tags, file commands run on the other
// computer, holding, leaving the link, the settings exchange.

#include <gtest/gtest.h>

#include <filesystem>

#include "link/cable_link.h"
#include "two_computer_fixture.h"

namespace crv::link {
namespace {

using shell::Computer;
using testing::listing_names;
using testing::listing_tags;
using testing::Node;
using testing::TwoComputers;
using windows::Half;

constexpr platform::BiosKey kDown{0x00, 0x50};
constexpr platform::BiosKey kRight{0x00, 0x4D};
constexpr platform::BiosKey kEnter{0x0D, 0x1C};

// Each computer's right window holds the other's left listing.
bool mirrored(Node& a, Node& b) {
  const auto a_left = a.run([](Computer& c) { return listing_names(c, Half::kLeft); });
  const auto b_right = b.run([](Computer& c) { return listing_names(c, Half::kRight); });
  const auto b_left = b.run([](Computer& c) { return listing_names(c, Half::kLeft); });
  const auto a_right = a.run([](Computer& c) { return listing_names(c, Half::kRight); });
  return !a_right.empty() && !b_right.empty() && a_left == b_right && b_left == a_right;
}

// Whether a window's area shows an entry name on one of its lines.
bool window_shows(Node& n, Half h, const std::string& name) {
  return n.run([&](Computer& c) {
    for (int row = windows::kWindowTopRow; row <= windows::kWindowBottomRow; ++row) {
      const int col = h == Half::kLeft ? 0 : 41;
      if (Node::screen_text(c, row, col + 2, col + 10).find(name) == 0) return true;
    }
    return false;
  });
}

bool wait_linked(TwoComputers& t) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (mirrored(t.a, t.b)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Until both have sent what they owe (listing and cursor).
bool wait_quiet(Node& n) {
  return n.wait_until([](Computer& c) {
    return !c.window_model.listing_changed && !c.window_model.cursor_moved;
  });
}

class TwoComputerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.a.tree.write("ALPHA.TXT", "alpha");
    t.a.tree.write("ANOTHER.DOC", "another");
    t.a.tree.make_dir("ADIR");
    t.b.tree.write("BETA.TXT", "beta");
    t.b.tree.write("BRAVO.BAT", "bravo");
    t.b.tree.write("BOX.TXT", "box");
    t.b.tree.make_dir("SUB");
    t.b.tree.write("SUB/INNER.TXT", "inner");
  }
  void start_linked() {
    t.start();
    ASSERT_TRUE(wait_linked(t));
    ASSERT_TRUE(wait_quiet(t.a));
    ASSERT_TRUE(wait_quiet(t.b));
  }
  void TearDown() override {
    EXPECT_FALSE(t.a.keys.starved());
    EXPECT_FALSE(t.b.keys.starved());
  }

  TwoComputers t;
};

TEST_F(TwoComputerTest, ListingExchangeShowsEachLeftWindowOnTheOtherRight) {
  start_linked();
  EXPECT_EQ(t.b.run([](Computer& c) { return listing_names(c, Half::kRight); }),
            (std::vector<std::string>{"ADIR", "ALPHA.TXT", "ANOTHER.DOC"}));
  EXPECT_EQ(t.a.run([](Computer& c) { return std::string(c.window_model.right_header.path()); }),
            "C:\\");
  // The right window shows the other computer's entries and its header.
  EXPECT_TRUE(window_shows(t.a, Half::kRight, "BETA"));
  EXPECT_NE(t.a.row_text(1, 40, 80).find("Remote Drive (C:)"), std::string::npos);
  EXPECT_TRUE(window_shows(t.b, Half::kRight, "ALPHA"));
  EXPECT_EQ(t.a.run([](Computer& c) { return c.cable_link.listing_failures; }),
            kListingFailuresStart);
}

}  // namespace
}  // namespace crv::link
