#include "platform/held_keyboard.h"

namespace crv::platform {
namespace {

// How long one wait inside read() lasts before the size is looked at again,
// in case a resize could not wake it.
constexpr std::chrono::milliseconds kRecheck{1000};

}  // namespace

bool HeldKeyboard::fits_now() {
  const bool fits = display_.fits();
  // The display draws the notice, or (once it fits again) the whole screen.
  if (!fits || !fitted_) display_.present(screen_);
  fitted_ = fits;
  return fits;
}

std::optional<BiosKey> HeldKeyboard::peek() {
  if (!fits_now()) return std::nullopt;
  return keys_.peek();
}

BiosKey HeldKeyboard::read() {
  for (;;) {
    if (wait(kRecheck)) return keys_.read();
  }
}

bool HeldKeyboard::wait(std::chrono::milliseconds timeout) {
  if (!fits_now()) {
    keys_.take_in(timeout);
    return fits_now() && keys_.peek().has_value();
  }
  if (keys_.wait(timeout)) return fits_now();
  // Woken by a resize or timed out: either way the display follows the
  // terminal's size now, not at the next key.
  display_.present(screen_);
  return fits_now() && keys_.peek().has_value();
}

}  // namespace crv::platform
