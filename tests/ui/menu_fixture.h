#pragma once
// An engine on a text screen, with probes that record which handlers ran.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "ui/menu_engine.h"
#include "ui/menu_test_console.h"

namespace crv::ui::testing {

class MenuFixture : public ::testing::Test {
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
      last_result = engine.menu_dispatch(d, {k.ch, k.scan});
    }
  }
  void type(MenuId d, std::initializer_list<MenuKey> keys) {
    platform::ScriptedKeyboard keyboard;
    for (MenuKey k : keys) keyboard.push({k.ch, k.scan});
    type(d, keyboard);
  }

  platform::TextScreen screen;
  ScreenMenuConsole console{screen};
  MenuEngine engine{console};
  std::vector<HandlerId> calls;
  bool last_result = false;

 private:
  std::deque<Probe> probes_;
};

}  // namespace crv::ui::testing
