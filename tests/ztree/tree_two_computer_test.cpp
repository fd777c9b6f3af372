// Ztree between two whole computers joined by the emulated cable: the right
// window's tree comes from the other computer, and MakeDir there changes its
// disk and its tree file.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "link/two_computer_fixture.h"

namespace crv::ztree {
namespace {

using link::testing::Node;
using link::testing::TwoComputers;
using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kRight;
using shell::Computer;
using windows::Half;

bool linked(Node& a, Node& b) {
  const auto has_other = [](Computer& c) {
    return c.window_model.listing.has_listing(Half::kRight) && !c.window_model.listing_changed &&
           !c.window_model.cursor_moved;
  };
  return a.wait_until(has_other, std::chrono::seconds(30)) &&
         b.wait_until(has_other, std::chrono::seconds(30));
}

// Ztree is modal: the test sees its screen through the Help key, whose hook
// runs on the computer's own thread and keeps a copy of the screen.
class HelpSnapshots {
 public:
  void install(Node& n) {
    n.run([this](Computer& c) {
      c.hooks.show_help = [this, &c](ui::HelpSequence) {
        std::lock_guard lock(mutex_);
        screens_.push_back(c.host.screen);
        cv_.notify_all();
      };
      return true;
    });
  }
  // Presses H until a new copy arrives (keys typed while the tree crosses
  // the cable are thrown away, as on entry).
  std::optional<platform::TextScreen> take(Node& n) {
    std::unique_lock lock(mutex_);
    const size_t before = screens_.size();
    for (int tries = 0; tries < 50; ++tries) {
      lock.unlock();
      n.keys.type("H");
      lock.lock();
      if (cv_.wait_for(lock, std::chrono::milliseconds(400),
                       [&] { return screens_.size() > before; }))
        return screens_.back();
    }
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<platform::TextScreen> screens_;
};

std::string text(const platform::TextScreen& s, int row) {
  std::string out;
  for (int c = 0; c < platform::kScreenCols; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

class ZtreeTwoComputerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_FALSE(t.a.keys.starved());
    EXPECT_FALSE(t.b.keys.starved());
  }
  TwoComputers t;
  HelpSnapshots help;
};

TEST_F(ZtreeTwoComputerTest, TheRightWindowsTreeComesOverTheCableAndMakeDirActsThere) {
  t.a.tree.make_dir("MINE");
  t.b.tree.make_dir("GAMES/DOOM");
  t.b.tree.make_dir("WORK");
  t.start();
  ASSERT_TRUE(linked(t.a, t.b));
  help.install(t.a);
  t.a.keys.push(kRight);
  ASSERT_TRUE(t.a.wait_until([](Computer& c) { return c.window_model.right_current; }));

  t.a.keys.type("Z");
  const auto entered = help.take(t.a);
  ASSERT_TRUE(entered);
  EXPECT_NE(text(*entered, 0).find("REMOTE DIRECTORY TREE OF C:\\"), std::string::npos);
  EXPECT_EQ(text(*entered, 3).substr(3, 5), "GAMES");
  EXPECT_EQ(text(*entered, 4).substr(16, 4), "DOOM");
  EXPECT_EQ(text(*entered, 5).substr(3, 4), "WORK");
  EXPECT_TRUE(t.b.tree.exists("corvane.tre"));
  EXPECT_FALSE(t.a.tree.exists("corvane.tre"));

  t.a.keys.push(kDown);
  t.a.keys.type("M");
  t.a.keys.type("SAVES");
  t.a.keys.push(kEnter);
  const auto made = help.take(t.a);
  ASSERT_TRUE(made);
  EXPECT_EQ(text(*made, 4).substr(16, 5), "SAVES");  // GAMES's first subdirectory
  EXPECT_EQ(text(*made, 5).substr(16, 4), "DOOM");
  EXPECT_TRUE(t.b.tree.exists("GAMES/saves"));

  t.a.keys.type("Q");
  ASSERT_TRUE(t.b.wait_until([](Computer& c) { return !c.shell.remote_in_control; }));
  // The changed tree went to the other computer for its tree file.
  EXPECT_NE(t.b.tree.read("corvane.tre").find("SAVES"), std::string::npos);
  EXPECT_TRUE(t.a.wait_until([](Computer& c) { return c.host.screen.cell(0, 21).ch != 'R'; }));
}

}  // namespace
}  // namespace crv::ztree
