#pragma once
// An engine on a text screen, with probes that record which handlers ran.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "records/settings_record.h"
#include "ui/console.h"
#include "ui/menu_engine.h"

namespace crv::ui::testing {

// Attributes with the factory colours on a black background.
inline constexpr uint8_t kLo = 0x07;
inline constexpr uint8_t kHi = 0x0F;
inline constexpr uint8_t kRev = 0x70;

// The characters of a row from `col`, `count` cells.
inline std::string row_text(const platform::TextScreen& s, int row, int col = 0, int count = 80) {
  std::string out;
  for (int c = col; c < col + count; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

// The screen, the console on it and an engine, as one computer has them.
struct MenuRig {
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ManualClock clock;
  records::SettingsRecord settings;
  Console console{screen, display, clock, settings};
  MenuEngine engine{console};
};

class MenuFixture : public ::testing::Test, protected MenuRig {
 protected:
  struct Probe {
    MenuFixture* fixture;
    HandlerId id;
    bool result;
    std::function<void()> during;
  };

  // Bind a recording routine to `id`; `during` runs inside the call.
  void probe(HandlerId id, bool result = false, std::function<void()> during = {}) {
    probes_.push_back({this, id, result, std::move(during)});
    engine.handlers.bind(id, {[](void* p) {
                                auto* pr = static_cast<Probe*>(p);
                                pr->fixture->calls.push_back(pr->id);
                                if (pr->during) pr->during();
                                return pr->result;
                              },
                              &probes_.back()});
  }

  // Hand every scripted key to the descriptor's dispatch, as a key loop does.
  void type(MenuId d, platform::ScriptedKeyboard& keyboard) {
    while (keyboard.pending() > 0) {
      platform::BiosKey k = keyboard.read();
      last_result = engine.menu_dispatch(d, k);
    }
  }
  void type(MenuId d, std::initializer_list<platform::BiosKey> keys) {
    platform::ScriptedKeyboard keyboard;
    for (platform::BiosKey k : keys) keyboard.push(k);
    type(d, keyboard);
  }

  std::vector<HandlerId> calls;
  bool last_result = false;

 private:
  std::deque<Probe> probes_;
};

}  // namespace crv::ui::testing
