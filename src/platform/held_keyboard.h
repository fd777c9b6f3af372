#pragma once
// Keys held while the display cannot show the whole screen. While the
// terminal is too small, no key is handed out (the keys wait, none is lost)
// and the display shows its size notice; as soon as the screen fits again it
// is drawn whole, before any held key is read. Every key wait of the program
// goes through here, so each screen gets this without doing anything.

#include <chrono>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace crv::platform {

class HeldKeyboard final : public Keyboard {
 public:
  HeldKeyboard(Keyboard& keys, Display& display, const TextScreen& screen)
      : keys_(keys), display_(display), screen_(screen) {}

  std::optional<BiosKey> peek() override;
  // Waits until the screen fits and a key waits.
  BiosKey read() override;
  // Returns early, without a key, when the display's size changes.
  bool wait(std::chrono::milliseconds timeout) override;
  uint8_t shift_state() override { return keys_.shift_state(); }
  // The terminal's while the screen fits; none while keys are held, so that
  // a wait on the cable looks at the keyboard (and the size) in slices.
  int wake_descriptor() override { return fitted_ ? keys_.wake_descriptor() : -1; }

 private:
  // Whether the screen fits now; shows the notice while it does not and the
  // whole screen again when it has just come to fit.
  bool fits_now();

  Keyboard& keys_;
  Display& display_;
  const TextScreen& screen_;
  bool fitted_ = true;
};

}  // namespace crv::platform
