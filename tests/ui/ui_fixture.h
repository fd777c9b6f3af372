#pragma once
// A console on a memory screen with a manual clock, and a keyboard whose keys
// arrive at given times and whose waits move that clock on.

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "records/settings_record.h"
#include "ui/console.h"
#include "ui/input.h"

namespace crv::ui::testing {

// Colours chosen so that every class and the background show in the cells.
inline constexpr uint8_t kTestHiLight = 0x0E;
inline constexpr uint8_t kTestLoLight = 0x03;
inline constexpr uint8_t kTestBackground = 0x10;
inline constexpr uint8_t kHiAttr = kTestBackground | kTestHiLight;
inline constexpr uint8_t kLoAttr = kTestBackground | kTestLoLight;
inline constexpr uint8_t kRevAttr = kTestBackground | kReverseAttribute;

// Keys become visible when the clock reaches their arrival time; a wait with
// no key due advances the clock by its whole timeout.
class TimedKeyboard final : public platform::Keyboard {
 public:
  explicit TimedKeyboard(platform::ManualClock& clock) : clock_(clock) {}

  void push(platform::BiosKey key, uint64_t after_ms = 0) {
    keys_.push_back({clock_.monotonic_ms() + after_ms, key});
  }
  void push_char(char c, uint64_t after_ms = 0) { push({static_cast<uint8_t>(c), 0}, after_ms); }
  size_t pending() const { return keys_.size(); }

  std::optional<platform::BiosKey> peek() override {
    if (keys_.empty() || keys_.front().at_ms > clock_.monotonic_ms()) return std::nullopt;
    return keys_.front().key;
  }
  platform::BiosKey read() override {
    if (keys_.empty()) throw platform::ScriptExhausted();
    const Timed next = keys_.front();
    if (next.at_ms > clock_.monotonic_ms()) clock_.advance_ms(next.at_ms - clock_.monotonic_ms());
    keys_.pop_front();
    return next.key;
  }
  bool wait(std::chrono::milliseconds timeout) override {
    if (++waits_ > kMaxWaits) throw platform::ScriptExhausted();
    const uint64_t now = clock_.monotonic_ms();
    const auto limit = now + static_cast<uint64_t>(timeout.count());
    if (!keys_.empty() && keys_.front().at_ms <= limit) {
      clock_.advance_ms(std::max(keys_.front().at_ms, now) - now);
      return true;
    }
    clock_.advance_ms(limit - now);
    return false;
  }
  uint8_t shift_state() override { return 0; }

 private:
  struct Timed {
    uint64_t at_ms;
    platform::BiosKey key;
  };
  static constexpr int kMaxWaits = 10000;
  platform::ManualClock& clock_;
  std::deque<Timed> keys_;
  int waits_ = 0;
};

struct ConsoleFixture : ::testing::Test {
  ConsoleFixture() {
    settings.hilight_color = kTestHiLight;
    settings.lolight_color = kTestLoLight;
    settings.background_color = kTestBackground;
  }

  std::string text_at(int row, int col, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(screen.cell(row, col + i).ch);
    return s;
  }
  uint8_t attr_at(int row, int col) const { return screen.cell(row, col).attr; }
  uint8_t ch_at(int row, int col) const { return screen.cell(row, col).ch; }

  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ManualClock clock;
  records::SettingsRecord settings;
  Console con{screen, display, clock, settings};
  TimedKeyboard keys{clock};
  Input input{con, keys};
};

}  // namespace crv::ui::testing
