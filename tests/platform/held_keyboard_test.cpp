#include "platform/held_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace crv::platform {
namespace {

using std::chrono::milliseconds;

// A display whose size follows a script (one answer per fits(), the last one
// repeating), logging what it drew: "notice" while too small, "screen" else.
class ScriptedSizeDisplay final : public Display {
 public:
  explicit ScriptedSizeDisplay(std::vector<bool> fits) : script_(std::move(fits)) {}
  void present(const TextScreen&) override { log.push_back(current_ ? "screen" : "notice"); }
  void beep() override {}
  void suspend() override {}
  void resume() override {}
  bool has_colours() const override { return true; }
  bool fits() override {
    if (next_ < script_.size()) current_ = script_[next_++];
    return current_;
  }

  std::vector<std::string> log;

 private:
  std::vector<bool> script_;
  size_t next_ = 0;
  bool current_ = true;
};

struct Rig {
  explicit Rig(std::vector<bool> fits) : display(std::move(fits)) { keys.push_char('q', 0x10); }
  TextScreen screen;
  ScriptedKeyboard keys;
  ScriptedSizeDisplay display;
  HeldKeyboard held{keys, display, screen};
};

TEST(HeldKeyboard, KeysWaitWhileTheScreenDoesNotFit) {
  Rig r({false, false, false, false});
  EXPECT_EQ(r.held.peek(), std::nullopt);
  EXPECT_FALSE(r.held.wait(milliseconds(10)));
  EXPECT_EQ(r.held.peek(), std::nullopt);
  EXPECT_EQ(r.keys.pending(), 1u) << "the key is kept";
  ASSERT_FALSE(r.display.log.empty());
  for (const std::string& drawn : r.display.log) EXPECT_EQ(drawn, "notice");
}

TEST(HeldKeyboard, ScreenDrawnWholeBeforeAHeldKeyIsHandedOut) {
  // Too small at the first look, then fitting again.
  for (const auto& how : {"peek", "wait", "read"}) {
    SCOPED_TRACE(how);
    Rig r({false, true});
    const std::string way = how;
    if (way == "peek") {
      EXPECT_EQ(r.held.peek(), std::nullopt);
      EXPECT_EQ(r.held.peek(), (BiosKey{'q', 0x10}));
    } else if (way == "wait") {
      EXPECT_TRUE(r.held.wait(milliseconds(10)));
    } else {
      EXPECT_EQ(r.held.read(), (BiosKey{'q', 0x10}));
    }
    EXPECT_EQ(r.display.log, (std::vector<std::string>{"notice", "screen"}));
  }
}

TEST(HeldKeyboard, FittingScreenPassesKeysAndRedrawsAfterAnEmptyWait) {
  Rig r({true});
  EXPECT_EQ(r.held.read(), (BiosKey{'q', 0x10}));
  EXPECT_TRUE(r.display.log.empty()) << "nothing drawn while the size stays";
  // A wait that ends without a key (a resize wakes it) shows the screen again.
  EXPECT_FALSE(r.held.wait(milliseconds(10)));
  EXPECT_EQ(r.display.log, (std::vector<std::string>{"screen"}));
}

}  // namespace
}  // namespace crv::platform
